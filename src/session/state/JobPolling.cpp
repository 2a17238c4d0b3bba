/*
 * Computes the wait before polling again after a failed poll.
 */
#include "session/state/JobPolling.h"

#include <algorithm>

namespace lorvane::JobPolling {

double nextDelay(double previous, double retryAfter)
{
    // The ceiling applies last, so it also caps `retryAfter`: 2.0 grows to 3.2, then 5.12, while a
    // `retryAfter` of 60 gives 30.
    return std::min(std::max(previous * kBackoffFactor, retryAfter), kBackoffCeiling);
}

} // namespace lorvane::JobPolling
