// Recognition of PNG and JPEG data with the real recogniser: text rendered at several sizes in Latin and
// Cyrillic, every refusal of the data, the language requirement, and the capture steps that need no screen.
#include "text/capture/CaptureRegionSelection.h"
#include "text/capture/ScreenOCR.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"

#include "support/Await.h"
#include "support/ScreenSamples.h"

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
#include <QFileInfo>
#include <QtEndian>

#include <cmath>

using namespace lorvane;
using test::await;

namespace {

// Measured over the screen samples: 0.64% of the characters misread when the pictures are read as they are,
// none when they are enlarged.
constexpr double kMaxCharacterErrorRate = 0.003;

// The buffer writes straight into the byte array, so the bytes can be returned as soon as the
// writer is done. The format is a name known to Qt's image plugins, such as "png", "jpeg" or
// "bmp".
QByteArray encoded(const QImage& image, const char* format = "png")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// Black text on white, one line per entry, at a pixel size, with a margin like a screen region has.
QImage rendered(const QStringList& lines, int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    // The widest line decides the width of the image, so that none is cut off.
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // The margin grows with the text: 15 pixels around text of 15 pixels, 40 around text of 40.
    const int margin = pixelSize;
    QImage image(width + 2 * margin, int(lines.size()) * metrics.lineSpacing() + 2 * margin, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline and not the top of the line, so the ascent is added to each
    // line's top edge.
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(margin, margin + int(i) * metrics.lineSpacing() + metrics.ascent(), lines.at(i));
    return image;
}

// A picture without text: if its data is accepted, recognition ends with the empty error, which
// tells it apart from a refused one.
QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The checksum PNG uses for its chunks, computed bit by bit: it starts with all bits set and is
// inverted at the end.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        // The cast keeps a byte such as 0x89 from being widened as a negative number, which would
        // flip the upper 24 bits too.
        crc ^= quint8(byte);
        // Subtracting the lowest bit from 0 gives all ones when it is set and zero when it is not,
        // so the constant is mixed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG signature and header chunk only: a size the reader can see without any pixel data behind it.
QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray header("\x89PNG\r\n\x1a\n", 8);
    // Kept apart from the header because the checksum covers the chunk's name and data, but not
    // the length before them.
    QByteArray chunk("IHDR");
    char size[4];
    // PNG stores its numbers with the highest byte first, whatever the machine uses.
    qToBigEndian(width, size);
    chunk.append(size, 4);
    qToBigEndian(height, size);
    chunk.append(size, 4);
    // The length is given because the bytes contain zeros, at the first of which a plain string
    // would end.
    chunk.append("\x08\x02\x00\x00\x00", 5);
    char length[4];
    // The length counts the data alone: 4 bytes of width, 4 of height and the 5 above, without the
    // chunk's name.
    qToBigEndian(quint32(13), length);
    header.append(length, 4);
    header.append(chunk);
    char crc[4];
    // A correct checksum, so the header is not rejected as damaged before its size is looked at.
    qToBigEndian(crc32(chunk), crc);
    header.append(crc, 4);
    return header;
}

// Turns line breaks and runs of spaces into single spaces, for comparing words without regard to
// how they are laid out.
QString normalized(const QString& text)
{
    return text.simplified();
}

// Empty both when recognition succeeded and when it failed with an error of another type, so a
// comparison with a kind fails in either case.
std::optional<OCRError::Kind> ocrError(const test::Outcome<OCRResult>& settled)
{
    const auto error = settled.errorAs<OCRError>();
    return error ? std::optional(error->kind()) : std::nullopt;
}

} // namespace

