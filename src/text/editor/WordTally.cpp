#include "text/editor/WordTally.h"

#include "core/document/Unicode.h"
#include "text/RichBridge.h"

#include <QTextBlock>
#include <QTextDocument>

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

WordTally::~WordTally() = default;

qint64 WordTally::words() const
{
    return m_totals->words;
}

qint64 WordTally::characters() const
{
    return m_totals->characters;
}

void WordTally::countBlock(QTextBlock block)
{
    // The plain text ends each paragraph and line with a line feed, which never joins the characters beside
    // it (a carriage return never stays in a paragraph's text): its characters are those of its paragraphs.
    auto captured = std::make_shared<const RichBridge::TextCapture::Block>(RichBridge::capture(block));
    const Totals own{m_count(RichBridge::blockText(*captured)), Unicode::characterCount(captured->text)};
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
