#pragma once

#include "text/RichBridge.h"

#include <QFuture>
#include <QObject>
#include <QTextBlock>

#include <functional>
#include <memory>
#include <vector>

class QTextDocument;

namespace lorvane {

/// The number of words and characters of an editor text, kept up to date as it changes. Each paragraph
/// remembers its own counts, and an edit counts again only the paragraphs it touched, so a keystroke costs the
/// same in a short text as in a long one. The words are those `RichBridge::document` of the whole text would
/// give; the characters are the user-perceived characters of the text's plain form without its paragraph
/// separators, as the length limit counts them. Each paragraph also keeps what the counting read of it, its
/// capture, so that taking the whole text for a save copies only the paragraphs changed since.
class WordTally : public QObject
{
    Q_OBJECT

public:
    using Counter = std::function<qint64(const QString& text)>;

    /// Counts the words of `text` with `count` from now on; the text must outlive the tally or go with it.
    WordTally(QTextDocument* text, Counter count, QObject* parent = nullptr);
    ~WordTally() override;

    /// Until `settle`, the counts of `document` as it will stand in the text once it is written in: they are
    /// counted at once, off the GUI thread, while the text is written in steps.
    void countAhead(std::shared_ptr<const RichDocument> document);
    /// Counts the text as it stands again.
    void settle();

    qint64 words() const;
    qint64 characters() const;
    /// The text as `RichBridge::capture` takes it, made of the paragraphs' kept captures.
    RichBridge::TextCapture capture() const;

private:
    struct Totals
    {
        qint64 words = 0;
        qint64 characters = 0;
    };
    using Captured = std::shared_ptr<const RichBridge::TextCapture::Block>;
    class BlockCounts;
    /// The counts of one paragraph, from what the counting read of it; safe on any thread.
    static Totals countsOf(const RichBridge::TextCapture::Block& captured, const Counter& count);
    Totals totals() const;
    void countBlock(QTextBlock block);
    void contentsChange(int position, int removed, int added);

    QTextDocument* m_text;
    Counter m_count;
    // Shared with the paragraphs' records, which may outlive the tally inside the text.
    std::shared_ptr<Totals> m_totals;
    /// The counts of the parts of a text counted ahead, while it is written.
    std::vector<QFuture<Totals>> m_ahead;
};

} // namespace lorvane
