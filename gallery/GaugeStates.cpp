// Gallery states of the assessment card: every level in both sizes, and a short text.
#include "Gallery.h"

#include "views/Motion.h"
#include "views/gauge/SignalSummary.h"

#include <QLayout>

namespace lorvane::gallery {

namespace {

// Widths in pixels for the two sizes of the card; gaugeCard derives the height from them.
constexpr int kFullWidth = 440;
constexpr int kCompactWidth = 340;

// The defaults stand for a text of ordinary length, so most levels below differ in the score
// alone.
Assessment gaugeAssessmentOf(std::optional<double> score, qint64 words = 320, bool shortText = false)
{
    Assessment assessment;
    assessment.score = score;
    assessment.label = QStringLiteral("AI signal");
    assessment.word_count = words;
    assessment.short_text = shortText;
    return assessment;
}

QWidget* gaugeCard(const Assessment& assessment, bool compact)
{
    // The pictures show where the needle comes to rest, not a frame of its sweep.
    Motion::setSystemReduced(true);
    auto* summary = new SignalSummary(assessment, compact);
    const int width = compact ? kCompactWidth : kFullWidth;
    // The height is asked of the layout for exactly this width. Setting the size here also keeps
    // the gallery from falling back to the size hint.
    summary->resize(width, summary->layout()->totalHeightForWidth(width));
    return summary;
}

// Registers two states per level: "level-1" becomes "gauge/level-1-full" and
// "gauge/level-1-compact". The lambdas copy the assessment, because the caller's temporary is gone
// by the time a factory runs.
void addLevel(const QString& name, const Assessment& assessment)
{
    add(QStringLiteral("gauge/") + name + QStringLiteral("-full"),
        [assessment](const Context&) { return gaugeCard(assessment, false); });
    add(QStringLiteral("gauge/") + name + QStringLiteral("-compact"),
        [assessment](const Context&) { return gaugeCard(assessment, true); });
}

// Runs during static initialisation; the returned 0 only gives the constant a value.
const int gaugeStatesRegistered = [] {
    // Same score as level-4, so only the 30 words and the short-text flag set the two apart.
    addLevel(QStringLiteral("level-minus1-too-little-text"), gaugeAssessmentOf(0.8, 30, true));
    addLevel(QStringLiteral("level-0-not-assessed"), gaugeAssessmentOf(std::nullopt));
    addLevel(QStringLiteral("level-1"), gaugeAssessmentOf(0.1));
    addLevel(QStringLiteral("level-2"), gaugeAssessmentOf(0.3));
    addLevel(QStringLiteral("level-3"), gaugeAssessmentOf(0.6));
    addLevel(QStringLiteral("level-4"), gaugeAssessmentOf(0.8));
    addLevel(QStringLiteral("level-5"), gaugeAssessmentOf(0.95));
    addLevel(QStringLiteral("level-2-short-text"), gaugeAssessmentOf(0.4, 120, true));
    return 0;
}();

} // namespace

} // namespace lorvane::gallery
