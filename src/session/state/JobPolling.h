#pragma once

// How a running job is followed: a fixed wait after each reply of a job that has not ended, and a growing
// wait after each failed poll.
namespace lorvane::JobPolling {

/// The wait after a reply of a job that has not ended, in seconds.
inline constexpr double kPollInterval = 2.2;
/// The wait taken as the one before the first poll, from which the back-off grows.
inline constexpr double kFirstBackoff = 2.0;
inline constexpr double kBackoffFactor = 1.6;
inline constexpr double kBackoffCeiling = 30;

/// The wait after a failed poll, in seconds: the previous wait grown by `kBackoffFactor`, or the service's
/// "Retry-After" when that is longer (0 when it asked for nothing), never above `kBackoffCeiling`.
double nextDelay(double previous, double retryAfter);

} // namespace lorvane::JobPolling
