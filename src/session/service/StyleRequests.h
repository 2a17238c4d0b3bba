#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace lorvane {

class APIClient;

/// The calls that change the account's style guides, all authenticated and without an idempotency key.
/// Each throws what `APIClient::request` throws; the replies are any JSON and are not used. The guides
/// themselves are read through `AppState::refreshStylePage`.
namespace StyleRequests {

/// POST "/style/<language>/approve" with {"revision": revision}: the user accepts that version of the guide.
QCoro::Task<void> approve(APIClient* client, QString language, QString revision);
/// DELETE "/style/<language>", without a body.
QCoro::Task<void> remove(APIClient* client, QString language);
/// POST "/style" with {"language", "samples", "consent"}: asks the service to build a guide from the
/// samples, in their order.
QCoro::Task<void> build(APIClient* client, QString language, QStringList samples, bool consent);

} // namespace StyleRequests

} // namespace lorvane