class TestScreenOCR : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Platform::install(testPlatform()); }
    void cleanupTestCase() { Platform::install({}); }

    void recognizesRenderedText_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("pixelSize");
        const QStringList latin{QStringLiteral("Quarterly results arrive on Monday"),
                                QStringLiteral("Send the report to the whole team")};
        const QStringList cyrillic{QStringLiteral("Звіт надійде у понеділок"),
                                   QStringLiteral("Надішліть його всій команді")};
        // Three sizes in two scripts make six rows.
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
        QVERIFY(settled.value);
        // The number of lines is checked on its own, because the comparison after it ignores line
        // breaks.
        QCOMPARE(settled.value->text.split(QLatin1Char('\n')).size(), lines.size());
        QCOMPARE(normalized(settled.value->text), normalized(lines.join(QLatin1Char(' '))));
        // The result carries the picture at its original size, even when it was enlarged for
        // reading.
        QCOMPARE(settled.value->image.size(), image.size());
        QVERIFY(settled.value->languages.contains(QStringLiteral("uk-UA")));
        QVERIFY(settled.value->languages.contains(QStringLiteral("en-US")));
    }

    // A page long enough to be read in parts by several engines at once comes back whole: every line, in
    // the page's order, none doubled or cut at the parts' edges.
    void readsLongPagesWhole()
    {
        // Numbered English lines show the order; every third line is Ukrainian, without digits, which the
        // recogniser can take for Cyrillic letters.
        const QStringList english{QStringLiteral("apples"), QStringLiteral("rivers"), QStringLiteral("lanterns"),
                                  QStringLiteral("meadows")};
        const QStringList ukrainian{QStringLiteral("яблука"), QStringLiteral("ріки"), QStringLiteral("ліхтарі"),
                                    QStringLiteral("луки")};
        QStringList lines;
        for (int line = 1; line <= 40; ++line) {
            if (line % 3 == 0)
                lines << QStringLiteral("%1 %2 %3")
                             .arg(ukrainian.at(line % 4), ukrainian.at(line / 3 % 4), ukrainian.at((line + 1) % 4));
            else
                lines << QStringLiteral("Line %1 brings %2").arg(line).arg(english.at(line % 4));
        }
        const auto settled = await(ScreenOCR::recognize(encoded(rendered(lines, 16))));
        QVERIFY(settled.value);
        // Comparing whole lists catches a lost, doubled, cut or swapped line alike.
        QCOMPARE(settled.value->text.split(QLatin1Char('\n')), lines);
    }

    // Recognitions at the same time share the loaded engines; each gets its own image's text.
    void readsSeveralImagesAtOnce()
    {
        QList<QStringList> pages;
        // A QCoro task can be moved but not copied, so a std::vector holds them and each one is
        // moved out when it is awaited.
        std::vector<QCoro::Task<OCRResult>> running;
        for (int page = 0; page < 6; ++page) {
            QStringList lines;
            // The pages have 3, 8, 13, 18, 23 and 28 lines, so short and long ones compete for the
            // engines at the same moment.
            for (int line = 0; line < 3 + 5 * page; ++line)
                lines << QStringLiteral("Page %1 line %2").arg(page + 1).arg(line + 1);
            pages << lines;
            // A QCoro task starts running when it is called, so all six are under way before the
            // first is awaited.
            running.push_back(ScreenOCR::recognize(encoded(rendered(lines, 18))));
        }
        for (qsizetype page = 0; page < pages.size(); ++page) {
            // Awaited in page order, which need not be the order in which they finish. A text that
            // went to the wrong page shows up in its page number.
            const auto settled = await(std::move(running[std::size_t(page)]));
            QVERIFY2(settled.value, qPrintable(QString::number(page)));
            QCOMPARE(settled.value->text.split(QLatin1Char('\n')), pages.at(page));
        }
    }

    void readingParts_data()
    {
        QTest::addColumn<QList<ScreenOCR::TextLine>>("lines");
        QTest::addColumn<int>("engines");
        QTest::addColumn<QList<QRect>>("parts");
        // Lines 20 pixels high every 30 pixels, from y = 10, in a 400 × 1000 image.
        const auto column = [](int count, int block = 0, int from = 0) {
            // The parameter from shifts the lines down by whole rows: column(3, 1, 3) begins at y
            // = 100, right below the three lines of column(3).
            QList<ScreenOCR::TextLine> lines;
            for (int i = 0; i < count; ++i)
                lines.append({QRect(20, 10 + 30 * (from + i), 300, 20), block});
            return lines;
        };
        // Without lines there is nothing to read, so there are no parts, not one empty part.
        QTest::newRow("no lines") << QList<ScreenOCR::TextLine>{} << 4 << QList<QRect>{};
        // A quarter of a line (5) around, but only up to the image's edge above.
        QTest::newRow("one line") << column(1) << 4 << QList<QRect>{QRect(15, 5, 310, 30)};
        // The lines run from y = 10 to 180; with 5 pixels above and below that is 5 to 185, a
        // height of 180.
        QTest::newRow("six lines are one part") << column(6) << 4 << QList<QRect>{QRect(15, 5, 310, 180)};
        // Between parts the gap of 10 rows is shared, half to each.
        QTest::newRow("thirteen lines") << column(13) << 4
                                        << QList<QRect>{QRect(15, 5, 310, 180), QRect(15, 185, 310, 180),
                                                        QRect(15, 365, 310, 30)};
        // Many lines: two parts an engine, no part of fewer than six lines.
        QTest::newRow("thirty-two lines, two engines")
            << column(32) << 2
            << QList<QRect>{QRect(15, 5, 310, 240), QRect(15, 245, 310, 240), QRect(15, 485, 310, 240),
                            QRect(15, 725, 310, 240)};
        // A part never runs across blocks, and a block's last line keeps its whole margin.
        QTest::newRow("two blocks") << column(3, 0) + column(3, 1, 3) << 4
                                    << QList<QRect>{QRect(15, 5, 310, 90), QRect(15, 95, 310, 90)};
        // A count of zero must still give one usable part, from 5 to 65 for the two lines.
        QTest::newRow("no engines") << column(2) << 0 << QList<QRect>{QRect(15, 5, 310, 60)};
        // The margin of 5 is added only above, from 980 to 975; on the left, right and bottom the
        // line already touches the edge of the image.
        QTest::newRow("line at the image's corner")
            << QList<ScreenOCR::TextLine>{{QRect(0, 980, 400, 20), 0}} << 4 << QList<QRect>{QRect(0, 975, 400, 25)};
    }

    void readingParts()
    {
        QFETCH(QList<ScreenOCR::TextLine>, lines);
        QFETCH(int, engines);
        QFETCH(QList<QRect>, parts);
        // The image size is fixed here, and the expected rectangles in the rows count on it.
        QCOMPARE(ScreenOCR::readingParts(lines, QSize(400, 1000), engines), parts);
    }

    // Interface-sized text is read almost without error; read as they were, small pictures of it had about
    // one character in 150 wrong, most of them at 11 to 13 pixels.
    void readsSmallScreenText()
    {
        // Summed over all samples, so a long text weighs more than a short one and the rate is
        // that of single characters.
        qsizetype characters = 0;
        qsizetype errors = 0;
        QStringList misread;
        for (const test::ScreenSample& sample : test::screenSamples()) {
            const auto settled = await(ScreenOCR::recognize(encoded(sample.image)));
            // A failed recognition counts as empty text, so the loop goes on and the message at
            // the end still lists the other samples.
            const QString text = settled.value ? settled.value->text : QString();
            const qsizetype wrong = test::characterErrors(text, sample.text);
            // Counted after folding white space, so that indents and line breaks do not make the
            // rate look smaller.
            characters += sample.text.simplified().size();
            errors += wrong;
            if (wrong > 0)
                misread << QStringLiteral("%1: \"%2\"").arg(sample.name, text.simplified());
        }
        const double rate = double(errors) / double(characters);
        QVERIFY2(rate <= kMaxCharacterErrorRate,
                 qPrintable(QStringLiteral("character error rate %1%: ").arg(100 * rate, 0, 'f', 2) +
                            misread.join(QStringLiteral("; "))));
    }

    // The recogniser stays loaded between recognitions, yet what it read before never changes what it reads
    // now: the same picture gives the same text after other pictures, and the same as a newly loaded one.
    void keepsNoStateBetweenRecognitions()
    {
        const std::vector<test::ScreenSample> samples = test::screenSamples();
        const QByteArray picture = encoded(samples.front().image);
        // The reference, read before the other pictures in this test.
        const auto first = await(ScreenOCR::recognize(picture));
        QVERIFY(first.value);
        for (const test::ScreenSample& other : samples) {
            // The pictures in between are the ones named both "uk" and "dark", and each of them
            // must really have been read.
            if (other.name.contains(QLatin1String("uk")) && other.name.contains(QLatin1String("dark")))
                QVERIFY(await(ScreenOCR::recognize(encoded(other.image))).value);
        }
        const auto again = await(ScreenOCR::recognize(picture));
        QVERIFY(again.value);
        // Compared with the first reading and not with the sample's own text: what counts here is
        // that the two agree, not that they are free of errors.
        QCOMPARE(again.value->text, first.value->text);
        // Another spelling of the same data folder loads a new recogniser.
        const auto fresh = withLanguageData(QFileInfo(installedData(QStringLiteral("eng"))).path(), picture);
        QVERIFY(fresh.value);
        QCOMPARE(fresh.value->text, first.value->text);
    }

    void prepared_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expected");
        // Finds the largest nearly square size that stays within the limit, without writing the
        // limit down here. For a limit of 10 the side is 3 and the width 10 / 3 = 3, so 9 pixels
        // fit.
        const int side = int(std::sqrt(double(ScreenOCR::kEnlargeBelowPixels)));
        const QSize largest(int(ScreenOCR::kEnlargeBelowPixels / side), side);
        QTest::newRow("label") << QSize(120, 30) << QSize(240, 60);
        QTest::newRow("one pixel") << QSize(1, 1) << QSize(2, 2);
        QTest::newRow("largest enlarged") << largest << largest * 2;
        // One more row adds a full width of pixels, more than the division left over, so the size
        // is now past the limit: in the example, 12 against 10.
        QTest::newRow("one row more") << largest + QSize(0, 1) << largest + QSize(0, 1);
        QTest::newRow("one megapixel") << QSize(1250, 800) << QSize(1250, 800);
    }

    void prepared()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, expected);
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(30, 60, 90));
        const QImage result = ScreenOCR::prepared(image);
        QCOMPARE(result.size(), expected);
        // Enlarging a picture of one colour must not change that colour. The middle is checked,
        // away from the edges.
        QCOMPARE(QColor(result.pixel(expected.width() / 2, expected.height() / 2)), QColor(30, 60, 90));
    }

    void refusesData_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("error");
        // Kinds travel through the table as plain numbers and are turned back into OCRError::Kind
        // in the test.
        const int image = int(OCRError::Kind::image);
        const int empty = int(OCRError::Kind::empty);
        const QByteArray text = encoded(rendered({QStringLiteral("Readable")}, 30));
        QTest::newRow("no bytes") << QByteArray() << image;
        // A readable picture filled up with zeros to one byte over the limit, so its size is the
        // sole reason to refuse it.
        QTest::newRow("one byte over 10 MiB")
            << text + QByteArray(ScreenOCR::kMaxImageBytes + 1 - text.size(), '\0') << image;
        QTest::newRow("random bytes") << QByteArray("not an image at all, just text") << image;
        // Qt can read this format, so the refusal comes from the rule that PNG and JPEG are
        // accepted and nothing else.
        QTest::newRow("BMP") << encoded(rendered({QStringLiteral("Readable")}, 30), "bmp") << image;
        QTest::newRow("PNG signature only") << QByteArray("\x89PNG\r\n\x1a\n", 8) << image;
        QTest::newRow("PNG header without pixels") << pngHeader(40, 20) << image;
        QTest::newRow("PNG header of zero width") << pngHeader(0, 20) << image;
        // Ten billion pixels claimed by a file of 33 bytes.
        QTest::newRow("header of 100000 x 100000") << pngHeader(100000, 100000) << image;
        // Few pixels, but one side is a single pixel over 12000; the next row tries the same with
        // the height.
        QTest::newRow("12001 x 1") << encoded(blank(12001, 1)) << image;
        QTest::newRow("1 x 12001") << encoded(blank(1, 12001)) << image;
        // Both sides are well within 12000, but together they make 12,004,000 pixels.
        QTest::newRow("4000 x 3001 is over 12 megapixels") << encoded(blank(4000, 3001)) << image;
        QTest::newRow("truncated PNG") << text.left(text.size() / 2) << image;
        // From here on the data is accepted: the empty error means the picture was read and no
        // text was found in it.
        QTest::newRow("blank PNG") << encoded(blank(300, 120)) << empty;
        QTest::newRow("blank JPEG") << encoded(blank(300, 120), "jpeg") << empty;
        // Exactly 12000 on the long side and exactly 12 million pixels, so both limits include
        // their own value.
        QTest::newRow("12000 x 1000 is accepted") << encoded(blank(12000, 1000)) << empty;
        QTest::newRow("1 x 1 is accepted") << encoded(blank(1, 1)) << empty;
    }

    void refusesData()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, error);
        const auto settled = await(ScreenOCR::recognize(data));
        // Checked first, because a text found in refused data would be the worse failure.
        QVERIFY(!settled.value);
        QCOMPARE(ocrError(settled), std::optional(OCRError::Kind(error)));
    }

    void acceptsExactly10MiB()
    {
        QByteArray data = encoded(rendered({QStringLiteral("Padded picture")}, 30));
        // Readers stop at the end of the image, so trailing bytes only count towards the size.
        data.append(QByteArray(ScreenOCR::kMaxImageBytes - data.size(), '\0'));
        // Makes sure the padding hit the limit exactly; one byte less would leave the edge
        // untested.
        QCOMPARE(data.size(), ScreenOCR::kMaxImageBytes);
        const auto settled = await(ScreenOCR::recognize(data));
        QVERIFY(settled.value);
        QCOMPARE(settled.value->text, QStringLiteral("Padded picture"));
    }

    void recognizesJpegAndTransparency()
    {
        const QStringList lines{QStringLiteral("Transparent background")};
        // This first rendering is used for its size alone.
        QImage transparent(rendered(lines, 30).size(), QImage::Format_ARGB32);
        transparent.fill(Qt::transparent);
        QPainter painter(&transparent);
        painter.drawImage(0, 0, rendered(lines, 30).createMaskFromColor(qRgb(255, 255, 255), Qt::MaskOutColor));
        painter.end();
        // JPEG cannot store transparency, so the transparent picture goes through PNG and the
        // opaque one through JPEG.
        for (const auto& [image, format] : {std::pair(transparent, "png"), std::pair(rendered(lines, 30), "jpeg")}) {
            const auto settled = await(ScreenOCR::recognize(encoded(image, format)));
            QVERIFY2(settled.value, format);
            QCOMPARE(settled.value->text, lines.first());
        }
    }

    // A recogniser without Ukrainian refuses before it reads anything, even an English image.
    void requiresUkrainian_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::newRow("English only") << QStringList{QStringLiteral("eng")};
        // An empty folder has to end in the same error as one without Ukrainian, not in a failure
        // to load.
        QTest::newRow("no language data") << QStringList{};
    }

    void requiresUkrainian()
    {
        QFETCH(QStringList, installed);
        QTemporaryDir data;
        // The temporary folder holds links to the installed files, so the recogniser finds just
        // the languages of this row.
        for (const QString& language : installed)
            QVERIFY(QFile::link(installedData(language), data.filePath(language + ".traineddata")));
        // The text is English, which the first row's data could read, so the refusal cannot come
        // from the picture.
        const auto settled = withLanguageData(data.path(), encoded(rendered({QStringLiteral("English words")}, 30)));
        QCOMPARE(ocrError(settled), std::optional(OCRError::Kind::unsupported));
    }

    void unreadableLanguageDataFails()
    {
        QTemporaryDir data;
        // Both languages are there by name, so the requirement above is met and the failure comes
        // from loading the files.
        for (const char* language : {"eng", "ukr"}) {
            QFile file(data.filePath(QString::fromLatin1(language) + ".traineddata"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("damaged");
        }
        const auto settled = withLanguageData(data.path(), encoded(rendered({QStringLiteral("Words")}, 30)));
        QVERIFY(!settled.value);
        // A different type from OCRError: damaged data is told apart from a missing language.
        QVERIFY(settled.errorAs<ScreenOCR::RecognizerError>());
    }

    void languageTags_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tag");
        QTest::newRow("English") << QStringLiteral("eng") << QStringLiteral("en-US");
        QTest::newRow("Ukrainian") << QStringLiteral("ukr") << QStringLiteral("uk-UA");
        QTest::newRow("German") << QStringLiteral("deu") << QStringLiteral("de-DE");
        QTest::newRow("French, bibliographic code") << QStringLiteral("fre") << QStringLiteral("fr-FR");
        QTest::newRow("with a script") << QStringLiteral("chi_sim") << QStringLiteral("zh-CN");
        // Data without a language has no tag, just like an empty name.
        QTest::newRow("orientation data") << QStringLiteral("osd") << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void languageTags()
    {
        QFETCH(QString, name);
        QFETCH(QString, tag);
        // A missing tag is compared as an empty string, since the table has no column for an
        // optional.
        QCOMPARE(ScreenOCR::languageTag(name).value_or(QString()), tag);
    }

    void fitted_data()
    {
        QTest::addColumn<QSize>("captured");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("same size") << QSize(100, 50) << QSize(100, 50) << QSize(100, 50);
        QTest::newRow("smaller is never enlarged") << QSize(80, 40) << QSize(100, 50) << QSize(80, 40);
        QTest::newRow("larger") << QSize(200, 100) << QSize(100, 50) << QSize(100, 50);
        // One side too large is enough, and the result then takes the target size exactly: the
        // width shrinks from 120 to 100 while the height grows from 40 to 50.
        QTest::newRow("wider only") << QSize(120, 40) << QSize(100, 50) << QSize(100, 50);
        QTest::newRow("taller only") << QSize(90, 51) << QSize(100, 50) << QSize(100, 50);
    }

    void fitted()
    {
        QFETCH(QSize, captured);
        QFETCH(QSize, target);
        QFETCH(QSize, expected);
        QImage image(captured, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 160));
        const QImage result = ScreenOCR::fitted(image, target);
        QCOMPARE(result.size(), expected);
        // An equal cache key means the same image came back, not a copy drawn again at the same
        // size.
        if (expected == captured)
            QCOMPARE(result.cacheKey(), image.cacheKey());
        QCOMPARE(QColor(result.pixel(expected.width() / 2, expected.height() / 2)), QColor(40, 90, 160));
    }

    void captureRegionOfMissingScreen()
    {
        // The number must belong to no screen, which the next line confirms before the capture is
        // tried.
        const CapturedRegion region{QRectF(0, 0, 50, 50), 0xdeadbeef, 1};
        QVERIFY(!CaptureRegionSelection::screenWithNumber(region.displayID));
        QVERIFY_THROWS_EXCEPTION(OCRError, ScreenOCR::captureRegion(region));
        // The macro above checks just the type of the exception, so the call is made once more to
        // look at its kind.
        try {
            ScreenOCR::captureRegion(region);
        } catch (const OCRError& error) {
            QCOMPARE(error.kind(), OCRError::Kind::capture);
        }
    }

    void captureWithoutScreenAccessShowsNoPicker()
    {
        // Stands in for the system's answer, so the refusal can be tested on any machine.
        ScreenOCR::setScreenCaptureProbe([] { return false; });
        const auto settled = await(ScreenOCR::capture());
        // Put back before the checks: a failed check leaves the function at once, and later tests
        // would then keep the refusing probe.
        ScreenOCR::setScreenCaptureProbe({});
        const auto error = settled.errorAs<OCRError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), OCRError::Kind::permission);
        // No overlay window was created, so permission is asked for before the picker and not
        // after it.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void messages_data()
    {
        // The texts are pinned word for word, so changing one in the program means changing its
        // row here.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("permission") << int(OCRError::Kind::permission)
                                    << "Allow Screen Recording for Lorvane in System Settings, then try again.";
        QTest::newRow("unsupported") << int(OCRError::Kind::unsupported)
                                     << "This macOS version cannot recognize Ukrainian locally. Use image "
                                        "recognition on the Lorvane website.";
        QTest::newRow("empty") << int(OCRError::Kind::empty)
                               << "No readable text found. Select a sharper image or a larger area.";
        QTest::newRow("image") << int(OCRError::Kind::image) << "Use a PNG or JPEG image up to 12 megapixels.";
        QTest::newRow("capture") << int(OCRError::Kind::capture) << "Screen capture could not start.";
    }

    void messages()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QCOMPARE(QString::fromUtf8(OCRError(OCRError::Kind(kind)).what()), message);
    }

