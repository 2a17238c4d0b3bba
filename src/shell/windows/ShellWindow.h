#pragma once

#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace lorvane {

class AppState;

/// How a registered window behaves beside the panel.
enum class WindowKind {
    /// The panel's editor: presented with its card's reveal, collapsed by the state, one per application.
    editor,
    /// A window standing beside the panel, as settings and history do: at most one of them is presented, never
    /// together with the editor; it takes the keyboard, and closing it by hand brings the panel back.
    attached,
    /// A tip or popover about a job: it goes whenever a window comes forward, around a screen capture and when
    /// everything hides to the tray, and never takes the keyboard.
    notice,
    /// A window that takes the panel's place, as onboarding does: shown alone and centred on the screen, with
    /// the panel and its companions ordered out; it takes the keyboard.
    standalone,
};

/// Where an attached window stands beside the panel and how its size is remembered.
struct AttachedPlacement
{
    /// Narrower than this, the window is widened.
    qreal minimumWidth = 0;
    /// The size the user last left it at, from the preferences.
    std::function<std::optional<QSizeF>()> storedSize = {};
    /// Keeps the size the user resized it to.
    std::function<void(const QSizeF&)> storeSize = {};
};

/// One of the shell's windows as it registers with `WindowPresentation`: everything that sets it apart from
/// the others is here, so that a new window is its own files plus one registration. The window is made on
/// first use and kept for the life of the program.
struct ShellWindow
{
    /// Names the window to the presentation's operations and in the log; also its object name.
    QString name = {};
    WindowKind kind = WindowKind::attached;
    /// Builds the window; called once, on first use.
    std::function<std::unique_ptr<QWidget>()> make = {};
    /// The state's flag that says the window is presented, where the state keeps one (views draw from it);
    /// without it the presentation keeps the flag itself.
    bool (AppState::*presented)() const = nullptr;
    void (AppState::*setPresented)(bool) = nullptr;
    /// Attached windows only.
    AttachedPlacement placement = {};
    /// The window's title in the current interface language; taken again when the language changes.
    std::function<QString()> title = {};
    /// Runs before every showing, before the window is made.
    std::function<void()> willShow = {};
};

} // namespace lorvane
