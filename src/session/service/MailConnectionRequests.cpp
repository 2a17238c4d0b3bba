#include "session/service/MailConnectionRequests.h"

#include "session/service/APIClient.h"

#include <QJsonObject>

namespace lorvane::MailConnectionRequests {

namespace {

/// The path of a provider's connection; the provider and move identifiers are escaped as single segments,
/// so a value from a reply can never reach another path.
QString connectionPath(const QString& provider, const QString& rest = QString())
{
    return QStringLiteral("/connections/") + APIClient::pathSegment(provider) + rest;
}

QCoro::Task<void> post(APIClient* client, QString path)
{
    co_await client->request<EmptyResponse>(std::move(path), QStringLiteral("POST"), QJsonObject{});
}

} // namespace

QCoro::Task<MailConnections> list(APIClient* client, std::stop_token stop)
{
    co_return co_await client->request<MailConnections>(QStringLiteral("/connections"), QStringLiteral("GET"),
                                                        std::nullopt, std::nullopt, true, std::move(stop));
}

QCoro::Task<void> pause(APIClient* client, QString provider)
{
    co_await post(client, connectionPath(provider, QStringLiteral("/pause")));
}

QCoro::Task<void> resume(APIClient* client, QString provider)
{
    co_await post(client, connectionPath(provider, QStringLiteral("/resume")));
}

QCoro::Task<void> disconnect(APIClient* client, QString provider)
{
    co_await client->request<EmptyResponse>(connectionPath(provider), QStringLiteral("DELETE"));
}

QCoro::Task<void> saveSettings(APIClient* client, QString provider, MailRules rules, QString action, bool confirmAction)
{
    const QJsonObject body{{QStringLiteral("rules"), rules.toJson()},
                           {QStringLiteral("action"), action},
                           {QStringLiteral("confirm_action"), confirmAction}};
    co_await client->request<EmptyResponse>(connectionPath(provider, QStringLiteral("/settings")),
                                            QStringLiteral("POST"), body);
}

QCoro::Task<void> restore(APIClient* client, QString provider, QString moveID)
{
    co_await post(client, connectionPath(provider, QStringLiteral("/restore/") + APIClient::pathSegment(moveID)));
}

} // namespace lorvane::MailConnectionRequests
