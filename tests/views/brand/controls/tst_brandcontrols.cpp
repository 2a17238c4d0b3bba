// The segmented control, the switch, the settings row and the appearance cards: what each shows for its
// state, what a click or key writes, and how they follow the scheme and the interface language.
#include "views/brand/controls/AppearanceChoices.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/controls/BrandSegments.h"
#include "views/brand/controls/BrandSwitch.h"
#include "views/brand/controls/SettingsRow.h"
#include "support/TestMain.h"
#include "support/BrandMetaTypes.h"

#include "core/Preferences.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace lorvane;

namespace {

// An enum as the selection type; other tests use QString and bool, so the segments template is
// tried with three kinds of value.
enum class Filter { all, ravizezu, zezurezez };

// The order matters: the tests reach segments by position, with all at 0, ravizezu at 1 and
// zezurezez at 2. Only the middle one carries a symbol, so both forms of a choice are built.
std::vector<BrandChoice<Filter>> filters()
{
    return {{Filter::all, QStringLiteral("All"), std::nullopt},
            {Filter::ravizezu, QStringLiteral("Ravizezu"), QStringLiteral("magnifyingglass")},
            {Filter::zezurezez, QStringLiteral("Zezurezez"), std::nullopt}};
}

// Finds the buttons by object name, which must match the one the bar gives them. The tests index
// the result, counting on it to keep the order of the choices.
QList<QAbstractButton*> segmentsOf(const QWidget& bar)
{
    return bar.findChildren<QAbstractButton*>(QStringLiteral("brandSegment"));
}

/// Colours compared after painting: each channel within two steps.
bool near(const QColor& a, const QColor& b)
{
    // Allows for rounding in painting: 237 against 239 passes, 236 against 239 does not. Alpha is
    // left out, since the pixels come from finished pictures.
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

} // namespace

class BrandControlsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A counter keeps its width as it counts: every digit takes the widest digit's advance, in the label's
    // size and where it draws, whatever the face's own figures.
    void countersKeepTheirWidth_data()
    {
        // Both texts of a row must have the same number of digits and the same other characters,
        // or their widths would differ for a reason that has nothing to do with the digits. One
        // side uses mostly ones, narrow in many faces, the other wide digits such as 8 and 0.
        QTest::addColumn<QString>("narrow");
        QTest::addColumn<QString>("wide");
        QTest::addColumn<int>("size");
        QTest::newRow("count") << "11"
                               << "80" << 12;
        QTest::newRow("goal") << "1,111"
                              << "8,000" << 22;
        QTest::newRow("counter") << "111 / 1,200 words"
                                 << "908 / 1,200 words" << 11;
    }

    void countersKeepTheirWidth()
    {
        QFETCH(QString, narrow);
        QFETCH(QString, wide);
        QFETCH(int, size);
        const QFont font = Brand::font(size);
        BrandLabel label(narrow, font, Brand::mutedInk);
        label.setTabularDigits(true);
        // Taken after tabular digits are switched on; the hint of the wide text must then equal it
        // in both width and height.
        const QSize narrowSize = label.sizeHint();
        label.setText(wide);
        QCOMPARE(label.sizeHint(), narrowSize);
        QCOMPARE(BrandLabel::tabularWidth(narrow, font), BrandLabel::tabularWidth(wide, font));

        // Drawn, what follows the digits stands at the same place for either count.
        if (!narrow.back().isLetter())
            return;
        // Draws the text and returns the rightmost column holding ink, or -1 when nothing was
        // drawn. The label is made 40 pixels wider than its hint so that the top right pixel is
        // sure to be background, and columns are scanned from the right until a pixel differs from
        // it.
        const auto lastInk = [&](const QString& text) {
            label.setText(text);
            label.resize(narrowSize.width() + 40, narrowSize.height());
            const QImage image = label.grab().toImage();
            const QRgb background = image.pixel(image.width() - 1, 0);
            for (int x = image.width() - 1; x >= 0; --x)
                for (int y = 0; y < image.height(); ++y)
                    if (image.pixel(x, y) != background)
                        return x;
            return -1;
        };
        // Only the row ending in "words" gets this far. In the others the last ink belongs to a
        // digit, and a 1 and a 0 may end at different places within equal advances.
        const int narrowEnd = lastInk(narrow);
        QVERIFY(narrowEnd > 0);
        QCOMPARE(lastInk(wide), narrowEnd);
    }

    void initTestCase();
    void init();

