#pragma once

#include "core/mail/MailConnection.h"
#include "settings/mail/MailPaneRules.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

class QPlainTextEdit;
class QVBoxLayout;

namespace lorvane {

class APIClient;
class AppState;
class BrandActionButton;
class BrandLabel;
class BrandSwitch;
class SettingsLabel;
template <typename ID> class BrandMenu;
template <typename ID> class BrandSegments;

/// The content of the Mail pane: one provider's mail connection at a time, with its state and counts, the
/// buttons that pause, resume or disconnect it, the exclusion lists and the action the service takes on
/// messages with AI-like signals, and the messages it recently moved, each of which can be put back.
///
/// Every button starts its request at once; nothing waits for another. A change that succeeds is followed by
/// a fresh list, which replaces the editors' text; a failure goes to the state's error line and changes
/// nothing here. A reply that arrives after the pane went changes nothing at all.
class NativeMailSettings : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 12;
    static constexpr int kEditorHeight = 64;
    static constexpr int kButtonSpacing = 8;

    /// One change of the selected provider's connection, given the client and the provider.
    using Mutation = std::function<QCoro::Task<void>(APIClient*, QString)>;

    NativeMailSettings(AppState& state, APIClient& client, QWidget* parent = nullptr);
    ~NativeMailSettings() override;

    /// The last list the service sent.
    const std::vector<MailConnection>& connections() const { return m_connections; }
    /// The provider shown, "gmail" or "outlook".
    const QString& selected() const { return m_selected; }
    /// Shows another provider and copies its record into the editors; sends nothing.
    void setSelected(const QString& provider);
    /// The selected provider's record.
    std::optional<MailConnection> current() const;
    QString senders() const;
    QString domains() const;
    QString labels() const;
    /// "label", "archive" or "spam".
    const QString& action() const { return m_action; }
    void setAction(const QString& action);
    bool confirmAction() const { return m_confirmAction; }
    void setConfirmAction(bool confirm);

    /// Loads the connection list and fills the editors; a failure is shown and keeps the list. Ends with
    /// nothing changed once `stop` is requested or the pane has gone.
    QCoro::Task<void> refresh(std::stop_token stop = {});
    /// Sends one change of the selected provider's connection, then refreshes.
    QCoro::Task<void> mutate(Mutation change);
    /// Sends the three exclusion lists, the action and the permission, then refreshes.
    QCoro::Task<void> save();
    /// Copies the selected provider's rules and action into the editors and clears the permission; nothing
    /// without a record.
    void loadFields();
    /// Takes a list as a successful refresh does.
    void showConnections(std::vector<MailConnection> connections);

Q_SIGNALS:
    /// The list, the provider, the action or the permission changed.
    void changed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    /// Lays the pane out from its values; runs once per turn of the event loop after a change.
    void relayout();
    void retranslate();
    void rebuildMoves(const std::vector<MailMoveRow>& moves);
    void endAppearance();

    AppState& m_state;
    APIClient& m_client;
    std::vector<MailConnection> m_connections;
    QString m_selected = QStringLiteral("gmail");
    QString m_action = QStringLiteral("label");
    bool m_confirmAction = false;
    /// The state of the record on screen when the first button was drawn: it decides pause or resume.
    bool m_shownPaused = false;
    /// Ends the refresh that runs while the pane is on screen.
    std::optional<std::stop_source> m_appearance;

    BrandSegments<QString>* m_provider = nullptr;
    QWidget* m_connection = nullptr;
    BrandLabel* m_heading = nullptr;
    BrandLabel* m_stateLine = nullptr;
    SettingsLabel* m_awaiting = nullptr;
    BrandLabel* m_error = nullptr;
    BrandActionButton* m_manage = nullptr;
    QWidget* m_controls = nullptr;
    BrandActionButton* m_pause = nullptr;
    BrandActionButton* m_disconnect = nullptr;
    std::vector<BrandLabel*> m_statistics;
    QPlainTextEdit* m_senders = nullptr;
    QPlainTextEdit* m_domains = nullptr;
    QPlainTextEdit* m_labels = nullptr;
    BrandMenu<QString>* m_actionMenu = nullptr;
    QWidget* m_permission = nullptr;
    BrandSwitch* m_permissionSwitch = nullptr;
    SettingsLabel* m_permissionLabel = nullptr;
    BrandActionButton* m_save = nullptr;
    QWidget* m_moves = nullptr;
    QVBoxLayout* m_moveRows = nullptr;
    std::vector<MailMoveRow> m_shownMoves;
    /// Counts the recent moves beyond the page the pane lists.
    BrandLabel* m_moreMoves = nullptr;
    BrandActionButton* m_refresh = nullptr;
};

} // namespace lorvane
