/*
 * Builds the pane's widgets once in the constructor and leaves every text, visibility and enabled
 * state that can change to refresh(). The update buttons start tasks on the shared AppState and
 * write nothing into the labels themselves. Progress comes back through AppState's signals, which
 * the binding at the end of the constructor ties to refresh(), as it does a change of the
 * interface language. The pane keeps no copy of the update state, so what it shows is worked out
 * anew on each run.
 */
#include "settings/panes/AboutPane.h"

#include "settings/panes/AboutRules.h"
#include "settings/controls/SettingsGroup.h"
#include "settings/controls/SettingsLabel.h"
#include "settings/window/SettingsModel.h"
#include "settings/update/UpdateRules.h"
#include "settings/controls/WebRow.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "platform/ApplicationBundle.h"
#include "session/state/AppState.h"
#include "session/update/AppUpdate.h"
#include "views/ViewBinding.h"
#include "views/brand/artwork/BrandMark.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/palette/TypeScale.h"
#include "views/progress/ActivitySpinner.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace lorvane {

namespace {

// Side of the square that holds the mark, in device-independent pixels.
constexpr int kMarkSize = 64;
constexpr int kAboutHeaderSpacing = 16;
constexpr int kAboutNamesSpacing = 6;
constexpr int kRowSpacing = 12;
constexpr int kAboutLinesSpacing = 5;

} // namespace

AboutPane::AboutPane(AppState& state, SettingsModel& model, QWidget* parent)
    : SettingsPage(SettingsPane::about, state, model, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(kAboutHeaderSpacing);
    auto* mark = new BrandMark(this);
    mark->setFixedSize(kMarkSize, kMarkSize);
    header->addWidget(mark);
    auto* names = new QVBoxLayout;
    names->setSpacing(kAboutNamesSpacing);
    // This stretch and the one after the version line share the spare height equally, which keeps
    // the two lines centred beside the taller mark.
    names->addStretch(1);
    // The product's name is never translated.
    names->addWidget(new BrandLabel(QStringLiteral("Lorvane"), Brand::font(TypeScale::kTitle2, QFont::DemiBold),
                                    Brand::lineInk, this));
    // Created empty, like the other labels and buttons kept in members: refresh() writes their
    // text, so a language change needs no rebuilt widgets.
    m_version = new BrandLabel(QString(), Brand::font(TypeScale::kBody), Brand::mutedInk, this);
    m_version->setObjectName(QStringLiteral("aboutVersion"));
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(m_version);
    names->addStretch(1);
    header->addLayout(names, 1);
    column->addLayout(header);

    auto* tagline = new SettingsLabel(QStringLiteral("Your words. A little more clarity."),
                                      Brand::font(TypeScale::kTitle3), Brand::lineInk, this);
    tagline->setWordWrap(true);
    column->addWidget(tagline);

    auto* updates = new SettingsGroup(QStringLiteral("Updates"), this);
    updates->setObjectName(QStringLiteral("updatesGroup"));
    // The text column takes the spare width through its stretch factor of 1, while the spinner and
    // the buttons keep their own. A hidden widget takes no room in a box layout, so the lines
    // widen when refresh() hides the spinner or the install button.
    auto* row = new QHBoxLayout;
    row->setSpacing(kRowSpacing);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(kAboutLinesSpacing);
    // The group is the parent and deletes these widgets; the member pointers merely let refresh()
    // reach them.
    m_status = new BrandLabel(QString(), Brand::font(14, QFont::Medium), Brand::lineInk, updates);
    m_status->setObjectName(QStringLiteral("updateStatus"));
    m_status->setWordWrap(true);
    lines->addWidget(m_status);
    // Where this build cannot install a new version, how to get it, as soon as one is known.
    m_manual = new BrandLabel(QString(), Brand::font(TypeScale::kCallout), Brand::lineInk, updates);
    m_manual->setObjectName(QStringLiteral("updateManual"));
    m_manual->setWordWrap(true);
    lines->addWidget(m_manual);
    auto* rhythm = new SettingsLabel(QStringLiteral("Lorvane checks for updates when it opens and every few hours."),
                                     Brand::font(TypeScale::kCaption), Brand::mutedInk, updates);
    rhythm->setWordWrap(true);
    lines->addWidget(rhythm);
    row->addLayout(lines, 1);
    m_spinner = new ActivitySpinner(Brand::ink, updates);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_install = new BrandActionButton(QString(), true, updates);
    m_install->setObjectName(QStringLiteral("installUpdateButton"));
    connect(m_install, &QPushButton::clicked, this, [this] {
        // The card's popover in the sidebar follows the download and installation.
        this->model().setUpdatePresented(true);
        // A QCoro task starts at once and runs on when its Task object is destroyed, so dropping
        // it at the end of the handler cancels nothing. `this->` is needed because the
        // constructor's parameters `state` and `model` hide the accessors of the same names.
        QCoro::Task<void> installing = this->state().installUpdate();
        Q_UNUSED(installing);
    });
    row->addWidget(m_install, 0, Qt::AlignVCenter);
    m_check = new BrandActionButton(QString(), false, updates);
    m_check->setObjectName(QStringLiteral("checkForUpdatesButton"));
    connect(m_check, &QPushButton::clicked, this, [this] {
        QCoro::Task<void> checking = this->state().checkForUpdate(true);
        Q_UNUSED(checking);
    });
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    // The row is a layout and not a widget, so it goes straight into the group's own layout, which
    // takes ownership of it.
    updates->rows()->addLayout(row);
    column->addWidget(updates);

    auto* resources = new SettingsGroup(QStringLiteral("Resources"), this);
    resources->setObjectName(QStringLiteral("resourcesGroup"));
    auto* website = WebRow::page(QStringLiteral("Website"), QString(), resources);
    website->setObjectName(QStringLiteral("websiteRow"));
    resources->addRow(website);
    resources->addDivider(SettingsGroup::kLinkDividerSpace);
    auto* licences = new WebRow(QStringLiteral("Licenses and acknowledgements"), true, resources);
    licences->setObjectName(QStringLiteral("licencesRow"));
    // The file is looked up at each click and not while the pane is built, so notices installed in
    // the meantime are found.
    connect(licences, &QAbstractButton::clicked, this, [] {
        // Opened with the desktop's application for text; without the file there is nothing to open.
        if (const std::optional<QString> notices = AboutRules::noticesFile(QCoreApplication::applicationDirPath()))
            QDesktopServices::openUrl(QUrl::fromLocalFile(*notices));
    });
    resources->addRow(licences);
    column->addWidget(resources);

    // Must stay after the last widget is made: refresh() uses all six member pointers, and the
    // header gives them no initial value. The four signals match the four values refresh() reads
    // from AppState: the update, its phase, the lookup and the running check.
    follow(this, [this] { refresh(); })
        .on(&state, &AppState::updateChanged, &AppState::updatePhaseChanged, &AppState::updateLookupChanged,
            &AppState::checkingUpdateChanged)
        .onPreferences({Preferences::kUiLanguage});
}

