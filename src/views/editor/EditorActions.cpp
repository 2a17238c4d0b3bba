/*
 * Builds two rows of action controls, one for pasting a result back and one for running, stopping
 * and using it, and keeps both in line with the state. Each followed change of AppState leads to a
 * refresh, which gathers a snapshot, lets EditorActionsRules::layout decide what is shown and
 * enabled, and applies the answer to the widgets. Clicks and shortcuts go the other way: they call
 * operations of the state, and the resulting changes come back through refresh. The widgets make
 * no layout decisions of their own.
 */
#include "views/editor/EditorActions.h"

#include "views/ViewBinding.h"
#include "views/brand/palette/TypeScale.h"
#include "views/options/ZezurezezOptions.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/editor/ExportButton.h"
#include "views/editor/StatusLabel.h"
#include "views/editor/SymbolActionButton.h"

#include "core/Localization.h"
#include "session/state/AppState.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

namespace lorvane {

namespace {

// The button starts without a title; refresh gives it one through setTitle. Its fixed size policy
// holds it to its size hint, leaving spare width to the row's stretch.
BrandActionButton* actionButton(const QString& name, bool primary, QWidget* parent)
{
    auto* button = new BrandActionButton(QString(), primary, parent);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// Refresh runs on every input change, so an unchanged title returns early and costs no new layout.
// The accessible name is set with the text, so the two stay the same.
void setTitle(QAbstractButton* button, const QString& title)
{
    if (button->text() == title)
        return;
    button->setText(title);
    button->setAccessibleName(title);
    button->updateGeometry();
}

} // namespace

EditorActions::EditorActions(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("editorActions"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, kTopPadding, 0, 0);
    column->setSpacing(kSpacing);

    // A widget of its own, so that note and button disappear together and the column closes up
    // when the row is hidden.
    m_replaceRow = new QWidget(this);
    m_replaceRow->setObjectName(QStringLiteral("replaceRow"));
    auto* replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    replaceRow->setSpacing(kRowSpacing);
    m_replaceNote = new BrandLabel(QString(), Brand::font(TypeScale::kCaption), &Brand::mutedInk, m_replaceRow);
    m_replaceNote->setObjectName(QStringLiteral("replaceNote"));
    m_replaceNote->setElided(true);
    replaceRow->addWidget(m_replaceNote);
    replaceRow->addStretch(1);
    m_replace = actionButton(QStringLiteral("replaceButton"), false, m_replaceRow);
    connect(m_replace, &QPushButton::clicked, this, [this] {
        // The paste runs on; its outcome comes back as the state's status or error.
        QCoro::Task<void> replacing = m_state.replaceInSource();
        Q_UNUSED(replacing);
    });
    replaceRow->addWidget(m_replace);
    column->addWidget(m_replaceRow);

    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("actionRow"));
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowSpacing);
    m_options = new ZezurezezOptions(m_state, actions);
    row->addWidget(m_options);
    m_status = new StatusLabel(kStatusLines, actions);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setFont(Brand::font(TypeScale::kCaption));
    row->addWidget(m_status);
    // Hidden widgets take no space in a Qt layout, so this stretch keeps whichever buttons are
    // shown at the trailing edge.
    row->addStretch(1);

    m_copy = new SymbolActionButton(QStringLiteral("doc.on.doc"), false, actions);
    m_copy->setObjectName(QStringLiteral("copyButton"));
    connect(m_copy, &QPushButton::clicked, this, [this] { m_state.copyResult(); });
    row->addWidget(m_copy);
    m_export = new ExportButton(m_state, actions);
    row->addWidget(m_export);

    m_retry = actionButton(QStringLiteral("retryButton"), true, actions);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        // Letting the task object go at the end of the handler does not cancel the work: a QCoro
        // coroutine starts at once and runs on after its Task is destroyed.
        QCoro::Task<void> running = m_state.run();
        Q_UNUSED(running);
    });
    row->addWidget(m_retry);
    m_stop = actionButton(QStringLiteral("stopButton"), false, actions);
    connect(m_stop, &QPushButton::clicked, this, [this] {
        // The stop is a replaceable callable of the state; while none is set, a click does
        // nothing.
        if (m_state.requestStop)
            m_state.requestStop();
    });
    row->addWidget(m_stop);

    m_transfer = actionButton(QStringLiteral("transferButton"), false, actions);
    connect(m_transfer, &QPushButton::clicked, this, &EditorActions::transfer);
    row->addWidget(m_transfer);
    m_primary = actionButton(QStringLiteral("primaryButton"), true, actions);
    // Shared by the button and both shortcuts, so every way of starting a run passes the same
    // test.
    const auto run = [this] {
        // The shortcut obeys the same rules as the button: only while it is shown and enabled.
        if (!m_primary->isVisible() || !m_primary->isEnabled())
            return;
        QCoro::Task<void> running = m_state.run();
        Q_UNUSED(running);
    };
    connect(m_primary, &QPushButton::clicked, this, run);
    m_runShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), m_primary);
    m_runShortcut->setContext(Qt::WindowShortcut);
    connect(m_runShortcut, &QShortcut::activated, this, run);
    // Qt reports the main Return key and the keypad's Enter key as different keys, so each needs
    // its own shortcut.
    m_runShortcutKeypad = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), m_primary);
    m_runShortcutKeypad->setContext(Qt::WindowShortcut);
    connect(m_runShortcutKeypad, &QShortcut::activated, this, run);
    row->addWidget(m_primary);
    column->addWidget(actions);

    // Connected last, because refresh uses the widgets built above.
    follow(this, [this] { refresh(); })
        .on(&m_state, &AppState::modeChanged, &AppState::pendingChanged, &AppState::busyChanged,
            &AppState::statusChanged, &AppState::capturingChanged, &AppState::resultChanged,
            &AppState::showOriginalChanged, &AppState::selectedDraftChanged, &AppState::inputChanged,
            &AppState::languageChanged, &AppState::selectionSourceChanged, &AppState::replacingChanged);
}

