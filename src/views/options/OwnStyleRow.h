#pragma once

#include <QAbstractButton>

namespace lorvane {

/// "Use my style": the check box and the text in an option row.
class OwnStyleRow : public QAbstractButton
{
public:
    explicit OwnStyleRow(QWidget* parent);

    void setActive(bool active);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_active = false;
};

} // namespace lorvane
