/*
 * Checks how StateTexts::errorDisplay turns a captured exception into the message to show and a
 * flag for signing the user out. errorDisplay_data() pairs exceptions with expected results, and
 * Qt Test runs errorDisplay() once per row. Service errors keep their own message, transport
 * errors share one fixed sentence, and what has no text of its own to show gets kFallbackError.
 */
#include "session/state/StateTexts.h"
#include "support/TestMain.h"
#include "support/MetaTypes.h"

#include "core/jobs/CancellationError.h"
#include "session/service/APIError.h"
#include "session/update/UpdateError.h"
#include "text/selection/SelectionError.h"

#include <QTest>

#include <stdexcept>

using namespace lorvane;
using namespace lorvane::StateTexts;

// What a view shows for a failed operation, exported so windows show exactly what the state's error line shows.
class TestStateTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void errorDisplay_data()
    {
        // An exception pointer lets one column hold unrelated error types, or none at all.
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("signsOut");
        QTest::newRow("service error") << std::make_exception_ptr(APIError(409, QStringLiteral("Busy.")))
                                       << QStringLiteral("Busy.") << false;
        QTest::newRow("unauthorised signs out")
            << std::make_exception_ptr(APIError(401, QStringLiteral("Sign in again.")))
            << QStringLiteral("Sign in again.") << true;
        QTest::newRow("service error without a message")
            << std::make_exception_ptr(APIError(500, QString())) << kFallbackError << false;
        // The transport error's own text, "refused", must not reach the user. Without a reply
        // nothing is known about the session, so the user stays signed in.
        QTest::newRow("no reply: server unavailable, still signed in")
            << std::make_exception_ptr(TransportError(QNetworkReply::ConnectionRefusedError, QStringLiteral("refused")))
            << QStringLiteral("Server unavailable.") << false;
        QTest::newRow("timeout") << std::make_exception_ptr(TransportError(QNetworkReply::TimeoutError, QString()))
                                 << QStringLiteral("Server unavailable.") << false;
        QTest::newRow("update") << std::make_exception_ptr(UpdateError(UpdateError::Kind::signature))
                                << UpdateError(UpdateError::Kind::signature).description() << false;
        QTest::newRow("selection") << std::make_exception_ptr(SelectionError(SelectionError::Kind::empty))
                                   << SelectionError(SelectionError::Kind::empty).errorDescription() << false;
        QTest::newRow("cancellation") << std::make_exception_ptr(CancellationError()) << kFallbackError << false;
        QTest::newRow("internal") << std::make_exception_ptr(std::runtime_error("x")) << kFallbackError << false;
        // A thrown int does not derive from std::exception, so a handler for that type alone would
        // let it through.
        QTest::newRow("not an exception") << std::make_exception_ptr(42) << kFallbackError << false;
        // Rethrowing a null exception_ptr is undefined, so the fallback has to be chosen without
        // rethrowing.
        QTest::newRow("nothing") << std::exception_ptr() << kFallbackError << false;
    }

    void errorDisplay()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, message);
        QFETCH(bool, signsOut);
        QCOMPARE(StateTexts::errorDisplay(error), (ErrorDisplay{message, signsOut}));
    }
};

LORVANE_TEST_GUILESS_MAIN(TestStateTexts)
#include "tst_statetexts.moc"
