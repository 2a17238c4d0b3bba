/*
 * Checks the colours and opacity that the action style gives for each mix of role, scheme and
 * press, and that a button follows the widget holding it. The table-driven tests pair a method
 * that fills rows with one of the same name that Qt Test runs once for each row, so column names
 * and types must agree between the two. Those tests need no widget; the last one builds a window
 * with a button and reads scheme and enabled state back through the button.
 */
#include "views/brand/controls/BrandActionStyle.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace lorvane;

class BrandActionStyleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colours_data();
    void colours();
    void opacity_data();
    void opacity();
    void pinnedSchemeReachesChildren();
};

void BrandActionStyleTest::colours_data()
{
    QTest::addColumn<bool>("primary");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("border");

    // The plain fills of the primary role, navy in light and paper in dark. The pressed rows spell
    // out the same channels with an alpha of 0.85, so a change here has to be made there too.
    const QColor navy = Brand::rgb(0.141, 0.141, 0.239);
    const QColor paper = Brand::rgb(0.93, 0.95, 0.96);
    QTest::newRow("primary light") << true << false << false << Brand::white() << navy << QColor(Qt::transparent);
    QTest::newRow("primary light pressed")
        << true << false << true << Brand::white() << Brand::rgb(0.141, 0.141, 0.239, 0.85) << QColor(Qt::transparent);
    QTest::newRow("primary dark") << true << true << false << Brand::rgb(0.09, 0.11, 0.13) << paper
                                  << QColor(Qt::transparent);
    QTest::newRow("primary dark pressed") << true << true << true << Brand::rgb(0.09, 0.11, 0.13)
                                          << Brand::rgb(0.93, 0.95, 0.96, 0.85) << QColor(Qt::transparent);
    QTest::newRow("secondary light") << false << false << false << Brand::rgb(0.14, 0.15, 0.24) << Brand::white()
                                     << Brand::rgb(0.875, 0.882, 0.925);
    QTest::newRow("secondary light pressed") << false << false << true << Brand::rgb(0.14, 0.15, 0.24)
                                             << Brand::rgb(0.14, 0.15, 0.24, 0.08) << Brand::rgb(0.875, 0.882, 0.925);
    QTest::newRow("secondary dark") << false << true << false << Brand::grey(0.95) << Brand::rgb(0.14, 0.16, 0.21)
                                    << Brand::white(0.16);
    // Pressed, the fill becomes a faint tint of the foreground while the border stays.
    QTest::newRow("secondary dark pressed")
        << false << true << true << Brand::grey(0.95) << Brand::grey(0.95, 0.08) << Brand::white(0.16);
}

void BrandActionStyleTest::colours()
{
    QFETCH(bool, primary);
    QFETCH(bool, dark);
    QFETCH(bool, pressed);
    const auto colours = BrandActionStyle::colours(primary, dark ? ColorScheme::dark : ColorScheme::light, pressed);
    QTEST(colours.foreground, "foreground");
    QTEST(colours.fill, "fill");
    // Alpha is compared first because two fully transparent colours can differ in their red, green
    // and blue and still look alike. The primary rows expect alpha 0 and stop there; the secondary
    // rows go on to compare the whole colour.
    QFETCH(QColor, border);
    QCOMPARE(colours.border.alpha(), border.alpha());
    if (border.alpha() > 0)
        QCOMPARE(colours.border, border);
}

void BrandActionStyleTest::opacity_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<qreal>("expected");
    QTest::newRow("enabled") << true << false << 1.0;
    QTest::newRow("pressed") << true << true << 0.82;
    QTest::newRow("disabled") << false << false << 0.4;
    // Being disabled wins over being held: the answer is 0.4, neither the pressed 0.82 nor the
    // product of both, 0.328.
    QTest::newRow("disabled while held") << false << true << 0.4;
}

void BrandActionStyleTest::opacity()
{
    QFETCH(bool, enabled);
    QFETCH(bool, pressed);
    QTEST(BrandActionStyle::opacity(enabled, pressed), "expected");
}

void BrandActionStyleTest::pinnedSchemeReachesChildren()
{
    // The application's scheme is set to light first, so the later dark answer can only come from
    // the pin on the window.
    Brand::setApplicationScheme(ColorScheme::light);
    QWidget window;
    auto* button = new BrandActionButton(QStringLiteral("Copy"), true, &window);
    QCOMPARE(Brand::schemeOf(button), ColorScheme::light);
    Brand::pinScheme(&window, ColorScheme::dark);
    QCOMPARE(Brand::schemeOf(button), ColorScheme::dark);
    // A disabled container disables the button it holds, and the button is drawn dimmed for it.
    window.setEnabled(false);
    QVERIFY(!button->isEnabled());
}

LORVANE_TEST_MAIN(BrandActionStyleTest)
#include "tst_brandactionstyle.moc"
