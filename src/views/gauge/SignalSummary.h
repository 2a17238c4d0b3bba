#pragma once

#include "views/brand/palette/Brand.h"

#include "core/jobs/JobResult.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace lorvane {

class BrandLabel;
class SignalGauge;

/// The authorship-signal card of a Ravizezu result: the gauge beside the caption "Likely author", the level's
/// label, a one-line caveat and, for a short text, a note that the estimate is less reliable. Full size beside
/// the editor, compact where space is short.
class SignalSummary : public QWidget
{
    Q_OBJECT

public:
    /// The gauge's width in each size; its height follows the drawing's proportions.
    static constexpr int kGaugeWidth = 160;
    static constexpr int kCompactGaugeWidth = 128;
    /// Below this many words the service's score says too little to show.
    static constexpr qint64 kMinimumWords = 50;

    explicit SignalSummary(const Assessment& assessment = {}, bool compact = false, QWidget* parent = nullptr);

    const Assessment& assessment() const { return m_assessment; }
    void setAssessment(const Assessment& assessment);
    bool compact() const { return m_compact; }
    void setCompact(bool compact);

    SignalGauge* gauge() const { return m_gauge; }

    /// The card's level of an assessment: 0 when the score is missing or outside 0…1 (not assessed), −1 when
    /// the service marks it experimental or the text has fewer than 50 words (too little text), else its band.
    static int level(const Assessment& assessment);
    /// The colour of the dot before the label: the light sector colour of levels 1 to 5 in either scheme,
    /// muted ink otherwise.
    static QColor dot(int level, ColorScheme scheme);
    /// The English label of a level; callers pass it through `tr`.
    static QString levelLabel(int level);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    Assessment m_assessment;
    bool m_compact;
    SignalGauge* m_gauge;
    QWidget* m_dot;
    BrandLabel* m_caption;
    BrandLabel* m_label;
    BrandLabel* m_caveat;
    BrandLabel* m_shortNote;
};

} // namespace lorvane
