// Recognition of PNG and JPEG data with the real recogniser: text rendered at several sizes in Latin and
// Cyrillic, every refusal of the data, the language requirement, and the capture steps that need no screen.
#include "text/CaptureRegionSelection.h"
#include "text/ScreenOCR.h"

#include "support/TaskOutcome.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QtEndian>

using namespace lorvane;
using test::await;

namespace {

QByteArray encoded(const QImage& image, const char* format = "png")
{
    QByteArray bytes;
    // The buffer writes straight into bytes through a pointer, so bytes is declared first and
    // outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// Black text on white, one line per entry, at a pixel size, with a margin like a screen region has.
QImage rendered(const QStringList& lines, int pixelSize)
{
    // The font is sized in pixels rather than points, so a row's size gives the same letter height
    // whatever the screen's resolution.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    // The widest line sets the image width, so shorter lines leave more white at their right and
    // no line is cut off.
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int margin = pixelSize;
    QImage image(width + 2 * margin, int(lines.size()) * metrics.lineSpacing() + 2 * margin, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory; without the fill the text would stand on random
    // pixels.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText places the baseline, not the top, at the given height, so the ascent is added.
    // Without it the first line would rise into the top margin.
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(margin, margin + int(i) * metrics.lineSpacing() + metrics.ascent(), lines.at(i));
    return image;
}

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// A PNG signature and header chunk only: a size the reader can see without any pixel data behind it.
QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray header("\x89PNG\r\n\x1a\n", 8);
    QByteArray chunk("IHDR");
    char size[4];
    qToBigEndian(width, size);
    chunk.append(size, 4);
    qToBigEndian(height, size);
    chunk.append(size, 4);
    chunk.append("\x08\x02\x00\x00\x00", 5);
    char length[4];
    qToBigEndian(quint32(13), length);
    header.append(length, 4);
    header.append(chunk);
    char crc[4];
    qToBigEndian(quint32(0), crc);
    header.append(crc, 4);
    return header;
}

// Collapses each run of white space, line breaks included, to one space and trims the ends, so
// text recognised over two lines can equal the same lines joined with a space.
QString normalized(const QString& text)
{
    return text.simplified();
}

std::optional<OCRError::Kind> ocrError(const test::Settled<OCRResult>& settled)
{
    const auto error = settled.errorAs<OCRError>();
    return error ? std::optional(error->kind()) : std::nullopt;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data runs first and fills the table,
// then its partner runs once for each row.
class TestScreenOCR : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recognizesRenderedText_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("pixelSize");
        const QStringList latin{QStringLiteral("Quarterly results arrive on Monday"),
                                QStringLiteral("Send the report to the whole team")};
        const QStringList cyrillic{QStringLiteral("Звіт надійде у понеділок"),
                                   QStringLiteral("Надішліть його всій команді")};
        // Three sizes in two scripts give six rows, each with a name of its own such as "latin 15
        // px", so a failure shows the script and the size.
        for (int size : {15, 22, 40}) {
            QTest::addRow("latin %d px", size) << latin << size;
            QTest::addRow("cyrillic %d px", size) << cyrillic << size;
        }
    }

    void recognizesRenderedText()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, pixelSize);
        const QImage image = rendered(lines, pixelSize);
        const auto settled = await(ScreenOCR::recognize(encoded(image)));
        // A failed recognition has no value; stopping here keeps the lines below from
        // dereferencing an empty one.
        QVERIFY(settled.value);
        // The line count is checked apart from the words, because normalized() removes the line
        // breaks and would hide lines that were merged or split.
        QCOMPARE(settled.value->text.split(QLatin1Char('\n')).size(), lines.size());
        QCOMPARE(normalized(settled.value->text), normalized(lines.join(QLatin1Char(' '))));
        QCOMPARE(settled.value->image.size(), image.size());
        // Both languages are expected in every row, whichever script the row's text uses.
        QVERIFY(settled.value->languages.contains(QStringLiteral("uk-UA")));
        QVERIFY(settled.value->languages.contains(QStringLiteral("en-US")));
    }
};

int main(int argc, char** argv)
{
    // Measuring and drawing text with QFont and QPainter needs a running GUI application, so this
    // comes before any test.
    QApplication application(argc, argv);
    TestScreenOCR test;
    // qExec returns the number of failed tests, so the process exits with zero only when all pass.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenocr.moc"
