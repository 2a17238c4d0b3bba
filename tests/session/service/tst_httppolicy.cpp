/*
 * Runs one table of address texts through HttpPolicy::origin, APIClient::originFrom and the
 * updater's manifest URL, and fails as soon as one of them accepts or refuses a text the others
 * treat differently. The updater takes its text from an environment variable, so that variable is
 * process-wide state shared by the rows. A separate test reads back the attributes that
 * HttpPolicy::request puts on a request.
 */
#include "session/service/HttpPolicy.h"
#include "support/TestMain.h"

#include "session/service/APIClient.h"
#include "session/update/AppUpdate.h"

#include <QTest>

using namespace lorvane;

// The service client and the updater accept the same origins, by one rule.
class TestHttpPolicy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row. Without it the last row's text would stay in the environment for
    // whatever runs next in this process.
    void cleanup() { qunsetenv(AppUpdate::kOriginVariable); }

    void sameOriginRuleForServiceAndUpdates_data()
    {
        QTest::addColumn<QString>("text");
        // An empty origin marks a text that must be refused.
        QTest::addColumn<QString>("origin");
        QTest::newRow("https") << "https://lorvane.example"
                               << "https://lorvane.example";
        QTest::newRow("trailing slash") << "https://lorvane.example/"
                                        << "https://lorvane.example";
        QTest::newRow("port") << "https://lorvane.example:8443"
                              << "https://lorvane.example:8443";
        QTest::newRow("loopback http") << "http://127.0.0.1:8080/"
                                       << "http://127.0.0.1:8080";
        QTest::newRow("localhost http") << "http://LocalHost:8080"
                                        << "http://LocalHost:8080";
        QTest::newRow("ipv6 loopback http") << "http://[::1]:8080"
                                            << "http://[::1]:8080";
        QTest::newRow("remote http") << "http://lorvane.example"
                                     << "";
        QTest::newRow("path") << "https://lorvane.example/api"
                              << "";
        QTest::newRow("query") << "https://lorvane.example?x=1"
                               << "";
        QTest::newRow("fragment") << "https://lorvane.example#x"
                                  << "";
        QTest::newRow("user info") << "https://user@lorvane.example"
                                   << "";
        QTest::newRow("other scheme") << "ftp://lorvane.example"
                                      << "";
        QTest::newRow("no host") << "https://"
                                 << "";
    }

    void sameOriginRuleForServiceAndUpdates()
    {
        QFETCH(QString, text);
        QFETCH(QString, origin);
        const std::optional<QUrl> parsed = HttpPolicy::origin(text);
        QCOMPARE(parsed ? parsed->toString() : QString(), origin.isEmpty() ? QString() : QUrl(origin).toString());
        QCOMPARE(APIClient::originFrom(text), parsed);
        qputenv(AppUpdate::kOriginVariable, text.toUtf8());
        const QUrl manifest = AppUpdate::manifestUrl();
        // A refused text must give an invalid URL, not a fallback to some default address.
        QCOMPARE(manifest.isValid(), parsed.has_value());
        if (parsed)
            QCOMPARE(manifest.adjusted(QUrl::RemovePath), *parsed);
    }

    void requestsKeepNothing()
    {
        const QNetworkRequest request = HttpPolicy::request(QUrl(QStringLiteral("https://lorvane.example/x")));
        QCOMPARE(request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(),
                 int(QNetworkRequest::AlwaysNetwork));
        QCOMPARE(request.attribute(QNetworkRequest::CacheSaveControlAttribute).toBool(), false);
        QCOMPARE(request.attribute(QNetworkRequest::CookieLoadControlAttribute).toInt(), int(QNetworkRequest::Manual));
        QCOMPARE(request.attribute(QNetworkRequest::CookieSaveControlAttribute).toInt(), int(QNetworkRequest::Manual));
        // Redirects are followed only while scheme, host and port stay the same.
        QCOMPARE(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::SameOriginRedirectPolicy));
    }
};

LORVANE_TEST_GUILESS_MAIN(TestHttpPolicy)
#include "tst_httppolicy.moc"
