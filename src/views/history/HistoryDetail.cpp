/*
 * Shows one history entry in a pane of widgets that are built once and refilled by showEntry().
 * Two keys decide how much work a call does: m_paneKey covers the entry, the side, the copied
 * state and the language and ends the call when none of them changed, while m_textKey covers only
 * the text and decides whether the editor gets a new document. The pane owns that document through
 * m_text and the editor reads it by pointer, so the editor is switched over before the old one is
 * released. Choosing a side or pressing the copy button only emits a signal; showEntry() brings
 * the new state.
 */
#include "views/history/HistoryDetail.h"

#include "views/brand/controls/BrandLabel.h"
#include "views/brand/controls/BrandScrollBar.h"
#include "views/brand/controls/BrandSegments.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/artwork/Symbols.h"
#include "views/editor/DocumentPage.h"
#include "views/editor/ErrorLabel.h"
#include "views/gauge/SignalSummary.h"
#include "views/history/HistoryRules.h"
#include "views/history/SymbolMark.h"

#include "core/Localization.h"
#include "text/RichBridge.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/editor/RichEditor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <functional>

namespace lorvane {

SymbolTextButton::SymbolTextButton(const QString& text, const QString& symbol, bool primary, QWidget* parent)
    : BrandActionButton(text, primary, parent), m_symbol(symbol)
{}

void SymbolTextButton::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    updateGeometry();
    update();
}

QSize SymbolTextButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The 6 is the gap between symbol and text. It has to match the one in paintEvent(), or the
    // side padding no longer comes out as styled.
    const int width = kGlyph + 6 + metrics.horizontalAdvance(text());
    const int height = std::max(kGlyph, metrics.height());
    return {qCeil(width + 2 * BrandActionStyle::kHorizontalPadding),
            qCeil(height + 2 * BrandActionStyle::kVerticalPadding)};
}

void SymbolTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor foreground =
        BrandActionStyle::paintBackground(painter, rect(), primary(), Brand::schemeOf(this), isEnabled(), isDown());
    const QFontMetrics metrics(font());
    const qreal textWidth = metrics.horizontalAdvance(text());
    const qreal total = kGlyph + 6 + textWidth;
    // Symbol, gap and text are centred as one block. rect().center() is a whole pixel; the added
    // half makes it exact for odd widths, as 50 + 0.5 for a width of 101.
    const qreal x = rect().center().x() + 0.5 - total / 2;
    const qreal middle = rect().height() / 2.0;
    Symbols::draw(painter, m_symbol, QRectF(x, middle - kGlyph / 2.0, kGlyph, kGlyph), foreground);
    painter.setPen(foreground);
    painter.setFont(font());
    // horizontalAdvance() returns a whole number, so the real text may be a fraction wider; the
    // extra pixel keeps the last letter from being clipped.
    painter.drawText(QRectF(x + kGlyph + 6, 0, textWidth + 1, rect().height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
    FocusRing::paintIfShown(painter, this, BrandActionStyle::kCornerRadius);
}

HistoryDetail::HistoryDetail(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("historyDetail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(5);
    m_tool = new BrandLabel(QString(), Brand::font(20, QFont::DemiBold), Brand::ink, this);
    m_tool->setObjectName(QStringLiteral("historyDetailTool"));
    m_date = new BrandLabel(QString(), Brand::font(12), Brand::mutedInk, this);
    m_date->setObjectName(QStringLiteral("historyDetailDate"));
    titles->addWidget(m_tool);
    titles->addWidget(m_date);
    header->addLayout(titles);
    header->addStretch(1);
    auto* status = new QHBoxLayout;
    status->setSpacing(5);
    m_statusMark = new SymbolMark(QString(), 13, {}, this);
    m_status = new BrandLabel(QString(), Brand::font(11, QFont::Medium), Brand::mutedInk, this);
    m_status->setObjectName(QStringLiteral("historyDetailStatus"));
    status->addWidget(m_statusMark);
    status->addWidget(m_status);
    header->addLayout(status);
    header->setAlignment(status, Qt::AlignTop);
    header->setAlignment(titles, Qt::AlignTop);
    column->addLayout(header);

    // Title and choices stay empty here, like the texts of the labels: showEntry() fills them in
    // the current language.
    m_switch = new BrandSegments<bool>(QString(), false, {}, this);
    m_switch->setObjectName(QStringLiteral("historyTextView"));
    connect(m_switch, &BrandSegmentsBar::chosen, this, [this] { Q_EMIT showOriginalChosen(m_switch->selection()); });
    column->addWidget(m_switch);

    // The page and its editor are made once; each entry's text replaces the one before.
    auto* page = new DocumentPage(this);
    page->setObjectName(QStringLiteral("historyPage"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_editor = new RichEditor(nullptr, page);
    m_editor->setObjectName(QStringLiteral("historyEditor"));
    BrandScrollBar::apply(m_editor->textView()->verticalScrollBar());
    pageLayout->addWidget(m_editor);
    // The page is white in both schemes, and so is its selection.
    Brand::pinScheme(page, ColorScheme::light);
    // Only the two selection colours are replaced in a copy of the view's palette, so its other
    // colours stay as they were.
    QPalette colours = m_editor->textView()->palette();
    colours.setColor(QPalette::Highlight, Brand::ink(ColorScheme::light));
    colours.setColor(QPalette::HighlightedText, Brand::white());
    m_editor->textView()->setPalette(colours);
    column->addWidget(page, 1);

    m_error = new ErrorLabel(this);
    m_error->setObjectName(QStringLiteral("historyDetailError"));
    m_error->setFont(Brand::font(12));
    column->addWidget(m_error);

    m_shortNote = new BrandLabel(QString(), Brand::font(11), Brand::mutedInk, this);
    m_shortNote->setObjectName(QStringLiteral("historyShortTextNote"));
    m_shortNote->setWordWrap(true);
    column->addWidget(m_shortNote);

    // The second argument asks for the compact card; its assessment follows in showEntry().
    m_summary = new SignalSummary({}, true, this);
    m_summary->setObjectName(QStringLiteral("historySummary"));
    // The card's own row ends in a flexible space, so the card spans the column as in the editor.
    column->addWidget(m_summary);

    auto* footer = new QHBoxLayout;
    m_words = new BrandLabel(QString(), Brand::font(12), Brand::mutedInk, this);
    m_words->setObjectName(QStringLiteral("historyWordCount"));
    m_copy = new SymbolTextButton(QString(), QStringLiteral("doc.on.doc"), true, this);
    m_copy->setObjectName(QStringLiteral("historyCopyButton"));
    connect(m_copy, &QAbstractButton::clicked, this, &HistoryDetail::copyRequested);
    footer->addWidget(m_words);
    footer->addStretch(1);
    footer->addWidget(m_copy);
    column->addLayout(footer);
}

// QWidget deletes its child widgets only after this class's members are gone, so m_text would be
// destroyed while the editor still pointed to it.
HistoryDetail::~HistoryDetail()
{
    // The editor must let go of the text before the text goes.
    m_editor->updateView({}, false, QString());
}

void HistoryDetail::showEntry(const HistoryEntry& entry, bool showOriginal, bool copied, const QString& language)
{
    // The window shows its state again after every keystroke; the pane is laid out only when it changes.
    const QString entryKey = entry.id() + QLatin1Char('@') + QString::number(entry.savedAt.toMSecsSinceEpoch());
    // For an entry "a7" saved at 1000 ms, with the result side chosen, not copied and in "en", the
    // key is a7@1000/00/en. The save time is part of it, so an entry saved again under the same id
    // is shown afresh. Whatever else is to refresh the pane has to go into this key.
    const QString paneKey = entryKey + QLatin1Char('/') + QString::number(showOriginal) + QString::number(copied) +
                            QLatin1Char('/') + language;
    if (paneKey == m_paneKey)
        return;
    m_paneKey = paneKey;
    // HistoryRules decides what the entry offers, such as the switch, the error, the note and the
    // summary; this method only puts the answer into the widgets.
    const HistoryRules::Detail shown = HistoryRules::detail(entry, showOriginal);
    m_tool->setText(lorvane::tr(HistoryRules::toolName(entry.work.mode)));
    m_date->setText(HistoryRules::detailDate(entry.savedAt, language));
    const HistoryRules::StatusLabel status = HistoryRules::statusLabel(entry.work.result.status);
    m_status->setText(lorvane::tr(status.title));
    m_statusMark->setSymbol(status.symbol, status.green ? SymbolMark::Colour(Brand::successGreen)
                                                        : SymbolMark::Colour(Brand::mutedInk));

    m_switch->setVisible(shown.showsSwitch);
    // Title and choices are set again on each refill because the language may have changed.
    m_switch->setTitle(lorvane::tr(QStringLiteral("Text view")));
    m_switch->setChoices({{true, lorvane::tr(QStringLiteral("Original")), std::nullopt},
                          {false, lorvane::tr(QStringLiteral("Result")), std::nullopt}});
    m_switch->setSelection(showOriginal);

    // A new text only when another entry or side is shown: a language or copy change keeps the reader's place.
    const QString key = entryKey + (shown.resultSide ? QStringLiteral("#result") : QStringLiteral("#original"));
    const QString label = lorvane::tr(shown.editorLabel);
    // The key names the side that is really shown, not the one asked for, so the text stays put
    // when both settings lead to the same side.
    if (key != m_textKey) {
        auto text = RichBridge::attributed(HistoryRules::shownDocument(entry, showOriginal));
        const QTextDocument* view = text.get();
        // The lambda captures a bare pointer. It stays valid after the move below, which hands
        // over ownership without moving the document itself.
        m_editor->updateView({[view] { return view; }, {}}, false, label);
        // Releases the previous document, so it must follow updateView(): until then the editor
        // still reads the old one.
        m_text = std::move(text);
        m_textKey = key;
    } else {
        const QTextDocument* view = m_text.get();
        // The document is the same one as before, so only the translated label can differ.
        m_editor->updateView({[view] { return view; }, {}}, false, label);
    }
    m_entryId = entry.id();

    m_error->setVisible(shown.error.has_value());
    m_error->setText(shown.error ? lorvane::tr(*shown.error) : QString());
    m_shortNote->setVisible(shown.shortTextNote);
    m_shortNote->setText(lorvane::tr(QStringLiteral("Add more text — from 50 words the estimate is more reliable.")));
    const std::optional<Assessment> assessment = entry.assessment();
    m_summary->setVisible(shown.summary);
    if (shown.summary && assessment)
        m_summary->setAssessment(*assessment);

    m_words->setText(HistoryRules::wordCountText(shown.words));
    const HistoryRules::CopyButton copy = HistoryRules::copyButton(copied);
    m_copy->setText(lorvane::tr(copy.title));
    m_copy->setSymbol(copy.symbol);
    // The accessible name follows the title, which may change with the copied state and the
    // language.
    m_copy->setAccessibleName(m_copy->text());
    // setSymbol() asks for a new layout only when the symbol differs, while a language change can
    // alter the title alone.
    m_copy->updateGeometry();
}

} // namespace lorvane
