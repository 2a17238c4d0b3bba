// The clipboard put back after a copy keystroke, as another application sees it over X: every type its
// owner offered comes back with the same bytes.
#include "platform/linux/X11Clipboard.h"
#include "support/TestMain.h"

#include "platform/linux/X11SelectionReader.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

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

    // A clipboard of several megabytes and several types from a slow owner (or on a busy machine) takes
    // longer than a hung owner is given for one answer: it is read whole all the same, within the time the
    // copy keystroke gives it.
    void slowOwnerIsReadWhole()
    {
        const QByteArray html(12 * 1024 * 1024, 'h');
        auto data = std::make_unique<QMimeData>();
        data->setData(QStringLiteral("text/html"), html);
        data->setData(QStringLiteral("application/x-lorvane-first"), "first");
        data->setData(QStringLiteral("application/x-lorvane-second"), "second");
        QGuiApplication::clipboard()->setMimeData(data.release());
        QVERIFY(QGuiApplication::clipboard()->ownsClipboard());

        // This process is the owner: the reader works on a thread and a connection of its own while the
        // event loop here answers each piece late.
        std::atomic<bool> done = false;
        SavedClipboard saved;
        QElapsedTimer clock;
        qint64 took = 0;
        std::thread reading([&] {
            clock.start();
            if (const auto reader = X11SelectionReader::open())
                saved = reader->read(X11Clipboard::kMaxSavedBytes, std::chrono::milliseconds(X11Clipboard::kSavePatienceMs),
                                     std::chrono::milliseconds(X11Clipboard::kSaveCeilingMs));
            took = clock.elapsed();
            done = true;
        });
        // Asleep for a while, then awake long enough to answer, and so on: each answer comes late by up to a
        // third of the patience, which leaves a starved core the rest. The owner's four answers (its types,
        // then each type) take longer together than one answer may.
        QTimer sluggish;
        sluggish.setSingleShot(true);
        connect(&sluggish, &QTimer::timeout, this, [&sluggish] {
            std::this_thread::sleep_for(std::chrono::milliseconds(X11Clipboard::kSavePatienceMs / 3));
            sluggish.start(0);
        });
        sluggish.start(0);
        const bool finished = QTest::qWaitFor([&] { return done.load(); }, X11Clipboard::kSaveCeilingMs + 60000);
        sluggish.stop();
        reading.join();
        QVERIFY(finished);
        QCOMPARE(saved.size(), size_t(1));
        QByteArray read;
        for (const auto& [type, bytes] : saved.front()) {
            if (type == QLatin1String("text/html"))
                read = bytes;
        }
        QCOMPARE(read.size(), html.size());
        QCOMPARE(saved.front().size(), size_t(3));
        QVERIFY2(took > X11Clipboard::kSavePatienceMs, qPrintable(QString::number(took)));
        QGuiApplication::clipboard()->clear();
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

LORVANE_TEST_MAIN(TestX11ClipboardX11)
#include "tst_x11clipboard_x11.moc"
