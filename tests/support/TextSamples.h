#pragma once

// Sample texts of a known length for the tests of limits and counts.
#include <QString>
#include <QStringList>

namespace lorvane::test {

/// `count` words, one space between each.
inline QString words(int count, const QString& word = QStringLiteral("word"))
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << word;
    return list.join(QLatin1Char(' '));
}

} // namespace lorvane::test
