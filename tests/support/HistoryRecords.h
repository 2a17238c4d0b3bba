/*
 * Turns a flat set of fields into the nested result that a finished job carries, then has
 * HistoryEntry::fromWork build the entry from it. A test fills EntryFields, through the
 * constructor or member by member, and passes it to entryOf, which decides where the rewrite and
 * the score belong. wordsOf makes a text of a known length to submit.
 */
#pragma once

// History entries for the history window's tests: a finished job of either tool with its text, status,
// rewrite and score, saved at a given time.
#include "session/state/History.h"

#include <optional>

namespace lorvane::test {

struct EntryFields
{
    // The constructor below suppresses the implicit default one; without this line a test could
    // not start empty and set single fields.
    EntryFields() = default;
    EntryFields(ToolMode toolMode, QString jobId, QString submitted, QDateTime saved,
              QString jobStatus = QStringLiteral("completed"), std::optional<QString> rewritten = std::nullopt,
              std::optional<double> jobScore = std::nullopt, std::optional<QString> jobError = std::nullopt)
        : mode(toolMode), id(std::move(jobId)), text(std::move(submitted)), savedAt(std::move(saved)),
          status(std::move(jobStatus)), rewrite(std::move(rewritten)), score(jobScore), error(std::move(jobError))
    {}

    ToolMode mode = ToolMode::ravizezu;
    QString id;
    QString text;
    QDateTime savedAt;
    QString status = QStringLiteral("completed");
    /// The rewrite of a completed Zezurezez job.
    std::optional<QString> rewrite;
    std::optional<double> score;
    std::optional<QString> error;
};

inline HistoryEntry entryOf(const EntryFields& fields)
{
    FinishedWork work;
    work.mode = fields.mode;
    work.document = RichDocument::fromText(fields.text);
    work.language = QStringLiteral("auto");
    work.result.id = fields.id;
    work.result.status = fields.status;
    work.result.error = fields.error;
    if (fields.rewrite)
        work.result.output = *fields.rewrite;
    if (fields.score) {
        Assessment assessment;
        assessment.score = fields.score;
        // Fixed whatever the text holds: an entry submitted with wordsOf(5) still reports 120
        // words here.
        assessment.word_count = 120;
        // The score moves to a draft only when there is a rewrite for it to describe. A zezurezez
        // entry with a score but no rewrite takes the other branch and carries the score on the
        // result itself.
        if (fields.mode == ToolMode::zezurezez && fields.rewrite) {
            Draft draft;
            draft.id = QStringLiteral("d1");
            draft.text = *fields.rewrite;
            draft.analysis = assessment;
            JobMetadata metadata;
            metadata.alternatives = std::vector<Draft>{draft};
            work.result.metadata = metadata;
        } else {
            work.result.analysis = assessment;
            work.result.score = fields.score;
        }
    }
    return HistoryEntry::fromWork(std::move(work), fields.savedAt);
}

/// `count` words: "word1 word2 …".
inline QString wordsOf(int count, const QString& stem = QStringLiteral("word"))
{
    // A count of 0 or less skips the loop and gives an empty string.
    QStringList words;
    for (int i = 1; i <= count; ++i)
        words << stem + QString::number(i);
    return words.join(QLatin1Char(' '));
}

} // namespace lorvane::test
