#include "views/panel/PanelColumn.h"

#include "session/state/AppState.h"
#include "views/PictureCover.h"
#include "views/ViewBinding.h"
#include "views/brand/palette/Brand.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/panel/PaintedSurface.h"
#include "views/panel/SignInView.h"

#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace lorvane {

// The column: a card inside a 12-point margin, its screens inside 20 points of padding.
PanelColumn::PanelColumn(AppState& state, QWidget* parent) : PanelView(state, parent)
{
    setObjectName(QStringLiteral("panelColumn"));
    m_card = new PaintedSurface(this, [this](QPainter& painter, const QWidget& card) {
        const ColorScheme scheme = Brand::schemeOf(&card);
        const QPainterPath shape = PaintedSurface::rounded(QRectF(card.rect()), kCardRadius);
        if (reduceTransparency()) {
            painter.fillPath(shape, Brand::windowBackground(scheme));
            return;
        }
        // The glass material has no counterpart under X; its tone stands in, under the card's own veil.
        painter.fillPath(shape, Brand::pick(scheme, Brand::grey(0.93, 0.85), Brand::grey(0.12, 0.85)));
        painter.fillPath(shape, Brand::pick(scheme, Brand::white(0.62), Brand::grey(0.075, 0.65)));
    });
    m_card->setObjectName(QStringLiteral("panelCard"));
    setSurface(m_card, kCardRadius);
    auto* padding = new QVBoxLayout(m_card);
    padding->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    padding->setSpacing(0);
    m_screens = new QStackedWidget(m_card);
    m_screens->setObjectName(QStringLiteral("panelScreens"));
    padding->addWidget(m_screens);

    m_signInPlace = new QWidget(m_screens);
    m_signInPlace->setObjectName(QStringLiteral("signInPlace"));
    m_review = new QWidget(m_screens);
    m_review->setObjectName(QStringLiteral("captureReviewPlace"));
    m_editor = new QWidget(m_screens);
    m_editor->setObjectName(QStringLiteral("editorScreenPlace"));
    m_screens->addWidget(m_signInPlace);
    m_screens->addWidget(m_review);
    m_screens->addWidget(m_editor);

    // The card comes and goes under a picture of itself; it takes no effect of its own.
    m_cover = new PictureCover(this);

    m_revealAnimation = new QVariantAnimation(this);
    m_revealAnimation->setDuration(PanelRules::kAnimationMs);
    m_revealAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_revealAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyReveal(value.toReal()); });

    follow(this, [this] { chooseScreen(); }).on(&m_state, &AppState::accountChanged, &AppState::captureReviewChanged);
    follow(this, [this] { revealChanged(); }).on(&m_state, &AppState::editorRevealedChanged);
    followPreferences();
}

void PanelColumn::place(QWidget*& slot, QWidget* widget, int index)
{
    if (!widget || widget == slot)
        return;
    const bool current = m_screens->currentWidget() == slot;
    m_screens->removeWidget(slot);
    delete slot;
    slot = widget;
    m_screens->insertWidget(index, widget);
    if (current)
        m_screens->setCurrentWidget(widget);
}

QWidget* PanelColumn::made(QWidget*& slot, std::function<QWidget*()>& make, int index)
{
    if (make)
        place(slot, std::exchange(make, nullptr)(), index);
    return slot;
}

void PanelColumn::setEditorScreen(QWidget* editor)
{
    m_makeEditor = nullptr;
    place(m_editor, editor, 2);
}

void PanelColumn::setCaptureReview(QWidget* review)
{
    m_makeReview = nullptr;
    place(m_review, review, 1);
}

void PanelColumn::setEditorScreen(std::function<QWidget*()> make)
{
    m_makeEditor = std::move(make);
    if (m_screens->currentWidget() == m_editor)
        editorScreen();
}

void PanelColumn::setCaptureReview(std::function<QWidget*()> make)
{
    m_makeReview = std::move(make);
    if (m_screens->currentWidget() == m_review)
        captureReview();
}

QWidget* PanelColumn::editorScreen()
{
    return made(m_editor, m_makeEditor, 2);
}

QWidget* PanelColumn::captureReview()
{
    return made(m_review, m_makeReview, 1);
}

SignInView* PanelColumn::signInView()
{
    if (!m_signIn) {
        m_signIn = new SignInView(m_state, m_screens);
        place(m_signInPlace, m_signIn, 0);
    }
    return m_signIn;
}

PanelRules::Screen PanelColumn::screen() const
{
    return PanelRules::screenFor(m_state.account().has_value(), m_state.captureReview().has_value());
}

void PanelColumn::chooseScreen()
{
    QWidget* before = m_screens->currentWidget();
    const QWidget* focused = window()->focusWidget();
    // The keyboard follows the user to the new screen when it was on the old one, or on nothing: a sign-in
    // button that turned into "Opening browser…" lost the focus, and what the user typed next went nowhere.
    const bool carryFocus = !focused || (before && before->isAncestorOf(focused));
    switch (screen()) {
    case PanelRules::Screen::signIn:
        m_screens->setCurrentWidget(signInView());
        break;
    case PanelRules::Screen::captureReview:
        m_screens->setCurrentWidget(captureReview());
        break;
    case PanelRules::Screen::editor:
        m_screens->setCurrentWidget(editorScreen());
        break;
    }
    if (QWidget* after = m_screens->currentWidget(); carryFocus && after != before)
        focusFirstIn(after);
}

void PanelColumn::focusFirstIn(QWidget* screen)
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
            // Handed over as Tab would, so the control shows its ring: without one nothing tells where typing goes.
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool PanelColumn::revealing() const
{
    return m_revealAnimation->state() == QAbstractAnimation::Running;
}

void PanelColumn::holdRevealAt(qreal progress)
{
    m_revealAnimation->stop();
    applyReveal(std::clamp<qreal>(progress, 0, 1));
}

void PanelColumn::revealChanged()
{
    const qreal target = m_state.editorRevealed() ? 1 : 0;
    // Already there, or on its way: a running reveal is not started over.
    if (m_revealTarget == target)
        return;
    const bool first = !m_revealTarget;
    m_revealTarget = target;
    m_revealAnimation->stop();
    // The card is built in the state's reveal, without an animation.
    if (first || motionReduced() || !isVisible()) {
        applyReveal(target);
        return;
    }
    m_revealAnimation->setStartValue(m_revealProgress);
    m_revealAnimation->setEndValue(target);
    m_revealAnimation->start();
}

void PanelColumn::applyReveal(qreal progress)
{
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

void PanelColumn::resizeEvent(QResizeEvent* event)
{
    PanelView::resizeEvent(event);
    applyReveal(m_revealProgress);
}

void PanelColumn::reduceMotionChanged()
{
    applyReveal(m_revealProgress);
}

void PanelColumn::reduceTransparencyChanged()
{
    m_card->update();
}

void PanelColumn::setExportPresented(bool presented)
{
    if (m_exportPresented == presented)
        return;
    m_exportPresented = presented;
    Q_EMIT exportPresentedChanged(presented);
}

void PanelColumn::preferencesApplied()
{
    if (m_signIn)
        m_signIn->retranslate();
    if (!revealing())
        applyReveal(m_revealProgress);
}

void PanelColumn::restyled()
{
    if (m_signIn)
        m_signIn->restyle();
}

} // namespace lorvane
