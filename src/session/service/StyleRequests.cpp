#include "session/service/StyleRequests.h"

#include "session/service/APIClient.h"

#include <QJsonArray>
#include <QJsonObject>

namespace lorvane::StyleRequests {

namespace {

/// The path of a language's guide. The language comes from the service's own list, so it is escaped as
/// one segment: a value such as "../account" can never reach another path.
QString guidePath(const QString& language, const QString& rest = QString())
{
    return QStringLiteral("/style/") + APIClient::pathSegment(language) + rest;
}

} // namespace

QCoro::Task<void> approve(APIClient* client, QString language, QString revision)
{
    const QJsonObject body{{QStringLiteral("revision"), revision}};
    co_await client->request<EmptyResponse>(guidePath(language, QStringLiteral("/approve")), QStringLiteral("POST"),
                                            body);
}

QCoro::Task<void> remove(APIClient* client, QString language)
{
    co_await client->request<EmptyResponse>(guidePath(language), QStringLiteral("DELETE"));
}

QCoro::Task<void> build(APIClient* client, QString language, QStringList samples, bool consent)
{
    const QJsonObject body{{QStringLiteral("language"), language},
                           {QStringLiteral("samples"), QJsonArray::fromStringList(samples)},
                           {QStringLiteral("consent"), consent}};
    co_await client->request<EmptyResponse>(QStringLiteral("/style"), QStringLiteral("POST"), body);
}

} // namespace lorvane::StyleRequests
