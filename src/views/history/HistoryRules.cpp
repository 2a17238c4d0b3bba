/*
 * Decides, without touching a widget, what the history window lists, shows and says. The ids left
 * after the account, age, search and tool checks pick the shown entry, which in turn decides the
 * pane's content and what the detail says. When something changes, `reacting` compares old and new
 * watched values and adjusts the view state until it is stable. Nothing is kept between calls; the
 * caller holds the view state and the last watched values.
 */
#include "views/history/HistoryRules.h"

#include "core/Localization.h"
#include "core/document/WordCount.h"

#include <QLocale>

namespace lorvane::HistoryRules {

std::vector<HistoryEntry> listed(bool signedIn, const std::vector<HistoryEntry>& history, const QDateTime& now,
                                 const QString& query, HistoryFilter filter)
{
    if (!signedIn)
        return {};
    std::vector<HistoryEntry> entries;
    // The non-const reference lets matching entries be moved out: the loop walks what `retained`
    // returns, not `history`, whose elements are const.
    for (HistoryEntry& entry : HistoryArchive::retained(history, now)) {
        if (entry.matches(query, filter))
            entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<qsizetype> shownIndex(const QStringList& listedIds, const std::optional<QString>& selection)
{
    if (listedIds.isEmpty())
        return std::nullopt;
    // A selection that is not listed does not blank the pane: `indexOf` gives -1 and the first
    // entry stands in. With ids a, b, c, selecting c gives 2 and selecting x gives 0.
    if (selection) {
        const qsizetype index = listedIds.indexOf(*selection);
        if (index >= 0)
            return index;
    }
    return 0;
}

std::optional<QString> selectionOnAppearance(const std::optional<QString>& selection, const QStringList& listedIds)
{
    // An existing choice is returned even when it is not listed; replacing such a choice is left
    // to `selectionForList`.
    if (selection || listedIds.isEmpty())
        return selection;
    return listedIds.first();
}

std::optional<QString> selectionForList(const std::optional<QString>& selection, const QStringList& listedIds)
{
    if (selection && listedIds.contains(*selection))
        return selection;
    if (listedIds.isEmpty())
        return std::nullopt;
    return listedIds.first();
}

// Choosing another entry while the original is shown takes three rounds. The first sees a new
// `shownId` and clears `showOriginal` and `copied`; the second sees that `showOriginal` changed
// and clears `copied` again; the third finds nothing new and stops.
ViewState reacting(ViewState state, Watched before, const std::function<Watched(const ViewState&)>& watch)
{
    // Every reaction only clears or narrows the state, so a handful of rounds settles any change; the bound
    // keeps a watcher that disagrees with another from looping for ever.
    for (int round = 0; round < 8; ++round) {
        const Watched now = watch(state);
        if (now == before)
            break;
        ViewState next = state;
        if (now.accountId != before.accountId) {
            // The selection may stay empty after a change of account, and `shownIndex` then falls
            // back to the first entry. `showOriginal` is left to the `shownId` check below.
            next.query.clear();
            next.filter = HistoryFilter::all;
            next.selection.reset();
            next.copied = false;
        } else if (now.listedIds != before.listedIds) {
            next.selection = selectionForList(next.selection, now.listedIds);
        }
        if (now.shownId != before.shownId) {
            next.showOriginal = false;
            next.copied = false;
        }
        if (now.showOriginal != before.showOriginal)
            next.copied = false;
        // Keeps the values from before this round's reactions, so the next round sees what those
        // reactions changed.
        before = now;
        state = next;
    }
    return state;
}

Content content(bool signedIn, bool hasShownEntry, bool historyEmpty)
{
    // The order matters: being signed out wins over any entry, and an empty history is told from a
    // fruitless search only once there is no entry to show.
    if (!signedIn)
        return Content::signIn;
    if (hasShownEntry)
        return Content::detail;
    return historyEmpty ? Content::noHistory : Content::noMatches;
}

Placeholder placeholder(Content content)
{
    switch (content) {
    case Content::signIn:
        return {QStringLiteral("person.crop.circle"), QStringLiteral("Sign in to view your history"),
                QStringLiteral("History is kept separately for each Lorvane account."), PlaceholderAction::signIn};
    case Content::noHistory:
        return {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("No history yet"),
                QStringLiteral("Your next checks and rewrites will appear here."), PlaceholderAction::newCheck};
    case Content::detail:
    case Content::noMatches:
        break;
    }
    return {QStringLiteral("magnifyingglass"), QStringLiteral("No matching results"),
            QStringLiteral("Try another search or choose a different tool."), PlaceholderAction::clearFilters};
}

QString signInTitle(bool busy)
{
    return busy ? QStringLiteral("Opening browser…") : QStringLiteral("Sign in with browser");
}

bool newCheckEnabled(bool pending, bool capturing)
{
    return !pending && !capturing;
}

bool clearSearchShown(const QString& query)
{
    return !query.isEmpty();
}

QString toolName(ToolMode mode)
{
    return mode == ToolMode::zezurezez ? QStringLiteral("Zezurezez") : QStringLiteral("AI Ravizezu");
}

std::optional<QString> rowStatusSymbol(const QString& status)
{
    if (status == QLatin1String("completed"))
        return std::nullopt;
    if (status == QLatin1String("cancelled"))
        return QStringLiteral("minus.circle");
    // Any other status, an unknown or empty one included, counts as a failure, as in
    // `statusLabel`.
    return QStringLiteral("exclamationmark.circle");
}

StatusLabel statusLabel(const QString& status)
{
    if (status == QLatin1String("completed"))
        return {QStringLiteral("Completed"), QStringLiteral("checkmark.circle.fill"), true};
    if (status == QLatin1String("cancelled"))
        return {QStringLiteral("Cancelled"), QStringLiteral("minus.circle"), false};
    return {QStringLiteral("Processing failed"), QStringLiteral("exclamationmark.circle"), false};
}

QString excerpt(const QString& text)
{
    // Cutting first limits the replacement to 400 UTF-16 units, however long the text is.
    QString start = text.left(kExcerptLength);
    start.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return start;
}

namespace {

struct DatePatterns
{
    const char* language;
    const char* row;
    const char* detail;
};

// The day, month, hour and minute as each interface language writes them in a date and time: the order,
// the dots and the words between date and time differ, and the month is the declined form where the
// language declines it ("13 грудня"), which is the form QLocale gives for "MMM" and "MMMM".
constexpr DatePatterns kDatePatterns[] = {
    {"en", "MMM d, h:mm AP", "MMMM d, yyyy 'at' h:mm AP"}, {"uk", "d MMM, HH:mm", "d MMMM yyyy 'р. о' HH:mm"},
    {"de", "d. MMM, HH:mm", "d. MMMM yyyy 'um' HH:mm"},    {"pl", "d MMM, HH:mm", "d MMMM yyyy 'o' HH:mm"},
    {"fr", "d MMM, HH:mm", "d MMMM yyyy 'à' HH:mm"},       {"es", "d MMM, H:mm", "d 'de' MMMM 'de' yyyy, H:mm"},
};

QString formatted(const QDateTime& savedAt, const QString& language, bool detailed)
{
    const DatePatterns* patterns = &kDatePatterns[0];
    // The match is exact, so a code that is not in the table, such as `it`, keeps the English
    // patterns of the first row.
    for (const DatePatterns& candidate : kDatePatterns) {
        if (language == QLatin1String(candidate.language))
            patterns = &candidate;
    }
    // The locale follows the chosen patterns, not `language`, so a fallback gets English month
    // names in an English pattern. A local time of 14:05 reads "2:05 PM" in the English row and
    // "14:05" in the German one.
    const QLocale locale(patterns->language);
    return locale.toString(savedAt.toLocalTime(), QString::fromUtf8(detailed ? patterns->detail : patterns->row));
}

} // namespace

QString rowDate(const QDateTime& savedAt, const QString& language)
{
    return formatted(savedAt, language, false);
}

QString detailDate(const QDateTime& savedAt, const QString& language)
{
    return formatted(savedAt, language, true);
}

RichDocument shownDocument(const HistoryEntry& entry, bool showOriginal)
{
    if (!showOriginal) {
        if (std::optional<RichDocument> rewrite = entry.rewrittenDocument())
            return std::move(*rewrite);
    }
    return entry.work.document;
}

Detail detail(const HistoryEntry& entry, bool showOriginal)
{
    Detail shown;
    const bool hasRewrite = entry.rewrittenDocument().has_value();
    // Without a rewrite there is no second side: no switch, and the label stays "Original"
    // whatever `showOriginal` says.
    shown.showsSwitch = hasRewrite;
    shown.resultSide = hasRewrite && !showOriginal;
    shown.editorLabel = shown.resultSide ? QStringLiteral("Result") : QStringLiteral("Original");
    shown.error = entry.work.result.error;
    const bool ravizezu = entry.work.mode == ToolMode::ravizezu;
    // Judged on the submitted text, whichever side is shown: 49 words carry the note, 50 do not.
    shown.shortTextNote = ravizezu && WordCount::ravizezu(entry.work.document.text()) < kShortTextWords;
    // A Ravizezu entry keeps its assessment on both sides; for the other tool it goes away while
    // the original is asked for.
    shown.summary = entry.assessment().has_value() && (ravizezu || !showOriginal);
    shown.words = WordCount::ravizezu(shownDocument(entry, showOriginal).text());
    return shown;
}

QString wordCountText(qint64 words)
{
    return L10n::counted(words, QStringLiteral("words"));
}

CopyButton copyButton(bool copied)
{
    if (copied)
        return {QStringLiteral("Copied"), QStringLiteral("checkmark")};
    return {QStringLiteral("Copy text"), QStringLiteral("doc.on.doc")};
}

} // namespace lorvane::HistoryRules
