/*
 * Shows two permissions, the local data with its clear button, and the account's security notes.
 * The readings live in the shared SettingsModel: a row's button asks the model for a fresh check,
 * and the row then reads the result back through its `granted` function. PrivacyPane listens to
 * the state, the model and the language preference, and answers a change with one refresh() that
 * updates both rows and decides whether clearing is allowed. The clear button deletes nothing
 * itself but asks the model for a confirmation.
 */
#include "settings/panes/PrivacyPane.h"

#include "settings/controls/DestructiveButton.h"
#include "settings/controls/SettingsGroup.h"
#include "settings/controls/SettingsLabel.h"
#include "settings/window/SettingsModel.h"
#include "settings/controls/WebRow.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "session/state/AppState.h"
#include "views/ViewBinding.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/palette/TypeScale.h"
#include "views/history/SymbolMark.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace lorvane {

namespace {

constexpr int kPrivacyLinesSpacing = 5;
constexpr int kPermissionDividerSpace = 16;
constexpr int kNoteSpace = 10;
constexpr int kButtonSpace = 14;
constexpr int kClipboardSymbolSize = 14;

} // namespace

// The three texts are kept as keys, not as translations, and the labels start empty; refresh()
// translates them each time, which is how a row follows a change of language.
PermissionRow::PermissionRow(const QString& titleKey, const QString& detailKey, const QString& hintKey,
                             std::function<bool()> granted, std::function<void()> check, QWidget* parent)
    : QWidget(parent), m_titleKey(titleKey), m_detailKey(detailKey), m_hintKey(hintKey), m_granted(std::move(granted)),
      m_check(std::move(check))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    m_symbol = new SymbolMark(QStringLiteral("circle.dashed"), kSymbolSize, Brand::mutedInk, this);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(kPrivacyLinesSpacing);
    m_title = new BrandLabel(QString(), Brand::font(14, QFont::Medium), Brand::lineInk, this);
    m_title->setObjectName(QStringLiteral("permissionTitle"));
    lines->addWidget(m_title);
    m_detail = new BrandLabel(QString(), Brand::font(TypeScale::kCaption), Brand::mutedInk, this);
    m_detail->setObjectName(QStringLiteral("permissionDetail"));
    m_detail->setWordWrap(true);
    lines->addWidget(m_detail);
    m_status = new BrandLabel(QString(), Brand::font(TypeScale::kCaption, QFont::Medium), Brand::mutedInk, this);
    m_status->setObjectName(QStringLiteral("permissionStatus"));
    lines->addWidget(m_status);
    m_hint = new BrandLabel(QString(), Brand::font(TypeScale::kCaption), Brand::lineInk, this);
    m_hint->setObjectName(QStringLiteral("permissionHint"));
    m_hint->setWordWrap(true);
    m_hint->hide();
    lines->addWidget(m_hint);
    row->addLayout(lines, 1);
    m_button = new BrandActionButton(QString(), false, this);
    m_button->setObjectName(QStringLiteral("permissionCheckButton"));
    // m_checked is set before the check, because the check may change the model and so refresh
    // this row through the pane while it is still running. The refresh() at the end is needed for
    // a check that finds the same reading: no change signal has to come then, yet the hint must
    // appear.
    connect(m_button, &QPushButton::clicked, this, [this] {
        m_checked = true;
        m_check();
        refresh();
    });
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    // Has to stay last, since refresh() uses the symbol, all four labels and the button.
    refresh();
}

// The reading is taken once at the top, so the symbol, status and hint cannot disagree within one
// refresh. It does not start a new check; that is left to the button.
void PermissionRow::refresh()
{
    const bool granted = m_granted();
    m_symbol->setSymbol(granted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.dashed"),
                        granted ? Brand::successGreen : Brand::mutedInk);
    m_symbol->update();
    m_title->setText(lorvane::tr(m_titleKey));
    m_detail->setText(lorvane::tr(m_detailKey));
    m_status->setText(lorvane::tr(granted ? QStringLiteral("Granted") : QStringLiteral("Not granted")));
    m_status->setColour(granted ? Brand::successGreen : Brand::mutedInk);
    m_hint->setText(lorvane::tr(m_hintKey));
    // Before the first click a missing permission shows only "Not granted". After it, the hint
    // appears while the permission is missing, goes when it is granted, and returns if it is lost
    // again, as m_checked stays true.
    m_hint->setVisible(m_checked && !granted);
    // The code keeps the wording of a desktop that opens its settings here; the catalogue says what the
    // button does on this one: it checks again.
    m_button->setText(lorvane::tr(QStringLiteral("Open settings")));
    // Both rows have the button; the description says whose it is.
    m_button->setAccessibleName(m_button->text());
    m_button->setAccessibleDescription(m_title->text());
    // A translated caption can be wider or narrower than the last one, so the layout is told to
    // measure the button again.
    m_button->updateGeometry();
}

// Asks isHidden() rather than isVisible(), because the latter is also false while the pane itself
// is not on screen. The answer therefore depends on what refresh() decided, not on whether the
// window is open.
bool PermissionRow::hintShown() const
{
    return !m_hint->isHidden();
}

