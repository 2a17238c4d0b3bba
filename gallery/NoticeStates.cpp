// Gallery states of the tray item and the job notices: the tray pictures and tooltips, the tip over the
// toolbar, the popover from the tray item and the stop confirmation.
#include "Gallery.h"

#include "shell/notices/NoticeWindow.h"
#include "shell/notices/Notices.h"
#include "shell/notices/StatusItem.h"

#include "core/Localization.h"
#include "core/jobs/PendingJob.h"
#include "session/state/AppState.h"
#include "session/state/FinishedWork.h"
#include "views/brand/controls/BrandAlert.h"
#include "views/Motion.h"
#include "views/brand/palette/ColourPairs.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QToolTip>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace lorvane::gallery {

namespace {

/// The three tray pictures at the tray's size and enlarged, on a light and on a dark panel.
class TrayImages : public QWidget
{
public:
    TrayImages() { setFixedSize(kPadding + 3 * kColumn, 2 * (kPadding + kLarge) + kPadding); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor panels[] = {Brand::grey(0.93), Brand::grey(0.16)};
        for (int row = 0; row < 2; ++row) {
            const QRect band(0, row * (kPadding + kLarge) + kPadding / 2, width(), kLarge + kPadding);
            painter.fillRect(band, panels[row]);
            int x = kPadding;
            for (const auto image : {StatusItem::Image::idle, StatusItem::Image::working, StatusItem::Image::unread}) {
                const QIcon icon = StatusItem::image(image);
                const int top = band.top() + kPadding / 2;
                painter.drawPixmap(x, top + (kLarge - StatusItem::kImageSize) / 2, icon.pixmap(StatusItem::kImageSize));
                painter.drawPixmap(x + StatusItem::kImageSize + 8, top, icon.pixmap(48).scaled(kLarge, kLarge));
                x += kColumn;
            }
        }
    }

private:
    static constexpr int kPadding = 16;
    static constexpr int kLarge = 96;
    /// The tray's size, a gap, then the enlarged picture.
    static constexpr int kColumn = StatusItem::kImageSize + 8 + kLarge + kPadding;
};

/// The tray item's tooltip in each of its looks, beside the picture it goes with: what the item says while
/// nothing runs, while each kind of work runs, when a result waits and while the shortcut reads a selection.
/// Drawn as Qt draws a tooltip, which is how the tray item's tip shows where the tray host leaves it to Qt.
QWidget* trayTooltips()
{
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    using Activity = std::optional<ProcessingActivity>;
    const std::vector<StatusItem::Look> looks{
        StatusItem::look(Activity(), false, false, std::nullopt),
        StatusItem::look(ProcessingActivity::ravizezu, true, false, std::nullopt),
        StatusItem::look(ProcessingActivity::zezurezez, true, false, std::nullopt),
        StatusItem::look(ProcessingActivity::recognition, false, false, std::nullopt),
        StatusItem::look(Activity(), false, true, QStringLiteral("Humanization complete")),
        StatusItem::look(Activity(), false, true, QStringLiteral("Processing failed")),
        StatusItem::look(Activity(), false, false, std::nullopt, true),
    };
    int row = 0;
    for (const StatusItem::Look& look : looks) {
        auto* picture = new QLabel(box);
        picture->setPixmap(StatusItem::image(look.image).pixmap(StatusItem::kImageSize));
        grid->addWidget(picture, row, 0, Qt::AlignVCenter);
        auto* tip = new QLabel(lorvane::tr(look.text), box);
        tip->setFont(QToolTip::font());
        tip->setPalette(QToolTip::palette());
        tip->setAutoFillBackground(true);
        tip->setFrameShape(QFrame::Box);
        tip->setMargin(3);
        grid->addWidget(tip, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    }
    grid->setColumnStretch(2, 1);
    return box;
}

PendingJob runningJob(ToolMode mode)
{
    PendingJob job = PendingJob::fromMode(mode, RichDocument::fromText(QStringLiteral("Text")), QStringLiteral("auto"),
                                          std::nullopt, QStringLiteral("account"), std::nullopt);
    job.id = QStringLiteral("job-1");
    return job;
}

/// A notice window over a state of its own, which it owns; a popover's arrow points at a tray icon.
QWidget* notice(const std::function<void(AppState&)>& setUp, std::optional<PopupPlacement::Edge> arrow = {})
{
    Motion::setSystemReduced(true);
    auto* state = new AppState(false, false, nullptr);
    // Jobs run for a signed-in account.
    state->setAccount(account());
    setUp(*state);
    auto* window = new NoticeWindow(*state);
    state->setParent(window);
    // Near the card's right end, as under a tray in the top-right corner.
    window->setArrow(arrow, 200);
    return window;
}

void finished(AppState& s)
{
    JobResult result;
    result.id = QStringLiteral("job-1");
    result.status = QStringLiteral("completed");
    s.setFinished(FinishedWork{ToolMode::ravizezu, RichDocument::fromText(QStringLiteral("Text")),
                               QStringLiteral("auto"), result});
}

const int noticeStatesRegistered = [] {
    add(QStringLiteral("shell/tray-images"), [](const Context&) { return new TrayImages; });
    add(QStringLiteral("shell/tray-tooltips"), [](const Context&) { return trayTooltips(); });
    add(QStringLiteral("shell/notice-tip-running"), [](const Context&) {
        return notice([](AppState& s) {
            s.setPending(runningJob(ToolMode::zezurezez));
            s.setBusy(true);
            s.setStatus(QStringLiteral("Processing…"));
        });
    });
    add(QStringLiteral("shell/notice-popover-finished"),
        [](const Context&) { return notice(finished, PopupPlacement::Edge::below); });
    // A tray at the bottom of the screen: the popover stands above its icon.
    add(QStringLiteral("shell/notice-popover-finished-above-tray"),
        [](const Context&) { return notice(finished, PopupPlacement::Edge::above); });
    // No tray icon to point at: the card alone in the screen's corner.
    add(QStringLiteral("shell/notice-popover-finished-no-tray"), [](const Context&) { return notice(finished); });
    add(QStringLiteral("shell/stop-confirmation"), [](const Context&) { return Notices::makeConfirmation(nullptr); });
    // The tray item's menu as it drops from the icon, the first row under the pointer.
    add(QStringLiteral("shell/tray-menu"), [](const Context&) {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(16, 16, 16, 16);
        auto* state = new AppState(false, false, nullptr);
        state->setParent(box);
        auto* item = new StatusItem(*state, box);
        item->create();
        QMenu* menu = item->menu();
        menu->setActiveAction(menu->actions().constFirst());
        menu->adjustSize();
        auto* picture = new QLabel(box);
        picture->setPixmap(shaped(menu));
        layout->addWidget(picture, 0, Qt::AlignLeft | Qt::AlignTop);
        return box;
    });
    return 0;
}();

} // namespace

} // namespace lorvane::gallery
