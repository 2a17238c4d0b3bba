#pragma once

#include "views/brand/palette/Brand.h"

#include <QLabel>

#include <functional>
#include <utility>
#include <vector>

class QPainter;

namespace lorvane {

/// A plain-text label drawn in a colour of the brand palette, picked by the scheme it is drawn in at every
/// paint, so it follows a pinned or changed scheme without being told.
class BrandLabel : public QLabel
{
    Q_OBJECT

public:
    using Colour = std::function<QColor(ColorScheme)>;

    BrandLabel(const QString& text, QFont font, Colour colour, QWidget* parent = nullptr);

    void setColour(Colour colour);
    QColor colour() const;

    /// One line, cut with an ellipsis where it does not fit, instead of wrapping or growing.
    void setElided(bool elided);

    /// Draws every digit at one advance, the widest digit's, so a count keeps its width as it changes. The
    /// fonts have no feature switch for it here, so each digit is centred in that advance.
    void setTabularDigits(bool tabular);

    /// The width of `text` in `font` with its digits drawn at one advance.
    static qreal tabularWidth(const QString& text, const QFont& font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Draws the text on one line from the baseline's start at `origin`, digits at one advance.
    static void drawTabular(QPainter& painter, QPointF origin, const QString& text);

    Colour m_colour;
    bool m_elided = false;
    bool m_tabular = false;

    /// What the wrapped text was last measured from, and the heights it took at the widths asked for.
    struct Wrapping
    {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        Qt::Alignment alignment;
        bool wrapped = false;
        int dpi = 0;
        bool operator==(const Wrapping& other) const
        {
            return text == other.text && font == other.font && margins == other.margins && margin == other.margin &&
                   indent == other.indent && alignment == other.alignment && wrapped == other.wrapped &&
                   dpi == other.dpi;
        }
    };
    mutable Wrapping m_measuredFrom;
    mutable std::vector<std::pair<int, int>> m_heights;
};

} // namespace lorvane
