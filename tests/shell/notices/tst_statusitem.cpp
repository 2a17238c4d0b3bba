// The tray item: what it shows for what runs and what waits.
#include "shell/notices/StatusItem.h"
#include "session/state/AppState.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/MetaTypes.h"

#include <QtTest>

using namespace lorvane;

// Test data columns carry their values through Qt's meta-type system, so the enum is declared to
// it here. The macro has to stand outside any namespace and before the first addColumn or QFETCH
// that names the type.
Q_DECLARE_METATYPE(lorvane::StatusItem::Image)

class TestStatusItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The text follows what runs, the picture the pending job.
    void look_data()
    {
        QTest::addColumn<std::optional<ProcessingActivity>>("activity");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<QString>("finished");
        QTest::addColumn<QString>("text");
        QTest::addColumn<StatusItem::Image>("image");
        using A = ProcessingActivity;
        using I = StatusItem::Image;
        // A streamed value must have exactly the type of its column, so the empty case is a typed
        // optional; a bare std::nullopt would not match.
        const std::optional<A> none;
        QTest::newRow("idle") << none << false << false << QString() << "Show Lorvane" << I::idle;
        QTest::newRow("checking") << std::optional(A::ravizezu) << true << false << QString() << "Checking your text…"
                                  << I::working;
        // Everything is set at once here: the running activity wins the text over "Done", and the
        // pending job wins the picture over the unread mark.
        QTest::newRow("humanizing") << std::optional(A::zezurezez) << true << true << "Done"
                                    << "Humanizing your text…" << I::working;
        QTest::newRow("pending, not busy") << none << true << false << QString() << "Show Lorvane" << I::working;
        // Text and picture part ways: recognition runs without a pending job, so it gives the
        // text, while the picture falls through to the unread result.
        QTest::newRow("recognition over an unread result") << std::optional(A::recognition) << false << true << "Done"
                                                           << "Recognizing text…" << I::unread;
        QTest::newRow("recognition while idle")
            << std::optional(A::recognition) << false << false << QString() << "Recognizing text…" << I::idle;
        QTest::newRow("unread names the work") << none << false << true << "Text checked"
                                               << "Text checked" << I::unread;
        QTest::newRow("unread without work") << none << false << true << QString() << "Show Lorvane" << I::unread;
        QTest::newRow("read work") << none << false << false << "Text checked"
                                   << "Show Lorvane" << I::idle;
    }

    void look()
    {
        QFETCH(std::optional<ProcessingActivity>, activity);
        QFETCH(bool, pending);
        QFETCH(bool, unread);
        QFETCH(QString, finished);
        QFETCH(QString, text);
        QFETCH(StatusItem::Image, image);
        // A null QString in a row stands for no finished work and becomes std::nullopt; a string
        // that is empty but not null would still be passed on as a value.
        const StatusItem::Look look =
            StatusItem::look(activity, pending, unread, finished.isNull() ? std::nullopt : std::optional(finished));
        QCOMPARE(look.text, text);
        QCOMPARE(look.image, image);
    }

    // A sign-out forced during a job keeps the job for the next sign-in: meanwhile nothing shows at work, even
    // while the sign-in runs; picked up again after it, the job shows as any running job does.
    void jobKeptForTheNextSignInShowsNoWork()
    {
        AppState state(false, false);
        StatusItem item(state);
        state.setAccount(test::accountOf(QStringLiteral("A")));
        state.setPending(test::jobOf(ToolMode::ravizezu, QStringLiteral("text")));
        state.setBusy(true);
        item.update(false);
        QCOMPARE(item.currentLook(),
                 (StatusItem::Look{QStringLiteral("Checking your text…"), StatusItem::Image::working}));

        // Only busy and the account are taken back; the pending job stays set. A pending job alone
        // would show the working picture, as the "pending, not busy" row has it, so it is the
        // missing account that makes the item idle here.
        state.setBusy(false);
        state.setAccount(std::nullopt);
        item.update(false);
        QCOMPARE(item.currentLook(), (StatusItem::Look{QStringLiteral("Show Lorvane"), StatusItem::Image::idle}));
        state.setBusy(true);
        item.update(false);
        QCOMPARE(item.currentLook(), (StatusItem::Look{QStringLiteral("Show Lorvane"), StatusItem::Image::idle}));

        // The job and the busy flag are still set from before, so the account alone brings the
        // working look back.
        state.setAccount(test::accountOf(QStringLiteral("A")));
        item.update(false);
        QCOMPARE(item.currentLook(),
                 (StatusItem::Look{QStringLiteral("Checking your text…"), StatusItem::Image::working}));
    }

    // The hot key's read of a selection shows the program at work, whatever else the item would show.
    void readingTheSelectionShowsWork()
    {
        // Without the last argument these values would give "Text checked" and the unread picture,
        // as in the row "unread names the work".
        const StatusItem::Look look = StatusItem::look(std::nullopt, false, true, QStringLiteral("Text checked"), true);
        QCOMPARE(look.text, QStringLiteral("Reading the selected text…"));
        QCOMPARE(look.image, StatusItem::Image::working);
    }
};

LORVANE_TEST_MAIN(TestStatusItem)
#include "tst_statusitem.moc"
