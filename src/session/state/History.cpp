/*
 * Turns finished jobs into history entries, answers searches over them and decides which stay, in
 * what order. An entry derives its identifier, rewrite, score and assessment from the stored work
 * on each call, so there is no cached copy to keep in step. Search folds the query and the texts
 * the same way and looks for one in the other. The archive functions hold no state: `recording`
 * only builds a candidate list and leaves expiry, order, duplicates and the limit to `retained`,
 * while `isRetained` checks the same rules without copying an entry. A change to one of those two
 * has to be made in the other.
 */
#include "session/state/History.h"

#include "core/json/Json.h"
#include "core/json/ReferenceDate.h"
#include "core/document/Unicode.h"
#include "session/state/HistorySearch.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace lorvane {

namespace {

// Decomposed, without non-spacing marks, case-folded. Folding can bring marks back (a folded letter may
// decompose again), so the marks are dropped once more after it.
QString withoutMarks(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    // Whole code points, not UTF-16 units: a mark beyond the first plane is a surrogate pair, and
    // neither half has the category of a mark.
    const QList<uint> scalars = decomposed.toUcs4();
    QList<char32_t> kept;
    kept.reserve(scalars.size());
    for (const uint scalar : scalars) {
        if (QChar::category(scalar) != QChar::Mark_NonSpacing)
            kept.append(scalar);
    }
    return QString::fromUcs4(kept.constData(), kept.size());
}

// Code-point order of the canonical forms: QString's own order compares UTF-16 units, which puts
// characters beyond the first plane before U+E000..U+FFFF.
bool codePointLess(const QString& a, const QString& b)
{
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// Composed and decomposed spellings of one identifier become equal here, so duplicates and ties
// are judged on this form and not on `id()` itself.
QString canonicalId(const HistoryEntry& entry)
{
    return entry.id().normalized(QString::NormalizationForm_C);
}

std::optional<double> withinUnitRange(std::optional<double> value)
{
    // NaN passes both range comparisons, since each is false for it, so the finite check is what
    // rejects it. Exactly 0 and 1 are kept.
    if (!value || !std::isfinite(*value) || *value < 0.0 || *value > 1.0)
        return std::nullopt;
    return value;
}

} // namespace

QString toRaw(HistoryFilter filter)
{
    switch (filter) {
    case HistoryFilter::all:
        return QStringLiteral("all");
    case HistoryFilter::ravizezu:
        // Taken from the tool itself, because `matches` compares a filter with an entry's mode
        // through these raw values.
        return toRaw(ToolMode::ravizezu);
    case HistoryFilter::zezurezez:
        return toRaw(ToolMode::zezurezez);
    }
    return {};
}

template <> std::optional<HistoryFilter> fromRaw<HistoryFilter>(const QString& raw)
{
    // Searching through `toRaw` keeps the two directions inverse without a second table; a filter
    // missing from `allHistoryFilters` would not be found.
    for (const HistoryFilter filter : allHistoryFilters) {
        if (toRaw(filter) == raw)
            return filter;
    }
    return std::nullopt;
}

HistoryEntry HistoryEntry::fromWork(FinishedWork work, QDateTime savedAt)
{
    return HistoryEntry{std::move(work), std::move(savedAt)};
}

QString HistoryEntry::id() const
{
    return toRaw(work.mode) + QLatin1Char(':') + work.result.id;
}

std::optional<RichDocument> HistoryEntry::rewrittenDocument() const
{
    if (work.mode != ToolMode::zezurezez || work.result.status != QLatin1String("completed"))
        return std::nullopt;
    // The best draft goes before the plain output, and its document before its text. The output is
    // read only when there is no best draft, and an empty output counts as no rewrite.
    if (const std::optional<Draft> best = work.result.bestDraft()) {
        if (best->document)
            return best->document;
        return RichDocument::fromText(best->text);
    }
    if (work.result.output && !work.result.output->isEmpty())
        return RichDocument::fromText(*work.result.output);
    return std::nullopt;
}

std::optional<double> HistoryEntry::score() const
{
    if (work.result.status != QLatin1String("completed"))
        return std::nullopt;
    if (work.mode == ToolMode::zezurezez) {
        // Once a best draft exists its score is the answer, even when absent or out of range.
        // Falling through to the result's own score would put a number beside a rewrite it does
        // not come from.
        if (const std::optional<Draft> best = work.result.bestDraft())
            return withinUnitRange(best->analysis ? best->analysis->score : std::nullopt);
    }
    if (work.result.analysis && work.result.analysis->score)
        return withinUnitRange(work.result.analysis->score);
    return withinUnitRange(work.result.score);
}

std::optional<Assessment> HistoryEntry::assessment() const
{
    // A score rejected by the range check hides the assessment too.
    if (!score())
        return std::nullopt;
    if (work.mode == ToolMode::zezurezez) {
        if (const std::optional<Draft> best = work.result.bestDraft())
            return best->analysis;
    }
    // Can still be empty beside a valid score, when that score came from `result.score` alone.
    return work.result.analysis;
}

bool HistoryEntry::matches(const QString& query, HistoryFilter filter) const
{
    if (filter != HistoryFilter::all && toRaw(filter) != toRaw(work.mode))
        return false;
    const QString wanted = Unicode::trimmed(query);
    // A blank query matches each entry the tool filter let through.
    if (wanted.isEmpty())
        return true;
    const QString folded = HistorySearch::folded(wanted);
    // The submitted text is tried first, so the rewrite is built and folded only when that text
    // does not match.
    if (HistorySearch::folded(work.document.text()).contains(folded))
        return true;
    const std::optional<RichDocument> rewrite = rewrittenDocument();
    return rewrite && HistorySearch::folded(rewrite->text()).contains(folded);
}

HistoryEntry HistoryEntry::fromJson(const QJsonValue& value)
{
    const Json::Reader json(value, "HistoryEntry");
    HistoryEntry entry;
    entry.work = json.record<FinishedWork>("work");
    entry.savedAt = ReferenceDate::fromSeconds(json.number("savedAt"));
    return entry;
}

QJsonValue HistoryEntry::toJson() const
{
    return Json::Writer().set("work", work.toJson()).set("savedAt", ReferenceDate::seconds(savedAt)).object();
}

bool HistoryEntry::operator==(const HistoryEntry& other) const
{
    return work == other.work && savedAt == other.savedAt;
}

namespace HistorySearch {

namespace {

QString foldedRun(const QString& text)
{
    return withoutMarks(withoutMarks(text).toCaseFolded());
}

} // namespace

QString folded(const QString& text)
{
    // Folding a long text as a whole costs a decomposition and several copies of all of it, and a search
    // list folds every entry. An ASCII character is a starter that no mark reorders across and that folds
    // to itself or its lower case, so the text folds run by run: ASCII at once, each run of other
    // characters as a whole (marks stay with the letters they follow), each such run folded once.
    QString result;
    result.reserve(text.size());
    // Lives for one call: a run that recurs in the text is normalized once and then looked up.
    QHash<QString, QString> runs;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            result.append(QChar(unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit));
            ++i;
            continue;
        }
        // Composed "Café" gives "caf" and then the run "é", which folds to "e". Decomposed, the
        // "e" is ASCII and the run is the accent alone, which folds to nothing. Both give "cafe".
        qsizetype end = i + 1;
        // Surrogates are above 0x80 as well, so a pair is never split between runs.
        while (end < text.size() && text.at(end).unicode() >= 0x80)
            ++end;
        const QString run = text.mid(i, end - i);
        auto known = runs.constFind(run);
        if (known == runs.constEnd())
            known = runs.insert(run, foldedRun(run));
        result.append(*known);
        i = end;
    }
    return result;
}

} // namespace HistorySearch

