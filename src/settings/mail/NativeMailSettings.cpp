/*
 * Shows the selected provider's mail connection and sends the user's changes to the service. The
 * records, the provider, the action and the permission are members, the exclusions live in the
 * editors; a setter that changes a value emits changed(), and relayout() then writes what
 * MailPaneRules::layout answers into widgets that build() made once. mutate() sends one change and
 * on success calls refresh(), whose list replaces the records and reloads the fields. The listing
 * begun when the pane is shown stops when it is hidden; a change already sent is not stopped.
 */
#include "settings/mail/NativeMailSettings.h"

#include "settings/controls/LightTextField.h"
#include "settings/controls/SettingsLabel.h"

#include "core/jobs/CancellationError.h"
#include "core/Localization.h"
#include "session/service/APIClient.h"
#include "session/service/MailConnectionRequests.h"
#include "session/state/AppState.h"
#include "views/ViewBinding.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/controls/BrandScrollBar.h"
#include "views/brand/controls/BrandSegments.h"
#include "views/brand/controls/BrandSwitch.h"
#include "views/brand/menus/BrandMenu.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/palette/TypeScale.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPointer>
#include <QScrollBar>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace lorvane {

namespace {

// These keys each serve twice, for the line on screen and for the accessible name of the control
// it describes, so the two cannot drift apart.
const QString kSendersKey = QStringLiteral("Excluded senders, one per line");
const QString kDomainsKey = QStringLiteral("Excluded domains, one per line");
const QString kLabelsKey = QStringLiteral("Excluded Gmail label IDs or Outlook categories, one per line");
const QString kPermissionKey =
    QStringLiteral("I explicitly allow the selected action to move future AI-flagged messages out of my inbox.");

QColor primaryInk(ColorScheme scheme)
{
    return Brand::lineInk(scheme);
}

QColor secondaryInk(ColorScheme scheme)
{
    return Brand::mutedInk(scheme);
}

QColor errorInk(ColorScheme scheme)
{
    return Brand::red(scheme);
}

// The layout installs itself on the owner, which must not have one yet.
QVBoxLayout* stack(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Made without a parent: the layout it is added to gives it one, and with it an owner. The same
// holds for the lines, buttons and editors made below.
BrandLabel* textLine(qreal size, BrandLabel::Colour colour, const QString& name, QFont::Weight weight = QFont::Normal)
{
    auto* label = new BrandLabel(QString(), Brand::font(size, weight), std::move(colour));
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

SettingsLabel* keyLine(const QString& key, qreal size, BrandLabel::Colour colour, const QString& name)
{
    auto* label = new SettingsLabel(key, Brand::font(size), std::move(colour));
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// The text comes later: from retranslate() where it is fixed, from relayout() for the pause
// button, from rebuildMoves() for the restore buttons.
BrandActionButton* button(const QString& name)
{
    auto* pressed = new BrandActionButton(QString(), false);
    pressed->setObjectName(name);
    return pressed;
}

QPlainTextEdit* exclusionEditor(const QString& name)
{
    auto* editor = new QPlainTextEdit;
    editor->setObjectName(name);
    // Tab moves on to the next control instead of typing a tab, so the keyboard can leave the
    // editor.
    editor->setTabChangesFocus(true);
    LightTextField::apply(editor);
    // The field's padding is the whole inset: without the document's own margin two entries fit before the
    // editor scrolls, and it scrolls with the house's slim bar.
    editor->document()->setDocumentMargin(0);
    BrandScrollBar::apply(editor->verticalScrollBar());
    editor->setFixedHeight(NativeMailSettings::kEditorHeight);
    return editor;
}

} // namespace

// The order matters: retranslate() and relayout() write to widgets that build() has to have made.
NativeMailSettings::NativeMailSettings(AppState& state, APIClient& client, QWidget* parent)
    : QWidget(parent), m_state(state), m_client(client)
{
    setObjectName(QStringLiteral("nativeMailSettings"));
    build();
    retranslate();
    follow(this, [this] { relayout(); }).on(this, &NativeMailSettings::changed);
}

NativeMailSettings::~NativeMailSettings()
{
    // Asks a listing still under way to stop before the widget goes.
    endAppearance();
}

void NativeMailSettings::build()
{
    QVBoxLayout* column = stack(this, kSpacing);

    m_provider = new BrandSegments<QString>(QString(), m_selected, MailPaneRules::providerChoices(), this);
    m_provider->setObjectName(QStringLiteral("mailProviderSwitch"));
    connect(m_provider, &BrandSegmentsBar::chosen, this, [this] { setSelected(m_provider->selection()); });
    column->addWidget(m_provider);

    // Holds everything that needs a record, so one call hides it all. The provider switch and the
    // refresh button stay outside it, as they are needed to reach a record when there is none.
    m_connection = new QWidget(this);
    m_connection->setObjectName(QStringLiteral("mailConnection"));
    QVBoxLayout* record = stack(m_connection, kSpacing);
    m_heading = textLine(TypeScale::kHeadline, primaryInk, QStringLiteral("mailHeading"), QFont::DemiBold);
    record->addWidget(m_heading);
    m_stateLine = textLine(TypeScale::kBody, secondaryInk, QStringLiteral("mailState"));
    record->addWidget(m_stateLine);
    m_awaiting = keyLine(QStringLiteral("This connection is awaiting provider configuration and review."),
                         TypeScale::kCallout, primaryInk, QStringLiteral("mailAwaitingReview"));
    record->addWidget(m_awaiting);
    m_error = textLine(TypeScale::kCaption, errorInk, QStringLiteral("mailConnectionError"));
    record->addWidget(m_error);
    m_manage = button(QStringLiteral("manageMailButton"));
    connect(m_manage, &QAbstractButton::clicked, this, [this] {
        QUrl page = m_client.origin();
        page.setPath(QStringLiteral("/connections"));
        QDesktopServices::openUrl(page);
    });
    record->addWidget(m_manage, 0, Qt::AlignLeft);
    record->addWidget(keyLine(QStringLiteral("Reading your mailbox requires separate permission. Signing in with "
                                             "Google does not connect Gmail."),
                              TypeScale::kCaption, secondaryInk, QStringLiteral("mailPermissionNote")));

    // A second shell inside the first, hidden alone for a disconnected connection: heading, state
    // and the button to manage connections then stay on view.
    m_controls = new QWidget(m_connection);
    m_controls->setObjectName(QStringLiteral("mailControls"));
    QVBoxLayout* controls = stack(m_controls, kSpacing);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonSpacing);
    m_pause = button(QStringLiteral("pauseMailButton"));
    connect(m_pause, &QAbstractButton::clicked, this, [this] {
        // The button does what it read when it was drawn, whatever a refresh brought meanwhile.
        if (m_shownPaused)
            mutate(
                [](APIClient* client, QString provider) { return MailConnectionRequests::resume(client, provider); });
        else
            mutate([](APIClient* client, QString provider) { return MailConnectionRequests::pause(client, provider); });
    });
    buttons->addWidget(m_pause);
    m_disconnect = button(QStringLiteral("disconnectMailButton"));
    connect(m_disconnect, &QAbstractButton::clicked, this, [this] {
        mutate(
            [](APIClient* client, QString provider) { return MailConnectionRequests::disconnect(client, provider); });
    });
    buttons->addWidget(m_disconnect);
    buttons->addStretch(1);
    controls->addLayout(buttons);

    // One label for each period. relayout() matches labels and lines by index, so both have to be
    // made from kPeriods in its order.
    for (const QString& period : MailPaneRules::kPeriods) {
        BrandLabel* line = textLine(TypeScale::kCaption, primaryInk, QStringLiteral("mailStatistics") + period);
        m_statistics.push_back(line);
        controls->addWidget(line);
    }

    const auto addEditor = [&](const QString& key, const QString& name) {
        controls->addWidget(keyLine(key, TypeScale::kCaption, primaryInk, name + QStringLiteral("Label")));
        QPlainTextEdit* editor = exclusionEditor(name);
        controls->addWidget(editor);
        return editor;
    };
    m_senders = addEditor(kSendersKey, QStringLiteral("excludedSendersEditor"));
    m_domains = addEditor(kDomainsKey, QStringLiteral("excludedDomainsEditor"));
    m_labels = addEditor(kLabelsKey, QStringLiteral("excludedLabelsEditor"));

    // Starts with "label" alone, as no record is known yet; relayout() offers the other actions
    // once a record allows them.
    m_actionMenu =
        new BrandMenu<QString>(QString(), m_action, MailPaneRules::actionChoices(false), QStringLiteral("tag"));
    m_actionMenu->setObjectName(QStringLiteral("mailActionMenu"));
    connect(m_actionMenu, &BrandMenuButton::chosen, this, [this] { setAction(m_actionMenu->selection()); });
    controls->addWidget(m_actionMenu, 0, Qt::AlignLeft);

    // The permission is a sentence the user must be able to read whole: it wraps beside the switch, which the
    // switch's own one-line label would not.
    m_permission = new QWidget(m_controls);
    m_permission->setObjectName(QStringLiteral("mailPermission"));
    auto* permission = new QHBoxLayout(m_permission);
    permission->setContentsMargins(0, 0, 0, 0);
    permission->setSpacing(BrandSwitchStyle::kSpacing);
    m_permissionLabel = keyLine(kPermissionKey, TypeScale::kCaption, primaryInk, QStringLiteral("mailPermissionLabel"));
    permission->addWidget(m_permissionLabel, 1);
    m_permissionSwitch = new BrandSwitch(QString(), m_permission);
    m_permissionSwitch->setObjectName(QStringLiteral("mailPermissionSwitch"));
    connect(m_permissionSwitch, &QAbstractButton::toggled, this, &NativeMailSettings::setConfirmAction);
    permission->addWidget(m_permissionSwitch, 0, Qt::AlignVCenter);
    controls->addWidget(m_permission);

    m_save = button(QStringLiteral("saveMailButton"));
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
    controls->addWidget(m_save, 0, Qt::AlignLeft);

    m_moves = new QWidget(m_controls);
    m_moves->setObjectName(QStringLiteral("mailMoves"));
    m_moveRows = stack(m_moves, kSpacing);
    controls->addWidget(m_moves);
    m_moreMoves = textLine(TypeScale::kCaption, secondaryInk, QStringLiteral("mailMoreMoves"));
    controls->addWidget(m_moreMoves);

    record->addWidget(m_controls);
    column->addWidget(m_connection);

    m_refresh = button(QStringLiteral("refreshMailButton"));
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { refresh(); });
    column->addWidget(m_refresh, 0, Qt::AlignLeft);
}

std::optional<MailConnection> NativeMailSettings::current() const
{
    // Looked up afresh at each call and returned as a copy, so the result stays valid when a new
    // list replaces m_connections.
    return MailPaneRules::current(m_connections, m_selected);
}

void NativeMailSettings::setSelected(const QString& provider)
{
    // Pressing the provider already shown must not throw away what the user typed.
    if (provider == m_selected)
        return;
    // Set before the fields are loaded, because current() finds the record by it.
    m_selected = provider;
    loadFields();
    Q_EMIT changed();
}

QString NativeMailSettings::senders() const
{
    return m_senders->toPlainText();
}

QString NativeMailSettings::domains() const
{
    return m_domains->toPlainText();
}

QString NativeMailSettings::labels() const
{
    return m_labels->toPlainText();
}

void NativeMailSettings::setAction(const QString& action)
{
    if (action == m_action)
        return;
    m_action = action;
    Q_EMIT changed();
}

void NativeMailSettings::setConfirmAction(bool confirm)
{
    if (confirm == m_confirmAction)
        return;
    // Stored before the switch is moved: the toggled signal that moving it sends comes back here,
    // finds the value equal and returns. After a click the switch already stands right and sends
    // nothing more.
    m_confirmAction = confirm;
    // The switch shows it now, not a turn later: it is also what a click on it just changed.
    m_permissionSwitch->setChecked(confirm);
    Q_EMIT changed();
}

// Copies the selected provider's record into the editors, the action and the permission, in place
// of anything typed but not saved. It runs when the provider changes and when a list arrives.
// Without a record the fields stay as they are, and relayout() hides them with the rest of the
// connection.
void NativeMailSettings::loadFields()
{
    const std::optional<MailConnection> record = current();
    if (!record)
        return;
    m_senders->setPlainText(MailPaneRules::editorText(record->rules.senders));
    m_domains->setPlainText(MailPaneRules::editorText(record->rules.domains));
    m_labels->setPlainText(MailPaneRules::editorText(record->rules.labels));
    setAction(record->action);
    // The permission is not taken over from the record but asked for anew: with "archive" loaded,
    // the save button stays disabled until the switch is turned on again.
    setConfirmAction(false);
}

void NativeMailSettings::showConnections(std::vector<MailConnection> connections)
{
    m_connections = std::move(connections);
    loadFields();
    // Emitted here in any case, as loadFields() emits only where the action or the permission
    // changed, and a new list can differ in its state, statistics or moves alone.
    Q_EMIT changed();
}

QCoro::Task<void> NativeMailSettings::refresh(std::stop_token stop)
{
    // The widget may be deleted while the request is awaited; after that only locals such as this
    // pointer and the token may be touched until it has been checked.
    QPointer<NativeMailSettings> self(this);
    try {
        MailConnections list = co_await MailConnectionRequests::list(&m_client, stop);
        // The token is asked as well as the pointer: a pane that was hidden still exists, and an
        // answer to its earlier visit must not overwrite the fields of a later one. A call without
        // a token is never stopped this way.
        if (self && !stop.stop_requested())
            showConnections(std::move(list.connections));
    } catch (...) {
        // A list cut short by a sign-in or sign-out is a failure like any other; one the pane's going stopped
        // says nothing.
        if (self && !stop.stop_requested())
            m_state.handle(std::current_exception());
    }
}

// Runs one change for the selected provider, reports a failure through the state and fetches the
// list again on success. The change is taken by value, so that the function and all it captured
// live in this coroutine's frame for as long as the request runs.
QCoro::Task<void> NativeMailSettings::mutate(Mutation change)
{
    QPointer<NativeMailSettings> self(this);
    // Guarded apart from the pane, since a cancellation is reported even when the pane has gone,
    // and then only if the state is still there.
    QPointer<AppState> state(&m_state);
    bool done = false;
    try {
        // The provider is handed over as the call is made, so choosing another one while the
        // request runs does not redirect it.
        co_await change(&m_client, m_selected);
        done = true;
    } catch (const CancellationError&) {
        // Cut short by a sign-in or sign-out, which may also have taken the pane away: the change the person
        // asked for did not happen, and the window says so.
        if (state)
            state->handle(std::current_exception());
    } catch (...) {
        if (self)
            m_state.handle(std::current_exception());
    }
    // Reached with done false after a failure, which leaves the list and the user's unsaved fields
    // alone. The pane may have gone during the request, hence the second test.
    if (done && self)
        co_await refresh();
}

// Hands the fields to mutate() as one more change, so that saving shares its failure handling and
// the refresh that follows.
QCoro::Task<void> NativeMailSettings::save()
{
    // Not a coroutine itself: the lists are read from the editors now, and the change owns them from here.
    MailRules rules{MailPaneRules::exclusionList(senders()), MailPaneRules::exclusionList(domains()),
                    MailPaneRules::exclusionList(labels())};
    Mutation change = [rules = std::move(rules), action = m_action, confirm = m_confirmAction](APIClient* client,
                                                                                               QString provider) {
        return MailConnectionRequests::saveSettings(client, std::move(provider), rules, action, confirm);
    };
    return mutate(std::move(change));
}

// Writes the whole pane from the members each time, whichever of them changed, so no caller has to
// know which widgets a value affects.
void NativeMailSettings::relayout()
{
    const std::optional<MailConnection> record = current();
    const MailPaneLayout shown =
        MailPaneRules::layout(record, m_selected, m_action, m_confirmAction, QLocale(L10n::language()));
    m_provider->setSelection(m_selected);
    m_connection->setVisible(shown.connectionShown);
    m_heading->setText(shown.heading);
    m_stateLine->setText(lorvane::tr(shown.stateKey));
    m_awaiting->setVisible(shown.awaitingReview);
    m_error->setVisible(shown.errorKey.has_value());
    m_error->setText(shown.errorKey ? lorvane::tr(*shown.errorKey) : QString());
    m_controls->setVisible(shown.controlsShown);
    // Kept in step with the text on the next line: the click handler picks resume or pause by this
    // value, not by the record.
    m_shownPaused = shown.paused;
    m_pause->setText(lorvane::tr(shown.paused ? QStringLiteral("Resume") : QStringLiteral("Pause")));
    // Without controls to show, the layout has no lines while the labels remain; those past its
    // end are emptied.
    for (size_t i = 0; i < m_statistics.size(); ++i)
        m_statistics[i]->setText(i < shown.statistics.size() ? shown.statistics[i] : QString());
    // The choices go in before the selection, so that an action which has just become available is
    // on the menu when it is selected.
    m_actionMenu->setChoices(MailPaneRules::actionChoices(shown.actionsAvailable));
    m_actionMenu->setSelection(m_action);
    m_permission->setVisible(shown.permissionShown);
    // The member already has this value, so a toggled signal sent from here ends in
    // setConfirmAction() without another changed().
    m_permissionSwitch->setChecked(m_confirmAction);
    m_save->setEnabled(shown.saveEnabled);
    // Rows are made again only when an identifier, a date or an action differs. This runs on every
    // change, a turn of the permission switch included, and new rows would each time take the
    // focus from a restore button.
    if (shown.moves != m_shownMoves)
        rebuildMoves(shown.moves);
    // An empty list takes no room, not even the spacing around it.
    m_moves->setVisible(!shown.moves.empty());
    m_moreMoves->setVisible(shown.moreMoves > 0);
    m_moreMoves->setText(shown.moreMoves > 0 ? lorvane::tr(QStringLiteral("More moves not shown:")) +
                                                   QLatin1Char(' ') + QLocale(L10n::language()).toString(shown.moreMoves)
                                             : QString());
}

void NativeMailSettings::rebuildMoves(const std::vector<MailMoveRow>& moves)
{
    m_shownMoves = moves;
    // Taking the first item until none is left empties the layout; takeAt() then returns null and
    // ends the loop.
    while (QLayoutItem* item = m_moveRows->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            // Later: the row's button may be what is being clicked now.
            row->deleteLater();
        }
        // takeAt() hands the item over to the caller, and a layout item does not own its widget,
        // so the two are disposed of separately.
        delete item;
    }
    for (const MailMoveRow& move : moves) {
        auto* row = new QWidget(m_moves);
        row->setObjectName(QStringLiteral("mailMoveRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kButtonSpacing);
        auto* date = new BrandLabel(move.date, Brand::font(TypeScale::kCaption), secondaryInk, row);
        date->setObjectName(QStringLiteral("mailMoveDate"));
        line->addWidget(date);
        auto* action = new BrandLabel(lorvane::tr(move.actionKey), Brand::font(TypeScale::kCaption), primaryInk, row);
        action->setObjectName(QStringLiteral("mailMoveAction"));
        line->addWidget(action);
        BrandActionButton* restore = button(QStringLiteral("restoreMailButton"));
        restore->setText(lorvane::tr(QStringLiteral("Restore to inbox")));
        restore->setParent(row);
        // Copied for the click, which comes long after the list this row was made from may have
        // been replaced.
        const QString id = move.id;
        connect(restore, &QAbstractButton::clicked, this, [this, id] {
            mutate([id](APIClient* client, QString provider) {
                return MailConnectionRequests::restore(client, provider, id);
            });
        });
        line->addWidget(restore);
        line->addStretch(1);
        m_moveRows->addWidget(row);
        // At once, not a turn later as a widget added to a shown layout is.
        row->show();
    }
}

// Writes the texts that depend on the language alone. Those that depend on the record as well are
// relayout()'s, and the lines made by keyLine() translate themselves.
void NativeMailSettings::retranslate()
{
    m_provider->setTitle(lorvane::tr(QStringLiteral("Mail")));
    m_manage->setText(lorvane::tr(QStringLiteral("Manage mail connections")));
    m_disconnect->setText(lorvane::tr(QStringLiteral("Disconnect")));
    m_actionMenu->setTitle(lorvane::tr(QStringLiteral("For AI-like signals")));
    m_save->setText(lorvane::tr(QStringLiteral("Save exclusions and action")));
    m_refresh->setText(lorvane::tr(QStringLiteral("Refresh")));
    m_senders->setAccessibleName(lorvane::tr(kSendersKey));
    m_domains->setAccessibleName(lorvane::tr(kDomainsKey));
    m_labels->setAccessibleName(lorvane::tr(kLabelsKey));
    m_permissionSwitch->setAccessibleName(lorvane::tr(kPermissionKey));
}

void NativeMailSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window coming back from being minimised shows no new pane.
    if (event->spontaneous())
        return;
    endAppearance();
    // A stop source that was asked to stop cannot be used again, so each visit gets its own.
    m_appearance.emplace();
    refresh(m_appearance->get_token());
}

void NativeMailSettings::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The counterpart of the test in showEvent(): minimising does not stop the listing, as coming
    // back would not start another.
    if (!event->spontaneous())
        endAppearance();
}

void NativeMailSettings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    retranslate();
    // The statistics, the menu's choices and the moves are written in the language.
    m_shownMoves.clear();
    // Any moves now differ from the cleared list, so their rows are made again with new dates and
    // actions. The fields are not reloaded, and text being typed survives the change of language.
    relayout();
}

// Ends the current visit, and does nothing when there is none, so it may be called more than once.
void NativeMailSettings::endAppearance()
{
    if (m_appearance)
        m_appearance->request_stop();
    // The listing's token shares the stop state and still reports the request after the source is
    // gone.
    m_appearance.reset();
}

} // namespace lorvane
