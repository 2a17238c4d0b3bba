// What the clipboard snapshot keeps (every offered type but the X meta-targets), within its size cap, and how the
// change count follows writes. Runs on the offscreen platform, whose clipboard lives in this process; the X side is
// covered by the selected-text X tests.
#include "platform/linux/X11Clipboard.h"
#include "support/TestMain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

using namespace lorvane;

namespace {

using Pairs = std::vector<std::pair<QString, QByteArray>>;

// Sets the clipboard through Qt itself and not through X11Clipboard, so the class under test meets
// it as somebody else's write.
void offer(const Pairs& pairs)
{
    auto* data = new QMimeData;
    for (const auto& [type, bytes] : pairs)
        data->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

// Flattens the snapshot into its type names in stored order, so comparing the result checks order
// as well as presence. Item boundaries are lost, which is why the caller checks the number of
// items apart.
QStringList types(const SavedClipboard& saved)
{
    QStringList result;
    for (const auto& item : saved) {
        for (const auto& pair : item)
            result << pair.first;
    }
    return result;
}

} // namespace

class TestX11Clipboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In the image row with the cap, the two images fill it to within a byte, so the nine bytes of
    // text cannot fit beside both. The bitmap goes, and the PNG at half the cap less 10, plus
    // those nine bytes, fits.
    void saveKeepsEveryOfferedType_data()
    {
        QTest::addColumn<Pairs>("offered");
        QTest::addColumn<QStringList>("kept");

        QTest::newRow("text forms in the owner's order")
            << Pairs{{"text/html", "<b>x</b>"},
                     {"text/plain", "x"},
                     {"text/rtf", "{\\rtf1 x}"},
                     {"text/uri-list", "file:///tmp/x\r\n"}}
            << QStringList{"text/html", "text/plain", "text/rtf", "text/uri-list"};
        QTest::newRow("files and private formats kept")
            << Pairs{{"x-special/gnome-copied-files", "copy\nfile:///home/u/a.txt"},
                     {"text/uri-list", "file:///home/u/a.txt\r\n"},
                     {"application/x-private", "secret"},
                     {"text/plain", "a.txt"}}
            << QStringList{"x-special/gnome-copied-files", "text/uri-list", "application/x-private", "text/plain"};
        // These four names are requests of the X selection protocol and not content. Real text
        // stands among them to show that only they are dropped.
        QTest::newRow("meta-targets left out")
            << Pairs{{"TARGETS", "t"}, {"text/plain", "x"}, {"MULTIPLE", "m"}, {"TIMESTAMP", "1"}, {"DELETE", "d"}}
            << QStringList{"text/plain"};
        QTest::newRow("every image form") << Pairs{{"image/bmp", "BM"}, {"image/png", "PNG"}, {"image/jpeg", "JPG"}}
                                          << QStringList{"image/bmp", "image/png", "image/jpeg"};
        // The cap takes the other image forms first, then the text, in the owner's order all the same.
        QTest::newRow("images give way to documents under the cap")
            << Pairs{{"image/bmp", QByteArray(X11Clipboard::kMaxSavedBytes / 2 + 10, 'b')},
                     {"image/png", QByteArray(X11Clipboard::kMaxSavedBytes / 2 - 10, 'p')},
                     {"text/html", "<b>x</b>"},
                     {"text/plain", "x"}}
            << QStringList{"image/png", "text/html", "text/plain"};
        // The HTML alone is as large as the cap, so it cannot fit beside the one byte of plain
        // text. The nine bytes of RTF after it still do: a skipped type does not end the pass.
        QTest::newRow("a type too large for what is left is skipped")
            << Pairs{{"text/plain", "x"},
                     {"text/html", QByteArray(X11Clipboard::kMaxSavedBytes, 'h')},
                     {"text/rtf", "{\\rtf1 x}"}}
            << QStringList{"text/plain", "text/rtf"};
    }

