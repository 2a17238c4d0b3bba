#pragma once

#include <QWidget>

namespace lorvane {

class AppState;
class SettingsModel;
class SettingsView;

/// The top-level window of the settings: titled "Settings — Lorvane" in the interface language, hosting
/// `SettingsView`. The shell makes it on first use and hides it rather than closing it, so the values the
/// view keeps outlive closing and reopening.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kInitialSize{840, 720};

    explicit SettingsWindow(AppState& state, SettingsModel* model = nullptr, QWidget* parent = nullptr);

    SettingsView* view() const { return m_view; }

protected:
    void changeEvent(QEvent* event) override;

private:
    SettingsView* m_view;
};

} // namespace lorvane
