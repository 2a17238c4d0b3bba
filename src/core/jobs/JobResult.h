#pragma once

#include "core/document/RichDocument.h"

#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace lorvane {

/// The Ravizezu's assessment of one text.
struct Assessment
{
    /// Likelihood that the text is machine-written; meaningful only from 0 to 1.
    std::optional<double> score;
    std::optional<QString> label;
    std::optional<QString> language;
    std::optional<qint64> word_count;
    std::optional<bool> short_text;
    std::optional<bool> experimental;
    std::optional<bool> beta;

    static Assessment fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const Assessment& other) const;
};

/// One alternative rewrite; its `id` is its identity in lists.
struct Draft
{
    QString id;
    QString text;
    std::optional<RichDocument> document;
    std::optional<Assessment> analysis;
    std::optional<QString> assessment_status;

    static Draft fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const Draft& other) const;
};

/// Durations of a job, in seconds.
struct Timing
{
    std::optional<double> generation_seconds;
    std::optional<double> queue_wait_seconds;
    std::optional<double> total_seconds;

    static Timing fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const Timing& other) const = default;
};

/// Further facts about a job: the drafts of a rewrite, the document as submitted, durations, languages.
struct JobMetadata
{
    std::optional<std::vector<Draft>> alternatives;
    std::optional<RichDocument> source_document;
    std::optional<Timing> timing;
    std::optional<bool> author_style;
    std::optional<QString> language;
    std::optional<QString> source_language;
    /// Kept as the service's plain text ("en", "uk"), so an unknown target never fails a finished job.
    std::optional<QString> translation_target;

    static JobMetadata fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const JobMetadata& other) const;
};

/// The service's view of one job: the reply to a submission, to every poll and to a cancellation.
struct JobResult
{
    QString id;
    /// "queued", "cancelling", "completed", "failed", "cancelled"; anything else is work in progress.
    QString status;
    std::optional<QString> error;
    std::optional<QString> output;
    std::optional<double> score;
    std::optional<Assessment> analysis;
    std::optional<JobMetadata> metadata;
    std::optional<double> progress;
    std::optional<QString> stage;
    std::optional<bool> replayed;

    /// Whether the job has ended: completed, failed or cancelled, compared exactly.
    bool terminal() const;
    /// The draft to show, copy and paste back: the least machine-like scored draft, else the draft that
    /// matches `output`, else the first draft with any text; none when no draft has text.
    std::optional<Draft> bestDraft() const;

    static JobResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const JobResult& other) const;
};

/// What of a job's reply may reach the person, the editor, the workspace and history.
namespace JobResultLimits {

/// The most drafts a rewrite offers; the service sends a handful.
inline constexpr qsizetype kDrafts = 20;
/// The error of a job whose result is larger than the document limits allow.
inline const QString kTooLong = QStringLiteral("The service sent a result too long to show.");

/// Whether every text of the result (its output, each draft and document) keeps within the document limits,
/// with at most `kDrafts` drafts.
bool accepts(const JobResult& result);

/// The result made fit to show: its error filtered and cut like every text of the service, and a result
/// that `accepts` refuses turned into a failed job that says so, without its texts.
JobResult bounded(JobResult result);

} // namespace JobResultLimits

} // namespace lorvane
