#include "core/json/ReferenceDate.h"

#include <algorithm>
#include <cmath>

namespace lorvane::ReferenceDate {

namespace {
// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 kReferenceMSecs = 978307200000LL;
// About 31,700 years either way. Within it every millisecond is exact in a double, so a stored date reads
// back as the same moment, and adding the reference can never overflow.
constexpr double kLimitMSecs = 1.0e15;
} // namespace

QDateTime fromSeconds(double seconds)
{
    double msecs = seconds * 1000.0;
    if (std::isnan(msecs))
        msecs = 0;
    msecs = std::clamp(msecs, -kLimitMSecs, kLimitMSecs);
    return QDateTime::fromMSecsSinceEpoch(std::llround(msecs) + kReferenceMSecs, Qt::UTC);
}

double seconds(const QDateTime& date)
{
    if (!date.isValid())
        return 0;
    // In floating point: the far ends of the date range would overflow a 64-bit subtraction.
    return (static_cast<double>(date.toMSecsSinceEpoch()) - static_cast<double>(kReferenceMSecs)) / 1000.0;
}

} // namespace lorvane::ReferenceDate
