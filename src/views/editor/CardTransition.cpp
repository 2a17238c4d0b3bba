#include "views/editor/CardTransition.h"

#include "views/panel/PanelRules.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace lorvane {

CardTransition::CardTransition(QWidget* card, QWidget* parent) : QWidget(parent), m_card(card)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
    m_fade = new QGraphicsOpacityEffect(card);
    m_fade->setEnabled(false);
    card->setGraphicsEffect(m_fade);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(PanelRules::kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { apply(value.toReal()); });
    hide();
}

void CardTransition::setPresent(bool present, qreal offset, bool animate)
{
    if (present == this->present())
        return;
    m_animation->stop();
    if (!present) {
        apply(1);
        hide();
        return;
    }
    show();
    m_offset = offset;
    // A screen that is not on view has nothing to animate: it shows the card at rest when it appears.
    if (!animate || !window()->isVisible()) {
        apply(1);
        return;
    }
    apply(0);
    m_animation->start();
}

bool CardTransition::appearing() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void CardTransition::apply(qreal progress)
{
    m_fade->setOpacity(progress);
    // The effect draws through an off-screen picture; a card at rest goes without.
    m_fade->setEnabled(progress < 1);
    if (progress >= 1) {
        // Back to where the layout puts it.
        layout()->invalidate();
        return;
    }
    m_card->move(0, qRound(m_offset * (1 - progress)));
}

} // namespace lorvane
