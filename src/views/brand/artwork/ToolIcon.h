#pragma once

#include "core/jobs/ToolMode.h"

#include <QColor>
#include <QWidget>

namespace lorvane {

/// A tool's glyph as a view: strokes the glyph to fill the space it is given, in `colour` or, without one,
/// in the palette's text colour. It carries no text of its own: the control around it names the tool.
class ToolIcon : public QWidget
{
    Q_OBJECT

public:
    explicit ToolIcon(ToolMode mode, QWidget* parent = nullptr);

    ToolMode mode() const { return m_mode; }
    void setMode(ToolMode mode);
    void setColour(const QColor& colour);

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToolMode m_mode;
    QColor m_colour;
};

} // namespace lorvane
