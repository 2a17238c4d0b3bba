// The recogniser and the libraries it brings are loaded when text is first recognised, not with the program:
// linked in, they cost every launch several megabytes whether or not anything is ever recognised.
#include "text/capture/ScreenOCR.h"
#include "support/TestMain.h"
#include "support/LoadedLibraries.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace lorvane;

namespace {

using test::mapped;

} // namespace

class TestRecognizerLoading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recognizerLoadsOnFirstRecognition()
    {
        QVERIFY(!mapped("libtesseract"));
        QVERIFY(!mapped("liblorvane_recognizer"));

        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(32);
        const QFontMetrics metrics(font);
        const QString words = QStringLiteral("Loaded when needed");
        QImage image(metrics.horizontalAdvance(words) + 64, metrics.height() + 64, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(32, 32 + metrics.ascent(), words);
        painter.end();

        const OCRResult result = ScreenOCR::recognizeImage(image);
        QCOMPARE(result.text.simplified(), words);
        QVERIFY(result.languages.contains(QStringLiteral("uk-UA")));
        QVERIFY(mapped("liblorvane_recognizer"));
        QVERIFY(mapped("libtesseract"));
    }
};

LORVANE_TEST_MAIN(TestRecognizerLoading)
#include "tst_recognizerloading.moc"
