#pragma once

#include "views/brand/palette/Brand.h"

#include <QColor>
#include <QPushButton>

class QPainter;

namespace lorvane {

/// The house style of every push button: a filled primary form for the main action of a screen and a
/// quiet secondary form, each in both schemes. The colours are worked out anew at every paint, so a
/// change of scheme or of the enabled state shows at once.
namespace BrandActionStyle {

inline constexpr qreal kFontSize = 13;
inline constexpr qreal kHorizontalPadding = 14;
inline constexpr qreal kVerticalPadding = 10;
inline constexpr qreal kCornerRadius = 9;
inline constexpr qreal kBorderWidth = 1;

struct Colours
{
    QColor foreground;
    QColor fill;
    /// Transparent for the primary form.
    QColor border;
};

Colours colours(bool primary, ColorScheme scheme, bool pressed);

/// The opacity of the whole button: 0.4 disabled, 0.82 pressed, else 1.
qreal opacity(bool enabled, bool pressed);

/// Paints the button's body (fill and border) into `rect`, leaves the painter at the button's opacity for
/// the label, and returns the label's colour. For buttons whose label is more than a text and an icon.
QColor paintBackground(QPainter& painter, const QRectF& rect, bool primary, ColorScheme scheme, bool enabled,
                       bool pressed);

} // namespace BrandActionStyle

/// A push button drawn in the house style. Its label is the button's text, its icon, or both.
class BrandActionButton : public QPushButton
{
    Q_OBJECT

public:
    explicit BrandActionButton(const QString& text, bool primary, QWidget* parent = nullptr);

    bool primary() const { return m_primary; }
    void setPrimary(bool primary);

    /// A quiet button whose label is drawn in the scheme's red: an action that removes or ends something.
    bool destructive() const { return m_destructive; }
    void setDestructive(bool destructive);

    /// Whether Return presses the button while it has the focus, as Space does; on by default.
    void setReturnPresses(bool presses) { m_returnPresses = presses; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_primary;
    bool m_destructive = false;
    bool m_returnPresses = true;
};

} // namespace lorvane
