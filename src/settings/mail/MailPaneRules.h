#pragma once

#include "core/mail/MailConnection.h"
#include "views/brand/menus/BrandChoice.h"

#include <QLocale>
#include <QStringList>
#include <QString>

#include <optional>
#include <vector>

namespace lorvane {

/// One message the service moved, as its row in the Mail pane shows it.
struct MailMoveRow
{
    /// The move's identifier, which restores it.
    QString id;
    /// The day of the move in the user's locale; empty when the service sent a time no calendar holds.
    QString date;
    /// The English key of the action: "Archive" or "Spam or Junk".
    QString actionKey;

    bool operator==(const MailMoveRow& other) const = default;
};

/// What the Mail pane shows for one snapshot of its values. Texts are English keys unless said otherwise.
struct MailPaneLayout
{
    /// Whether the service has a record for the selected provider; without one the pane shows the provider
    /// switch and "Refresh" alone.
    bool connectionShown = false;
    /// The mailbox address, else the provider's title; shown as it is.
    QString heading;
    /// The connection's state, shown through the interface texts.
    QString stateKey;
    /// "This connection is awaiting provider configuration and review." is shown.
    bool awaitingReview = false;
    /// The problem the service reports for the connection.
    std::optional<QString> errorKey;
    /// Everything from the pause button to the recent moves: hidden for a disconnected connection.
    bool controlsShown = false;
    /// The first button reads "Resume" and resumes; else "Pause" and pauses.
    bool paused = false;
    /// The three statistics lines, already in the interface language.
    std::vector<QString> statistics;
    /// "archive" and "spam" can be chosen besides "label".
    bool actionsAvailable = false;
    /// The permission toggle is shown: the chosen action moves messages out of the inbox.
    bool permissionShown = false;
    bool saveEnabled = false;
    /// A page of the recent moves, at most `MailPaneRules::kMovesShown`.
    std::vector<MailMoveRow> moves;
    /// How many recent moves the page leaves out; a line counts them.
    qint64 moreMoves = 0;

    bool operator==(const MailPaneLayout& other) const = default;
};

/// The rules of the Mail pane that need no widget.
namespace MailPaneRules {

/// The most recent moves the pane lists: a page; the rest are counted.
inline constexpr qsizetype kMovesShown = MailConnection::kMovesRead;
/// The most of the mailbox address the heading shows; an address has at most 254 characters.
inline constexpr qsizetype kHeadingLimit = 254;

/// The periods of the statistics lines, in their order, as the keys of "stats".
inline const QStringList kPeriods{QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("30")};

/// The record of `provider` in the list (the first one when the service sent several), or none.
std::optional<MailConnection> current(const std::vector<MailConnection>& connections, const QString& provider);

/// What the pane shows for the selected provider's record, the chosen action and the permission toggle. The
/// service's texts are filtered and bounded like its other messages.
MailPaneLayout layout(const std::optional<MailConnection>& current, const QString& selected, const QString& action,
                      bool confirmAction, const QLocale& locale);

/// An exclusion list from its editor's text: one entry per line, empty lines dropped, each entry trimmed of
/// tabs and space separators (never of line breaks). A line of spaces alone stays as an empty entry.
std::vector<QString> exclusionList(const QString& text);
/// An exclusion list as its editor shows it: the entries joined by line feeds.
QString editorText(const std::vector<QString>& entries);

/// The statistics line of a period ("1", "7" or "30"), in the interface language; missing counts read 0.
QString statisticsLine(const MailConnection::Stats& stats, const QString& period);

/// The day of a move made at `createdAt` (seconds since 1970-01-01 UTC), in local time and the locale's short
/// date form; empty for a time outside what a date can hold.
QString moveDate(double createdAt, const QLocale& locale);

/// The provider switch's choices; their titles are names and stay untranslated.
std::vector<BrandChoice<QString>> providerChoices();
/// The action menu's choices in the interface language: "label" alone unless the other two are available.
std::vector<BrandChoice<QString>> actionChoices(bool actionsAvailable);

} // namespace MailPaneRules

} // namespace lorvane
