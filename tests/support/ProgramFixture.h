#pragma once

// The program's delegate as the shell's X tests start it: over the fake service, with preferences in a
// folder of its own, without update checks and without quitting the test when the program would quit.
#include "shell/launch/AppDelegate.h"

#include "core/account/Account.h"
#include "core/Preferences.h"
#include "core/account/TokenSet.h"
#include "support/StateFixture.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace lorvane::test {

class ProgramFixture
{
public:
    /// The delegate of a state with this account, not yet launched; over the fake service when asked for.
    /// `desktop` may put some of the desktop's own platform objects in place of the test platform's before the
    /// program is made.
    explicit ProgramFixture(std::optional<Account> account = std::nullopt,
                            StateFixture::Service service = StateFixture::Service::none,
                            const std::function<void(Platform&)>& desktop = {})
    {
        QStandardPaths::setTestModeEnabled(true);
        Preferences::useFile(m_preferences.filePath(QStringLiteral("preferences.ini")));
        // A returning user's program: onboarding was finished, and the test platform grants both permissions.
        Preferences::setPermissionsOnboardingCompleted(true);
        m_state = std::make_unique<StateFixture>(service);
        if (desktop) {
            Platform platform = Platform::current();
            desktop(platform);
            Platform::install(std::move(platform));
        }
        auto state = std::make_unique<AppState>(false, false, m_state->client.get());
        if (account)
            state->setAccount(std::move(account));
        delegate = std::make_unique<AppDelegate>(std::move(state));
        delegate->checkForUpdate = [](std::stop_token) -> QCoro::Task<void> { co_return; };
        delegate->terminate = [] {};
    }

    ~ProgramFixture()
    {
        delegate.reset();
        m_state.reset();
        Preferences::useFile({});
    }

    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;

    std::unique_ptr<AppDelegate> delegate;

    /// Launches the program as `main` does and waits for the launch's steps that follow the toolbar's first
    /// frame (the tray item, the editor), so that none of them comes in front of what the test does next.
    [[nodiscard]] bool launch()
    {
        delegate->applicationDidFinishLaunching();
        return QTest::qWaitFor([this] { return delegate->launchFinished(); }, 30000);
    }

    /// The fake service, when the program was made over one.
    test::FakeService* service() const { return m_state->service.get(); }
    /// Signs in to the fake service as its account.
    void signIn()
    {
        m_state->client->store(TokenSet::fromJson(m_state->service->issueTokens()));
        delegate->state().setAccount(Account::fromJson(m_state->service->account));
    }

private:
    QTemporaryDir m_preferences;
    std::unique_ptr<StateFixture> m_state;
};

/// The program's attached editor window, once it has made one.
inline QWidget* editorWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("editorWindow"))
            return window;
    }
    return nullptr;
}

} // namespace lorvane::test
