#include "shell/hotkey/HotKeyFlow.h"

#include "shell/onboarding/OnboardingState.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "platform/GlobalHotKey.h"
#include "platform/Permissions.h"
#include "platform/Platform.h"
#include "session/state/AppState.h"
#include "text/selection/SelectedText.h"
#include "views/brand/artwork/ToolArtwork.h"
#include "views/brand/menus/BrandMenuStyle.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QLoggingCategory>
#include <QMenu>
#include <QTimer>

Q_LOGGING_CATEGORY(lcHotKey, "app.lorvane.desktop.window-presentation")

namespace lorvane {

namespace {

QString menuTitle(const SelectionCommand& command)
{
    switch (command.kind()) {
    case SelectionCommand::Kind::detect:
        return tr(QStringLiteral("Analyze"));
    case SelectionCommand::Kind::humanize:
        return tr(QStringLiteral("Humanize"));
    case SelectionCommand::Kind::translate:
        return tr(QStringLiteral("Humanize")) + QStringLiteral(" → ") + tr(title(*command.language()));
    }
    return {};
}

} // namespace

HotKeyFlow::HotKeyFlow(AppState& state, QObject* parent) : QObject(parent), m_state(state)
{
    chooseCommand = [this] { return chooseSelectionCommand(); };
    // The launch's own steps after the grab put their errors on screen or clear them: the saved workspace read
    // back (at launch or after a sign-in), a job left pending taken up again (its run starts by clearing the
    // error), and the stored session found expired. A shortcut that still answers nothing is said again after
    // each, or the person would never learn why it does nothing.
    const auto sayAgain = [this] {
        if (m_registrationFailed && !m_state.error())
            m_state.setError(QString::fromLatin1(kInUseMessage));
    };
    connect(&m_state, &AppState::sessionRestored, this, sayAgain);
    connect(&m_state, &AppState::jobResumed, this, sayAgain);
    connect(&m_state, &AppState::sessionRestoreFailed, this, [this] {
        // The launch's restore only: a sign-in the person started keeps its own answer. The sign-in view that
        // follows an expired session asks to sign in again by itself; what the shortcut lacks is said nowhere
        // else.
        if (!m_registrationFailed || m_restoreAnswered)
            return;
        m_restoreAnswered = true;
        m_state.setError(QString::fromLatin1(kInUseMessage));
    });
    connect(&m_state, &AppState::sessionRestored, this, [this] { m_restoreAnswered = true; });
}

HotKeyFlow::~HotKeyFlow() = default;

void HotKeyFlow::setup()
{
    const std::shared_ptr<GlobalHotKey> hotKey = Platform::current().hotKey;
    if (!hotKey)
        return;
    // One connection for the life of the flow, however often the combination is grabbed anew.
    connect(hotKey.get(), &GlobalHotKey::activated, this, &HotKeyFlow::pressed, Qt::UniqueConnection);
    const Qt::Key key = Preferences::hotkey() == QLatin1String("space") ? Qt::Key_Space : Qt::Key_T;
    const GlobalHotKey::Result result = hotKey->registerKeys(Qt::ControlModifier | Qt::AltModifier | key);
    m_registrationFailed = result != GlobalHotKey::Result::registered;
    if (result == GlobalHotKey::Result::failed)
        qCWarning(lcHotKey, "The global shortcut could not be registered on this desktop");
    // Whatever kept the grab from succeeding, the shortcut is dead until another is chosen: the person is told.
    if (m_registrationFailed)
        m_state.setError(QString::fromLatin1(kInUseMessage));
    // Once one is grabbed, the message that none could be is no longer true and goes.
    else if (m_state.error() == QLatin1String(kInUseMessage))
        m_state.setError(std::nullopt);
}

void HotKeyFlow::release()
{
    if (const std::shared_ptr<GlobalHotKey> hotKey = Platform::current().hotKey)
        hotKey->unregisterKeys();
}

QCoro::Task<void> HotKeyFlow::replaceSelection(SelectionSource source, RichDocument document)
{
    co_await SelectedText::replace(std::move(source), std::move(document));
}

void HotKeyFlow::pressed()
{
    // Answered without waiting: the press's own event returns at once, and the flow goes on by itself.
    answer(QPointer(this));
}

QCoro::Task<void> HotKeyFlow::answer(QPointer<HotKeyFlow> flow)
{
    if (flow)
        co_await flow->checkSelectedText();
}

QCoro::Task<void> HotKeyFlow::checkSelectedText()
{
    qCInfo(lcHotKey, "Selected-text shortcut invoked");
    if (m_selectingText)
        co_return;

    const std::optional<RunningApplication> front = SelectedText::frontmostApplication();
    if (!front || front->processIdentifier == qint32(QCoreApplication::applicationPid())) {
        Q_EMIT reopenRequested();
        co_return;
    }
    if (m_state.pending() || m_state.busy() || m_state.capturing()) {
        if (const auto& pending = m_state.pending())
            m_state.choose(pending->mode);
        Q_EMIT showRequested();
        co_return;
    }
    if (!m_state.account()) {
        m_state.setExpanded(true);
        Q_EMIT showRequested();
        co_return;
    }

    m_selectingText = true;
    // The flag is cleared on every way out, the flow's object being gone included.
    const QPointer<HotKeyFlow> self(this);
    QString text;
    std::exception_ptr failure;
    // Asked while the application is still in front, before anything of ours shows.
    const bool pastesBack = SelectedText::pastesBack(front->processIdentifier);
    const quint64 read = ++m_reads;
    QTimer::singleShot(kReadingIndicatorDelayMs, this, [this, read] {
        if (read == m_reads && m_selectingText)
            Q_EMIT readingSelection(true);
    });
    try {
        text = co_await SelectedText::capture(*front);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    ++m_reads;
    Q_EMIT readingSelection(false);
    if (failure) {
        bool permission = false;
        try {
            std::rethrow_exception(failure);
        } catch (const SelectionError& error) {
            permission = error.kind() == SelectionError::Kind::permission;
        } catch (...) {
        }
        m_state.handle(failure);
        // In an X11 session the person can do nothing in a settings page: the message names what the
        // desktop lacks instead.
        if (permission) {
            if (const std::shared_ptr<Permissions> permissions = Platform::current().permissions) {
                const SelectionShortfall shortfall = permissions->selectionShortfall();
                if (shortfall != SelectionShortfall::none && shortfall != SelectionShortfall::session)
                    m_state.setError(QString::fromUtf8(OnboardingState::selectionHelp(shortfall)));
            }
        }
        m_state.setExpanded(true);
        m_selectingText = false;
        if (permission)
            Q_EMIT onboardingRequested();
        else
            Q_EMIT showRequested();
        co_return;
    }

    std::optional<SelectionCommand> command = SelectionCommand::fromPreference(Preferences::selectionAction());
    if (!command && chooseCommand)
        command = chooseCommand();
    if (!self)
        co_return;
    if (!command) {
        if (const std::shared_ptr<OtherApplications> applications = Platform::current().otherApplications)
            applications->activate(front->processIdentifier);
        m_selectingText = false;
        co_return;
    }

    const SelectionSource source{front->processIdentifier, front->localizedName, text, pastesBack};
    if (!m_state.importSelection(text, *command, source)) {
        m_selectingText = false;
        co_return;
    }
    Q_EMIT showRequested();
    co_await m_state.run();
    if (self)
        m_selectingText = false;
}

std::vector<std::optional<SelectionCommand>> HotKeyFlow::menuCommands()
{
    std::vector<std::optional<SelectionCommand>> commands{SelectionCommand::detect(), SelectionCommand::humanize(),
                                                          std::nullopt};
    for (const TranslationLanguage language : allTranslationLanguages)
        commands.emplace_back(SelectionCommand::translate(language));
    return commands;
}

std::unique_ptr<QMenu> HotKeyFlow::commandMenu()
{
    const std::vector<std::optional<SelectionCommand>> commands = menuCommands();
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("selectionCommandMenu"));
    BrandMenuStyle::apply(menu.get());
    for (std::size_t position = 0; position < commands.size(); ++position) {
        const std::optional<SelectionCommand>& command = commands[position];
        if (!command) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(menuTitle(*command));
        action->setData(int(position));
        if (command->kind() == SelectionCommand::Kind::detect)
            action->setIcon(ToolArtwork::menuBarImage(ToolMode::ravizezu));
        else if (command->kind() == SelectionCommand::Kind::humanize)
            action->setIcon(ToolArtwork::menuBarImage(ToolMode::zezurezez));
    }
    return menu;
}

std::optional<SelectionCommand> HotKeyFlow::chooseSelectionCommand()
{
    // A pop-up window of its own, which the window manager never makes active: the source application
    // stays the active one and has the keyboard back as soon as the menu closes.
    const std::unique_ptr<QMenu> menu = commandMenu();
    const QAction* picked = menu->exec(QCursor::pos());
    if (!picked)
        return std::nullopt;
    return menuCommands().at(std::size_t(picked->data().toInt()));
}

} // namespace lorvane