    void saveKeepsEveryOfferedType()
    {
        QFETCH(Pairs, offered);
        QFETCH(QStringList, kept);
        offer(offered);
        X11Clipboard clipboard;
        const SavedClipboard saved = clipboard.save();
        // The whole offer makes one item, and front() below needs that item to exist.
        QCOMPARE(saved.size(), size_t(1));
        QCOMPARE(types(saved), kept);
        // The types equal the expected list by now, and each row expects only types it offers, so
        // the lookup finds an entry to dereference.
        for (const auto& [type, bytes] : saved.front()) {
            const auto original =
                std::find_if(offered.begin(), offered.end(), [&](const auto& p) { return p.first == type; });
            QCOMPARE(bytes, original->second);
        }
    }

    void restoreGivesBackEveryTypeByteForByte_data()
    {
        QTest::addColumn<Pairs>("saved");
        // The lines end in a bare line feed where the uri-list format has carriage return and line
        // feed, so a list rebuilt from parsed URLs would show as changed bytes.
        QTest::newRow("file list with plain line feeds")
            << Pairs{{"text/uri-list", "file:///home/u/Documents/report%202026.txt\nfile:///tmp/x\n"},
                     {"text/plain", "report 2026.txt"}};
        // The e is written as \x65 because a plain e after \x9f would be read as one more hex
        // digit.
        QTest::newRow("text under a MIME name with a charset")
            << Pairs{{"text/plain;charset=utf-8", "Gr\xc3\xbc\xc3\x9f\x65"}, {"text/plain", "Gr\xc3\xbc\xc3\x9f\x65"}};
        // The length is given because the data starts with a zero byte, at which a plain literal
        // would end.
        QTest::newRow("private bytes") << Pairs{{"application/x-private", QByteArray("\0\r\n\xff", 4)}};
    }

    // What was saved comes back as it was, in every type, however Qt would otherwise normalise it.
    void restoreGivesBackEveryTypeByteForByte()
    {
        QFETCH(Pairs, saved);
        X11Clipboard clipboard;
        clipboard.restore({saved});
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        for (const auto& [type, bytes] : saved) {
            QVERIFY2(data->formats().contains(type), qPrintable(type));
            QCOMPARE(data->data(type), bytes);
        }
        // Saving again compares the order of the types too, which the loop above does not.
        QCOMPARE(clipboard.save(), SavedClipboard{saved});
    }

    void restoreAndChangeCount()
    {
        offer({{"text/plain", "mine"}, {"text/html", "<i>mine</i>"}});
        X11Clipboard clipboard;
        const SavedClipboard saved = clipboard.save();

        // Counts are only checked for being different, so each step reads a fresh one first.
        qint64 count = clipboard.changeCount();
        auto result = std::make_unique<QMimeData>();
        result->setText(QStringLiteral("result"));
        clipboard.write(std::move(result));
        QVERIFY(clipboard.changeCount() != count);
        QCOMPARE(clipboard.plainText(), QStringLiteral("result"));

        count = clipboard.changeCount();
        clipboard.restore(saved);
        QVERIFY(clipboard.changeCount() != count);
        QCOMPARE(clipboard.plainText(), QStringLiteral("mine"));
        // The write in between held only text, so this HTML comes from the snapshot.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->html(), QStringLiteral("<i>mine</i>"));

        // Someone else's write moves the count too.
        count = clipboard.changeCount();
        offer({{"text/plain", "theirs"}});
        QVERIFY(clipboard.changeCount() != count);

        // An empty snapshot leaves the clipboard empty; an empty item is an empty owner.
        clipboard.restore({});
        QCOMPARE(clipboard.plainText(), std::nullopt);
        QCOMPARE(clipboard.save(), SavedClipboard{});
        clipboard.restore({{}});
        QCOMPARE(clipboard.plainText(), std::nullopt);
    }
};

LORVANE_TEST_MAIN(TestX11Clipboard)
#include "tst_x11clipboard.moc"
