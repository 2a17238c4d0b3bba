// Gallery states of the assessment card: every level in both sizes, and a short text.
#include "Gallery.h"

#include "views/Motion.h"
#include "views/gauge/SignalSummary.h"

#include <QLayout>

namespace lorvane::gallery {

namespace {

constexpr int kFullWidth = 440;
constexpr int kCompactWidth = 340;

Assessment assessmentOf(std::optional<double> score, qint64 words = 320, bool shortText = false)
{
    Assessment assessment;
    assessment.score = score;
    assessment.label = QStringLiteral("AI signal");
    assessment.word_count = words;
    assessment.short_text = shortText;
    return assessment;
}

QWidget* card(const Assessment& assessment, bool compact)
{
    // The pictures show where the needle comes to rest, not a frame of its sweep.
    Motion::setSystemReduced(true);
    auto* summary = new SignalSummary(assessment, compact);
    const int width = compact ? kCompactWidth : kFullWidth;
    summary->resize(width, summary->layout()->totalHeightForWidth(width));
    return summary;
}

void addLevel(const QString& name, const Assessment& assessment)
{
    add(QStringLiteral("gauge/") + name + QStringLiteral("-full"),
        [assessment](const Context&) { return card(assessment, false); });
    add(QStringLiteral("gauge/") + name + QStringLiteral("-compact"),
        [assessment](const Context&) { return card(assessment, true); });
}

const int registered = [] {
    addLevel(QStringLiteral("level-minus1-too-little-text"), assessmentOf(0.8, 30, true));
    addLevel(QStringLiteral("level-0-not-assessed"), assessmentOf(std::nullopt));
    addLevel(QStringLiteral("level-1"), assessmentOf(0.1));
    addLevel(QStringLiteral("level-2"), assessmentOf(0.3));
    addLevel(QStringLiteral("level-3"), assessmentOf(0.6));
    addLevel(QStringLiteral("level-4"), assessmentOf(0.8));
    addLevel(QStringLiteral("level-5"), assessmentOf(0.95));
    addLevel(QStringLiteral("level-2-short-text"), assessmentOf(0.4, 120, true));
    return 0;
}();

} // namespace

} // namespace lorvane::gallery