    void segmentsWriteOnEveryPress();
    void segmentsWithoutAMatch();
    void segmentsWithoutChoices();
    void segmentsDrawTheChosenOneApart_data();
    void segmentsDrawTheChosenOneApart();
    void segmentsKeepTheirChoicesAcrossSelections();
    void segmentsRepaintWhenTheChoiceMoves();
    void wrappedLabelFitsWhatItWraps_data();
    void wrappedLabelFitsWhatItWraps();

    void switchColours_data();
    void switchColours();
    void switchKnobSide();
    void switchToggles_data();
    void switchToggles();

    void settingsRowLayout();
    void settingsRowFollowsTheLanguage();

    void appearanceCards_data();
    void appearanceCards();
    void appearanceNamesFollowTheLanguage();
    void miniaturesIgnoreTheScheme();

private:
    QTemporaryDir m_home;
};

void BrandControlsTest::initTestCase()
{
    // Keeps the tests off the user's own preferences. It must come before the first language
    // change, which happens in init.
    QVERIFY(m_home.isValid());
    Preferences::useFile(m_home.filePath(QStringLiteral("preferences.ini")));
}

void BrandControlsTest::init()
{
    // Language and scheme are shared by the whole process, and some tests below leave the language
    // in German or Ukrainian. Resetting both before each test row keeps the results independent of
    // the order of the tests.
    Preferences::setUiLanguage(QStringLiteral("en"));
    Brand::setApplicationScheme(ColorScheme::light);
}

void BrandControlsTest::segmentsWriteOnEveryPress()
{
    BrandSegments<Filter> bar(QStringLiteral("Tool filter"), Filter::all, filters());
    bar.resize(360, bar.sizeHint().height());
    bar.show();
    QCOMPARE(bar.accessibleName(), QStringLiteral("Tool filter"));
    // The signal is taken from BrandSegmentsBar, not from the template, because Qt's moc does not
    // support class templates with signals of their own.
    QSignalSpy writes(&bar, &BrandSegmentsBar::chosen);
    const auto segments = segmentsOf(bar);
    QCOMPARE(segments.size(), 3);
    QCOMPARE(segments[1]->accessibleName(), QStringLiteral("Ravizezu"));
    QVERIFY(segments[0]->isChecked());

    QTest::mouseClick(segments[2], Qt::LeftButton);
    QCOMPARE(bar.selection(), Filter::zezurezez);
    QVERIFY(segments[2]->isChecked());
    QVERIFY(!segments[0]->isChecked());
    // Pressing the chosen segment writes the same value again and it stays chosen.
    QTest::mouseClick(segments[2], Qt::LeftButton);
    QCOMPARE(bar.selection(), Filter::zezurezez);
    QVERIFY(segments[2]->isChecked());
    // Two presses, two signals: the second press changed nothing but was still reported, so a
    // listener must cope with getting the same value again.
    QCOMPARE(writes.count(), 2);

    // The segments share the width they are given.
    QVERIFY(qAbs(segments[0]->width() - segments[2]->width()) <= 1);
}

void BrandControlsTest::segmentsWithoutAMatch()
{
    BrandSegments<QString> bar(QStringLiteral("Provider"), QStringLiteral("none"),
                               {{QStringLiteral("a"), QStringLiteral("A"), std::nullopt},
                                {QStringLiteral("b"), QStringLiteral("B"), std::nullopt}});
    // A selection that matches no choice is allowed: the index is -1 and no segment is checked,
    // rather than the first one being taken as a fallback.
    QCOMPARE(bar.selectedIndex(), -1);
    for (QAbstractButton* segment : segmentsOf(bar))
        QVERIFY(!segment->isChecked());
}

void BrandControlsTest::segmentsWithoutChoices()
{
    BrandSegments<QString> bar(QStringLiteral("Empty"), QString(), {});
    // A bar without choices still has to give a small, valid size hint and must not fail while
    // working it out.
    QCOMPARE(bar.sizeHint(), QSize(6, 6));
}

void BrandControlsTest::segmentsDrawTheChosenOneApart_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("light") << ColorScheme::light;
    QTest::newRow("dark") << ColorScheme::dark;
}

