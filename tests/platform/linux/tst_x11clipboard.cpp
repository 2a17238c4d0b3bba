// What the clipboard snapshot keeps, within its size cap, and how the change count follows writes.
// Runs on the offscreen platform, whose clipboard lives in this process; the X side is covered by the
// selected-text X tests.
#include "platform/linux/X11Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

using namespace lorvane;

namespace {

using Pairs = std::vector<std::pair<QString, QByteArray>>;

void offer(const Pairs& pairs)
{
    auto* data = new QMimeData;
    for (const auto& [type, bytes] : pairs)
        data->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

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
    void saveKeepsDocumentTypes_data()
    {
        QTest::addColumn<Pairs>("offered");
        QTest::addColumn<QStringList>("kept");

        QTest::newRow("text forms in the owner's order")
            << Pairs{{"text/html", "<b>x</b>"},
                     {"text/plain", "x"},
                     {"text/rtf", "{\\rtf1 x}"},
                     {"text/uri-list", "file:///tmp/x\r\n"}}
            << QStringList{"text/html", "text/plain", "text/rtf", "text/uri-list"};
        QTest::newRow("private formats left out")
            << Pairs{{"application/x-private", "secret"}, {"text/plain", "x"}, {"application/x-qt-windows-mime", "y"}}
            << QStringList{"text/plain"};
        QTest::newRow("one image, PNG preferred")
            << Pairs{{"image/bmp", "BM"}, {"image/png", "PNG"}, {"image/jpeg", "JPG"}} << QStringList{"image/png"};
        QTest::newRow("one image, the first without PNG")
            << Pairs{{"image/jpeg", "JPG"}, {"image/bmp", "BM"}} << QStringList{"image/jpeg"};
        QTest::newRow("a type too large for what is left is skipped")
            << Pairs{{"text/plain", "x"},
                     {"text/html", QByteArray(X11Clipboard::kMaxSavedBytes, 'h')},
                     {"text/rtf", "{\\rtf1 x}"}}
            << QStringList{"text/plain", "text/rtf"};
    }

    void saveKeepsDocumentTypes()
    {
        QFETCH(Pairs, offered);
        QFETCH(QStringList, kept);
        offer(offered);
        X11Clipboard clipboard;
        const SavedClipboard saved = clipboard.save();
        QCOMPARE(saved.size(), size_t(1));
        QCOMPARE(types(saved), kept);
        for (const auto& [type, bytes] : saved.front()) {
            const auto original =
                std::find_if(offered.begin(), offered.end(), [&](const auto& p) { return p.first == type; });
            QCOMPARE(bytes, original->second);
        }
    }

    void restoreAndChangeCount()
    {
        offer({{"text/plain", "mine"}, {"text/html", "<i>mine</i>"}});
        X11Clipboard clipboard;
        const SavedClipboard saved = clipboard.save();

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

QTEST_MAIN(TestX11Clipboard)
#include "tst_x11clipboard.moc"
