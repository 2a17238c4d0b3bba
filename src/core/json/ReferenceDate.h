#pragma once

#include <QDateTime>

namespace lorvane {

/// Stored dates are JSON numbers: seconds since 2001-01-01 00:00:00 UTC, with a fractional part.
namespace ReferenceDate {

/// The moment the stored number stands for, to the millisecond. Numbers more than about 31,000 years from
/// the reference are pinned to that bound instead of wrapping round, so their order is kept.
QDateTime fromSeconds(double seconds);

/// The stored number of a moment; an invalid date counts as the reference moment itself.
double seconds(const QDateTime& date);

} // namespace ReferenceDate
} // namespace lorvane
