/*
 * Builds two symbol buttons that move one editor history a step back or forward. Clicks and direct
 * calls to undo or redo meet in step, which acts on the history's text view and then has the
 * history refresh. The history's change signals lead to refreshButtons, which sets what each
 * button allows. The history is held by a guarded pointer, so it may be null or be destroyed
 * first, and a step then does nothing.
 */
#include "views/brand/controls/UndoRedoButtons.h"

#include "views/brand/controls/FocusRing.h"

#include "views/brand/palette/Brand.h"
#include "views/brand/artwork/Symbols.h"

#include "core/Localization.h"
#include "text/editor/EditorHistory.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace lorvane {

namespace {

constexpr int kSide = 24;
constexpr int kSymbolSize = 17;
constexpr int kButtonSpacing = 10;
constexpr qreal kButtonDisabledOpacity = 0.35;

/// A plain button showing one line symbol; the whole square answers clicks.
class EditStepButton : public QAbstractButton
{
public:
    EditStepButton(QString symbol, QWidget* parent) : QAbstractButton(parent), m_symbol(std::move(symbol))
    {
        setFixedSize(kSide, kSide);
        // Tab reaches it, a click leaves the keyboard in the text.
        setFocusPolicy(Qt::TabFocus);
        FocusRing::follow(this);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = Brand::schemeOf(this);
        const QColor ink = Brand::pick(scheme, Brand::rgb(0.141, 0.141, 0.239), Brand::rgb(0.93, 0.95, 0.96));
        // Disabled is tested before pressed, so a disabled button is always drawn at 0.35.
        painter.setOpacity(!isEnabled() ? kButtonDisabledOpacity : isDown() ? 0.7 : 1.0);
        // (24 - 17) / 2.0 is 3.5; whole-number division would give 3 and put the symbol off
        // centre.
        const qreal inset = (kSide - kSymbolSize) / 2.0;
        Symbols::draw(painter, m_symbol, QRectF(inset, inset, kSymbolSize, kSymbolSize), ink);
    }

private:
    QString m_symbol;
};

} // namespace

UndoRedoButtons::UndoRedoButtons(EditorHistory* history, bool enabled, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kButtonSpacing);
    m_undo = new EditStepButton(QStringLiteral("arrow.uturn.backward"), this);
    m_undo->setObjectName(QStringLiteral("undoButton"));
    m_redo = new EditStepButton(QStringLiteral("arrow.uturn.forward"), this);
    m_redo->setObjectName(QStringLiteral("redoButton"));
    layout->addWidget(m_undo, 0, Qt::AlignVCenter);
    layout->addWidget(m_redo, 0, Qt::AlignVCenter);
    connect(m_undo, &QAbstractButton::clicked, this, &UndoRedoButtons::undo);
    connect(m_redo, &QAbstractButton::clicked, this, &UndoRedoButtons::redo);
    // Both buttons must exist from here on, since setHistory and changeEvent write to them. The
    // null event below fills in the texts for the first time, before any language change.
    setEnabled(enabled);
    setHistory(history);
    changeEvent(nullptr);
}

void UndoRedoButtons::setHistory(EditorHistory* history)
{
    // Setting the same history twice would otherwise connect it twice. On the first call both
    // connections are empty and disconnecting them does nothing.
    disconnect(m_undoConnection);
    disconnect(m_redoConnection);
    m_history = history;
    if (history) {
        m_undoConnection = connect(history, &EditorHistory::canUndoChanged, this, &UndoRedoButtons::refreshButtons);
        m_redoConnection = connect(history, &EditorHistory::canRedoChanged, this, &UndoRedoButtons::refreshButtons);
    }
    // Connecting emits nothing, so the new history's state is read here; a null history disables
    // both buttons.
    refreshButtons();
}

void UndoRedoButtons::undo()
{
    step(false);
}

void UndoRedoButtons::redo()
{
    step(true);
}

void UndoRedoButtons::step(bool forward)
{
    // undo and redo are public, so a call can arrive without a click and the disabled state has to
    // be tested here too.
    if (!m_history || !isEnabled())
        return;
    DocumentTextView* textView = m_history->textView();
    if (!textView || textView->isReadOnly())
        return;
    // Typing still being gathered into one step becomes a step of its own first, so undo takes back only it.
    textView->breakUndoCoalescing();
    if (forward)
        textView->redo();
    else
        textView->undo();
    m_history->refresh();
}

void UndoRedoButtons::refreshButtons()
{
    // This sets only the button's own state. Qt keeps both buttons disabled while this widget is
    // disabled, and one disabled here stays so when the widget is enabled again.
    m_undo->setEnabled(m_history && m_history->canUndo());
    m_redo->setEnabled(m_history && m_history->canRedo());
}

void UndoRedoButtons::changeEvent(QEvent* event)
{
    if (!event || event->type() == QEvent::LanguageChange) {
        m_undo->setToolTip(lorvane::tr(QStringLiteral("Undo")));
        m_undo->setAccessibleName(lorvane::tr(QStringLiteral("Undo")));
        m_redo->setToolTip(lorvane::tr(QStringLiteral("Redo")));
        m_redo->setAccessibleName(lorvane::tr(QStringLiteral("Redo")));
    }
    if (event)
        QWidget::changeEvent(event);
}

} // namespace lorvane
