#include "session/service/MailConnectionRequests.h"

#include "session/service/APIClient.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QJsonObject>

#include <exception>
#include <variant>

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
    const QByteArray reply = co_await client->requestData(QStringLiteral("/connections"), QStringLiteral("GET"),
                                                          std::nullopt, std::nullopt, true, std::move(stop));
    // A connection may list any number of moves, each read for its form before the page is taken: a long
    // list is decoded on another thread, so that the windows go on meanwhile.
    using Decoded = std::variant<MailConnections, std::exception_ptr>;
    QFuture<Decoded> decoding = QtConcurrent::run([reply]() -> Decoded {
        try {
            return detail::ReplyDecoder<MailConnections>::decode(reply);
        } catch (...) {
            return std::current_exception();
        }
    });
    Decoded decoded = co_await decoding;
    if (auto* failure = std::get_if<std::exception_ptr>(&decoded))
        std::rethrow_exception(*failure);
    co_return std::get<MailConnections>(std::move(decoded));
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
