#include "shell/notices/Notices.h"

#include "core/Localization.h"
#include "session/state/AppState.h"
#include "session/state/FinishedWork.h"
#include "shell/notices/NoticeRules.h"
#include "shell/notices/NoticeWindow.h"
#include "shell/windows/WindowPresentation.h"
#include "views/brand/controls/BrandAlert.h"
#include "views/progress/TaskProgress.h"
#include "views/toolbar/ToolbarMetrics.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <utility>

namespace lorvane {

Q_LOGGING_CATEGORY(lcNotices, "app.lorvane.desktop.window-presentation")

namespace {

QScreen* screenOf(const QPointF& point)
{
    if (QScreen* screen = QGuiApplication::screenAt(point.toPoint()))
        return screen;
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

QSizeF noticeSize(const AppState& state)
{
    return QSizeF(TaskProgress::kPopoverWidth, TaskProgress::popoverHeight(state.pending().has_value()));
}

} // namespace

const QString Notices::kTip = QStringLiteral("taskTip");
const QString Notices::kPopover = QStringLiteral("taskPopover");

Notices::Notices(AppState& state, WindowPresentation& presentation, QObject* parent)
    : QObject(parent), m_state(state), m_presentation(presentation)
{
    registerWindows();
}

Notices::~Notices()
{
    // An open confirmation answers nobody once the notices are gone.
    if (m_confirmation) {
        m_confirmation->disconnect(this);
        delete m_confirmation;
    }
}

void Notices::registerWindows()
{
    const QPointer<Notices> weak(this);
    const auto make = [weak]() -> std::unique_ptr<QWidget> {
        if (!weak)
            return nullptr;
        auto window = std::make_unique<NoticeWindow>(weak->m_state);
        window->open = [weak] {
            if (weak)
                Q_EMIT weak->openRequested();
        };
        window->dismiss = [weak] {
            if (weak)
                weak->dismiss();
        };
        return window;
    };
    const auto title = [] { return lorvane::tr(QStringLiteral("Lorvane activity")); };
    m_presentation.registerWindow({.name = kTip, .kind = WindowKind::notice, .make = make, .title = title});
    m_presentation.registerWindow({.name = kPopover, .kind = WindowKind::notice, .make = make, .title = title});
}

void Notices::setCompletionUnread(bool unread)
{
    if (m_completionUnread == unread)
        return;
    m_completionUnread = unread;
    Q_EMIT completionUnreadChanged();
}

void Notices::taskFinished(const FinishedWork& work)
{
    const QWidget* panel = m_presentation.panel();
    const bool panelVisible = panel && panel->isVisible();
    // A result that arrives in the editor in front of the user, in its own tool, is read as it arrives. Left
    // unread, the next reopen would put the submitted text back over whatever the user wrote since.
    const bool sameTool = m_state.mode() == work.mode;
    m_completionUnread = !(panelVisible && m_state.editorFrontmost() && sameTool);
    m_finishedWhileConfirming = m_confirmingStop;
    // Every completion is told, read or not: the tray item's text names the finished work.
    Q_EMIT completionUnreadChanged();
    switch (NoticeRules::finished(
        {m_confirmingStop, m_presentation.hiddenToTray(), panelVisible, m_state.editorFrontmost(), sameTool})) {
    case NoticeRules::Finished::nothing:
        break;
    case NoticeRules::Finished::popover:
        showPopover();
        break;
    case NoticeRules::Finished::tip:
        showToolbarTip(work.mode);
        break;
    case NoticeRules::Finished::close:
        dismiss();
        break;
    }
}

void Notices::showRunningTip()
{
    const QWidget* panel = m_presentation.panel();
    const auto& pending = m_state.pending();
    if (!NoticeRules::runningTipDue({pending.has_value(), m_state.editorFrontmost(), panel && panel->isVisible(),
                                     m_presentation.anyVisible(WindowKind::attached), m_confirmingStop}))
        return;
    showToolbarTip(pending->mode);
}

void Notices::showToolbarTip(ToolMode mode)
{
    const QWidget* panel = m_presentation.panel();
    if (!panel || !panel->isVisible())
        return;
    dismiss();
    QWidget* tip = m_presentation.makeWindow(kTip);
    if (!tip)
        return;
    m_tipMode = mode;
    placeTip(tip, mode);
    tip->show();
    tip->raise();
}

void Notices::placeTip(QWidget* tip, ToolMode mode)
{
    const QWidget* panel = m_presentation.panel();
    if (!panel)
        return;
    // The strip as it stands now, at whatever width it was given; without one, where the panel holds it.
    const QRectF toolbar = m_toolbar && m_toolbar->isVisible()
                               ? QRectF(QPointF(m_toolbar->mapToGlobal(QPoint(0, 0))), QSizeF(m_toolbar->size()))
                               : QRectF(panel->geometry())
                                     .adjusted(ToolbarMetrics::kPanelPadding, ToolbarMetrics::kPanelPadding,
                                               -ToolbarMetrics::kPanelPadding, -ToolbarMetrics::kPanelPadding);
    const QRectF visible = screenOf(QRectF(panel->geometry()).center())->availableGeometry();
    tip->setGeometry(NoticeRules::tipFrame(toolbar, mode, noticeSize(m_state), visible).toRect());
}

void Notices::toolbarMoved()
{
    QWidget* tip = m_presentation.window(kTip);
    if (tip && tip->isVisible())
        placeTip(tip, m_tipMode);
}

void Notices::followToolbar(QWidget* toolbar)
{
    if (m_toolbar) {
        m_toolbar->removeEventFilter(this);
        m_toolbar->window()->removeEventFilter(this);
    }
    m_toolbar = toolbar;
    if (!toolbar)
        return;
    toolbar->installEventFilter(this);
    toolbar->window()->installEventFilter(this);
}

bool Notices::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        toolbarMoved();
    return QObject::eventFilter(watched, event);
}

void Notices::showPopover()
{
    dismiss();
    QWidget* popover = m_presentation.makeWindow(kPopover);
    if (!popover)
        return;
    const std::optional<QRectF> icon = m_trayIconFrame ? m_trayIconFrame() : std::nullopt;
    QScreen* screen = icon && !icon->isEmpty() ? screenOf(icon->center()) : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const NoticeRules::Popover placed =
        NoticeRules::popover(icon, noticeSize(m_state), screen->geometry(), screen->availableGeometry());
    if (auto* notice = qobject_cast<NoticeWindow*>(popover))
        notice->setArrow(placed.edge, placed.arrowAt);
    popover->setGeometry(placed.frame.toRect());
    popover->show();
    popover->raise();
    qCInfo(lcNotices, "Tray completion notice shown: %d", int(popover->isVisible()));
}

void Notices::dismiss()
{
    m_presentation.closeNotices();
}

void Notices::jobStarted()
{
    setCompletionUnread(false);
}

void Notices::markRead()
{
    setCompletionUnread(false);
}

void Notices::confirmStop()
{
    const auto& pending = m_state.pending();
    if (!pending || m_confirmingStop)
        return;
    const QString key = pending->key;
    m_confirmingStop = true;
    // Modal to the editor when it shows; a stop from the tray popover asks on its own.
    QWidget* editor = m_presentation.editorWindow();
    QWidget* parent = editor && editor->isVisible() ? editor : nullptr;
    BrandAlert* box = makeConfirmation(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    m_confirmation = box;
    connect(box, &QDialog::finished, this, [this, box, key] { stopAnswered(box->confirmed(), key); });
    // A job that ends, or gives way to another, while the question is open leaves nothing to stop: the question
    // goes by itself, nothing is cancelled, and the end is told as it would have been without the question.
    connect(&m_state, &AppState::pendingChanged, box, [this, box, key] {
        const auto& now = m_state.pending();
        if (!now || now->key != key)
            box->reject();
    });
    // Asked from a notice on screen (the tip over the toolbar, the popover from the tray), the question stands
    // beside it, where the user's eyes are; otherwise the window system centres it.
    QWidget* notice = m_presentation.window(kTip);
    if (!notice || !notice->isVisible())
        notice = m_presentation.window(kPopover);
    if (notice && notice->isVisible()) {
        box->adjustSize();
        const QRectF frame = QRectF(notice->frameGeometry());
        const QRectF placed =
            NoticeRules::confirmationFrame(frame, QSizeF(box->size()), screenOf(frame.center())->availableGeometry());
        box->move(placed.topLeft().toPoint());
    }
    box->open();
    box->raise();
    box->activateWindow();
}

BrandAlert* Notices::makeConfirmation(QWidget* parent)
{
    auto* box = new BrandAlert(QStringLiteral("Stop the current process?"),
                               QStringLiteral("Your text will stay in the editor. This process will be cancelled."),
                               QStringLiteral("Keep working"), QStringLiteral("Stop process"), parent);
    box->setObjectName(QStringLiteral("stopConfirmation"));
    box->cancelButton()->setObjectName(QStringLiteral("keepWorkingButton"));
    box->confirmButton()->setObjectName(QStringLiteral("stopProcessButton"));
    // Above the panel, which stays on top of everything else.
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

void Notices::stopAnswered(bool stop, const QString& key)
{
    m_confirmingStop = false;
    m_confirmation = nullptr;
    const auto& pending = m_state.pending();
    if (stop && pending && pending->key == key) {
        cancel(&m_state);
        return;
    }
    // A completion that came while the question was open is told now.
    if (std::exchange(m_finishedWhileConfirming, false) && !pending && m_state.finished())
        taskFinished(*m_state.finished());
}

QCoro::Task<void> Notices::cancel(QPointer<AppState> state)
{
    if (state)
        co_await state->cancel();
}

} // namespace lorvane