private:
    // Takes the recogniser's own name for a language, such as "eng", and expects the data in the
    // folder where the Tesseract 5 packages put it.
    static QString installedData(const QString& language)
    {
        return QStringLiteral("/usr/share/tesseract-ocr/5/tessdata/%1.traineddata").arg(language);
    }

    // Runs one recognition with another data folder. The variable belongs to the whole process, so
    // it is put back before returning, whatever the outcome was.
    static test::Outcome<OCRResult> withLanguageData(const QString& directory, const QByteArray& data)
    {
        const QByteArray previous = qgetenv("TESSDATA_PREFIX");
        // Asked separately because qgetenv gives an empty array both for an unset variable and for
        // an empty one, and the two are restored differently.
        const bool hadPrevious = qEnvironmentVariableIsSet("TESSDATA_PREFIX");
        qputenv("TESSDATA_PREFIX", QFile::encodeName(directory + QLatin1Char('/')));
        // Awaited right here: the variable must keep its value until the recognition has ended.
        auto settled = await(ScreenOCR::recognize(data));
        if (hadPrevious)
            qputenv("TESSDATA_PREFIX", previous);
        else
            qunsetenv("TESSDATA_PREFIX");
        return settled;
    }
};

static int runScreenOcrTest(int argc, char** argv)
{
    // The full QApplication is needed because the tests ask for top-level widgets, which a
    // QGuiApplication does not have.
    QApplication application(argc, argv);
    TestScreenOCR test;
    return QTest::qExec(&test, argc, argv);
}
LORVANE_TEST_FUNCTION(runScreenOcrTest)

#include "tst_screenocr.moc"
