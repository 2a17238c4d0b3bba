#include "views/panel/PanelView.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "session/state/AppState.h"
#include "views/Observe.h"
#include "views/PictureCover.h"
#include "views/brand/Brand.h"
#include "views/brand/ColourPairs.h"
#include "views/panel/SignInView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <functional>

namespace lorvane {

namespace {

QPainterPath rounded(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

/// A widget that paints itself through a function: the strip's backdrop and border and the card's surface.
class Painted : public QWidget
{
public:
    Painted(QWidget* parent, std::function<void(QPainter&, const QWidget&)> paint)
        : QWidget(parent), m_paint(std::move(paint))
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paint(painter, *this);
    }

private:
    std::function<void(QPainter&, const QWidget&)> m_paint;
};

bool hasLocalFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

} // namespace

PanelView::PanelView(AppState& state, bool editorOnly, QWidget* parent)
    : QWidget(parent), m_state(state), m_editorOnly(editorOnly)
{
    setObjectName(editorOnly ? QStringLiteral("panelColumn") : QStringLiteral("panelStrip"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
    m_disableAnimations = Preferences::disableAnimations();
    if (editorOnly)
        buildColumn();
    else
        buildStrip();
    applyTheme();
    setLocale(QLocale(L10n::language()));
    restyle();
}

// The strip: backdrop, toolbar, border and drag areas, stacked in that order.
void PanelView::buildStrip()
{
    setFixedSize(kStripWidth + 2 * kMargin, kStripHeight + 2 * kMargin);
    m_strip = new Painted(this, [this](QPainter& painter, const QWidget& strip) {
        const QPainterPath shape = rounded(QRectF(strip.rect()), kStripRadius);
        if (m_reduceTransparency) {
            painter.fillPath(shape, Brand::grey(0.94));
            return;
        }
        // Without a blurring material under X, the popover material is stood in for by its light tone.
        painter.fillPath(shape, Brand::grey(0.93, 0.86));
        painter.fillPath(shape, Brand::white(0.55));
    });
    m_strip->setObjectName(QStringLiteral("toolbarStrip"));
    m_strip->setGeometry(kMargin, kMargin, kStripWidth, kStripHeight);
    // The strip is light whatever the theme.
    Brand::pinScheme(m_strip, ColorScheme::light);

    m_stripBorder = new Painted(m_strip, [](QPainter& painter, const QWidget& border) {
        const qreal width = 0.5;
        const QRectF inside = QRectF(border.rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.setPen(QPen(Brand::black(0.19), width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(rounded(inside, kStripRadius - width / 2));
    });
    m_stripBorder->setObjectName(QStringLiteral("toolbarStripBorder"));
    m_stripBorder->setAttribute(Qt::WA_TransparentForMouseEvents);
    layOutStrip();
}

void PanelView::layOutStrip()
{
    if (!m_strip)
        return;
    const QRect area = m_strip->rect();
    if (m_toolbar)
        m_toolbar->setGeometry(area);
    m_stripBorder->setGeometry(area);
    m_stripBorder->raise();
    if (m_dragTop) {
        m_dragTop->setGeometry(0, 0, area.width(), kDragAreaHeight);
        m_dragTop->raise();
    }
    if (m_dragBottom) {
        m_dragBottom->setGeometry(0, area.height() - kDragAreaHeight, area.width(), kDragAreaHeight);
        m_dragBottom->raise();
    }
}

void PanelView::setToolbar(QWidget* toolbar)
{
    if (!m_strip || !toolbar || toolbar == m_toolbar)
        return;
    delete m_toolbar;
    m_toolbar = toolbar;
    toolbar->setParent(m_strip);
    toolbar->show();
    layOutStrip();
}

void PanelView::setDragAreas(QWidget* top, QWidget* bottom)
{
    if (!m_strip)
        return;
    for (auto [slot, area] : {std::pair{&m_dragTop, top}, std::pair{&m_dragBottom, bottom}}) {
        if (*slot && *slot != area)
            delete slot->data();
        *slot = area;
        if (area) {
            area->setParent(m_strip);
            area->show();
        }
    }
    layOutStrip();
}

// The column: a card inside a 12-point margin, its screens inside 20 points of padding.
void PanelView::buildColumn()
{
    m_card = new Painted(this, [this](QPainter& painter, const QWidget& card) {
        const ColorScheme scheme = Brand::schemeOf(&card);
        const QPainterPath shape = rounded(QRectF(card.rect()), kCardRadius);
        if (m_reduceTransparency) {
            painter.fillPath(shape, Brand::windowBackground(scheme));
            return;
        }
        // The glass material has no counterpart under X; its tone stands in, under the card's own veil.
        painter.fillPath(shape, Brand::pick(scheme, Brand::grey(0.93, 0.85), Brand::grey(0.12, 0.85)));
        painter.fillPath(shape, Brand::pick(scheme, Brand::white(0.62), Brand::grey(0.075, 0.65)));
    });
    m_card->setObjectName(QStringLiteral("panelCard"));
    auto* padding = new QVBoxLayout(m_card);
    padding->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    padding->setSpacing(0);
    m_screens = new QStackedWidget(m_card);
    m_screens->setObjectName(QStringLiteral("panelScreens"));
    padding->addWidget(m_screens);

    m_signIn = new SignInView(m_state, m_screens);
    m_review = new QWidget(m_screens);
    m_review->setObjectName(QStringLiteral("captureReviewPlace"));
    m_editor = new QWidget(m_screens);
    m_editor->setObjectName(QStringLiteral("editorScreenPlace"));
    m_screens->addWidget(m_signIn);
    m_screens->addWidget(m_review);
    m_screens->addWidget(m_editor);

    // The card comes and goes under a picture of itself; it takes no effect of its own.
    m_cover = new PictureCover(this);

    m_revealAnimation = new QVariantAnimation(this);
    m_revealAnimation->setDuration(PanelRules::kAnimationMs);
    m_revealAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_revealAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyReveal(value.toReal()); });

    m_revealProgress = m_state.editorRevealed() ? 1 : 0;
    applyReveal(m_revealProgress);
    observe(&m_state, &AppState::accountChanged, this, [this] { chooseScreen(); });
    connect(&m_state, &AppState::captureReviewChanged, this, [this] { chooseScreen(); });
    connect(&m_state, &AppState::editorRevealedChanged, this, [this] { revealChanged(); });
}

void PanelView::place(QWidget*& slot, QWidget* widget, int index)
{
    if (!m_screens || !widget || widget == slot)
        return;
    const bool current = m_screens->currentWidget() == slot;
    m_screens->removeWidget(slot);
    delete slot;
    slot = widget;
    m_screens->insertWidget(index, widget);
    if (current)
        m_screens->setCurrentWidget(widget);
}

void PanelView::setEditorScreen(QWidget* editor)
{
    place(m_editor, editor, 2);
}

void PanelView::setCaptureReview(QWidget* review)
{
    place(m_review, review, 1);
}

PanelRules::Screen PanelView::screen() const
{
    return PanelRules::screenFor(m_state.account().has_value(), m_state.captureReview().has_value());
}

void PanelView::chooseScreen()
{
    if (!m_screens)
        return;
    QWidget* before = m_screens->currentWidget();
    const QWidget* focused = window()->focusWidget();
    // The keyboard follows the user to the new screen when it was on the old one, or on nothing: a sign-in
    // button that turned into "Opening browser…" lost the focus, and what the user typed next went nowhere.
    const bool carryFocus = !focused || (before && before->isAncestorOf(focused));
    switch (screen()) {
    case PanelRules::Screen::signIn:
        m_screens->setCurrentWidget(m_signIn);
        break;
    case PanelRules::Screen::captureReview:
        m_screens->setCurrentWidget(m_review);
        break;
    case PanelRules::Screen::editor:
        m_screens->setCurrentWidget(m_editor);
        break;
    }
    if (QWidget* after = m_screens->currentWidget(); carryFocus && after != before)
        focusFirstIn(after);
}

void PanelView::focusFirstIn(QWidget* screen)
{
    // Text to write in comes first; else the first control the Tab key would reach.
    const auto texts = screen->findChildren<QTextEdit*>();
    for (QTextEdit* text : texts) {
        if (text->isVisibleTo(screen) && text->isEnabled() && !text->isReadOnly()) {
            text->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    for (QWidget* next = screen->nextInFocusChain(); next && next != screen; next = next->nextInFocusChain()) {
        if (screen->isAncestorOf(next) && next->isVisibleTo(screen) && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

bool PanelView::motionReduced() const
{
    return m_reduceMotion || m_disableAnimations;
}

bool PanelView::revealing() const
{
    return m_revealAnimation && m_revealAnimation->state() == QAbstractAnimation::Running;
}

void PanelView::revealChanged()
{
    const qreal target = m_state.editorRevealed() ? 1 : 0;
    m_revealAnimation->stop();
    if (motionReduced() || !isVisible()) {
        applyReveal(target);
        return;
    }
    m_revealAnimation->setStartValue(m_revealProgress);
    m_revealAnimation->setEndValue(target);
    m_revealAnimation->start();
}

void PanelView::applyReveal(qreal progress)
{
    if (!m_card)
        return;
    m_revealProgress = progress;
    m_reveal = PanelRules::revealAt(progress, motionReduced());
    const QRect rest = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    m_card->setGeometry(rest);
    if (m_reveal == PanelRules::reveal(false, motionReduced())) {
        // At rest the card is drawn as it is; the cover's going has the window draw it anew, whole.
        m_cover->clear();
        return;
    }
    // A picture of the card for each frame, so what changes in it while it comes shows as well.
    m_cover->present(isVisible() ? m_card : nullptr, rect(), rest.topLeft(),
                     {m_reveal.opacity, m_reveal.blurRadius, m_reveal.offset});
}

void PanelView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_card)
        applyReveal(m_revealProgress);
}

void PanelView::setReduceMotion(bool reduce)
{
    m_reduceMotion = reduce;
    if (m_card)
        applyReveal(m_revealProgress);
}

void PanelView::setReduceTransparency(bool reduce)
{
    m_reduceTransparency = reduce;
    update();
    if (m_strip)
        m_strip->update();
    if (m_card)
        m_card->update();
}

void PanelView::setExportPresented(bool presented)
{
    if (m_exportPresented == presented)
        return;
    m_exportPresented = presented;
    Q_EMIT exportPresentedChanged(presented);
}

void PanelView::preferencesChanged()
{
    m_disableAnimations = Preferences::disableAnimations();
    applyTheme();
    setLocale(QLocale(L10n::language()));
    if (m_signIn)
        m_signIn->retranslate();
    if (m_card && !revealing())
        applyReveal(m_revealProgress);
    restyle();
}

ColorScheme PanelView::scheme() const
{
    return Brand::schemeOf(this);
}

void PanelView::applyTheme()
{
    if (const auto pinned = PanelRules::preferredScheme(Preferences::theme()))
        Brand::pinScheme(this, *pinned);
    else
        Brand::unpinScheme(this);
}

void PanelView::restyle()
{
    if (m_restyling)
        return;
    m_restyling = true;
    const ColorScheme current = scheme();
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Brand::ink(current));
    palette.setColor(QPalette::Text, Brand::ink(current));
    palette.setColor(QPalette::Highlight, Brand::ink(current));
    palette.setColor(QPalette::Window, Brand::windowBackground(current));
    setPalette(palette);
    if (m_strip) {
        QPalette light = m_strip->palette();
        light.setColor(QPalette::WindowText, Brand::ink(ColorScheme::light));
        light.setColor(QPalette::Highlight, Brand::ink(ColorScheme::light));
        m_strip->setPalette(light);
    }
    if (m_signIn)
        m_signIn->restyle();
    update();
    m_restyling = false;
}

bool PanelView::event(QEvent* event)
{
    // The scheme was pinned or released on this view.
    if (event->type() == QEvent::DynamicPropertyChange)
        restyle();
    return QWidget::event(event);
}

void PanelView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_state.expanded())
            m_state.collapse();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PanelView::dropFile(const QList<QUrl>& urls)
{
    const auto file = PanelRules::droppedFile(m_state.account().has_value(), m_state.pending().has_value(), urls);
    if (!file)
        return false;
    // The drop is answered before the file is read; a file that cannot be read is reported by the import.
    QTimer::singleShot(0, this, [this, url = *file] { m_state.importFile(url); });
    return true;
}

void PanelView::dragEnterEvent(QDragEnterEvent* event)
{
    if (hasLocalFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PanelView::dragMoveEvent(QDragMoveEvent* event)
{
    if (hasLocalFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PanelView::dropEvent(QDropEvent* event)
{
    if (dropFile(event->mimeData() ? event->mimeData()->urls() : QList<QUrl>()))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace lorvane
