#include "text/editor/WordTally.h"

#include "text/RichBridge.h"

#include <QTextBlock>
#include <QTextDocument>

namespace lorvane {

/// A paragraph's words, taken off the total when Qt drops the paragraph (and its record with it).
class WordTally::BlockWords : public QTextBlockUserData
{
public:
    BlockWords(std::shared_ptr<qint64> total, qint64 words) : m_total(std::move(total)), m_words(words)
    {
        *m_total += m_words;
    }
    ~BlockWords() override { *m_total -= m_words; }

    void set(qint64 words)
    {
        *m_total += words - m_words;
        m_words = words;
    }

private:
    std::shared_ptr<qint64> m_total;
    qint64 m_words;
};

WordTally::WordTally(QTextDocument* text, Counter count, QObject* parent)
    : QObject(parent), m_text(text), m_count(std::move(count)), m_words(std::make_shared<qint64>(0))
{
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
        countBlock(block);
    connect(text, &QTextDocument::contentsChange, this, &WordTally::contentsChange);
}

WordTally::~WordTally() = default;

qint64 WordTally::words() const
{
    return *m_words;
}

void WordTally::countBlock(QTextBlock block)
{
    const qint64 words = m_count(RichBridge::blockText(block));
    if (auto* record = dynamic_cast<BlockWords*>(block.userData()))
        record->set(words);
    else
        block.setUserData(new BlockWords(m_words, words));
}

void WordTally::contentsChange(int position, int, int added)
{
    const QTextBlock last = m_text->findBlock(position + added);
    for (QTextBlock block = m_text->findBlock(position); block.isValid(); block = block.next()) {
        countBlock(block);
        if (block == last)
            break;
    }
}

} // namespace lorvane

#include "moc_WordTally.cpp"
