#pragma once

#include <QLabel>

namespace lorvane {

/// An error message in the red of the scheme it is drawn in, wrapping onto as many lines as it needs, whose
/// text the user can select and copy.
class ErrorLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ErrorLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lorvane
