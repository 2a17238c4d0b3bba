/*
 * Turns the account data the service reports into the texts and bar levels of a pane. The
 * functions keep no state and can be called in any order. The e-mail address and plan name go
 * through ServiceText first, while amount() and fill() bound their numbers themselves, so a
 * negative or huge count still gives a usable result.
 */
#include "settings/panes/AccountRules.h"

#include "core/Localization.h"
#include "core/document/ServiceText.h"

#include <algorithm>

namespace lorvane::AccountRules {

namespace {

bool separates(QChar character)
{
    return character == QLatin1Char(' ') || character == QLatin1Char('\t') || character == QLatin1Char('\n') ||
           character == QLatin1Char('\r');
}

} // namespace

QString capitalised(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    qsizetype index = 0;
    while (index < text.size()) {
        // Separators are copied one by one, so a double space stays double: "pRO  max" gives "Pro
        // Max".
        if (separates(text.at(index))) {
            shown += text.at(index++);
            continue;
        }
        qsizetype end = index;
        while (end < text.size() && !separates(text.at(end)))
            ++end;
        // The first character is a whole code point, surrogate pair included; QString's case mapping is
        // the same in every locale and maps "ß" to "SS" as a title would.
        const qsizetype first = text.at(index).isHighSurrogate() && index + 1 < end ? 2 : 1;
        shown += text.mid(index, first).toUpper();
        shown += text.mid(index + first, end - index - first).toLower();
        index = end;
    }
    return shown;
}

QString email(const QString& address)
{
    return ServiceText::shown(address, kEmailLimit);
}

QString planName(const QString& plan)
{
    return lorvane::tr(capitalised(ServiceText::shown(plan, kPlanLimit)));
}

QString amount(qint64 used, std::optional<qint64> limit, const QLocale& locale)
{
    QLocale grouped = locale;
    // A locale can be set to leave out group separators; clearing that option on the copy keeps
    // 12,500 from showing as 12500.
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    const auto clamped = [](qint64 count) { return std::clamp(count, qint64(0), kLargestAmount); };
    return grouped.toString(clamped(used)) + QStringLiteral(" / ") +
           (limit ? grouped.toString(clamped(*limit)) : QStringLiteral("\u221e"));
}

std::optional<double> fill(qint64 used, std::optional<qint64> limit)
{
    // Returning here also keeps the division below from meeting zero. 12,500 of 50,000 gives 0.25,
    // and a negative count gives 0.
    if (!limit || *limit < 1)
        return std::nullopt;
    const double total = double(*limit);
    const double value = std::min(double(used), total);
    return std::max(0.0, value / total);
}

QString manageTitle(const QUrl& origin)
{
    return lorvane::tr(QStringLiteral("Manage on ")) + origin.host();
}

} // namespace lorvane::AccountRules
