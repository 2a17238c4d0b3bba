#pragma once

#include "views/progress/HumanizationStep.h"

#include <QProgressBar>
#include <QWidget>

#include <array>

namespace lorvane {

class AppState;
class BrandLabel;

/// The determinate bar of a rewrite's progress, drawn in the brand's ink on a faint track.
class TaskProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    /// The bar's steps: the share done is value() / kRange.
    static constexpr int kRange = 1000;

    explicit TaskProgressBar(QWidget* parent = nullptr);

    /// Shows a share from 0 to 1.
    void setShare(double share);
    double share() const { return double(value()) / kRange; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// The view laid over the editor while a rewrite runs: a title, the job's progress text, the three steps with
/// their marks, the service's progress when it reports one for this job, and a hint that the window may be
/// hidden. Always drawn in the light colours, whatever the window's scheme.
class HumanizationProgress : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaximumWidth = 360;

    explicit HumanizationProgress(AppState* state, QWidget* parent = nullptr);

    /// The steps as drawn now.
    const std::vector<HumanizationStep>& steps() const { return m_steps; }

    /// As wide as its limit (the step rows fill it) and as tall as the column needs at that width: the column
    /// keeps its spacing wherever it stands, rather than spreading over a larger card.
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct StepRow
    {
        QWidget* row;
        QWidget* mark;
        BrandLabel* title;
    };

    void refresh();

    AppState* m_state;
    BrandLabel* m_title;
    BrandLabel* m_status;
    std::array<StepRow, 3> m_rows;
    TaskProgressBar* m_bar;
    BrandLabel* m_hint;
    std::vector<HumanizationStep> m_steps;
};

} // namespace lorvane