void BrandControlsTest::segmentsDrawTheChosenOneApart()
{
    QFETCH(ColorScheme, scheme);
    // On the window's background, as in the history window, so the track shows as the user sees it.
    QWidget window;
    // The palette is copied, changed and set again, because palette() gives a const reference that
    // cannot be edited in place.
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Brand::windowBackground(scheme));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* bar = new BrandSegments<Filter>(QStringLiteral("Tool filter"), Filter::ravizezu, filters(), &window);
    // The pin goes on the window, not on the bar, so the bar has to find its scheme through its
    // parent, as it does inside a real view.
    Brand::pinScheme(&window, scheme);
    bar->resize(360, bar->sizeHint().height());
    window.resize(bar->size());
    window.show();
    const auto segments = segmentsOf(*bar);
    // Just inside the chosen segment's corner-free edge: card fill in the light scheme; in the dark one, where the
    // card hardly differs from the track, ink. Inside an unchosen one: the track alone.
    const QImage drawn = window.grab().toImage();
    // Samples three pixels in from the left edge at half height, clear of the rounded corners. The
    // bar sits at the window's origin, so a segment's position in the bar can be used directly in
    // the window's picture.
    const QColor chosen = drawn.pixelColor(segments[1]->geometry().topLeft() + QPoint(3, segments[1]->height() / 2));
    QVERIFY(near(chosen, scheme == ColorScheme::dark ? Brand::ink(scheme) : Brand::cardFill(scheme)));
    const QColor track = drawn.pixelColor(segments[0]->geometry().topLeft() + QPoint(3, segments[0]->height() / 2));
    // A difference of more than two steps in one channel is enough here; the dark scheme has to
    // meet the stricter contrast check below.
    QVERIFY(!near(track, chosen));
    if (scheme == ColorScheme::dark) {
        // Relative luminance as in WCAG, each channel made linear before weighting. The ratio
        // formed from it is the same whichever of the two colours is lighter.
        const auto luminance = [](const QColor& c) {
            const auto channel = [](double v) {
                return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const double ratio = (std::max(luminance(chosen), luminance(track)) + 0.05) /
                             (std::min(luminance(chosen), luminance(track)) + 0.05);
        // 3 is the WCAG minimum for parts of a control, lower than the 4.5 for text. The measured
        // ratio is printed on failure.
        QVERIFY2(ratio >= 3, qPrintable(QString::number(ratio)));
    }
}

void BrandControlsTest::segmentsKeepTheirChoicesAcrossSelections()
{
    BrandSegments<bool> bar(
        QStringLiteral("View"), true,
        {{true, QStringLiteral("Original"), std::nullopt}, {false, QStringLiteral("Result"), std::nullopt}});
    const auto before = segmentsOf(bar);
    bar.setSelection(false);
    // Compares the button pointers, so the same objects must survive a change of selection.
    // Rebuilding them would drop keyboard focus and leave callers with pointers to deleted
    // buttons.
    QCOMPARE(segmentsOf(bar), before);
    // False is the second choice in the list, so selecting it checks position 1.
    QVERIFY(before[1]->isChecked());
}

void BrandControlsTest::switchColours_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<QColor>("track");
    QTest::addColumn<QColor>("knob");
    QTest::addColumn<QColor>("mark");

    // When the switch is on, the mark has the colour of the track, navy on a white knob here, so
    // it looks cut out of the knob. When off, the mark is the same grey in both schemes and the
    // track is partly transparent.
    QTest::newRow("on light") << true << ColorScheme::light << Brand::rgb(0.141, 0.141, 0.239) << Brand::white()
                              << Brand::rgb(0.141, 0.141, 0.239);
    QTest::newRow("on dark") << true << ColorScheme::dark << Brand::rgb(0.93, 0.95, 0.96)
                             << Brand::rgb(0.09, 0.11, 0.13) << Brand::rgb(0.93, 0.95, 0.96);
    QTest::newRow("off light") << false << ColorScheme::light << Brand::rgb(0.38, 0.4, 0.48, 0.45) << Brand::white()
                               << Brand::grey(0.42);
    QTest::newRow("off dark") << false << ColorScheme::dark << Brand::rgb(0.7, 0.73, 0.8, 0.45) << Brand::white()
                              << Brand::grey(0.42);
}

void BrandControlsTest::switchColours()
{
    QFETCH(bool, on);
    QFETCH(ColorScheme, scheme);
    const auto colours = BrandSwitchStyle::colours(on, scheme);
    QTEST(colours.track, "track");
    QTEST(colours.knob, "knob");
    QTEST(colours.mark, "mark");
    // The symbol depends on the state alone, so on and off can be told apart without seeing
    // colour.
    QCOMPARE(BrandSwitchStyle::markSymbol(on), on ? QStringLiteral("checkmark") : QStringLiteral("minus"));
}

