#include "shell/notices/StatusItem.h"

#include "core/Localization.h"
#include "session/state/AppState.h"
#include "session/state/FinishedWork.h"
#include "views/brand/palette/Brand.h"
#include "views/brand/artwork/Symbols.h"
#include "views/brand/artwork/ToolArtwork.h"
#include "views/brand/menus/BrandMenuStyle.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>
#include <QWidget>

namespace lorvane {

namespace {

/// The picture at `side` pixels: a cobalt badge with the glyph in white.
QPixmap drawImage(StatusItem::Image image, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(0.5, 0.5, side - 1, side - 1);
    QPainterPath rounded;
    rounded.addRoundedRect(badge, side * 0.22, side * 0.22);
    painter.fillPath(rounded, Brand::cobalt());
    const QRectF glyph = badge.adjusted(side * 0.17, side * 0.17, -side * 0.17, -side * 0.17);
    switch (image) {
    case StatusItem::Image::idle:
        ToolArtwork::stroke(painter, ToolMode::ravizezu, glyph, Brand::white());
        break;
    case StatusItem::Image::working:
        Symbols::draw(painter, QStringLiteral("arrow.triangle.2.circlepath"), glyph, Brand::white());
        break;
    case StatusItem::Image::unread:
        Symbols::draw(painter, QStringLiteral("checkmark.circle"), glyph, Brand::white());
        break;
    }
    return pixmap;
}

} // namespace

StatusItem::Look StatusItem::look(std::optional<ProcessingActivity> activity, bool pending, bool completionUnread,
                                  const std::optional<QString>& finishedTitle, bool readingSelection)
{
    Look look;
    if (readingSelection) {
        look.text = QStringLiteral("Reading the selected text…");
        look.image = Image::working;
        return look;
    }
    if (activity == ProcessingActivity::ravizezu)
        look.text = QStringLiteral("Checking your text…");
    else if (activity == ProcessingActivity::zezurezez)
        look.text = QStringLiteral("Humanizing your text…");
    else if (activity == ProcessingActivity::recognition)
        look.text = QStringLiteral("Recognizing text…");
    else if (completionUnread && finishedTitle)
        look.text = *finishedTitle;
    else
        look.text = QStringLiteral("Show Lorvane");
    look.image = pending ? Image::working : completionUnread ? Image::unread : Image::idle;
    return look;
}

QIcon StatusItem::image(Image image)
{
    QIcon icon;
    // Tray hosts ask for the size of their panel; each size is drawn, not scaled.
    for (const int side : {kImageSize, 22, 24, 32, 36, 48, 64})
        icon.addPixmap(drawImage(image, side));
    return icon;
}

StatusItem::StatusItem(AppState& state, QObject* parent) : QObject(parent), m_state(state) {}

StatusItem::~StatusItem() = default;

bool StatusItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_menu.get()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            m_menuByKeyboard = false;
            break;
        case QEvent::KeyPress:
            m_menuByKeyboard = true;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void StatusItem::create()
{
    if (m_menu)
        return;
    m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName(QStringLiteral("statusMenu"));
    BrandMenuStyle::apply(m_menu.get());
    m_show = m_menu->addAction(QString(), this, [this] {
        if (m_menuByKeyboard)
            Q_EMIT showFromKeyboardRequested();
        else
            Q_EMIT showRequested();
    });
    m_menu->installEventFilter(this);
    m_settings = m_menu->addAction(QString(), this, &StatusItem::settingsRequested);
    m_settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    m_menu->addSeparator();
    m_quit = m_menu->addAction(QString(), this, &StatusItem::quitRequested);
    m_quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));

    // The application menu's commands, which every window carries so that their shortcuts work.
    m_windowSettings = new QAction(this);
    m_windowSettings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    connect(m_windowSettings, &QAction::triggered, this, &StatusItem::settingsRequested);
    m_windowQuit = new QAction(this);
    m_windowQuit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(m_windowQuit, &QAction::triggered, this, &StatusItem::quitRequested);

    m_tray = std::make_unique<QSystemTrayIcon>();
    m_tray->setContextMenu(m_menu.get());
    // A left click opens the same menu: the item has nothing else to do.
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
            return;
        const std::optional<QRectF> icon = iconFrame();
        m_menu->popup(icon ? icon->bottomLeft().toPoint() : QCursor::pos());
    });
    // What happened before the item was made already shows.
    m_tray->setIcon(image(m_look.image));
    m_tray->setToolTip(QStringLiteral("Lorvane"));
    localize();
    // Without a tray host nothing shows; the program stays reachable by a second launch and the hot key.
    m_tray->show();
}

void StatusItem::setReadingSelection(bool reading)
{
    m_readingSelection = reading;
    update(m_completionUnread);
}

void StatusItem::update(bool completionUnread)
{
    m_completionUnread = completionUnread;
    // A job kept for the next sign-in is not shown at work while signed out.
    const bool pending = m_state.shownJob().has_value();
    const auto& finished = m_state.finished();
    const Look next = look(m_state.activity(), pending, completionUnread,
                           finished ? std::optional(finished->title()) : std::nullopt, m_readingSelection);
    const bool imageChanged = next.image != m_look.image;
    m_look = next;
    if (!m_tray)
        return;
    m_tray->setToolTip(lorvane::tr(m_look.text));
    if (imageChanged)
        m_tray->setIcon(image(m_look.image));
}

void StatusItem::localize()
{
    if (!m_menu)
        return;
    m_show->setText(lorvane::tr(QStringLiteral("Show Lorvane")));
    m_settings->setText(lorvane::tr(QStringLiteral("Settings")));
    m_quit->setText(lorvane::tr(QStringLiteral("Quit Lorvane")));
    m_windowSettings->setText(lorvane::tr(QStringLiteral("Settings")) + QStringLiteral("…"));
    m_windowQuit->setText(lorvane::tr(QStringLiteral("Quit Lorvane")));
    if (m_tray)
        m_tray->setToolTip(lorvane::tr(m_look.text));
}

void StatusItem::addWindowActions(QWidget* window) const
{
    if (!window || !m_windowSettings)
        return;
    window->addAction(m_windowSettings);
    window->addAction(m_windowQuit);
}

std::optional<QRectF> StatusItem::iconFrame() const
{
    if (!m_tray || !m_tray->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable())
        return std::nullopt;
    const QRect frame = m_tray->geometry();
    // An icon the tray host embeds is reported where it stands inside the host's panel, not on the screen, so
    // an icon "at the screen's origin" is one whose place is not known.
    if (!frame.isValid() || frame.isEmpty() || frame.topLeft() == QPoint(0, 0))
        return std::nullopt;
    return QRectF(frame);
}

} // namespace lorvane
