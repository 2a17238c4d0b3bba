// The format bar's letter symbols keep every stroke that makes them read as their letter: a bold B with its
// stem the whole height and both bowls, a slanted italic I between its bars, an underlined U.
#include "views/brand/artwork/Symbols.h"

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
};

QTEST_MAIN(SymbolsTest)
#include "tst_symbols.moc"
