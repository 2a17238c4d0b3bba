#pragma once

#include <QString>

namespace lorvane {

/// Checks the code signature of an application bundle before an update is allowed to replace the running one.
class SignatureVerifier
{
public:
    virtual ~SignatureVerifier() = default;

    /// True when the bundle at `application` carries a valid signature of the product's publisher for this
    /// bundle identifier, checked strictly across all architectures and nested code, and is notarized.
    virtual bool accepts(const QString& application, const QString& identifier) = 0;
    /// False where no application can ever pass, as on a platform without code signatures: an update is then
    /// not worth downloading.
    virtual bool acceptsAny() const { return true; }
};

} // namespace lorvane
