// The clipboard put back after a copy keystroke, as another application sees it over X: every type its
// owner offered comes back with the same bytes.
#include "platform/linux/X11Clipboard.h"
#include "support/TestMain.h"

#include "platform/linux/X11SelectionReader.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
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

// What the late owner offers: a large page, and many small types of its own, each asked for and answered apart.
const QString kOfferedHtml = QStringLiteral("text/html");
QString offeredPart(int number)
{
    return QStringLiteral("application/x-lorvane-part-%1").arg(number);
}
constexpr int kOfferedParts = 23;

xcb_atom_t typeAtom(const QString& name)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QByteArray latin = name.toLatin1();
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        x11->connection(), xcb_intern_atom(x11->connection(), 0, uint16_t(latin.size()), latin.constData()), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

/// Holds back this process's answers to other clients' requests for its selections, as a slow or hung owner
/// would: each request waits `delay` before Qt sees it, and one for the `silent` type is never answered.
class LateAnswers : public QAbstractNativeEventFilter
{
public:
    LateAnswers(std::chrono::milliseconds delay, xcb_atom_t silent) : m_delay(delay), m_silent(silent) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        if (static_cast<const xcb_selection_request_event_t*>(message)->target == m_silent)
            return true;
        std::this_thread::sleep_for(m_delay);
        return false;
    }

private:
    std::chrono::milliseconds m_delay;
    xcb_atom_t m_silent;
};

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

    // An owner may answer each request late, and a large transfer on a busy machine is slow: as long as each
    // answer comes within the reader's patience, the clipboard is read whole, however long that takes over
    // all. An owner that stays silent past the patience is given up on, and what it gave before is kept.
    // The test sets the patience, and holds this process's answers back by a part of it (or for good), so
    // that what it checks does not hang on how fast this process or the X server runs.
    void lateOwner_data()
    {
        QTest::addColumn<QString>("silentType");
        QTest::addColumn<QStringList>("read");
        QStringList all{kOfferedHtml};
        for (int part = 1; part <= kOfferedParts; ++part)
            all << offeredPart(part);
        QTest::newRow("each answer late within the patience: read whole") << QString() << all;
        QTest::newRow("silent past the patience: given up on")
            << offeredPart(2) << QStringList{kOfferedHtml, offeredPart(1)};
    }

    void lateOwner()
    {
        QFETCH(QString, silentType);
        QFETCH(QStringList, read);
        // The owner's answers (its types, then each type) each come a sixteenth of the patience late: together
        // half as long again as the patience, while each leaves the rest of it to a starved machine.
        constexpr std::chrono::milliseconds patience(10000);
        constexpr std::chrono::milliseconds ceiling = patience * 10;
        const QByteArray html(12 * 1024 * 1024, 'h');
        std::map<QString, QByteArray> offered{{kOfferedHtml, html}};
        for (int part = 1; part <= kOfferedParts; ++part)
            offered.emplace(offeredPart(part), offeredPart(part).toLatin1());
        auto data = std::make_unique<QMimeData>();
        data->setData(kOfferedHtml, html);
        for (int part = 1; part <= kOfferedParts; ++part)
            data->setData(offeredPart(part), offered.at(offeredPart(part)));
        QGuiApplication::clipboard()->setMimeData(data.release());
        QVERIFY(QGuiApplication::clipboard()->ownsClipboard());
        LateAnswers late(patience / 16, silentType.isEmpty() ? xcb_atom_t(XCB_ATOM_NONE) : typeAtom(silentType));
        qApp->installNativeEventFilter(&late);

        // This process is the owner: the reader works on a thread and a connection of its own while the
        // event loop here answers.
        std::atomic<bool> done = false;
        SavedClipboard saved;
        QElapsedTimer clock;
        qint64 took = 0;
        std::thread reading([&] {
            clock.start();
            if (const auto reader = X11SelectionReader::open())
                saved = reader->read(X11Clipboard::kMaxSavedBytes, patience, ceiling);
            took = clock.elapsed();
            done = true;
        });
        const bool finished = QTest::qWaitFor([&] { return done.load(); }, int((ceiling * 2).count()));
        qApp->removeNativeEventFilter(&late);
        reading.join();
        QVERIFY(finished);
        QCOMPARE(saved.size(), size_t(1));
        QStringList types;
        for (const auto& [type, bytes] : saved.front()) {
            types << type;
            QVERIFY2(bytes == offered.at(type), qPrintable(type + QLatin1Char(' ') + QString::number(bytes.size())));
        }
        QVERIFY2(types == read, qPrintable(types.join(QLatin1Char(' ')) + QStringLiteral(" after ") +
                                           QString::number(took) + QStringLiteral(" ms")));
        QVERIFY2(took > patience.count(), qPrintable(QString::number(took)));
        // Given up at the patience, not at the ceiling.
        QVERIFY2(took < ceiling.count(), qPrintable(QString::number(took)));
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
