// The clipboard put back after a copy keystroke, as another application sees it over X: every type its
// owner offered comes back with the same bytes.
#include "platform/linux/X11Clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

using namespace lorvane;

namespace {

/// Runs xclip to its end while the event loop turns, so this process can answer it as the owner.
QByteArray xclipOut(const QString& type)
{
    QProcess xclip;
    QSignalSpy finished(&xclip, &QProcess::finished);
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-t"), type});
    if (!finished.wait(20000))
        xclip.kill();
    return xclip.readAllStandardOutput();
}

} // namespace

class TestX11ClipboardX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void restoredClipboardOffersTheSameBytes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8 text under its MIME name")
            << QStringLiteral("text/plain;charset=utf-8")
            << QByteArray("Gr\xc3\xbc\xc3\x9f\x65, \xd0\xb4\xd1\x80\xd1\x83\xd0\xb6\xd0\xb5");
        QTest::newRow("file list with a plain line feed")
            << QStringLiteral("text/uri-list") << QByteArray("file:///home/user/Documents/report%2026.txt\n");
    }

    void restoredClipboardOffersTheSameBytes()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, bytes);
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(bytes);
        file.close();

        // Another application owns the clipboard with this one type.
        QProcess owner;
        owner.start(QStringLiteral("xclip"),
                    {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                     QStringLiteral("-t"), type, QStringLiteral("-i"), file.fileName()});
        QVERIFY(owner.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(xclipOut(QStringLiteral("TARGETS")).split('\n').contains(type.toLatin1()), 20000);

        X11Clipboard clipboard;
        const SavedClipboard saved = clipboard.save();
        auto result = std::make_unique<QMimeData>();
        result->setText(QStringLiteral("the result"));
        clipboard.write(std::move(result));
        QTRY_COMPARE_WITH_TIMEOUT(xclipOut(QStringLiteral("UTF8_STRING")), QByteArray("the result"), 20000);

        clipboard.restore(saved);
        QVERIFY(xclipOut(QStringLiteral("TARGETS")).split('\n').contains(type.toLatin1()));
        QCOMPARE(xclipOut(type), bytes);
        owner.kill();
        owner.waitForFinished();
    }

    // An owner that quits leaves the clipboard to nobody. Nothing was copied then, and the wait for the
    // copy keystroke must not take it for the copy: it would read an empty clipboard.
    void ownerGoingAwayIsNoChange()
    {
        X11Clipboard clipboard;
        qint64 count = clipboard.changeCount();
        QProcess owner;
        owner.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                              QStringLiteral("clipboard"), QStringLiteral("-i")});
        QVERIFY(owner.waitForStarted());
        owner.write("theirs");
        owner.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(clipboard.changeCount() != count, 20000);
        QCOMPARE(xclipOut(QStringLiteral("UTF8_STRING")), QByteArray("theirs"));

        count = clipboard.changeCount();
        QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::changed);
        owner.kill();
        owner.waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 20000);
        QCOMPARE(clipboard.changeCount(), count);
        QCOMPARE(clipboard.plainText(), std::nullopt);

        // Our own clear is a change.
        clipboard.restore({});
        QVERIFY(clipboard.changeCount() != count);
    }
};

QTEST_MAIN(TestX11ClipboardX11)
#include "tst_x11clipboard_x11.moc"