void BrandControlsTest::switchKnobSide()
{
    const QRectF track(100, 10, 44, 26);
    // The knob is 20 wide and keeps 3 from the track's edge. On, its left is 100 + 44 - 20 - 3 =
    // 121; off, it is 100 + 3 = 103. In both cases its top is 10 + 3 = 13, which centres it in the
    // height of 26.
    QCOMPARE(BrandSwitchStyle::knob(track, true), QRectF(121, 13, 20, 20));
    QCOMPARE(BrandSwitchStyle::knob(track, false), QRectF(103, 13, 20, 20));
}

void BrandControlsTest::switchToggles_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("after");

    QTest::newRow("the switch") << true << "switch" << true;
    QTest::newRow("the label") << true << "label" << true;
    // The whole width of the control takes clicks, also the empty stretch between label and
    // switch.
    QTest::newRow("the gap") << true << "gap" << true;
    QTest::newRow("disabled") << false << "switch" << false;
}

void BrandControlsTest::switchToggles()
{
    QFETCH(bool, enabled);
    QFETCH(QString, where);
    BrandSwitch toggle(QStringLiteral("Disable animations"));
    toggle.setEnabled(enabled);
    toggle.resize(400, toggle.sizeHint().height());
    toggle.show();
    QCOMPARE(toggle.switchRect().size(), QSizeF(44, 26));
    // The switch ends at the widget's right edge. A QRectF's right is left plus width, so the
    // value is 400 and not 399 as it would be for a QRect.
    QCOMPARE(toggle.switchRect().right(), 400.0);
    // The switch is 44 wide and ends at 400, so it starts at 356. The label is clicked at 10 and
    // the gap at 300, both outside the switch itself.
    const QPoint point = where == "switch"  ? toggle.switchRect().center().toPoint()
                         : where == "label" ? QPoint(10, toggle.height() / 2)
                                            : QPoint(300, toggle.height() / 2);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, point);
    QTEST(toggle.isChecked(), "after");
    if (enabled) {
        // And off again from the keyboard.
        toggle.setFocus();
        // The click above has turned the switch on, so one press of Space has to bring it back to
        // off. Disabled rows skip this, as their switch was off all along.
        QTest::keyClick(&toggle, Qt::Key_Space);
        QVERIFY(!toggle.isChecked());
    }
}

void BrandControlsTest::settingsRowLayout()
{
    auto* control = new BrandSwitch;
    SettingsRow plain(QStringLiteral("Appearance"), std::nullopt, control);
    plain.resize(420, plain.sizeHint().height());
    plain.show();
    QVERIFY(plain.height() >= 40);
    // Without a detail text the label is not created at all, rather than being created empty, so
    // it takes no room in the row.
    QVERIFY(!plain.findChild<QLabel*>(QStringLiteral("settingsRowDetail")));
    // The switch was made without a name, so the row lends it the title for screen readers.
    QCOMPARE(control->accessibleName(), QStringLiteral("Appearance"));
    // QRect::right() is the last column inside the rectangle: flush with the edge of a row 420
    // wide, it is 419.
    QCOMPARE(control->geometry().right(), plain.width() - 1);

    auto* wide = new BrandSwitch;
    const QString detail = QStringLiteral("A long explanation that cannot fit on one line next to the control and "
                                          "so has to wrap over several lines under the title of the row.");
    SettingsRow row(QStringLiteral("Appearance"), detail, wide);
    // heightForWidth returns -1 for a widget whose height does not depend on its width, so the
    // size hint is used in that case.
    row.resize(420, row.heightForWidth(420) > 0 ? row.heightForWidth(420) : row.sizeHint().height());
    row.show();
    QTRY_VERIFY(row.isVisible());
    auto* detailLabel = row.findChild<QLabel*>(QStringLiteral("settingsRowDetail"));
    QVERIFY(detailLabel);
    QCOMPARE(detailLabel->text(), detail);
    // Wrapped, not cut: taller than one line, and the control keeps the right edge.
    QVERIFY(detailLabel->height() > 2 * QFontMetrics(detailLabel->font()).height());
    QCOMPARE(wide->geometry().right(), row.width() - 1);
    // Keeps at least eight clear pixels between text and control: with a control starting at 376,
    // the detail may reach column 367 at most, leaving 368 to 375 free.
    QVERIFY(detailLabel->geometry().right() < wide->geometry().left() - 8);
}

