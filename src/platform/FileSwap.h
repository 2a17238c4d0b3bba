#pragma once

#include <QString>

namespace lorvane::FileSwap {

/// Swaps the two paths in one step, so that at every moment both names exist. Both must exist and lie on
/// the same file system. Returns false, with both left as they were, when the system cannot do that;
/// `error` then describes why.
bool exchange(const QString& first, const QString& second, QString* error = nullptr);

} // namespace lorvane::FileSwap
