/*
 * Decides which origins may be contacted and keeps cookies and cached replies out of HTTP traffic.
 * `origin` vets a configured text, relying on `isLoopback` for plain http; `configure` sets up a
 * manager, and `request` states the cookie, cache and redirect rules again on the single request.
 */
#include "session/service/HttpPolicy.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace lorvane::HttpPolicy {

namespace {

class NoCookies final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

} // namespace

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<QUrl> origin(const QString& text)
{
    QUrl url(text, QUrl::StrictMode);
    // Must come before the path check below, which refuses whatever path is left, such as "/api".
    if (url.path() == QLatin1String("/"))
        url.setPath(QString());
    const bool secure = url.scheme() == QLatin1String("https");
    const bool loopback = url.scheme() == QLatin1String("http") && isLoopback(url.host());
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty() || !(secure || loopback))
        return std::nullopt;
    return url;
}

QNetworkRequest request(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

void configure(QNetworkAccessManager& manager)
{
    // The manager takes ownership of the jar, so nothing here deletes it.
    manager.setCookieJar(new NoCookies(&manager));
    manager.setCache(nullptr);
    manager.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

} // namespace lorvane::HttpPolicy