namespace HistoryArchive {

std::vector<HistoryEntry> retained(const std::vector<HistoryEntry>& entries, const QDateTime& now)
{
    const QDateTime oldest = now.addSecs(-kRetentionSeconds);
    struct Candidate
    {
        // Points into `entries`, which outlives the sort, so sorting moves pointers and
        // identifiers and only the survivors are copied.
        const HistoryEntry* entry;
        QString id;
    };
    std::vector<Candidate> kept;
    kept.reserve(entries.size());
    for (const HistoryEntry& entry : entries) {
        // An entry exactly `kRetentionSeconds` old is still kept.
        if (entry.work.result.terminal() && entry.savedAt >= oldest)
            kept.push_back({&entry, canonicalId(entry)});
    }
    // Newest first, then by identifier. For the same time and identifier the stable sort keeps the
    // input order, so the loop below keeps the newest of several duplicates, or the first given
    // among equals.
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) {
        if (a.entry->savedAt != b.entry->savedAt)
            return a.entry->savedAt > b.entry->savedAt;
        return codePointLess(a.id, b.id);
    });

    std::vector<HistoryEntry> result;
    QSet<QString> seen;
    for (const Candidate& candidate : kept) {
        // Counts accepted entries only, so duplicates do not use up places.
        if (static_cast<qsizetype>(result.size()) == kLimit)
            break;
        if (seen.contains(candidate.id))
            continue;
        seen.insert(candidate.id);
        result.push_back(*candidate.entry);
    }
    return result;
}

bool isRetained(const std::vector<HistoryEntry>& entries, const QDateTime& now)
{
    if (static_cast<qsizetype>(entries.size()) > kLimit)
        return false;
    const QDateTime oldest = now.addSecs(-kRetentionSeconds);
    QSet<QString> seen;
    QString previousId;
    for (size_t i = 0; i < entries.size(); ++i) {
        const HistoryEntry& entry = entries[i];
        if (!entry.work.result.terminal() || entry.savedAt < oldest)
            return false;
        const QString id = canonicalId(entry);
        // Duplicates with different times need not be neighbours, so the order check below would
        // miss them.
        if (seen.contains(id))
            return false;
        seen.insert(id);
        if (i > 0) {
            const QDateTime& previous = entries[i - 1].savedAt;
            // At equal times the identifiers must strictly ascend, as `retained` sorts them.
            if (previous < entry.savedAt || (previous == entry.savedAt && !codePointLess(previousId, id)))
                return false;
        }
        previousId = id;
    }
    return true;
}

std::vector<HistoryEntry> recording(const FinishedWork& work, const std::vector<HistoryEntry>& entries,
                                    const QDateTime& now)
{
    if (!work.result.terminal())
        return retained(entries, now);
    HistoryEntry entry = HistoryEntry::fromWork(work, now);
    const QString id = canonicalId(entry);
    const bool known = std::any_of(entries.begin(), entries.end(),
                                   [&](const HistoryEntry& existing) { return canonicalId(existing) == id; });
    // A job reported again keeps its first entry and time; the list is still pruned.
    if (known)
        return retained(entries, now);
    std::vector<HistoryEntry> list;
    list.reserve(entries.size() + 1);
    // With 100 retained entries this makes 101, and `retained` drops the last in its order.
    list.push_back(std::move(entry));
    list.insert(list.end(), entries.begin(), entries.end());
    return retained(list, now);
}

} // namespace HistoryArchive

} // namespace lorvane
