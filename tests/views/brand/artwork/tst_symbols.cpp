// The format bar's letter symbols keep every stroke that makes them read as their letter: a bold B with its
// stem the whole height and both bowls, a slanted italic I between its bars, an underlined U. The bold
// chevrons of the drop-down and options buttons reach full ink at label size and point the right way.
#include "views/brand/artwork/Symbols.h"
#include "support/TestMain.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace lorvane;

class SymbolsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void letterStrokes_data()
    {
        // Points on the symbol's 24-point grid that its strokes pass through.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QPointF>>("inked");
        QTest::newRow("bold: stem, top, waist, foot, bowls")
            << "bold" << QList<QPointF>{{7, 4.5}, {7, 8},     {7, 11.6}, {7, 16},     {7, 19.5},
                                        {10, 4},  {10, 11.6}, {10, 20},  {16.2, 7.8}, {17.6, 15.8}};
        QTest::newRow("italic: bars and slant") << "italic" << QList<QPointF>{{11, 4}, {17, 4}, {12, 12}, {7, 20}};
        QTest::newRow("underline: sides, bottom, line")
            << "underline" << QList<QPointF>{{7, 5}, {17, 5}, {12, 15.9}, {5.5, 21}, {18.5, 21}};
    }

    void letterStrokes()
    {
        QFETCH(QString, name);
        QFETCH(QList<QPointF>, inked);
        QVERIFY(Symbols::has(name));
        constexpr int kSide = 48;
        QImage picture(kSide, kSide, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        Symbols::draw(painter, name, QRectF(0, 0, kSide, kSide), Qt::black);
        painter.end();
        for (const QPointF point : inked) {
            const QPoint at = (point * kSide / 24).toPoint();
            QVERIFY2(qGray(picture.pixel(at)) < 128,
                     qPrintable(QStringLiteral("no stroke at %1,%2").arg(point.x()).arg(point.y())));
        }
    }

    void boldChevron_data()
    {
        QTest::addColumn<Symbols::Chevron>("direction");
        QTest::addColumn<qreal>("pointSize");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("drop-down, 9 points") << Symbols::Chevron::down << 9.0 << 1.0;
        QTest::newRow("options, 10 points") << Symbols::Chevron::up << 10.0 << 1.0;
        QTest::newRow("options, 10 points at 1.5") << Symbols::Chevron::up << 10.0 << 1.5;
    }

    void boldChevron()
    {
        QFETCH(Symbols::Chevron, direction);
        QFETCH(qreal, pointSize);
        QFETCH(qreal, ratio);
        constexpr int kSide = 20;
        QImage picture(QSize(kSide, kSide) * ratio, QImage::Format_RGB32);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        Symbols::drawChevron(painter, direction, QPointF(kSide / 2.0, kSide / 2.0), pointSize, Qt::black);
        painter.end();
        // A hairline leaves every pixel grey; the bold stroke covers whole pixels. The tip is lower than the ends
        // in a chevron pointing down and higher in one pointing up.
        int darkest = 255;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                darkest = std::min(darkest, qGray(picture.pixel(x, y)));
        QVERIFY2(darkest < 40, qPrintable(QStringLiteral("palest core: %1").arg(darkest)));
        // The ink's mean height in a column, in logical pixels.
        const auto inkHeight = [&](qreal x) {
            qreal weight = 0;
            qreal sum = 0;
            const int column = int(x * ratio);
            for (int y = 0; y < picture.height(); ++y) {
                const qreal ink = 255 - qGray(picture.pixel(column, y));
                weight += ink;
                sum += ink * (y + 0.5) / ratio;
            }
            return weight > 0 ? sum / weight : -1.0;
        };
        const qreal tip = inkHeight(kSide / 2.0);
        const qreal end = inkHeight(kSide / 2.0 - 0.3 * pointSize);
        QVERIFY(tip >= 0 && end >= 0);
        if (direction == Symbols::Chevron::up)
            QVERIFY2(tip < end - 1, qPrintable(QStringLiteral("tip at %1, end at %2").arg(tip).arg(end)));
        else
            QVERIFY2(tip > end + 1, qPrintable(QStringLiteral("tip at %1, end at %2").arg(tip).arg(end)));
    }

    void weightedSymbols_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<qreal>("side");
        QTest::addColumn<qreal>("stroke");
        // A notice's dismiss mark and a web row's arrow, at the sizes and weights they are drawn at.
        QTest::newRow("dismiss") << QStringLiteral("xmark") << 13.0 << 1.6;
        QTest::newRow("web arrow") << QStringLiteral("arrow.up.right") << 10.0 << 1.5;
    }

    void weightedSymbols()
    {
        QFETCH(QString, symbol);
        QFETCH(qreal, side);
        QFETCH(qreal, stroke);
        const auto darkest = [&](bool weighted) {
            QImage picture(QSize(20, 20), QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            const QRectF box(3, 3, side, side);
            if (weighted)
                Symbols::drawWeighted(painter, symbol, box, Qt::black, stroke);
            else
                Symbols::draw(painter, symbol, box, Qt::black);
            painter.end();
            int core = 255;
            qreal ink = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    core = std::min(core, qGray(picture.pixel(x, y)));
                    ink += (255 - qGray(picture.pixel(x, y))) / 255.0;
                }
            return std::pair(core, ink);
        };
        // Scaled down, the line symbol thins to a hairline; drawn at its weight it has a core of full ink and
        // a third as much ink again.
        const auto [plainCore, plainInk] = darkest(false);
        const auto [core, ink] = darkest(true);
        QVERIFY2(core < 40, qPrintable(QString::number(core)));
        QVERIFY2(ink > 1.35 * plainInk, qPrintable(QStringLiteral("%1 against %2").arg(ink).arg(plainInk)));
        Q_UNUSED(plainCore);
    }
};

LORVANE_TEST_MAIN(SymbolsTest)
#include "tst_symbols.moc"
