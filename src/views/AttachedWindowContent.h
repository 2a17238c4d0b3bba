#pragma once

#include <QScrollArea>

namespace lorvane {

/// The scrolling frame of the settings and history contents: the content fills the window's width and is
/// at least `minimumHeight` tall, so it fills a tall window and scrolls in a short one; a window narrower
/// than the content's minimum width scrolls sideways.
class AttachedWindowContent : public QScrollArea
{
    Q_OBJECT

public:
    AttachedWindowContent(QWidget* content, int minimumHeight, QWidget* parent = nullptr);

    QWidget* content() const { return widget(); }
    int minimumContentHeight() const { return m_minimumHeight; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitContent();

    int m_minimumHeight;
};

} // namespace lorvane
