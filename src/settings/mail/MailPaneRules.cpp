/*
 * Turns the service's mail records into what the Mail pane shows, and the pane's texts back into
 * lists, without touching a widget. layout() is the centre: from one record and the user's choices
 * it fills a MailPaneLayout, calling statisticsLine() and moveDate() for its lines. It leaves
 * early where less is to be shown, and the fields it did not reach keep their defaults, which hide
 * their parts.
 */
#include "settings/mail/MailPaneRules.h"

#include "core/Localization.h"
#include "core/document/ServiceText.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace lorvane::MailPaneRules {

namespace {

// The first and last second of the years 1 to 9999: the days a locale can write.
constexpr double kEarliestMove = -62135596800.0;
constexpr double kLatestMove = 253402300799.0;

QString periodLabel(const QString& period)
{
    // The key "1" reads "24h"; "7" reads "7d" and "30" reads "30d".
    return period == QLatin1String("1") ? QStringLiteral("24h") : period + QLatin1Char('d');
}

/// Tabs and the Unicode space separators; line breaks and other controls are content.
bool isBlank(QChar character)
{
    return character == QLatin1Char('\t') || character.category() == QChar::Separator_Space;
}

QString trimmed(const QString& piece)
{
    qsizetype start = 0;
    qsizetype end = piece.size();
    while (start < end && isBlank(piece.at(start)))
        ++start;
    // The test against start ends this loop for a piece of blanks alone, which comes out empty.
    while (end > start && isBlank(piece.at(end - 1)))
        --end;
    return piece.mid(start, end - start);
}

} // namespace

std::optional<MailConnection> current(const std::vector<MailConnection>& connections, const QString& provider)
{
    for (const MailConnection& connection : connections)
        if (connection.provider == provider)
            return connection;
    return std::nullopt;
}

MailPaneLayout layout(const std::optional<MailConnection>& current, const QString& selected, const QString& action,
                      bool confirmAction, const QLocale& locale)
{
    MailPaneLayout shown;
    if (!current)
        return shown;
    shown.connectionShown = true;
    if (current->email)
        shown.heading = ServiceText::shown(*current->email, kHeadingLimit);
    else
        shown.heading = selected == QLatin1String("gmail") ? QStringLiteral("Gmail") : QStringLiteral("Outlook");
    shown.stateKey = ServiceText::shown(current->state);
    shown.awaitingReview = !current->available;
    if (current->error)
        shown.errorKey = ServiceText::shown(*current->error);
    // Decided on the state as the service sent it, not on the filtered text made for display.
    shown.controlsShown = current->state != QLatin1String("disconnected");
    if (!shown.controlsShown)
        return shown;
    shown.paused = current->state == QLatin1String("paused");
    for (const QString& period : kPeriods)
        shown.statistics.push_back(statisticsLine(current->stats, period));
    shown.actionsAvailable = current->actions_available;
    const bool moving = action != QLatin1String("label");
    shown.permissionShown = moving;
    // "label" can be saved at once; "archive" or "spam" only with the permission given.
    shown.saveEnabled = !moving || confirmAction;
    shown.moreMoves = current->more_moves;
    if (current->recent_moves) {
        const auto& moves = *current->recent_moves;
        // Bounded here, so a longer list from the service cannot grow the page.
        const qsizetype listed = std::min(static_cast<qsizetype>(moves.size()), kMovesShown);
        for (qsizetype i = 0; i < listed; ++i) {
            const MailMove& move = moves[static_cast<size_t>(i)];
            shown.moves.push_back(
                {move.id, moveDate(move.created_at, locale),
                 move.action == QLatin1String("archive") ? QStringLiteral("Archive") : QStringLiteral("Spam or Junk")});
        }
        // Adds the moves received but not listed to those the service itself left out: 3 past the
        // page and 40 in more_moves make 43.
        shown.moreMoves += static_cast<qint64>(moves.size()) - listed;
    }
    return shown;
}

std::vector<QString> exclusionList(const QString& text)
{
    std::vector<QString> entries;
    // Empty pieces are dropped before the trimming, so the lines "x", "" and "  y " give "x" and
    // "y", while a line of two spaces is trimmed to an empty entry and kept.
    for (const QString& piece : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        entries.push_back(trimmed(piece));
    return entries;
}

QString editorText(const std::vector<QString>& entries)
{
    QStringList lines;
    for (const QString& entry : entries)
        lines << entry;
    return lines.join(QLatin1Char('\n'));
}

QString statisticsLine(const MailConnection::Stats& stats, const QString& period)
{
    const auto entry = stats.find(period);
    // Either level may be missing, the period or the counter in it; both lookups use find, as the
    // map is constant and must not gain entries.
    const auto count = [&](const char* counter) -> qint64 {
        if (entry == stats.end())
            return 0;
        const auto found = entry->second.find(QString::fromLatin1(counter));
        return found == entry->second.end() ? 0 : found->second;
    };
    const QString separator = QStringLiteral(" \u00B7 ");
    return periodLabel(period) + separator + lorvane::tr(QStringLiteral("AI-like pattern")) + QStringLiteral(": ") +
           QString::number(count("ai_signal")) + separator + lorvane::tr(QStringLiteral("Inconclusive signal")) +
           QStringLiteral(": ") + QString::number(count("inconclusive"));
}

QString moveDate(double createdAt, const QLocale& locale)
{
    // The service's number can be anything JSON holds; past these bounds the conversion to milliseconds
    // would overflow.
    if (!std::isfinite(createdAt) || createdAt < kEarliestMove || createdAt > kLatestMove)
        return QString();
    // Rounded down, not towards zero, so that times before 1970 keep their day: -0.0005 seconds
    // becomes -1 millisecond, still 31 December 1969 in UTC, where cutting off the fraction would
    // give 1 January 1970.
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(createdAt * 1000)), Qt::LocalTime);
    return locale.toString(moment.date(), QLocale::ShortFormat);
}

std::vector<BrandChoice<QString>> providerChoices()
{
    return {{QStringLiteral("gmail"), QStringLiteral("Gmail"), QStringLiteral("envelope")},
            {QStringLiteral("outlook"), QStringLiteral("Outlook"), QStringLiteral("envelope")}};
}

std::vector<BrandChoice<QString>> actionChoices(bool actionsAvailable)
{
    // The titles are translated as the list is made, so a language change needs a new list.
    std::vector<BrandChoice<QString>> choices{
        {QStringLiteral("label"), lorvane::tr(QStringLiteral("Labels only")), std::nullopt}};
    if (actionsAvailable) {
        choices.push_back({QStringLiteral("archive"), lorvane::tr(QStringLiteral("Archive")), std::nullopt});
        choices.push_back({QStringLiteral("spam"), lorvane::tr(QStringLiteral("Spam or Junk")), std::nullopt});
    }
    return choices;
}

} // namespace lorvane::MailPaneRules
