/*
 * Checks how JobPolling::nextDelay picks the seconds to wait after a failed poll: each data row
 * gives the previous wait and the service's retry-after, and one comparison tests the result
 * against the expected delay.
 */
#include "session/state/JobPolling.h"
#include "support/TestMain.h"

#include <QTest>

using namespace lorvane;

class TestJobPolling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nextDelay_data()
    {
        QTest::addColumn<double>("previous");
        QTest::addColumn<double>("retryAfter");
        QTest::addColumn<double>("delay");
        QTest::newRow("first failure grows from the first back-off") << JobPolling::kFirstBackoff << 0.0 << 3.2;
        QTest::newRow("after a poll that answered") << JobPolling::kPollInterval << 0.0 << 2.2 * 1.6;
        QTest::newRow("grows again") << 3.2 << 0.0 << 5.12;
        // The larger of the grown wait and the retry-after counts: 3.2 × 1.6 = 5.12 loses to 10,
        // while 10 × 1.6 = 16 beats 1 in the next row.
        QTest::newRow("a longer retry-after wins") << 3.2 << 10.0 << 10.0;
        QTest::newRow("a shorter retry-after is ignored") << 10.0 << 1.0 << 16.0;
        QTest::newRow("growth stops at the ceiling") << 20.0 << 0.0 << 30.0;
        QTest::newRow("retry-after stops at the ceiling") << 3.2 << 120.0 << 30.0;
        QTest::newRow("at the ceiling it stays") << 30.0 << 0.0 << 30.0;
    }

    void nextDelay()
    {
        QFETCH(double, previous);
        QFETCH(double, retryAfter);
        QFETCH(double, delay);
        QCOMPARE(JobPolling::nextDelay(previous, retryAfter), delay);
    }
};

LORVANE_TEST_GUILESS_MAIN(TestJobPolling)
#include "tst_jobpolling.moc"
