// What several files of gallery states share.
#include "Gallery.h"

#include "core/account/Account.h"
#include "platform/LaunchAtLogin.h"
#include "session/service/APIClient.h"

#include <QUrl>

namespace lorvane::gallery {

// Gives gallery states one process-wide client, made on first call and not deleted here, plus a
// new login item that refuses changes and a fixed account on each call.
APIClient& client()
{
    static APIClient* shared = new APIClient(QUrl(QStringLiteral("http://127.0.0.1:9")));
    return *shared;
}

namespace {

class NoLoginItem final : public LaunchAtLogin
{
public:
    Status status() override { return Status::notRegistered; }
    // The error string stays as the caller passed it: false comes without a message.
    bool setEnabled(bool, QString*) override { return false; }
};

} // namespace

std::shared_ptr<LaunchAtLogin> noLoginItem()
{
    return std::make_shared<NoLoginItem>();
}

Account account()
{
    Account signedIn;
    signedIn.id = QStringLiteral("gallery");
    signedIn.email = QStringLiteral("writer@example.com");
    signedIn.plan = QStringLiteral("free");
    return signedIn;
}

} // namespace lorvane::gallery
