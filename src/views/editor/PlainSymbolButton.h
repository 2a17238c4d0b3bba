#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace lorvane {

enum class ColorScheme;

/// A borderless button that is only a line symbol in a square frame, the whole square answering clicks:
/// the tools of the document editor's format bar. Its help text is also its accessible name.
class PlainSymbolButton : public QAbstractButton
{
    Q_OBJECT

public:
    PlainSymbolButton(const QString& symbol, int frame, int glyph, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    /// The help text and accessible name.
    void setHelp(const QString& help);
    void setColour(const QColor& colour);
    /// A colour of the palette picked by the scheme the button is drawn in, at every paint.
    void setColour(std::function<QColor(ColorScheme)> pick);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_frame;
    int m_glyph;
    QColor m_colour;
    std::function<QColor(ColorScheme)> m_pick;
};

} // namespace lorvane