void BrandControlsTest::settingsRowFollowsTheLanguage()
{
    auto* named = new BrandSwitch;
    // The name is set before the row is built, because the row names a control that has none when
    // it takes it in.
    named->setAccessibleName(QStringLiteral("Own name"));
    SettingsRow row(QStringLiteral("Appearance"), QStringLiteral("Language"), named);
    Preferences::setUiLanguage(QStringLiteral("de"));
    // The event is sent straight to the row, which handles it before sendEvent returns, so the
    // labels can be read on the next line. As it is sent and not posted, it may live on the stack.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&row, &change);
    QCOMPARE(row.findChild<QLabel*>(QStringLiteral("settingsRowTitle"))->text(), QStringLiteral("Erscheinungsbild"));
    QCOMPARE(row.findChild<QLabel*>(QStringLiteral("settingsRowDetail"))->text(), QStringLiteral("Sprache"));
    // A control that brought its own name keeps it.
    QCOMPARE(named->accessibleName(), QStringLiteral("Own name"));
}

void BrandControlsTest::appearanceCards_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("click");
    QTest::addColumn<QString>("after");

    QTest::newRow("system to dark") << "system"
                                    << "dark"
                                    << "dark";
    // Clicking the card that is already selected leaves the value alone but must still be reported
    // once, like pressing a chosen segment again.
    QTest::newRow("the selected again") << "light"
                                        << "light"
                                        << "light";
    QTest::newRow("from a foreign value") << ""
                                          << "system"
                                          << "system";
}

void BrandControlsTest::appearanceCards()
{
    QFETCH(QString, selection);
    QFETCH(QString, click);
    AppearanceChoices choices(selection);
    choices.show();
    QSignalSpy writes(&choices, &AppearanceChoices::chosen);
    const auto cards = choices.findChildren<AppearanceCard*>();
    QCOMPARE(cards.size(), 3);
    QStringList names;
    for (AppearanceCard* card : cards) {
        names << card->accessibleName();
        // Each card's checked state has to agree with the selection, which also rules out two
        // checked cards as long as their values differ.
        QCOMPARE(card->isChecked(), card->value() == selection);
        QVERIFY(card->height() >= 64 + 20);
    }
    QCOMPARE(names, (QStringList{"System", "Light", "Dark"}));

    // Cards are found by an object name made of "appearance-" and the stored value, not by the
    // visible name, which changes with the language.
    QTest::mouseClick(choices.findChild<AppearanceCard*>(QStringLiteral("appearance-") + click), Qt::LeftButton);
    QTEST(choices.selection(), "after");
    QCOMPARE(writes.count(), 1);
    for (AppearanceCard* card : cards)
        QCOMPARE(card->isChecked(), card->value() == choices.selection());
}

void BrandControlsTest::appearanceNamesFollowTheLanguage()
{
    AppearanceChoices choices(QStringLiteral("dark"));
    Preferences::setUiLanguage(QStringLiteral("uk"));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&choices, &change);
    QStringList names;
    for (AppearanceCard* card : choices.findChildren<AppearanceCard*>())
        names << card->accessibleName();
    QCOMPARE(names, (QStringList{"Системний", "Світлий", "Темний"}));
    // Only the names are translated; the selection stays the untranslated value that gets stored.
    QCOMPARE(choices.selection(), QStringLiteral("dark"));
}

void BrandControlsTest::miniaturesIgnoreTheScheme()
{
    // The miniature of a value is the same picture whichever scheme the picker draws in.
    auto render = [](ColorScheme scheme, const QString& value) {
        // Each call builds a new picker with the same selection, so the two pictures to compare
        // differ in nothing but the pinned scheme.
        AppearanceChoices choices(QStringLiteral("light"));
        Brand::pinScheme(&choices, scheme);
        choices.resize(480, choices.sizeHint().height());
        auto* card = choices.findChild<AppearanceCard*>(QStringLiteral("appearance-") + value);
        choices.show();
        // Cuts 14 pixels off the left, right and top and keeps 56 rows, so the surroundings of the
        // miniature, which may follow the picker's scheme, stay out of the comparison.
        return card->grab().toImage().copy(14, 14, card->width() - 28, 56);
    };
    for (const QString& value : AppearanceChoices::values())
        QCOMPARE(render(ColorScheme::light, value), render(ColorScheme::dark, value));
    // The system card's miniature is light on the left and dark on the right.
    const QImage system = render(ColorScheme::light, QStringLiteral("system"));
    // Samples close to the left and right edges, where the two halves of the system miniature are
    // farthest apart.
    QVERIFY(near(system.pixelColor(2, 2), Brand::rgb(0.93, 0.94, 0.98)));
    QVERIFY(near(system.pixelColor(system.width() - 3, 2), Brand::rgb(0.1, 0.12, 0.19)));
}

