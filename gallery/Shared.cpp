// What several files of gallery states share.
#include "Gallery.h"

#include "core/Account.h"
#include "session/service/APIClient.h"

#include <QUrl>

namespace lorvane::gallery {

APIClient& client()
{
    static APIClient* shared = new APIClient(QUrl(QStringLiteral("http://127.0.0.1:9")));
    return *shared;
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
