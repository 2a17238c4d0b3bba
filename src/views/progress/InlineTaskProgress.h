#pragma once

#include <QWidget>

namespace lorvane {

class ActivitySpinner;
class AppState;
class BrandLabel;

/// The compact card the editor shows while a check or a text recognition runs: a spinner, what runs, the
/// job's progress text and a hint that the window may be hidden. Follows the window's scheme.
class InlineTaskProgress : public QWidget
{
    Q_OBJECT

public:
    explicit InlineTaskProgress(AppState* state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    AppState* m_state;
    ActivitySpinner* m_spinner;
    BrandLabel* m_title;
    BrandLabel* m_status;
    BrandLabel* m_hint;
};

} // namespace lorvane
