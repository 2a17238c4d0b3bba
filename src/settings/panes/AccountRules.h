#pragma once

#include <QLocale>
#include <QString>
#include <QUrl>

#include <optional>

namespace lorvane {

/// The texts and bars of the Account pane, from the account the service reported. Pure.
namespace AccountRules {

/// The most of the e-mail address shown; an address has at most 254 characters.
inline constexpr qsizetype kEmailLimit = 254;
/// The most of the plan's name shown.
inline constexpr qsizetype kPlanLimit = 60;
/// The largest count an amount shows; a larger one, or a negative one, is not a count a person has used.
inline constexpr qint64 kLargestAmount = 999'999'999'999;

/// The account's e-mail address as shown: filtered and bounded like other texts of the service.
QString email(const QString& address);

/// The plan as shown: each word's first letter upper-case and the rest lower-case, words being separated
/// by spaces, tabs and line ends, whatever the locale; then translated ("team plus" shows as "Team Plus"). The
/// service's text is filtered and bounded first.
QString planName(const QString& plan);
/// The same before translation.
QString capitalised(const QString& text);

/// "12,500 / 50,000", grouped as `locale` groups digits, or "12,500 / ∞" without a limit. Counts are held
/// between 0 and `kLargestAmount`.
QString amount(qint64 used, std::optional<qint64> limit, const QLocale& locale);

/// How full the row's bar is, from 0 to 1; nothing when the row has no bar (no limit, or a limit below 1).
/// A count above the limit fills the bar.
std::optional<double> fill(qint64 used, std::optional<qint64> limit);

/// The title of the group of account pages: "Manage on " and the host of the service origin.
QString manageTitle(const QUrl& origin);

} // namespace AccountRules

} // namespace lorvane
