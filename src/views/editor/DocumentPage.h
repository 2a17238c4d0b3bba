#pragma once

#include <QWidget>

namespace lorvane {

/// The white page the document editor's faces stand on: its corners rounded, with a hairline border drawn
/// inside the shape above whatever the page holds.
class DocumentPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 12;

    explicit DocumentPage(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    QWidget* m_border = nullptr;
};

/// A hairline separator of the document editor: horizontal across the page or vertical between tools.
class DocumentDivider : public QWidget
{
    Q_OBJECT

public:
    /// `length` 0 for a horizontal divider that stretches; else a vertical one of that height.
    explicit DocumentDivider(int length, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_length;
};

} // namespace lorvane
