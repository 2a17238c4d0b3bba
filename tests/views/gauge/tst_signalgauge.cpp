/*
 * Checks how an assessment becomes a signal level and how that level is shown. Scores, labels and
 * word counts first go through SignalBand and SignalSummary as plain values. The gauge is then
 * drawn into an image whose pixels tell where the needle points, and its sweep is followed through
 * sweeping() and needleAngle(). Last, the whole card is built and its texts and gauge size are
 * compared. Motion and the animations preference are shared by all the tests, so init() turns both
 * back before each one.
 */
#include "views/Motion.h"
#include "views/gauge/SignalBand.h"
#include "views/gauge/SignalGauge.h"
#include "views/gauge/SignalSummary.h"
#include "support/TestMain.h"

#include "core/Localization.h"
#include "core/Preferences.h"

#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace lorvane;

namespace {

using OptionalScore = std::optional<double>;
using OptionalLabel = std::optional<QString>;

// The one label that confirms a score at or above the line. The comparison is exact: the rows
// below expect "ai signal" in lower case to count as a different label.
const QString kAISignal = QStringLiteral("AI signal");

// Fills just the three fields most rows vary. Rows that need experimental or short_text set them
// on the returned value.
Assessment assessmentOf(OptionalScore score, OptionalLabel label = std::nullopt,
                        std::optional<qint64> words = std::nullopt)
{
    Assessment assessment;
    assessment.score = score;
    assessment.label = label;
    assessment.word_count = words;
    return assessment;
}

// The needle's direction in a rendered gauge, in degrees counter-clockwise from the positive x axis: the middle of
// the needle-coloured pixels on the circle between the inner half-disc and the sectors, where nothing else is
// drawn. Nothing found gives NaN.
double needleDirection(const QImage& image, const QColor& needle)
{
    // Pixels per drawing unit, so the centre and radius below can be given in the gauge's own
    // units. A gauge 432 wide gives 2, which puts the circle's centre at pixel (216, 208) with a
    // radius of 112.
    const double scale = image.width() / SignalGauge::kUnitWidth;
    const QPointF centre(108 * scale, 104 * scale);
    const double radius = 56 * scale;
    double sumX = 0;
    double sumY = 0;
    int hits = 0;
    // The arc runs 10° past the horizontal at both ends, so a needle lying flat at 180° is sampled
    // on both of its sides. On a radius of 112 pixels a quarter degree is about half a pixel, fine
    // enough not to step over the needle.
    for (double degrees = -10; degrees <= 190; degrees += 0.25) {
        const double radians = qDegreesToRadians(degrees);
        const QPoint at = (centre + QPointF(radius * std::cos(radians), -radius * std::sin(radians))).toPoint();
        if (!image.rect().contains(at))
            continue;
        const QColor pixel = image.pixelColor(at);
        // The alpha limit drops faint edge pixels, and the tolerance of 24 per channel lets
        // slightly blended ones count.
        if (pixel.alpha() > 200 && std::abs(pixel.red() - needle.red()) < 24 &&
            std::abs(pixel.green() - needle.green()) < 24 && std::abs(pixel.blue() - needle.blue()) < 24) {
            // Unit vectors are summed instead of angles, so the result is a mean direction. The
            // sum needs no division by the hits, because atan2 looks only at the ratio of the two
            // parts.
            sumX += std::cos(radians);
            sumY += std::sin(radians);
            ++hits;
        }
    }
    if (hits == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return qRadiansToDegrees(std::atan2(sumY, sumX));
}

// Draws the gauge at its current size into an image of one pixel per unit of widget size.
QImage render(SignalGauge& gauge)
{
    QImage image(gauge.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Starting from transparent, and leaving the window
    // background out of the render flags, means the alpha read later comes from the gauge's own
    // painting.
    image.fill(Qt::transparent);
    gauge.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class SignalGaugeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void band_data();
    void band();
    void level_data();
    void level();
    void dotColour();
    void needleRestsAtTheLevel_data();
    void needleRestsAtTheLevel();
    void tooLittleTextDrawsNoNeedleAndFadesTheSectors();
    void needleSweepsFromTheLeft();
    void animationsPreferenceStopsTheSweep();
    void cardTexts_data();
    void cardTexts();

private:
    // Holds the preferences file for the whole run and removes it when the test object goes.
    QTemporaryDir m_home;
};

void SignalGaugeTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The file is chosen before the first preference is set, so the language goes into the
    // temporary file and not into the person's own settings. English is needed because cardTexts()
    // compares English wording.
    Preferences::useFile(m_home.filePath(QStringLiteral("preferences.ini")));
    Preferences::setUiLanguage(QStringLiteral("en"));
}

// Runs before each test function and each data row, so a test that reduces motion need not put it
// back.
void SignalGaugeTest::init()
{
    Motion::setSystemReduced(false);
    Preferences::setDisableAnimations(false);
}

// Pairs each limit with a value just under it: 0.2499 stays in band 1 and 0.25 opens band 2. From
// the line upwards the label decides too: a different label holds even 0.95 at band 2, while no
// label leaves the score to speak for itself.
void SignalGaugeTest::band_data()
{
    QTest::addColumn<OptionalScore>("score");
    QTest::addColumn<OptionalLabel>("label");
    QTest::addColumn<double>("line");
    QTest::addColumn<int>("expected");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("no score") << OptionalScore() << OptionalLabel() << 0.5 << 0;
    QTest::newRow("not a number") << OptionalScore(nan) << OptionalLabel() << 0.5 << 0;
    QTest::newRow("infinite") << OptionalScore(infinity) << OptionalLabel() << 0.5 << 0;
    QTest::newRow("0") << OptionalScore(0.0) << OptionalLabel() << 0.5 << 1;
    QTest::newRow("0.2499") << OptionalScore(0.2499) << OptionalLabel() << 0.5 << 1;
    QTest::newRow("0.25") << OptionalScore(0.25) << OptionalLabel() << 0.5 << 2;
    QTest::newRow("0.4999") << OptionalScore(0.4999) << OptionalLabel() << 0.5 << 2;
    QTest::newRow("0.5 AI signal") << OptionalScore(0.5) << OptionalLabel(kAISignal) << 0.5 << 3;
    QTest::newRow("0.5 other label") << OptionalScore(0.5) << OptionalLabel(QStringLiteral("Human")) << 0.5 << 2;
    QTest::newRow("0.5 empty label") << OptionalScore(0.5) << OptionalLabel(QString()) << 0.5 << 2;
    QTest::newRow("0.5 label in other case")
        << OptionalScore(0.5) << OptionalLabel(QStringLiteral("ai signal")) << 0.5 << 2;
    QTest::newRow("0.5 no label") << OptionalScore(0.5) << OptionalLabel() << 0.5 << 3;
    QTest::newRow("0.7499") << OptionalScore(0.7499) << OptionalLabel() << 0.5 << 3;
    QTest::newRow("0.75") << OptionalScore(0.75) << OptionalLabel() << 0.5 << 4;
    QTest::newRow("0.8999") << OptionalScore(0.8999) << OptionalLabel(kAISignal) << 0.5 << 4;
    QTest::newRow("0.9") << OptionalScore(0.9) << OptionalLabel(kAISignal) << 0.5 << 5;
    QTest::newRow("0.95 other label") << OptionalScore(0.95) << OptionalLabel(QStringLiteral("x")) << 0.5 << 2;
    QTest::newRow("1.2 clamps to 1") << OptionalScore(1.2) << OptionalLabel() << 0.5 << 5;
    QTest::newRow("-0.1 clamps to 0") << OptionalScore(-0.1) << OptionalLabel() << 0.5 << 1;
    // Limits move with the line: 0.3, 0.6, 0.8 and 0.92 around 0.6.
    QTest::newRow("line 0.6: 0.29") << OptionalScore(0.29) << OptionalLabel() << 0.6 << 1;
    // The expected limits fit half the line, the line, halfway from it to 1, and four fifths of
    // the way to 1. For 0.5 that is 0.25, 0.5, 0.75 and 0.9; for 0.6 the last is 0.6 + 0.8 × 0.4 =
    // 0.92, so 0.91 is still band 4.
    QTest::newRow("line 0.6: 0.5") << OptionalScore(0.5) << OptionalLabel() << 0.6 << 2;
    QTest::newRow("line 0.6: 0.79") << OptionalScore(0.79) << OptionalLabel() << 0.6 << 3;
    QTest::newRow("line 0.6: 0.91") << OptionalScore(0.91) << OptionalLabel() << 0.6 << 4;
    QTest::newRow("line 0.6: 0.93") << OptionalScore(0.93) << OptionalLabel() << 0.6 << 5;
    // A line that is not strictly inside 0…1 falls back to 0.5.
    QTest::newRow("line 0") << OptionalScore(0.3) << OptionalLabel() << 0.0 << 2;
    // This row tells the fallback apart: around 0.5 a score of 0.9 reaches band 5, whereas around
    // a line of 1 it would lie below the line.
    QTest::newRow("line 1") << OptionalScore(0.9) << OptionalLabel() << 1.0 << 5;
    QTest::newRow("line NaN") << OptionalScore(0.6) << OptionalLabel() << nan << 3;
}

void SignalGaugeTest::band()
{
    QFETCH(OptionalScore, score);
    QFETCH(OptionalLabel, label);
    QFETCH(double, line);
    QTEST(SignalBand::band(score, label, line), "expected");
}

// A level is a band from 1 to 5, or 0 for not assessed, or -1 for too little text. Unlike band(),
// which clamps, level() is expected to give 0 for a score outside 0…1: 1.2 is band 5 but level 0.
void SignalGaugeTest::level_data()
{
    QTest::addColumn<Assessment>("assessment");
    QTest::addColumn<int>("expected");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    Assessment experimental = assessmentOf(0.95, kAISignal, 400);
    experimental.experimental = true;
    Assessment notExperimental = assessmentOf(0.95, kAISignal, 400);
    notExperimental.experimental = false;
    Assessment experimentalWithoutScore = assessmentOf(std::nullopt);
    experimentalWithoutScore.experimental = true;

    QTest::newRow("no score") << assessmentOf(std::nullopt) << 0;
    QTest::newRow("score 1.2") << assessmentOf(1.2) << 0;
    QTest::newRow("score -0.1") << assessmentOf(-0.1) << 0;
    QTest::newRow("score NaN") << assessmentOf(nan) << 0;
    // Fixes the order of the checks: a missing score is settled before the experimental mark, so
    // the answer is 0 and not -1.
    QTest::newRow("no score beats experimental") << experimentalWithoutScore << 0;
    QTest::newRow("experimental") << experimental << -1;
    QTest::newRow("experimental false") << notExperimental << 5;
    // Too few words outweigh even a high score. The limit is 50 words inclusive, and a missing
    // count is not taken as too few.
    QTest::newRow("49 words, high score") << assessmentOf(0.95, kAISignal, 49) << -1;
    QTest::newRow("50 words") << assessmentOf(0.95, kAISignal, 50) << 5;
    QTest::newRow("no word count") << assessmentOf(0.95, kAISignal) << 5;
    QTest::newRow("0.5 AI signal") << assessmentOf(0.5, kAISignal, 200) << 3;
    QTest::newRow("0.5 other label") << assessmentOf(0.5, QStringLiteral("Human"), 200) << 2;
    QTest::newRow("0.5 no label") << assessmentOf(0.5) << 3;
    QTest::newRow("0.9") << assessmentOf(0.9) << 5;
    QTest::newRow("0.8999") << assessmentOf(0.8999) << 4;
    QTest::newRow("0.25") << assessmentOf(0.25) << 2;
    QTest::newRow("0.2499") << assessmentOf(0.2499) << 1;
    QTest::newRow("0 exactly") << assessmentOf(0.0) << 1;
    QTest::newRow("1 exactly") << assessmentOf(1.0) << 5;
}

void SignalGaugeTest::level()
{
    QFETCH(Assessment, assessment);
    QTEST(SignalSummary::level(assessment), "expected");
}

void SignalGaugeTest::dotColour()
{
    const auto light = SignalGauge::colors(ColorScheme::light);
    // Levels start at 1 and the colours at index 0. Both schemes are compared with the light
    // colours, so the dot of an assessed level must not change in the dark.
    for (int level = 1; level <= 5; ++level) {
        QCOMPARE(SignalSummary::dot(level, ColorScheme::light), light[size_t(level - 1)]);
        QCOMPARE(SignalSummary::dot(level, ColorScheme::dark), light[size_t(level - 1)]);
    }
    // Levels without a sector, on either side of 1 to 5, share a grey that does follow the scheme.
    for (int level : {-1, 0, 6}) {
        QCOMPARE(SignalSummary::dot(level, ColorScheme::light), Brand::rgb(0.38, 0.4, 0.48));
        QCOMPARE(SignalSummary::dot(level, ColorScheme::dark), Brand::rgb(0.7, 0.73, 0.8));
    }
}

// Five sectors share the half circle, 36° each, so level n points at 180 − 36 × (n − 0.5): level 2
// gives 126°.
void SignalGaugeTest::needleRestsAtTheLevel_data()
{
    QTest::addColumn<OptionalScore>("score");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("direction");

    // Each level points at the middle of its sector: 162°, 126°, 90°, 54° and 18°; not assessed lies to the left.
    QTest::newRow("0.1 light") << OptionalScore(0.1) << false << 162.0;
    QTest::newRow("0.3 dark") << OptionalScore(0.3) << true << 126.0;
    QTest::newRow("0.6 light") << OptionalScore(0.6) << false << 90.0;
    QTest::newRow("0.8 dark") << OptionalScore(0.8) << true << 54.0;
    QTest::newRow("0.95 light") << OptionalScore(0.95) << false << 18.0;
    QTest::newRow("no score") << OptionalScore() << false << 180.0;
}

void SignalGaugeTest::needleRestsAtTheLevel()
{
    QFETCH(OptionalScore, score);
    QFETCH(bool, dark);
    QFETCH(double, direction);
    const ColorScheme scheme = dark ? ColorScheme::dark : ColorScheme::light;

    // Motion is reduced before the level is set, so the needle is at rest in the single image
    // taken below.
    Motion::setSystemReduced(true);
    SignalGauge gauge;
    Brand::pinScheme(&gauge, scheme);
    gauge.resize(432, gauge.heightForWidth(432));
    // The matching label and 300 words keep the other rules out of the way, leaving the score to
    // choose the level. With a different label, 0.6 and above would fall back to level 2.
    gauge.setLevel(SignalSummary::level(assessmentOf(score, kAISignal, 300)));
    gauge.show();
    QVERIFY(!gauge.sweeping());

    const QColor needle = dark ? Brand::rgb(0.93, 0.95, 0.96) : Brand::rgb(0.11, 0.14, 0.2);
    const double found = needleDirection(render(gauge), needle);
    // The 1.5° margin allows for pixel rounding, about half a degree per pixel here, and is far
    // below the 36° between levels. A NaN, when no needle is found, fails the comparison as well.
    QVERIFY2(std::abs(found - direction) < 1.5,
             qPrintable(QStringLiteral("needle at %1°, expected %2°").arg(found).arg(direction)));
}

void SignalGaugeTest::tooLittleTextDrawsNoNeedleAndFadesTheSectors()
{
    Motion::setSystemReduced(true);
    SignalGauge gauge;
    Brand::pinScheme(&gauge, ColorScheme::light);
    gauge.resize(432, gauge.heightForWidth(432));
    gauge.setLevel(-1);
    gauge.show();
    const QImage image = render(gauge);
    // Here NaN is the wanted answer: no needle-coloured pixel lies on the circle.
    QVERIFY(std::isnan(needleDirection(image, Brand::rgb(0.11, 0.14, 0.2))));

    // The middle of sector 3 (straight up, radius 81) shows its colour at 0.45 over transparency.
    const QPoint sector3(qRound(108 * 2.0), qRound((104 - 81) * 2.0));
    // Reads pixel (216, 46) and checks its alpha alone, 115 of 255. An opaque background behind
    // the sector would give 255.
    QCOMPARE(qAlpha(image.pixel(sector3)), qRound(0.45 * 255));
}

// Needs animations on, as init() leaves them.
void SignalGaugeTest::needleSweepsFromTheLeft()
{
    SignalGauge gauge;
    gauge.resize(160, gauge.heightForWidth(160));
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));