// A segment chosen from outside, as views show the state's value after each change, is drawn chosen on screen,
// and the one chosen before is drawn as the track again.
void BrandControlsTest::segmentsRepaintWhenTheChoiceMoves()
{
    BrandSegments<Filter> bar(QStringLiteral("Tool filter"), Filter::ravizezu, filters());
    bar.resize(360, bar.sizeHint().height());
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const auto segments = segmentsOf(bar);
    // Lets paints left over from showing the bar finish before the filter is installed, or they
    // would be counted as an answer to the new selection.
    QCoreApplication::processEvents();
    struct Paints : QObject
    {
        // Holds the segments that got a paint event. A set is enough, since it does not matter how
        // often each one is painted. The filter returns false so that the events still reach the
        // segments and they really draw.
        QSet<QObject*> painted;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted << watched;
            return false;
        }
    } paints;
    for (QAbstractButton* segment : segments)
        segment->installEventFilter(&paints);
    // Sets the value already chosen first, then a new one, so the repeat must not keep the real
    // move from being drawn.
    bar.setSelection(Filter::ravizezu);
    bar.setSelection(Filter::zezurezez);
    // A repaint is normally requested now and delivered later by the event loop, hence the waiting
    // check. Both segments count: the old one has to lose its highlight and the new one has to
    // gain it.
    QTRY_VERIFY(paints.painted.contains(segments[1]) && paints.painted.contains(segments[2]));
    QVERIFY(segments[2]->isChecked());
    QVERIFY(!segments[1]->isChecked());
}

void BrandControlsTest::wrappedLabelFitsWhatItWraps_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("longer text") << "text";
    QTest::newRow("larger font") << "font";
    QTest::newRow("margins") << "margins";
    QTest::newRow("indent") << "indent";
    QTest::newRow("narrower") << "width";
}

// A wrapped label's height for a width is that of its text, font, margins and indent as they are now, however
// often it was asked before.
void BrandControlsTest::wrappedLabelFitsWhatItWraps()
{
    QFETCH(QString, change);
    const QString text = QStringLiteral("This text is too long to be sent as it is.");
    // Prepares a label the same way for both sides of the comparison: wrapping is turned on in any
    // case, the row's change only on request. The "width" row matches no branch, as there only the
    // width asked for changes.
    const auto made = [&](BrandLabel& label, bool changed) {
        label.setWordWrap(true);
        if (!changed)
            return;
        if (change == QLatin1String("text"))
            label.setText(text.repeated(3));
        else if (change == QLatin1String("font"))
            label.setFont(Brand::font(22));
        else if (change == QLatin1String("margins"))
            label.setContentsMargins(12, 4, 12, 10);
        else if (change == QLatin1String("indent"))
            label.setIndent(120);
    };
    // The "width" row asks at 120 instead of 240; the other rows keep the width and change the
    // label itself.
    const int width = change == QLatin1String("width") ? 120 : 240;
    BrandLabel asked(text, Brand::font(11), Brand::red);
    made(asked, false);
    // Asked at 240 and then at 500 before the change, so that a height remembered from either
    // question would be out of date afterwards.
    const int before = asked.heightForWidth(240);
    asked.heightForWidth(500);
    made(asked, true);

    BrandLabel fresh(text, Brand::font(11), Brand::red);
    made(fresh, true);
    // The second label is changed before it is asked for the first time, so it has no earlier
    // answer to fall back on and serves as the reference.
    QCOMPARE(asked.heightForWidth(width), fresh.heightForWidth(width));
    // Makes sure the change really alters the height. Without this, a change that had no effect
    // would let the comparison above pass while proving nothing.
    QVERIFY(asked.heightForWidth(width) != before);
}

// The moc output is included below because the test class, with its Q_OBJECT, is declared in this
// source file and not in a header.
LORVANE_TEST_MAIN(BrandControlsTest)
#include "tst_brandcontrols.moc"
