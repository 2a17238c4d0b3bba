#pragma once

#include "core/jobs/ToolMode.h"
#include "session/state/History.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lorvane {

/// The rules of the history window that need no pixels: which entries are listed, which one is shown and
/// selected, how the view state reacts when what it watches changes, what the content pane holds, and what
/// a row and the detail pane say about an entry. Texts are English keys; the widgets pass them through `tr`.
namespace HistoryRules {

/// The window's own state, never saved.
struct ViewState
{
    QString query;
    HistoryFilter filter = HistoryFilter::all;
    /// The `HistoryEntry::id` of the chosen entry.
    std::optional<QString> selection;
    /// The detail pane shows the submitted text instead of the result.
    bool showOriginal = false;
    /// The copy button shows its confirmation.
    bool copied = false;

    bool operator==(const ViewState&) const = default;
};

/// What the view state's watchers look at.
struct Watched
{
    QStringList listedIds;
    std::optional<QString> shownId;
    bool showOriginal = false;
    std::optional<QString> accountId;

    bool operator==(const Watched&) const = default;
};

/// The listed entries: none while signed out, else the retained history at `now` that matches the search
/// and the tool filter, newest first.
std::vector<HistoryEntry> listed(bool signedIn, const std::vector<HistoryEntry>& history, const QDateTime& now,
                                 const QString& query, HistoryFilter filter);

/// The index in `listedIds` of the shown entry: the selected one while it is listed, else the first;
/// none when nothing is listed.
std::optional<qsizetype> shownIndex(const QStringList& listedIds, const std::optional<QString>& selection);

/// The selection once the window appears: the first listed entry when nothing is chosen yet.
std::optional<QString> selectionOnAppearance(const std::optional<QString>& selection, const QStringList& listedIds);

/// The selection after the list changed: kept while its entry is listed, else the first listed entry, or
/// none when the list is empty.
std::optional<QString> selectionForList(const std::optional<QString>& selection, const QStringList& listedIds);

/// The view state after the watched values went from `before` to `after`: each watcher reacts only to a
/// change of its own value. The reactions of one change may change further watched values (a new selection
/// shows another entry); `watch` gives the watched values of a view state, and the reactions run until the
/// values settle.
ViewState reacting(ViewState state, Watched before, const std::function<Watched(const ViewState&)>& watch);

/// What the content pane beside the list holds, and what the window holds signed out.
enum class Content { signIn, detail, noHistory, noMatches };
/// `historyEmpty` reads the account's stored history, not the listed entries.
Content content(bool signedIn, bool hasShownEntry, bool historyEmpty);

/// The action button of a placeholder.
enum class PlaceholderAction { signIn, newCheck, clearFilters };

struct Placeholder
{
    QString symbol;
    QString title;
    QString detail;
    PlaceholderAction action;
};
/// The placeholder of a content other than `detail`.
Placeholder placeholder(Content content);

/// The sign-in button's title while a sign-in is or is not under way.
QString signInTitle(bool busy);
/// "New check" is offered while no job is pending and no screen capture runs.
bool newCheckEnabled(bool pending, bool capturing);
/// The clear button shows while the search field holds any character, blanks included.
bool clearSearchShown(const QString& query);

/// The English name of a tool in the rows and the detail.
QString toolName(ToolMode mode);
/// The row's status symbol: none for a completed job.
std::optional<QString> rowStatusSymbol(const QString& status);

/// The status label of the detail's header.
struct StatusLabel
{
    QString title;
    QString symbol;
    /// The symbol is green (else muted ink).
    bool green = false;

    bool operator==(const StatusLabel&) const = default;
};
StatusLabel statusLabel(const QString& status);

/// A row's excerpt of the submitted text: line breaks read as spaces. Only the start of a long text is
/// kept, enough for two lines of the widest row.
QString excerpt(const QString& text);
inline constexpr qsizetype kExcerptLength = 400;

/// The row's save time: day, abbreviated month, hour and minute, in the interface language `language`.
QString rowDate(const QDateTime& savedAt, const QString& language);
/// The detail's save time: day, month, year, hour and minute.
QString detailDate(const QDateTime& savedAt, const QString& language);

/// What the detail pane shows of an entry.
struct Detail
{
    /// The result side is shown (else the submitted text).
    bool resultSide = false;
    /// The "Text view" switch is offered.
    bool showsSwitch = false;
    /// The editor's label: "Result" or "Original".
    QString editorLabel;
    /// The job's error, in English.
    std::optional<QString> error;
    /// The note that a short text makes the estimate less reliable.
    bool shortTextNote = false;
    /// The compact assessment summary.
    bool summary = false;
    /// The words of the shown side.
    qint64 words = 0;

    bool operator==(const Detail&) const = default;
};
Detail detail(const HistoryEntry& entry, bool showOriginal);
/// The shown document of an entry: the rewrite unless the original is asked for or there is none.
RichDocument shownDocument(const HistoryEntry& entry, bool showOriginal);
/// Below this many words a Ravizezu entry carries the short-text note.
inline constexpr qint64 kShortTextWords = 50;

/// The word count under the text: the number in decimal without grouping, a space and "words" in the
/// interface language.
QString wordCountText(qint64 words);

/// The copy button's title and symbol, in English.
struct CopyButton
{
    QString title;
    QString symbol;

    bool operator==(const CopyButton&) const = default;
};
CopyButton copyButton(bool copied);

} // namespace HistoryRules

} // namespace lorvane