    gauge.setLevel(5);
    QVERIFY(gauge.sweeping());
    // Read straight after setLevel(), before the event loop runs again, so the needle is still
    // near its start.
    QVERIFY(gauge.needleAngle() < -45);
    // Runs the event loop until the sweep ends; the resting angle is compared only then.
    QTRY_VERIFY(!gauge.sweeping());
    QCOMPARE(gauge.needleAngle(), SignalGauge::restingAngle(5));

    // A change of level starts again from the left.
    gauge.setLevel(2);
    QVERIFY(gauge.sweeping());
    // Level 5 rests on the right, so a sweep that carried on from there would fail this check.
    QVERIFY(gauge.needleAngle() < -45);
    QTRY_COMPARE(gauge.needleAngle(), SignalGauge::restingAngle(2));
}

// System motion is not reduced here, so the preference alone must stop the sweep.
void SignalGaugeTest::animationsPreferenceStopsTheSweep()
{
    Preferences::setDisableAnimations(true);
    SignalGauge gauge;
    gauge.show();
    gauge.setLevel(4);
    QVERIFY(!gauge.sweeping());
    QCOMPARE(gauge.needleAngle(), SignalGauge::restingAngle(4));

    // Turning the preference off mid-life animates the next change again.
    Preferences::setDisableAnimations(false);
    // The same gauge is used on purpose: the preference has to be looked at when the level
    // changes, not once when the gauge is made.
    gauge.setLevel(1);
    QVERIFY(gauge.sweeping());
}

