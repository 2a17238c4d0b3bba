#pragma once

#include "settings/window/SettingsPage.h"

#include "core/style/StyleProfile.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <optional>
#include <stop_token>

class QVBoxLayout;

namespace lorvane {

class BrandLabel;
class BrandPopup;
class StyleBuilder;
class StyleCard;
struct StyleDraft;

/// The "My style" pane: the page's one message, a card for each of the account's style guides as the
/// service lists them for this page, and the sample builder. It refreshes the guides each time it is shown
/// and, while a guide is being built, asks again every 2.2 seconds until none is (never two requests of its
/// own at once, and not while it is hidden). Guides are approved and deleted from their cards, deleting after
/// a confirmation; the builder sends the gathered samples to build a new guide.
///
/// The page's message, the request in flight and the open confirmation are the page's own and go with it;
/// a reply that arrives after the page went changes none of them.
class StylePage : public SettingsPage
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 22;

    /// Refreshes the page's guides (`AppState::refreshStylePage` unless replaced).
    using Refresh = std::function<QCoro::Task<void>()>;
    /// Waits `seconds` unless `stop` is requested first (`AppState::sleep` unless replaced).
    using Wait = std::function<QCoro::Task<bool>(double seconds, std::stop_token stop)>;

    StylePage(AppState& state, SettingsModel& model, QWidget* parent = nullptr);
    ~StylePage() override;

    /// Replace how the page refreshes and waits; the gallery shows pages that never reach the service, and
    /// tests step the poll's waits themselves.
    void setRefresh(Refresh refresh);
    void setWait(Wait wait);

    /// The page's message as an English key; empty when none shows.
    const QString& notice() const { return m_notice; }
    /// Whether a build request is in flight.
    bool submitting() const { return m_submitting; }
    /// Whether some guide of the page is being built.
    bool building() const;
    /// Whether the poll runs (waiting or refreshing).
    bool polling() const { return m_polling; }
    /// The revision of the guide whose delete confirmation is open.
    const std::optional<QString>& deleting() const { return m_deleting; }
    /// The open confirmation, if any.
    BrandPopup* confirmation() const;

    StyleBuilder* builder() const { return m_builder; }
    /// The cards in the page's order.
    QList<StyleCard*> cards() const;
    StyleCard* card(const QString& revision) const;

    /// "This sounds like me": approves the guide's revision, then refreshes.
    QCoro::Task<void> approve(StyleProfile profile);
    /// Deletes the guide's language, then refreshes.
    QCoro::Task<void> remove(StyleProfile profile);
    /// Opens the delete confirmation of the guide with `revision`.
    void askToDelete(const QString& revision);

    /// Asks for files in the dialog the shell handed in and adds them.
    void chooseFiles();
    /// Adds one sample per file, in order, up to the first one refused.
    void addFiles(const QList<QUrl>& urls);
    /// Adds the paste field's text as a sample; true when it was added.
    bool addPasted();
    /// Adds a sample after the sample rules; true when it was added.
    bool add(const QString& text, const QString& name);
    /// Sends the samples to build a guide.
    QCoro::Task<void> build();

Q_SIGNALS:
    void noticeChanged();
    void submittingChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    StyleDraft& draft() const;
    /// Shows `notice`: below the row of `near`, a builder control whose press it answers, else at the top of the
    /// page.
    void setNotice(const QString& notice, QWidget* near = nullptr);
    /// Shows the notice beside `near` without moving it.
    void showNear(QWidget* near);
    /// The box with the message in the interface language, or hidden without one.
    void showNotice();
    void setSubmitting(bool submitting);
    /// Cards from the state's list: updated in place, added, removed and put in the list's order.
    void refreshCards();
    void refreshEnabled();
    void closeConfirmation();
    void removeSample(const QUuid& id);
    void openPrivacyPolicy();
    void ensurePolling();
    /// Ends the poll's current wait, if it waits.
    void endPollWait();
    QCoro::Task<void> poll();
    QCoro::Task<void> refreshOnce();

    Refresh m_refresh;
    Wait m_wait;
    QString m_notice;
    bool m_submitting = false;
    std::optional<QString> m_deleting;
    QPointer<BrandPopup> m_confirmation;
    QWidget* m_noticeBox;
    BrandLabel* m_noticeText;
    QVBoxLayout* m_cardColumn;
    std::map<QString, StyleCard*> m_cards;
    StyleBuilder* m_builder;
    /// Whether the page is on screen: it refreshes and polls only then.
    bool m_shown = false;
    bool m_polling = false;
    bool m_lastBuilding = false;
    /// The language of a guide just sent to be built: its card, once listed, is brought into view, as the
    /// builder the person was looking at greys out and empties.
    std::optional<QString> m_revealLanguage;
    /// The builder control whose press is being answered, while it is.
    QPointer<QWidget> m_pressed;
    /// Ends the poll's current wait: the poll then looks again whether to go on.
    std::optional<std::stop_source> m_pollWait;
};

} // namespace lorvane
