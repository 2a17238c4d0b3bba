#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace lorvane {

/// The place of one card of the editor screen that comes and goes with the state. Absent, it is hidden and
/// takes no space; as it appears, its card fades in and, unless motion is reduced, rises the last few points
/// into place. It leaves at once, so what stands below moves up without waiting.
class CardTransition : public QWidget
{
    Q_OBJECT

public:
    CardTransition(QWidget* card, QWidget* parent = nullptr);

    QWidget* card() const { return m_card; }

    /// Shows or hides the card. `offset` is the distance it rises from; `animate` false shows it at rest.
    void setPresent(bool present, qreal offset, bool animate);
    bool present() const { return !isHidden(); }
    /// Whether the card is on its way in.
    bool appearing() const;

private:
    void apply(qreal progress);

    QWidget* m_card;
    QGraphicsOpacityEffect* m_fade;
    QVariantAnimation* m_animation;
    qreal m_offset = 0;
};

} // namespace lorvane