// Too little text changes both the label and the caveat, while a card that is not assessed keeps
// the usual caveat. The compact flag decides the gauge width, 128 instead of 160.
void SignalGaugeTest::cardTexts_data()
{
    QTest::addColumn<Assessment>("assessment");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caveat");
    QTest::addColumn<bool>("shortNote");
    QTest::addColumn<int>("gaugeWidth");

    const QString estimate = QStringLiteral("An estimate from the style of the text, not proof of authorship.");
    const QString addMore = QStringLiteral("Add more text — from 50 words the estimate is more reliable.");
    Assessment shortText = assessmentOf(0.6, kAISignal, 80);
    shortText.short_text = true;
    // Marked as short and also under 50 words: the caveat already asks for more text, so the short
    // note must stay hidden.
    Assessment shortAndTooFew = assessmentOf(0.6, kAISignal, 20);
    shortAndTooFew.short_text = true;
    // Has no word count, so the experimental mark alone leads to the too-little-text wording.
    Assessment experimental = assessmentOf(0.3);
    experimental.experimental = true;

    QTest::newRow("mixed, full") << assessmentOf(0.6, kAISignal, 300) << false << "Mixed: human and AI" << estimate
                                 << false << 160;
    QTest::newRow("short text, compact") << shortText << true << "Mixed: human and AI" << estimate << true << 128;
    QTest::newRow("too few words hides the short note")
        << shortAndTooFew << false << "Too little text to judge" << addMore << false << 160;
    QTest::newRow("experimental") << experimental << true << "Too little text to judge" << addMore << false << 128;
    QTest::newRow("not assessed") << assessmentOf(1.2) << false << "Not assessed" << estimate << false << 160;
}

