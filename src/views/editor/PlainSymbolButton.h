#pragma once

#include <QAbstractButton>
#include <QColor>

namespace lorvane {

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_frame;
    int m_glyph;
    QColor m_colour;
};

} // namespace lorvane
