#pragma once

#include <QWidget>

namespace lorvane {

class AppState;
class BrandActionButton;
class SettingsLabel;

/// What the settings window shows in place of an account's pages while nobody is signed in: a line that says
/// why to sign in and the button that signs in through the browser. The button reads "Opening browser…" and
/// takes no clicks while the sign-in (or a job) keeps the state busy.
class SignInBlock : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 16;
    static constexpr int kPadding = 16;

    explicit SignInBlock(AppState& state, QWidget* parent = nullptr);

private:
    void refresh();

    AppState& m_state;
    BrandActionButton* m_button;
};

} // namespace lorvane