EditorActionsRules::Snapshot EditorActions::snapshot() const
{
    EditorActionsRules::Snapshot state;
    state.mode = m_state.mode();
    state.pending = m_state.pending().has_value();
    state.busy = m_state.busy();
    state.status = m_state.status();
    state.capturing = m_state.capturing();
    state.hasRewrite = m_state.hasRewrite();
    // Filled in before displayedEmpty, which reads it. With the original on show and 12 words, the
    // result is false without converting the document; with 0 words, or with the original not on
    // show, the document's own text decides.
    state.wordCount = m_state.wordCount();
    state.overLength = m_state.lengthNotice().has_value();
    // A text with words is not empty: the shown text is converted only when it has none, not per keystroke.
    state.displayedEmpty =
        !(m_state.showOriginal() && state.wordCount > 0) && m_state.displayedDocument().text().isEmpty();
    state.language = m_state.language();
    const std::optional<SelectionSource> replaceable = m_state.replaceableSelection();
    state.replaceable = replaceable.has_value();
    // True also when there is no selection to replace; false only for a replaceable selection that
    // does not paste back.
    state.pastesBack = !replaceable || replaceable->pastesBack;
    return state;
}

void EditorActions::refresh()
{
    const EditorActionsRules::Layout shown = EditorActionsRules::layout(snapshot());

    m_replaceRow->setVisible(shown.replaceRow);
    m_replaceNote->setText(lorvane::tr(shown.replaceNote));
    m_replace->setVisible(shown.replaceButton);
    // The label may be elided, so the tooltip carries the whole note.
    m_replaceNote->setToolTip(m_replaceNote->text());
    // Named even while its row is away: assistive technology lists hidden controls too.
    const auto source = m_state.replaceableSelection();
    setTitle(m_replace, source ? lorvane::tr(QStringLiteral("Replace in")) + QLatin1Char(' ') + source->applicationName
                               : lorvane::tr(QStringLiteral("Replace in")));
    m_replace->setToolTip(lorvane::tr(QStringLiteral("Paste the result over the selected text.")));

    m_options->setVisible(shown.options);
    m_options->setEnabled(shown.optionsEnabled);
    m_status->setVisible(shown.statusShown);
    m_status->setText(shown.statusShown ? lorvane::tr(m_state.status()) : QString());
    m_copy->setVisible(shown.copy);
    m_copy->setHelp(lorvane::tr(QStringLiteral("Copy result")));
    m_export->setVisible(shown.exportButton);

    m_retry->setVisible(shown.retry);
    setTitle(m_retry, lorvane::tr(QStringLiteral("Retry")));
    // A stop that takes effect takes its button away: the keyboard goes back to the text, rather than on to
    // whichever control follows the button. The window may be behind the stop's question meanwhile.
    if ((!shown.stop || !shown.stopEnabled) && window()->focusWidget() == m_stop) {
        // Focus moves only to a text view that belongs to this window and is not hidden within it;
        // otherwise it is left alone.
        QWidget* text = m_state.editorHistory().textView();
        if (text->isVisibleTo(window()) && window()->isAncestorOf(text))
            text->setFocus(Qt::OtherFocusReason);
    }
    // Must come after the focus check above: Qt takes the focus from a widget as it is hidden or
    // disabled, and the check would then no longer find it on this button.
    m_stop->setVisible(shown.stop);
    m_stop->setEnabled(shown.stopEnabled);
    setTitle(m_stop, lorvane::tr(QStringLiteral("Stop process")));
    m_transfer->setVisible(shown.transfer);
    m_transfer->setEnabled(shown.transferEnabled);
    // While hidden, the button keeps its last title; the refresh that shows it again sets the
    // current one.
    if (shown.transfer)
        setTitle(m_transfer, lorvane::tr(shown.transferTitle));
    m_primary->setVisible(shown.primary);
    m_primary->setEnabled(shown.primaryEnabled);
    if (shown.primary)
        setTitle(m_primary, lorvane::tr(shown.primaryTitle));
}

// Prepares the state for the tool that follows from the current mode, then runs it. The order
// matters: a refused preparation returns before any run starts.
void EditorActions::transfer()
{
    if (!m_transfer->isEnabled())
        return;
    // The refusal, when there is one, is already the state's error text.
    if (!m_state.prepareTransfer(EditorActionsRules::transferTarget(m_state.mode())))
        return;
    QCoro::Task<void> running = m_state.run();
    Q_UNUSED(running);
}

// Refresh translates the titles, notes and tooltips itself, so a language change needs no separate
// pass over the widgets.
void EditorActions::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

} // namespace lorvane
