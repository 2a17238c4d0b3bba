// The menus the window system pops up, drawn in the house look: the windows' face, card fill with rounded corners
// cut where no compositor runs, and rows and symbols that read on the card and on the active row's highlight in
// both schemes.
#include "views/brand/menus/BrandMenuStyle.h"

#include "views/brand/artwork/ToolArtwork.h"
#include "views/brand/palette/ColourPairs.h"
#include "support/BrandMetaTypes.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"

#include <QMenu>
#include <QtTest>

#include <cmath>

namespace lorvane::menustyletest {

double menuLuminance(const QColor& colour)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double menuContrast(const QColor& a, const QColor& b)
{
    const double la = menuLuminance(a);
    const double lb = menuLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// The highest contrast any pixel of `area` reaches against `ground`.
double strongest(const QImage& image, const QRect& area, const QColor& ground)
{
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, menuContrast(image.pixelColor(x, y), ground));
    return best;
}

} // namespace lorvane::menustyletest

class BrandMenuStyleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawnInTheHouseLook_data()
    {
        QTest::addColumn<lorvane::ColorScheme>("scheme");
        QTest::newRow("light") << lorvane::ColorScheme::light;
        QTest::newRow("dark") << lorvane::ColorScheme::dark;
    }

    void drawnInTheHouseLook()
    {
        using namespace lorvane;
        using namespace lorvane::menustyletest;
        QFETCH(ColorScheme, scheme);
        PlatformScope platform(testPlatform());
        Brand::setApplicationScheme(scheme);
        QMenu menu;
        BrandMenuStyle::apply(&menu);
        QAction* check = menu.addAction(ToolArtwork::menuBarImage(ToolMode::ravizezu), QStringLiteral("Check"));
        menu.addSeparator();
        QAction* rewrite = menu.addAction(ToolArtwork::menuBarImage(ToolMode::zezurezez), QStringLiteral("Rewrite"));
        menu.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        menu.setActiveAction(check);
        QCOMPARE(menu.font().family(), Brand::font(13).family());

        // No compositor here: the window is cut to its rounded card, the corners left to what lies beneath.
        QVERIFY(!menu.mask().isEmpty());
        QVERIFY(!menu.mask().contains(QPoint(0, 0)));
        QVERIFY(!menu.mask().contains(QPoint(menu.width() - 1, menu.height() - 1)));
        QVERIFY(menu.mask().contains(menu.rect().center()));

        const QImage drawn = menu.grab().toImage();
        const QColor card = Brand::cardFill(scheme);
        const QRect quiet = menu.actionGeometry(rewrite);
        QCOMPARE(drawn.pixelColor(quiet.right() - 2, quiet.center().y()).rgb(), card.rgb());
        // The symbols take the ink of their text: they read on the card and on the active row's highlight alike.
        const QRect active = menu.actionGeometry(check);
        const QColor highlight = drawn.pixelColor(active.right() - 4, active.center().y());
        QVERIFY(highlight.rgb() != card.rgb());
        const auto symbol = [](const QRect& row) {
            return QRect(row.left() + BrandMenuStyle::kRowPadding, row.center().y() - 8, 16, 16);
        };
        QVERIFY2(strongest(drawn, symbol(active), highlight) >= 3, "symbol on the highlight");
        QVERIFY2(strongest(drawn, symbol(quiet), card) >= 3, "symbol on the card");
        QVERIFY2(strongest(drawn, active.adjusted(40, 0, -10, 0), highlight) >= 4.5, "text on the highlight");
        Brand::setApplicationScheme(ColorScheme::light);
    }
};

LORVANE_TEST_MAIN(BrandMenuStyleTest)
#include "tst_brandmenustyle.moc"