void SignalGaugeTest::cardTexts()
{
    QFETCH(Assessment, assessment);
    QFETCH(bool, compact);
    QFETCH(QString, label);
    QFETCH(QString, caveat);
    QFETCH(bool, shortNote);
    QFETCH(int, gaugeWidth);

    Motion::setSystemReduced(true);
    SignalSummary card(assessment, compact);
    // A child of a hidden widget is never visible, so the card must be shown before the short
    // note's isVisible() means anything.
    card.show();
    // The labels are found by object name, so these names have to stay the same in the card.
    QCOMPARE(card.findChild<QLabel*>(QStringLiteral("signalCaption"))->text(), QStringLiteral("Likely author"));
    QCOMPARE(card.findChild<QLabel*>(QStringLiteral("signalLevelLabel"))->text(), label);
    QCOMPARE(card.findChild<QLabel*>(QStringLiteral("signalCaveat"))->text(), caveat);
    QCOMPARE(card.findChild<QLabel*>(QStringLiteral("signalShortTextNote"))->isVisible(), shortNote);
    QCOMPARE(card.gauge()->width(), gaugeWidth);
    // The height keeps the drawing's 216 to 118 shape, rounded to whole pixels: 160 wide gives 87,
    // and 128 gives 70.
    QCOMPARE(card.gauge()->height(), qRound(gaugeWidth * 118.0 / 216.0));
    QCOMPARE(card.gauge()->accessibleName(), QStringLiteral("Likely author: ") + label);
    // Only the opening is compared, which leaves the card free to read out more after the level.
    QVERIFY(card.accessibleName().startsWith(QStringLiteral("Likely author: ") + label));
}

LORVANE_TEST_MAIN(SignalGaugeTest)
#include "tst_signalgauge.moc"
