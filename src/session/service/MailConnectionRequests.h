#pragma once

#include "core/mail/MailConnection.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <stop_token>

namespace lorvane {

class APIClient;

/// The calls of an administrator's mail connections, all authenticated; `provider` is "gmail" or "outlook".
/// Each throws what `APIClient::request` throws. The replies of the changes are any JSON and are not used.
namespace MailConnectionRequests {

/// GET "/connections": every connection the service knows for the account. Counts written with a fraction
/// fail the whole reply. Ends with `CancellationError` once `stop` is requested.
QCoro::Task<MailConnections> list(APIClient* client, std::stop_token stop = {});
/// POST "/connections/<provider>/pause" with {}.
QCoro::Task<void> pause(APIClient* client, QString provider);
/// POST "/connections/<provider>/resume" with {}.
QCoro::Task<void> resume(APIClient* client, QString provider);
/// DELETE "/connections/<provider>", without a body.
QCoro::Task<void> disconnect(APIClient* client, QString provider);
/// POST "/connections/<provider>/settings" with the exclusion lists, the action and the user's permission
/// to move flagged messages out of the inbox (`confirm_action`), sent as given whatever the action.
QCoro::Task<void> saveSettings(APIClient* client, QString provider, MailRules rules, QString action,
                               bool confirmAction);
/// POST "/connections/<provider>/restore/<move id>" with {}.
QCoro::Task<void> restore(APIClient* client, QString provider, QString moveID);

} // namespace MailConnectionRequests

} // namespace lorvane
