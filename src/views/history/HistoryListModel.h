#pragma once

#include "session/state/History.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace lorvane {

/// The entries of the history window's list: the retained history, of which the rows are those that pass
/// the search and the tool filter. A new search only chooses other rows among the entries it holds, so the
/// list follows each keystroke without building anything anew. The texts the search compares are folded
/// once per entry, on a worker thread as soon as the entries arrive, so the first keystroke finds them
/// ready; a search that comes sooner waits for them.
class HistoryListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        /// `HistoryEntry::id`.
        IdRole = Qt::UserRole + 1,
        /// `ToolMode` as int.
        ModeRole,
        /// The result's status, as stored.
        StatusRole,
        /// The start of the submitted text, line breaks as spaces.
        ExcerptRole,
        SavedAtRole,
        /// The row is the entry the detail pane shows.
        ShownRole,
    };

    explicit HistoryListModel(QObject* parent = nullptr);

    /// The retained history, in display order. Keeps the search and the shown entry.
    void setEntries(std::vector<HistoryEntry> entries);
    /// Lists the entries that `HistoryEntry::matches` accepts for this query and filter.
    void setSearch(const QString& query, HistoryFilter filter);
    /// Marks the row of this entry as shown; none marks no row.
    void setShownId(const std::optional<QString>& id);

    const std::vector<HistoryEntry>& entries() const { return m_entries; }
    /// The entry of a listed row.
    const HistoryEntry& entryAt(int row) const;
    /// The ids of the listed rows, in order.
    const QStringList& listedIds() const { return m_listedIds; }
    /// The row of a listed entry, or -1.
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    /// The listed rows changed: another search, filter or history.
    void listChanged();

private:
    /// The search forms of an entry's submitted text and rewrite.
    struct Folded
    {
        QString text;
        QString rewrite;
    };

    struct Item
    {
        QString id;
        /// The entry's identity and time of recording: an entry's texts never change under one key.
        QString key;
        QString excerpt;
        std::optional<Folded> folded;
    };

    bool accepts(const Item& item, const HistoryEntry& entry, const QString& foldedQuery, HistoryFilter filter) const;
    /// Takes the folded texts from the worker, waiting for it if it has not finished.
    void takeFolded();
    /// Lists the rows for the current search; tells the views only when the rows differ.
    void relist(bool entriesChanged);

    std::vector<HistoryEntry> m_entries;
    std::vector<Item> m_items;
    QString m_query;
    HistoryFilter m_filter = HistoryFilter::all;
    std::vector<int> m_listed;
    QStringList m_listedIds;
    std::optional<QString> m_shownId;
    /// The folding of the entries that arrived last, by key.
    QFuture<QHash<QString, Folded>> m_folding;
};

} // namespace lorvane
