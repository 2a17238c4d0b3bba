#pragma once

#include "views/panel/PanelRules.h"

#include <QImage>
#include <QWidget>

namespace lorvane {

/// Stands in for the editor card while the card comes and goes: a picture of the card at the reveal's
/// opacity, blur and offset, drawn over the card, which rests unchanged beneath it.
///
/// The card itself carries no effect. Qt redraws a widget under a graphics effect without the parts that
/// its opaque descendants cover (the text view paints its whole ground), so those parts keep whatever an
/// earlier frame left there once the effect changes: black where the card was still transparent, a faded
/// grey, or a copy shifted by an effect nested inside the first. The cover has no children and paints every
/// pixel of its box, so each of its frames is whole, and when it goes the window draws the card beneath anew.
class RevealCover : public QWidget
{
public:
    explicit RevealCover(QWidget* parent);

    /// Draws `card`, a picture of the card at rest, with its top-left corner at `cardTopLeft` as `effect`
    /// has it; an empty picture leaves the box transparent.
    void present(const QImage& card, QPoint cardTopLeft, const PanelRules::RevealEffect& effect);
    /// Lets go of the picture; the cover is hidden while the card is at rest.
    void clear();

    /// `picture` blurred by `radius` points, grown by the blur's spread on every side (`spread` tells by how
    /// much).
    static QImage blurred(const QImage& picture, qreal radius, int* spread = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QPointF m_at;
    qreal m_opacity = 0;
};

} // namespace lorvane
