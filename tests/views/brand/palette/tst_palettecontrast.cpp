// The colours that show a state (keyboard focus, an error, a choice's arrow, a waiting or completed step)
// against the surfaces they stand on, in both schemes: text reaches 4.5:1, rings, marks and fills 3:1.
#include "views/brand/controls/FocusRing.h"
#include "views/brand/palette/Brand.h"
#include "views/brand/palette/ColourPairs.h"
#include "support/TestMain.h"
#include "support/BrandMetaTypes.h"

#include <QtTest>

#include <cmath>

using namespace lorvane;

/// A colour of the palette by scheme.
using Pick = QColor (*)(lorvane::ColorScheme);

Q_DECLARE_METATYPE(Pick)

namespace {

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

/// The contrast ratio of two opaque colours, from 1 (the same) to 21 (black on white).
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor white(ColorScheme)
{
    return Brand::white();
}

/// The editor column's glass in the light scheme, over a mid-grey desktop: the palest ground a message sits on.
QColor lightGlass(ColorScheme)
{
    const QColor under = Brand::grey(0.93 * 0.85 + 0.5 * 0.15);
    return Brand::grey(0.62 + under.redF() * 0.38);
}

} // namespace

class PaletteContrastTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stateColoursStandOut_data();
    void stateColoursStandOut();
};

void PaletteContrastTest::stateColoursStandOut_data()
{
    QTest::addColumn<Pick>("colour");
    QTest::addColumn<Pick>("surface");
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<double>("threshold");

    const Pick ring = &FocusRing::colour;
    const Pick red = &Brand::red;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const char* name = scheme == ColorScheme::dark ? "dark" : "light";
        const auto row = [&](const char* what) -> QTestData& { return QTest::addRow("%s, %s", what, name); };
        row("focus ring on a card") << ring << Pick(&Brand::cardFill) << scheme << 3.0;
        row("focus ring on a window") << ring << Pick(&Brand::windowBackground) << scheme << 3.0;
        row("focus ring inside a primary button") << ring << Pick(&Brand::ink) << scheme << 3.0;
        row("error text on a card") << red << Pick(&Brand::cardFill) << scheme << 4.5;
        row("error text on a window") << red << Pick(&Brand::windowBackground) << scheme << 4.5;
        row("drop-down arrow on its button") << Pick(&Brand::mutedInk) << Pick(&Brand::cardFill) << scheme << 3.0;
        row("completed mark on a card") << Pick(&Brand::successGreen) << Pick(&Brand::cardFill) << scheme << 3.0;
        row("granted text on a card") << Pick(&Brand::successText) << Pick(&Brand::cardFill) << scheme << 4.5;
        row("ready text on a window") << Pick(&Brand::successText) << Pick(&Brand::windowBackground) << scheme << 4.5;
        row("clear-search symbol on a card") << Pick(&Brand::mutedInk) << Pick(&Brand::cardFill) << scheme << 3.0;
    }
    // The sign-in view's message on the editor column's glass, and the always-light step list on its page.
    QTest::addRow("error text on the glass, light") << red << Pick(&lightGlass) << ColorScheme::light << 4.5;
    QTest::addRow("waiting step on the page") << Pick(&Brand::mutedInk) << Pick(&white) << ColorScheme::light << 3.0;
    QTest::addRow("completed step on the page")
        << Pick(&Brand::successGreen) << Pick(&white) << ColorScheme::light << 3.0;
}

void PaletteContrastTest::stateColoursStandOut()
{
    QFETCH(Pick, colour);
    QFETCH(Pick, surface);
    QFETCH(ColorScheme, scheme);
    QFETCH(double, threshold);
    const double ratio = contrast(colour(scheme), surface(scheme));
    QVERIFY2(ratio >= threshold, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
}

LORVANE_TEST_GUILESS_MAIN(PaletteContrastTest)
#include "tst_palettecontrast.moc"
