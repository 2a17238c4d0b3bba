#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <optional>

namespace lorvane {

/// The user's preferences: every key the application stores, each once, with its default and the check its
/// stored value must pass. Values live in a per-user settings file; tests redirect it with `useFile`.
/// Every call opens the store afresh, so the class is safe from any thread and always sees the latest value.
/// Every write and removal is announced through `Notifier::preferenceChanged` with its key, so windows that
/// depend on "uiLanguage", "theme" or "disableAnimations" redraw at once.
class Preferences
{
public:
    static constexpr const char* kUiLanguage = "uiLanguage";
    static constexpr const char* kTheme = "theme";
    static constexpr const char* kDisableAnimations = "disableAnimations";
    static constexpr const char* kHotkey = "hotkey";
    static constexpr const char* kSelectionAction = "selectionAction";
    static constexpr const char* kPermissionsOnboardingCompleted = "permissionsOnboardingCompletedV2";
    static constexpr const char* kPanelTrailingAnchor = "panelTrailingAnchor";
    static constexpr const char* kSettingsPreferredSize = "settingsPreferredSize";
    static constexpr const char* kHistoryPreferredSize = "historyPreferredSize";

    static constexpr const char* kDefaultTheme = "system";
    static constexpr const char* kDefaultHotkey = "t";
    static constexpr const char* kDefaultSelectionAction = "menu";

    /// Stores preferences in the given INI file instead of the user's own; an empty path goes back to the
    /// user's file. Meant for tests, which must never touch the real preferences.
    static void useFile(const QString& path);

    /// The interface language the user picked, as stored (any text, the empty text included); absent until
    /// the user first picks one.
    static std::optional<QString> uiLanguage();
    static void setUiLanguage(const QString& code);

    /// "system", "light" or "dark" as the settings write it; any other stored text is handed back unchanged
    /// for the readers to treat as light. Default "system".
    static QString theme();
    static void setTheme(const QString& theme);

    /// Default false.
    static bool disableAnimations();
    static void setDisableAnimations(bool disabled);

    /// "t" or "space" as the settings write it; other stored text is handed back unchanged. Default "t".
    static QString hotkey();
    static void setHotkey(const QString& hotkey);

    /// "menu", "ravizezu" or "zezurezez" as the settings write it; other stored text is handed back
    /// unchanged. Default "menu".
    static QString selectionAction();
    static void setSelectionAction(const QString& action);

    /// Whether onboarding has finished once. Default false.
    static bool permissionsOnboardingCompleted();
    static void setPermissionsOnboardingCompleted(bool completed);

    /// The panel's trailing-bottom corner: present only when the stored value is exactly two finite numbers.
    static std::optional<QPointF> panelTrailingAnchor();
    static void setPanelTrailingAnchor(const QPointF& anchor);

    /// The window sizes the user last chose: present only when the stored value is exactly two finite
    /// numbers greater than 0. The minimum sizes of the windows are applied by their readers.
    static std::optional<QSizeF> settingsPreferredSize();
    static void setSettingsPreferredSize(const QSizeF& size);
    static std::optional<QSizeF> historyPreferredSize();
    static void setHistoryPreferredSize(const QSizeF& size);

    /// The stored value of any key as it is, invalid when absent.
    static QVariant raw(const char* key);
    static void remove(const char* key);

    /// A number that changes with every write, removal and `useFile` made in this process, from any thread:
    /// a value worked out from the preferences holds while it stays the same.
    static quint64 revision();
};

} // namespace lorvane
