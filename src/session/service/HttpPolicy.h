#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

// What every HTTP exchange of the application holds to, the service client's and the updater's alike:
// which origins may be talked to, and that nothing of a reply is kept or followed elsewhere.
namespace lorvane::HttpPolicy {

/// "localhost" in any case, or a loopback address (127.0.0.0/8, ::1).
bool isLoopback(const QString& host);

/// The origin a configured text names: an https URL with a host and nothing after it (a lone "/" is
/// dropped), or plain http on a loopback host. None for anything else: user info, a path, a query, a
/// fragment, another scheme.
std::optional<QUrl> origin(const QString& text);

/// A request of `url` that neither reads nor writes cookies or the cache and follows redirects only within
/// its origin, so a bearer token never travels elsewhere.
QNetworkRequest request(const QUrl& url);

/// Sets a manager up the same way for every request: a cookie jar that keeps nothing, no cache, redirects
/// only within the origin.
void configure(QNetworkAccessManager& manager);

} // namespace lorvane::HttpPolicy
