#pragma once

#include "core/jobs/JobResult.h"
#include "core/json/RawValue.h"
#include "core/document/RichDocument.h"
#include "session/state/FinishedWork.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace lorvane {

/// The history window's tool filter. The raw values of the two tools are the tools' own raw values.
enum class HistoryFilter { all, ravizezu, zezurezez };

/// Every filter, in the order the history window offers them.
inline constexpr std::array<HistoryFilter, 3> allHistoryFilters{HistoryFilter::all, HistoryFilter::ravizezu,
                                                                HistoryFilter::zezurezez};

QString toRaw(HistoryFilter filter);
template <> std::optional<HistoryFilter> fromRaw<HistoryFilter>(const QString& raw);

/// One finished job in the history, with the time it was recorded.
struct HistoryEntry
{
    FinishedWork work;
    QDateTime savedAt;

    static HistoryEntry fromWork(FinishedWork work, QDateTime savedAt);

    /// The tool's raw value, ":" and the job's identifier: the key of de-duplication, of the order's
    /// tie-break and of the history window's selection.
    QString id() const;
    /// The rewrite of a completed Zezurezez job, when it has one.
    std::optional<RichDocument> rewrittenDocument() const;
    /// The machine-writing score of a completed job, only when it is finite and from 0 to 1.
    std::optional<double> score() const;
    /// The assessment the score comes from; absent whenever the score is.
    std::optional<Assessment> assessment() const;
    /// Whether the entry passes the tool filter and contains the search text, ignoring case and accents,
    /// in the submitted text or in the rewrite.
    bool matches(const QString& query, HistoryFilter filter) const;

    static HistoryEntry fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const HistoryEntry& other) const;
};

/// The rules of the history: terminal results only, the last 30 days, newest first, one entry per job,
/// at most 100.
namespace HistoryArchive {

inline constexpr qsizetype kLimit = 100;
inline constexpr qint64 kRetentionSeconds = 2'592'000;

/// The entries to keep and show, in display order. Accepts any order and duplicates.
std::vector<HistoryEntry> retained(const std::vector<HistoryEntry>& entries, const QDateTime& now);

/// Whether `retained` would give the list back unchanged: it is already in display order, with nothing to
/// drop. Cheaper than `retained`, which copies every entry.
bool isRetained(const std::vector<HistoryEntry>& entries, const QDateTime& now);

/// The history after a job has ended: the job in front, unless it is not terminal or already recorded.
std::vector<HistoryEntry> recording(const FinishedWork& work, const std::vector<HistoryEntry>& entries,
                                    const QDateTime& now);

} // namespace HistoryArchive

} // namespace lorvane
