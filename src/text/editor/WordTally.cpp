#include "text/editor/WordTally.h"

#include "core/document/Unicode.h"
#include "text/RichBridge.h"

#include <QTextBlock>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QTextDocument>

#include <algorithm>

namespace lorvane {

/// A paragraph's counts, taken off the totals when Qt drops the paragraph (and its record with it), and its
/// capture as it was counted.
class WordTally::BlockCounts : public QTextBlockUserData
{
public:
    BlockCounts(std::shared_ptr<Totals> totals, Totals own, Captured captured)
        : m_totals(std::move(totals)), m_own(own), m_captured(std::move(captured))
    {
        add(m_own, 1);
    }
    ~BlockCounts() override { add(m_own, -1); }

    void set(Totals own, Captured captured)
    {
        add(m_own, -1);
        m_own = own;
        add(m_own, 1);
        m_captured = std::move(captured);
    }
    const Captured& captured() const { return m_captured; }

private:
    void add(const Totals& counts, int sign)
    {
        m_totals->words += sign * counts.words;
        m_totals->characters += sign * counts.characters;
    }

    std::shared_ptr<Totals> m_totals;
    Totals m_own;
    Captured m_captured;
};

WordTally::WordTally(QTextDocument* text, Counter count, QObject* parent)
    : QObject(parent), m_text(text), m_count(std::move(count)), m_totals(std::make_shared<Totals>())
{
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
        countBlock(block);
    connect(text, &QTextDocument::contentsChange, this, &WordTally::contentsChange);
}

WordTally::~WordTally()
{
    // The counting ahead reads the application's fonts: it ends before the application can.
    settle();
}

void WordTally::countAhead(std::shared_ptr<const RichDocument> document)
{
    settle();
    // In parts, on as many threads as the machine runs at once, so that the count is there soon even while other
    // programs keep it busy. Each part starts at a paragraph that is no list item, where a list's numbers start
    // again: every part makes in the editor the text it makes within the whole.
    const std::vector<RichBlock>& blocks = document->blocks;
    constexpr size_t kLeastParagraphs = 256;
    const size_t parts = std::clamp<size_t>(blocks.size() / kLeastParagraphs, 1, size_t(QThread::idealThreadCount()));
    const size_t partSize = blocks.size() / parts + 1;
    size_t from = 0;
    do {
        size_t to = std::min(blocks.size(), from + partSize);
        while (to < blocks.size() && blocks[to].type == QLatin1String("li"))
            ++to;
        m_ahead.push_back(QtConcurrent::run([document, from, to, count = m_count] {
            // The text the paragraphs make in the editor, counted paragraph by paragraph as the editor's is.
            QTextDocument text;
            text.setUndoRedoEnabled(false);
            RichBridge::Writer writer(&text);
            writer.write(document->blocks, from, to);
            writer.finish();
            Totals totals;
            for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
                const Totals own = countsOf(RichBridge::capture(block), count);
                totals.words += own.words;
                totals.characters += own.characters;
            }
            return totals;
        }));
        from = to;
    } while (from < blocks.size());
}

void WordTally::settle()
{
    for (QFuture<Totals>& part : m_ahead)
        part.waitForFinished();
    m_ahead.clear();
}

WordTally::Totals WordTally::totals() const
{
    if (m_ahead.empty())
        return *m_totals;
    Totals whole;
    for (const QFuture<Totals>& part : m_ahead) {
        whole.words += part.result().words;
        whole.characters += part.result().characters;
    }
    return whole;
}

qint64 WordTally::words() const
{
    return totals().words;
}

qint64 WordTally::characters() const
{
    return totals().characters;
}

WordTally::Totals WordTally::countsOf(const RichBridge::TextCapture::Block& captured, const Counter& count)
{
    // The plain text ends each paragraph and line with a line feed, which never joins the characters beside
    // it (a carriage return never stays in a paragraph's text): its characters are those of its paragraphs.
    return {count(RichBridge::blockText(captured)), Unicode::characterCount(captured.text)};
}

void WordTally::countBlock(QTextBlock block)
{
    auto captured = std::make_shared<const RichBridge::TextCapture::Block>(RichBridge::capture(block));
    const Totals own = countsOf(*captured, m_count);
    if (auto* record = dynamic_cast<BlockCounts*>(block.userData()))
        record->set(own, std::move(captured));
    else
        block.setUserData(new BlockCounts(m_totals, own, std::move(captured)));
}

RichBridge::TextCapture WordTally::capture() const
{
    RichBridge::TextCapture captured;
    if (m_text->isEmpty())
        return captured;
    captured.blocks.reserve(size_t(m_text->blockCount()));
    for (QTextBlock block = m_text->begin(); block.isValid(); block = block.next()) {
        // Every paragraph is counted, and so captured, as soon as it is made or changed.
        const auto* record = dynamic_cast<const BlockCounts*>(block.userData());
        Q_ASSERT(record);
        captured.blocks.push_back(
            record ? record->captured()
                   : std::make_shared<const RichBridge::TextCapture::Block>(RichBridge::capture(block)));
    }
    return captured;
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
