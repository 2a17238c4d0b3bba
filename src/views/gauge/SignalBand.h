#pragma once

#include <QString>

#include <optional>

namespace lorvane {

/// Turns an assessment score into one of five bands of authorship signal, from 1 (human) to 5 (machine).
namespace SignalBand {

/// The line the assessment card draws its bands around.
inline constexpr double kCardLine = 0.5;

/// The band of `score` around `line`: 0 for a missing or non-finite score, else 1 to 5. The score is clamped to
/// [0, 1]; a line not strictly between 0 and 1 counts as 0.5. Below the line the bands split at line / 2; above
/// it at half and four fifths of the way to 1, and only the service's "AI signal" label may reach them: any
/// other label caps the band at 2. A score exactly on a limit falls into the higher band.
int band(std::optional<double> score, const std::optional<QString>& label, double line);

} // namespace SignalBand

} // namespace lorvane
