#pragma once

// The moment the state's tests take for "now", so dates they compute are the same on every run.
#include "core/json/ReferenceDate.h"

#include <QDateTime>

namespace lorvane::test {

inline const QDateTime kNow = ReferenceDate::fromSeconds(800'000'000);

} // namespace lorvane::test
