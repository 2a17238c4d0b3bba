#pragma once

#include <QWidget>

namespace lorvane {

/// The application's mark in the colouring of the scheme it is drawn in, scaled to fit the space the
/// embedding view gives it with its aspect ratio kept. Draws nothing when the artwork is missing.
class BrandMark : public QWidget
{
    Q_OBJECT

public:
    explicit BrandMark(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lorvane
