#pragma once

// Whether a library is loaded into this process now, for the tests of what the program loads only on first use.
#include <QFile>

namespace lorvane::test {

inline bool mapped(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

} // namespace lorvane::test