// Turns an empty build text into no value before the line is put together. With version 1.4.0, a
// build text of "212" gives "Version 1.4.0 (212)", and an empty one leaves the parentheses empty.
QString AboutPane::versionLine()
{
    const QString build = ApplicationBundle::buildText();
    return AboutRules::versionLine(AboutRules::builtVersion(),
                                   build.isEmpty() ? std::nullopt : std::optional<QString>(build));
}

// Can run any number of times and after any of the bound signals, since it sets every value again
// instead of working from what changed.
void AboutPane::refresh()
{
    AppState& shown = state();
    m_version->setText(versionLine());
    m_status->setText(lorvane::tr(UpdateRules::status(shown.checkingUpdate(), shown.update(), shown.updateLookup())));
    m_spinner->setVisible(shown.checkingUpdate());
    // Asked once, so that the manual hint and the install button are decided from the same answer.
    const bool selfInstalls = AppUpdate::canInstall();
    // Needs both a known update and a build that cannot install it. Without an update the line
    // stays hidden, and so it does with one when selfInstalls is true. The text below is set in
    // either case, so it is ready when the line appears.
    m_manual->setVisible(shown.update() && !selfInstalls);
    m_manual->setText(UpdateRules::manualUpdate(ApplicationBundle::packaged()));
    m_install->setVisible(UpdateRules::offersUpdate(shown.update(), shown.updatePhase(), selfInstalls));
    m_install->setText(lorvane::tr(QStringLiteral("Update Lorvane")));
    // The translated text may be wider or narrower than the last one; this has the layout ask the
    // button for its size again.
    m_install->updateGeometry();
    // The phase counts as well as the running check, so a change of either has to lead back here.
    m_check->setEnabled(UpdateRules::checkEnabled(shown.checkingUpdate(), shown.updatePhase()));
    m_check->setText(lorvane::tr(QStringLiteral("Check for updates")));
    m_check->updateGeometry();
}

} // namespace lorvane
