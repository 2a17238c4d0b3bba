#pragma once

#include "core/jobs/ProcessingActivity.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace lorvane {

class AppState;

/// The tray item and its menus: the item's image and tooltip follow what runs and whether a finished job
/// waits to be looked at; its menu shows the panel, opens the settings and quits, and a left click opens it
/// as a right click does. The same settings and quit commands, with their shortcuts, are added to every window
/// of the program. Everything it is asked for goes out through its signals; the delegate answers them.
class StatusItem : public QObject
{
    Q_OBJECT

public:
    /// Which picture the item shows.
    enum class Image {
        /// The tool artwork: nothing runs and nothing waits.
        idle,
        /// A job is pending.
        working,
        /// A finished job's result waits to be looked at.
        unread,
    };

    /// What the item shows: its text (an English key, shown through `tr`) and its picture.
    struct Look
    {
        QString text;
        Image image = Image::idle;
        bool operator==(const Look&) const = default;
    };

    /// The side of the tray image, in logical pixels.
    static constexpr int kImageSize = 18;

    /// The text follows what runs (a job or a recognition), the picture follows the pending job: a job that is
    /// pending but not busy shows the working picture with the idle text.
    /// Reading the selection for the hot key shows the working picture and says so, over everything else.
    static Look look(std::optional<ProcessingActivity> activity, bool pending, bool completionUnread,
                     const std::optional<QString>& finishedTitle, bool readingSelection = false);
    /// The tray picture: the brand's glyph, white on a cobalt badge, so it reads on light and dark panels.
    static QIcon image(Image image);

    explicit StatusItem(AppState& state, QObject* parent = nullptr);
    ~StatusItem() override;

    /// Builds the item, its menu and the window commands; only the first call does anything.
    void create();
    /// Shows the look of the state's activity and `completionUnread`.
    void update(bool completionUnread);
    /// Shows or ends the look of a selection being read for the hot key.
    void setReadingSelection(bool reading);
    /// Takes the menu titles again in the current interface language.
    void localize();
    /// Gives `window` the settings and quit commands, so their shortcuts work wherever the keyboard is.
    void addWindowActions(QWidget* window) const;

    Look currentLook() const { return m_look; }
    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }
    QMenu* menu() const { return m_menu.get(); }
    /// The tray icon's frame on screen; none when no tray host shows it or its place on screen is not known.
    std::optional<QRectF> iconFrame() const;

Q_SIGNALS:
    /// "Show Lorvane", chosen with the pointer.
    void showRequested();
    /// "Show Lorvane", chosen with the keyboard in the open menu.
    void showFromKeyboardRequested();
    /// "Settings".
    void settingsRequested();
    /// "Quit Lorvane".
    void quitRequested();

protected:
    /// Notes whether the open menu is worked with the keyboard or with the pointer.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppState& m_state;
    bool m_menuByKeyboard = false;
    bool m_readingSelection = false;
    bool m_completionUnread = false;
    Look m_look{QStringLiteral("Show Lorvane"), Image::idle};
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QAction* m_show = nullptr;
    QAction* m_settings = nullptr;
    QAction* m_quit = nullptr;
    /// The commands every window carries: settings and quit with their shortcuts.
    QAction* m_windowSettings = nullptr;
    QAction* m_windowQuit = nullptr;
};

} // namespace lorvane
