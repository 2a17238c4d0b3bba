/*
 * Holds the history entries beside a parallel vector of prepared row data, and shows the views a
 * filtered list of indices into both. New entries or a new search end in `relist`, which chooses
 * the indices and resets the model when needed. Search texts are folded on a worker thread and
 * collected by `takeFolded`, which has to run before a non-empty query is compared.
 */
#include "views/history/HistoryListModel.h"

#include "views/history/HistoryRules.h"

#include "core/Localization.h"
#include "core/document/Unicode.h"
#include "session/state/HistorySearch.h"

#include <QtConcurrent/QtConcurrentRun>

namespace lorvane {

HistoryListModel::HistoryListModel(QObject* parent) : QAbstractListModel(parent) {}

void HistoryListModel::setEntries(std::vector<HistoryEntry> entries)
{
    if (entries == m_entries)
        return;
    // What was folded before stays: a finished job adds one entry to a list folded already.
    takeFolded();
    // The folded texts are looked up by key, not by position, because entries may have moved, gone
    // or come. `takeFolded` had to run first: the items are cleared below and the future may be
    // replaced, which would lose the earlier worker's results.
    QHash<QString, Folded> known;
    for (const Item& item : m_items) {
        if (item.folded)
            known.insert(item.key, *item.folded);
    }
    // Item i describes entry i from here on; `relist` and `data` index both vectors with the same
    // number.
    m_entries = std::move(entries);
    m_items.clear();
    m_items.reserve(m_entries.size());
    struct Work
    {
        QString key;
        QString text;
        QString rewrite;
    };
    std::vector<Work> work;
    for (const HistoryEntry& entry : m_entries) {
        Item item;
        item.id = entry.id();
        // An id "a" saved at 5 ms gives "a@5". The same id recorded at another time gets another
        // key, so its texts are folded anew.
        item.key = item.id + QLatin1Char('@') + QString::number(entry.savedAt.toMSecsSinceEpoch());
        const QString text = entry.work.document.text();
        item.excerpt = HistoryRules::excerpt(text);
        if (const auto folded = known.constFind(item.key); folded != known.constEnd()) {
            item.folded = *folded;
        } else {
            const std::optional<RichDocument> rewrite = entry.rewrittenDocument();
            work.push_back({item.key, text, rewrite ? rewrite->text() : QString()});
        }
        m_items.push_back(std::move(item));
    }
    // The texts are values of their own (shared read-only with the entries), so the worker touches nothing
    // of the model's.
    if (!work.empty()) {
        // With no work the future stays invalid, as `takeFolded` left it, and later searches wait
        // for nothing.
        m_folding = QtConcurrent::run([work = std::move(work)] {
            QHash<QString, Folded> folded;
            for (const Work& entry : work)
                folded.insert(entry.key, {HistorySearch::folded(entry.text), HistorySearch::folded(entry.rewrite)});
            return folded;
        });
    }
    // The reset is forced because equal indices can stand for different entries: replacing one
    // entry of two leaves {0, 1} as it was.
    relist(true);
}

void HistoryListModel::takeFolded()
{
    if (!m_folding.isValid())
        return;
    // `result()` blocks until the worker is done; clearing the future afterwards makes later calls
    // return at once.
    const QHash<QString, Folded> folded = m_folding.result();
    m_folding = {};
    for (Item& item : m_items) {
        if (item.folded)
            continue;
        if (const auto found = folded.constFind(item.key); found != folded.constEnd())
            item.folded = *found;
    }
}

void HistoryListModel::setSearch(const QString& query, HistoryFilter filter)
{
    if (query == m_query && filter == m_filter)
        return;
    m_query = query;
    m_filter = filter;
    relist(false);
}

bool HistoryListModel::accepts(const Item& item, const HistoryEntry& entry, const QString& foldedQuery,
                               HistoryFilter filter) const
{
    // The same rule as `HistoryEntry::matches`, on texts folded once instead of at every keystroke. A
    // missing rewrite folds to the empty text, which contains no query that is not empty.
    if (filter != HistoryFilter::all && toRaw(filter) != toRaw(entry.work.mode))
        return false;
    // This test must come before the next line: without a query the texts may still be unfolded,
    // and dereferencing the empty optional would be undefined.
    if (foldedQuery.isEmpty())
        return true;
    return item.folded->text.contains(foldedQuery) || item.folded->rewrite.contains(foldedQuery);
}

void HistoryListModel::relist(bool entriesChanged)
{
    const QString wanted = Unicode::trimmed(m_query);
    const QString foldedQuery = wanted.isEmpty() ? QString() : HistorySearch::folded(wanted);
    // A query of spaces only is trimmed to nothing, so it lists by filter alone and never waits
    // for the worker.
    if (!foldedQuery.isEmpty())
        takeFolded();
    std::vector<int> listed;
    listed.reserve(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (accepts(m_items[i], m_entries[i], foldedQuery, m_filter))
            listed.push_back(int(i));
    }
    // When a longer query still matches the same rows, the views get no reset.
    if (!entriesChanged && listed == m_listed)
        return;
    beginResetModel();
    m_listed = std::move(listed);
    m_listedIds.clear();
    m_listedIds.reserve(qsizetype(m_listed.size()));
    for (const int index : m_listed)
        m_listedIds << m_items[size_t(index)].id;
    endResetModel();
    Q_EMIT listChanged();
}

// An id that is not listed is kept too, so its row is marked once a later search lists it. Moving
// from row 2 to row 5 announces just those two rows.
void HistoryListModel::setShownId(const std::optional<QString>& id)
{
    if (id == m_shownId)
        return;
    const int before = m_shownId ? rowOf(*m_shownId) : -1;
    m_shownId = id;
    const int after = m_shownId ? rowOf(*m_shownId) : -1;
    for (const int row : {before, after}) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {ShownRole});
    }
}

// The row is not checked and must lie below `rowCount()`. The reference points into `m_entries`
// and holds only until the next `setEntries`.
const HistoryEntry& HistoryListModel::entryAt(int row) const
{
    return m_entries[size_t(m_listed[size_t(row)])];
}

int HistoryListModel::rowOf(const QString& id) const
{
    return int(m_listedIds.indexOf(id));
}

int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_listed.size());
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    // With `m_listed` at {0, 3}, row 1 reads entry 3.
    const size_t at = size_t(m_listed[size_t(index.row())]);
    const Item& item = m_items[at];
    const HistoryEntry& entry = m_entries[at];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // What a screen reader hears of a row: the tool, then the text.
        return lorvane::tr(HistoryRules::toolName(entry.work.mode)) + QStringLiteral(": ") + item.excerpt.left(120);
    case IdRole:
        return item.id;
    case ModeRole:
        return int(entry.work.mode);
    case StatusRole:
        return entry.work.result.status;
    case ExcerptRole:
        return item.excerpt;
    case SavedAtRole:
        return entry.savedAt;
    case ShownRole:
        return m_shownId && *m_shownId == item.id;
    default:
        return {};
    }
}

} // namespace lorvane
