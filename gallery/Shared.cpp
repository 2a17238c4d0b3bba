// What several files of gallery states share.
#include "Gallery.h"

#include "core/account/Account.h"
#include "platform/LaunchAtLogin.h"
#include "session/service/APIClient.h"

#include <QImage>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

namespace lorvane::gallery {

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

namespace lorvane::gallery {

QPixmap shaped(QWidget* window)
{
    const qreal ratio = window->devicePixelRatioF();
    QImage drawn((QSizeF(window->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    // Without `IgnoreMask`, unlike `grab()`: what the mask cuts away stays clear.
    window->render(&drawn, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return QPixmap::fromImage(drawn);
}

} // namespace lorvane::gallery
