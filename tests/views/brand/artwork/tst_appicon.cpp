#include "views/brand/artwork/AppIcon.h"
#include "views/brand/palette/Brand.h"
#include "views/brand/artwork/BrandMark.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace lorvane;

Q_DECLARE_METATYPE(lorvane::AppIcon::Pixel)

class AppIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pixelRule_data();
    void pixelRule();
    void artworkLoadsNoImagePlugins();
    void renderedArtworkKeepsItsEdges();
    void missingArtworkGivesNoImage();
    void brandMarkFollowsTheScheme();
};

void AppIconTest::pixelRule_data()
{
    QTest::addColumn<AppIcon::Pixel>("pixel");
    QTest::addColumn<AppIcon::Pixel>("light");
    QTest::addColumn<AppIcon::Pixel>("dark");

    using P = AppIcon::Pixel;
    // Transparent pixels keep whatever they hold, in both colourings.
    QTest::newRow("transparent") << P{0, 0, 0, 0} << P{0, 0, 0, 0} << P{0, 0, 0, 0};
    QTest::newRow("opaque blue") << P{59, 92, 222, 255} << P{53, 71, 205, 255} << P{184, 189, 199, 255};
    // Blue 180 against green 100: not above 1.8 times green, so neutral.
    QTest::newRow("blue not dominating green") << P{20, 100, 180, 255} << P{20, 100, 180, 255} << P{255, 255, 255, 255};
    QTest::newRow("blue just dominating green") << P{20, 100, 181, 255} << P{53, 71, 205, 255} << P{184, 189, 199, 255};
    // Blue at exactly 40 % of alpha is not above it: neutral.
    QTest::newRow("blue at 40 percent") << P{0, 0, 102, 255} << P{0, 0, 102, 255} << P{255, 255, 255, 255};
    QTest::newRow("blue above 40 percent") << P{0, 0, 103, 255} << P{53, 71, 205, 255} << P{184, 189, 199, 255};
    QTest::newRow("neutral navy") << P{36, 36, 61, 255} << P{36, 36, 61, 255} << P{255, 255, 255, 255};
    // Half opacity: the taken colour is premultiplied with rounding to nearest.
    QTest::newRow("half-transparent neutral") << P{18, 18, 30, 128} << P{18, 18, 30, 128} << P{128, 128, 128, 128};
    QTest::newRow("half-transparent blue") << P{30, 46, 111, 128} << P{27, 36, 103, 128} << P{92, 95, 100, 128};
    // Premultiplied blue 52 at alpha 128 is 103.6 of 255 un-premultiplied: accent.
    QTest::newRow("faint edge blue") << P{0, 10, 52, 128} << P{27, 36, 103, 128} << P{92, 95, 100, 128};
    QTest::newRow("almost transparent") << P{0, 0, 1, 1} << P{0, 0, 1, 1} << P{1, 1, 1, 1};
}

void AppIconTest::pixelRule()
{
    QFETCH(AppIcon::Pixel, pixel);
    QFETCH(AppIcon::Pixel, light);
    QFETCH(AppIcon::Pixel, dark);
    QCOMPARE(AppIcon::recoloured(pixel, false), light);
    QCOMPARE(AppIcon::recoloured(pixel, true), dark);
}

// The mark shows at launch: reading it must not load the system's image plug-ins and their libraries.
void AppIconTest::artworkLoadsNoImagePlugins()
{
    QVERIFY(!AppIcon::render(QString::fromLatin1(AppIcon::kResource), false).isNull());
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY2(!maps.readAll().contains("/imageformats/"), "an image plug-in was loaded");
}

void AppIconTest::renderedArtworkKeepsItsEdges()
{
    for (const bool dark : {false, true}) {
        const QImage& image = dark ? AppIcon::darkImage() : AppIcon::image();
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(AppIcon::kSide, AppIcon::kSide));
        // The artwork's transparent corner stays transparent.
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
        QCOMPARE(image.pixelColor(253, 253).alpha(), 0);

        QSet<QRgb> opaque;
        bool partlyTransparent = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                if (colour.alpha() == 255)
                    opaque.insert(colour.rgb());
                else if (colour.alpha() > 0)
                    partlyTransparent = true;
            }
        }
        QVERIFY2(partlyTransparent, "antialiased edges are kept through alpha");
        if (dark) {
            QCOMPARE(opaque, (QSet<QRgb>{qRgb(255, 255, 255), qRgb(184, 189, 199)}));
        } else {
            QVERIFY(opaque.contains(qRgb(53, 71, 205)));
            // The neutral body keeps the artwork's own colour.
            QVERIFY(opaque.contains(qRgb(36, 36, 61)));
        }
    }
    // Made once and kept.
    QCOMPARE(AppIcon::image().constBits(), AppIcon::image().constBits());
}

void AppIconTest::missingArtworkGivesNoImage()
{
    QVERIFY(AppIcon::render(QStringLiteral(":/NoSuchArtwork.png"), false).isNull());
    QVERIFY(AppIcon::render(QStringLiteral(":/NoSuchArtwork.png"), true).isNull());
    QVERIFY(AppIcon::render(QImage(), false).isNull());
}

void AppIconTest::brandMarkFollowsTheScheme()
{
    BrandMark mark;
    mark.resize(128, 64);
    QCOMPARE(mark.accessibleName(), QStringLiteral("Lorvane"));
    // The mark fits the height and is centred across the width; the spark's centre sits at (196, 62) of 256.
    const QPoint spark(32 + 196 / 4, 62 / 4);
    Brand::pinScheme(&mark, ColorScheme::light);
    QCOMPARE(mark.grab().toImage().pixelColor(spark).rgb(), qRgb(53, 71, 205));
    Brand::pinScheme(&mark, ColorScheme::dark);
    QCOMPARE(mark.grab().toImage().pixelColor(spark).rgb(), qRgb(184, 189, 199));
    QCOMPARE(mark.grab().toImage().pixelColor(1, 1).alpha(), 0);
}

LORVANE_TEST_MAIN(AppIconTest)
#include "tst_appicon.moc"
