#include "views/history/HistoryListModel.h"

#include "views/history/HistoryRules.h"

#include "core/Localization.h"
#include "core/Unicode.h"
#include "session/state/HistorySearch.h"

namespace lorvane {

HistoryListModel::HistoryListModel(QObject* parent) : QAbstractListModel(parent) {}

void HistoryListModel::setEntries(std::vector<HistoryEntry> entries)
{
    if (entries == m_entries)
        return;
    m_entries = std::move(entries);
    m_items.clear();
    m_items.reserve(m_entries.size());
    for (const HistoryEntry& entry : m_entries) {
        Item item;
        item.id = entry.id();
        item.text = entry.work.document.text();
        item.excerpt = HistoryRules::excerpt(item.text);
        if (const std::optional<RichDocument> rewrite = entry.rewrittenDocument())
            item.rewrite = rewrite->text();
        m_items.push_back(std::move(item));
    }
    relist(true);
}

void HistoryListModel::setSearch(const QString& query, HistoryFilter filter)
{
    if (query == m_query && filter == m_filter)
        return;
    m_query = query;
    m_filter = filter;
    relist(false);
}

bool HistoryListModel::accepts(Item& item, const HistoryEntry& entry, const QString& foldedQuery,
                               HistoryFilter filter)
{
    // The same rule as `HistoryEntry::matches`, on texts folded once instead of at every keystroke.
    if (filter != HistoryFilter::all && toRaw(filter) != toRaw(entry.work.mode))
        return false;
    if (foldedQuery.isEmpty())
        return true;
    if (!item.foldedText)
        item.foldedText = HistorySearch::folded(item.text);
    if (item.foldedText->contains(foldedQuery))
        return true;
    if (!item.rewrite)
        return false;
    if (!item.foldedRewrite)
        item.foldedRewrite = HistorySearch::folded(*item.rewrite);
    return item.foldedRewrite->contains(foldedQuery);
}

void HistoryListModel::relist(bool entriesChanged)
{
    const QString wanted = Unicode::trimmed(m_query);
    const QString foldedQuery = wanted.isEmpty() ? QString() : HistorySearch::folded(wanted);
    std::vector<int> listed;
    listed.reserve(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (accepts(m_items[i], m_entries[i], foldedQuery, m_filter))
            listed.push_back(int(i));
    }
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
