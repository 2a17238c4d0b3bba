#pragma once

#include "platform/SignatureVerifier.h"

namespace lorvane {

/// Linux has no platform code signature or notarization to check an update against, so this verifier
/// refuses every application: the updater finds updates here but never downloads or installs one.
class LinuxSignatureVerifier final : public SignatureVerifier
{
public:
    bool accepts(const QString& application, const QString& identifier) override;
    bool acceptsAny() const override { return false; }
};

} // namespace lorvane