PrivacyPane::PrivacyPane(AppState& state, SettingsModel& model, QWidget* parent)
    : SettingsPage(SettingsPane::privacy, state, model, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);

    auto* permissions = new SettingsGroup(QStringLiteral("Permissions"), this);
    permissions->setObjectName(QStringLiteral("permissionsGroup"));
    // Both rows share this check, so either button makes the same call on the model. It holds the
    // model by reference, as the two `granted` functions do, so the model must outlive the pane.
    const auto check = [&model] { model.refresh(); };
    m_screen = new PermissionRow(
        QStringLiteral("Screen capture"), QStringLiteral("Drag to select an area. Recognition happens on your Mac."),
        QStringLiteral("Lorvane could not capture the screen. Check that you are signed in to an X11 session, not "
                       "Wayland, and that no security policy of your desktop blocks screen capture."),
        [&model] { return model.screenPermission(); }, check, permissions);
    m_screen->setObjectName(QStringLiteral("screenPermissionRow"));
    permissions->addRow(m_screen);
    permissions->addDivider(kPermissionDividerSpace);
    m_selection = new PermissionRow(
        QStringLiteral("Selected text"),
        QStringLiteral("Accessibility lets the shortcut copy your selection into AI Ravizezu."),
        QStringLiteral("Lorvane could not reach other applications. Check that your window manager reports the "
                       "active window and that the X server offers the XTest extension, which sends the copy "
                       "shortcut."),
        [&model] { return model.selectionPermission(); }, check, permissions);
    m_selection->setObjectName(QStringLiteral("selectionPermissionRow"));
    permissions->addRow(m_selection);
    column->addWidget(permissions);

    auto* local = new SettingsGroup(QStringLiteral("Local data"), this);
    local->setObjectName(QStringLiteral("localDataGroup"));
    // The symbol and its text need a widget around them, because addRow() is given a single widget
    // for the whole line.
    auto* readLine = new QWidget(local);
    auto* read = new QHBoxLayout(readLine);
    read->setContentsMargins(0, 0, 0, 0);
    read->setSpacing(6);
    read->addWidget(new SymbolMark(QStringLiteral("doc.on.clipboard"), kClipboardSymbolSize, Brand::lineInk, readLine),
                    0, Qt::AlignVCenter);
    auto* readText = new SettingsLabel(QStringLiteral("Only your explicit selection or pasted text is read."),
                                       Brand::font(TypeScale::kCallout), Brand::lineInk, readLine);
    readText->setWordWrap(true);
    read->addWidget(readText, 1);
    local->addRow(readLine);
    local->addSpacing(kNoteSpace);
    auto* drafts = new SettingsLabel(
        QStringLiteral("Drafts are encrypted on this Mac. Drafts older than 30 days are removed when Lorvane opens."),
        Brand::font(TypeScale::kCaption), Brand::mutedInk, local);
    drafts->setWordWrap(true);
    local->addRow(drafts);
    local->addSpacing(kButtonSpace);
    m_clear = new DestructiveButton(QStringLiteral("Clear saved drafts and history"), local);
    m_clear->setObjectName(QStringLiteral("clearSavedWorkButton"));
    // The window asks first; only its confirmation clears anything.
    connect(m_clear, &QPushButton::clicked, this, [this] { this->model().setConfirmClear(true); });
    // The stretch takes the spare width, so the button keeps its own size at the left. As this is
    // a layout and not a widget, it goes in through rows() instead of addRow().
    auto* clearRow = new QHBoxLayout;
    clearRow->addWidget(m_clear);
    clearRow->addStretch(1);
    local->rows()->addLayout(clearRow);
    column->addWidget(local);

    auto* security = new SettingsGroup(QStringLiteral("Account security"), this);
    security->setObjectName(QStringLiteral("accountSecurityGroup"));
    auto* keyring = new SettingsLabel(QStringLiteral("Sign-in credentials are stored in macOS Keychain. Manage "
                                                     "connected devices on the website."),
                                      Brand::font(TypeScale::kCallout), Brand::mutedInk, security);
    keyring->setObjectName(QStringLiteral("credentialsNote"));
    keyring->setWordWrap(true);
    security->addRow(keyring);
    security->addSpacing(kButtonSpace);
    auto* devices = WebRow::page(QStringLiteral("Devices"), QStringLiteral("/account/devices"), security);
    devices->setObjectName(QStringLiteral("devicesRow"));
    security->addRow(devices);
    column->addWidget(security);

    // Account, pending job and capture decide whether clearing is allowed, and the two permission
    // signals concern the rows. The language preference is listed because PermissionRow translates
    // its texts only in refresh(); without it the rows would keep the old language.
    follow(this, [this] { refresh(); })
        .on(&state, &AppState::accountChanged, &AppState::pendingChanged, &AppState::capturingChanged)
        .on(&model, &SettingsModel::screenPermissionChanged, &SettingsModel::selectionPermissionChanged)
        .onPreferences({Preferences::kUiLanguage});
}

// Takes plain values and touches no widget, so the rule can be asked without a pane. Signed in
// with a job still pending, canClear(true, true, false) gives false.
bool PrivacyPane::canClear(bool signedIn, bool pending, bool capturing)
{
    return signedIn && !pending && !capturing;
}

void PrivacyPane::refresh()
{
    m_screen->refresh();
    m_selection->refresh();
    // Only the presence of an account and of a pending job counts here, not what they contain.
    m_clear->setEnabled(canClear(state().account().has_value(), state().pending().has_value(), state().capturing()));
}

} // namespace lorvane
