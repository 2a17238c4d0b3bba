#pragma once

#include <QColor>
#include <QGraphicsEffect>

namespace lorvane {

/// Fades a widget onto a page of one colour: the page is painted under the widget's whole box first, then the
/// widget at the effect's opacity. A plain opacity effect blends with whatever lies beneath instead, and under
/// a text view nothing does: Qt takes the view's opaque ground for the widget's final look and paints no parent
/// there, so the faded view would blend with the window's background (dark in the dark scheme) while the rest
/// of the widget blends with the page.
class PageFade : public QGraphicsEffect
{
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)

public:
    /// `widget` is the widget the effect is set on, and owns it. The page has rounded corners of `radius`, and
    /// the faded widget is cut to them, smoothed: the picture an effect takes of a widget ignores the masks of
    /// the widgets inside it.
    PageFade(QColor page, qreal radius, QWidget* widget);

    qreal opacity() const { return m_opacity; }
    /// 0 shows the bare page, 1 the widget as it is.
    void setOpacity(qreal opacity);

protected:
    void draw(QPainter* painter) override;

private:
    QColor m_page;
    qreal m_radius;
    qreal m_opacity = 1;
};

} // namespace lorvane
