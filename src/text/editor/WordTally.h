#pragma once

#include <QObject>
#include <QTextBlock>

#include <functional>
#include <memory>

class QTextDocument;

namespace lorvane {

/// The number of words of an editor text, kept up to date as it changes. Each paragraph remembers its own
/// count, and an edit counts again only the paragraphs it touched, so a keystroke costs the same in a
/// short text as in a long one. The count is the one `RichBridge::document` of the whole text would give.
class WordTally : public QObject
{
    Q_OBJECT

public:
    using Counter = std::function<qint64(const QString& text)>;

    /// Counts the words of `text` with `count` from now on; the text must outlive the tally or go with it.
    WordTally(QTextDocument* text, Counter count, QObject* parent = nullptr);
    ~WordTally() override;

    qint64 words() const;

private:
    class BlockWords;
    void countBlock(QTextBlock block);
    void contentsChange(int position, int removed, int added);

    QTextDocument* m_text;
    Counter m_count;
    // Shared with the paragraphs' records, which may outlive the tally inside the text.
    std::shared_ptr<qint64> m_words;
};

} // namespace lorvane
