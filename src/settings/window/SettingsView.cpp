#include "settings/window/SettingsView.h"

#include "settings/window/PreferenceBinding.h"
#include "settings/controls/InView.h"
#include "settings/controls/SettingsLabel.h"
#include "settings/window/SettingsModel.h"
#include "settings/window/SettingsPage.h"
#include "settings/window/SettingsRules.h"
#include "settings/window/SettingsSidebar.h"
#include "settings/update/UpdateCard.h"

#include "core/Localization.h"
#include "core/Notifier.h"
#include "core/Preferences.h"
#include "session/state/AppState.h"
#include "views/FocusOrder.h"
#include "views/ViewBinding.h"
#include "views/brand/controls/BrandAlert.h"
#include "views/brand/controls/BrandScrollBar.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/artwork/Symbols.h"
#include "views/brand/palette/TypeScale.h"
#include "views/editor/ErrorLabel.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace lorvane {

namespace {

constexpr qreal kPaneTitleSize = 26;
constexpr qreal kSubtitleSize = 13;
constexpr int kPaneHeaderSpacing = 7;
constexpr QMargins kHeaderMargins(28, 25, 28, 4);
constexpr int kContentPadding = 28;
constexpr int kContentSpacing = 22;
constexpr qreal kErrorSymbolSize = 14;

/// A surface filled with one colour pair of the palette, picked at every paint.
class Surface : public QWidget
{
public:
    using Fill = QColor (*)(ColorScheme);

    Surface(Fill fill, QWidget* parent) : QWidget(parent), m_fill(fill) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_fill(Brand::schemeOf(this)));
    }

private:
    Fill m_fill;
};

/// The platform's divider between sidebar and pane column: line ink at 12 % over the window's background. The
/// view under it is left to Qt, whose default fill is light grey in either scheme.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("settingsDivider"));
        setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const ColorScheme scheme = Brand::schemeOf(this);
        painter.fillRect(rect(), Brand::windowBackground(scheme));
        painter.fillRect(rect(), Brand::withOpacity(Brand::lineInk(scheme), 0.12));
    }
};

/// The red circle with an exclamation mark before the error text.
class ErrorSymbol : public QWidget
{
public:
    explicit ErrorSymbol(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(qCeil(kErrorSymbolSize), qCeil(kErrorSymbolSize));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::draw(painter, QStringLiteral("exclamationmark.circle"), QRectF(rect()),
                      Brand::red(Brand::schemeOf(this)));
    }
};

} // namespace

SettingsView::SettingsView(AppState& state, SettingsModel* model, QWidget* parent)
    : QWidget(parent), m_state(state), m_model(model ? model : new SettingsModel({}, this))
{
    setObjectName(QStringLiteral("settingsView"));
    m_model->setParent(this);
    setMinimumSize(kMinimumSize);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebar = new SettingsSidebar(state, this);
    m_sidebar->setUpdateCard(new UpdateCard(state, *m_model));
    row->addWidget(m_sidebar);
    row->addWidget(new Divider(this));

    auto* paneColumn = new Surface(Brand::windowBackground, this);
    paneColumn->setObjectName(QStringLiteral("paneColumn"));
    auto* column = new QVBoxLayout(paneColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QVBoxLayout;
    header->setContentsMargins(kHeaderMargins);
    header->setSpacing(kPaneHeaderSpacing);
    m_title = new SettingsLabel(
        QString(), Brand::font(kPaneTitleSize, QFont::DemiBold),
        [](ColorScheme scheme) { return Brand::lineInk(scheme); }, paneColumn);
    m_title->setObjectName(QStringLiteral("paneTitle"));
    header->addWidget(m_title);
    m_subtitle = new SettingsLabel(
        QString(), Brand::font(kSubtitleSize), [](ColorScheme scheme) { return Brand::mutedInk(scheme); }, paneColumn);
    m_subtitle->setObjectName(QStringLiteral("paneSubtitle"));
    m_subtitle->setWordWrap(true);
    header->addWidget(m_subtitle);
    column->addLayout(header);

    m_scroll = new QScrollArea(paneColumn);
    m_scroll->setObjectName(QStringLiteral("paneScroll"));
    // Not a control: Tab goes from the sidebar straight to the pane's controls, scrolled to as reached.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    BrandScrollBar::apply(m_scroll->verticalScrollBar());
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("paneContent"));
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(kContentPadding, kContentPadding, kContentPadding, kContentPadding);
    m_content->setSpacing(kContentSpacing);

    m_errorLine = new QWidget(content);
    m_errorLine->setObjectName(QStringLiteral("settingsErrorLine"));
    auto* errorRow = new QHBoxLayout(m_errorLine);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(6);
    errorRow->addWidget(new ErrorSymbol(m_errorLine), 0, Qt::AlignTop);
    auto* error = new ErrorLabel(m_errorLine);
    error->setObjectName(QStringLiteral("settingsError"));
    error->setFont(Brand::font(TypeScale::kCallout));
    m_error = error;
    errorRow->addWidget(m_error, 1);
    m_content->addWidget(m_errorLine);
    m_content->addStretch(1);
    m_scroll->setWidget(content);
    // The pane column's colour shows through; the scroll area fills its widget unless told not to.
    content->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    row->addWidget(paneColumn, 1);
    // Every control the keyboard reaches is scrolled into view, however it came: Tab from outside the pane
    // (the window's foot, the sidebar) and a control's own moves pass the scroll area by.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_scroll->widget() && m_scroll->widget()->isAncestorOf(now) &&
            QGuiApplication::mouseButtons() == Qt::NoButton)
            m_scroll->ensureWidgetVisible(now, 0, InView::kMargin);
    });

    // The window opens complete, not one turn of the event loop later: a binding refreshes once at once.
    follow(this, [this] { refresh(); }).on(&m_state, &AppState::settingsPaneChanged, &AppState::accountChanged);
    connect(&m_state, &AppState::errorChanged, this, [this] { m_errorNew = true; });
    follow(this, [this] { refreshError(); }).on(&m_state, &AppState::errorChanged);
    watchNotifiedPreferences();
    connect(m_model, &SettingsModel::confirmClearChanged, this, [this] {
        if (m_model->confirmClear())
            showClearDataAlert();
    });
}

SettingsView::~SettingsView() = default;

void SettingsView::refresh()
{
    const std::optional<Account>& account = m_state.account();
    const SettingsPane shown = SettingsRules::currentPane(m_state.settingsPane(), account);
    m_sidebar->show(SettingsRules::sidebarPanes(account), shown);
    // Signing in or out changes what a pane shows: the page is built again for the new account.
    const bool signedIn = account.has_value();
    if (!m_built || shown != m_shown || signedIn != m_signedIn) {
        m_signedIn = signedIn;
        showPane(shown);
    }
    // Rows and pages are made anew as the account and the pane change: the order is laid again each time.
    m_sidebar->orderFocus(m_scroll->widget());
}

void SettingsView::showPane(SettingsPane pane)
{
    m_built = true;
    m_shown = pane;
    // The page the user leaves goes at once: what it still waits for finds it gone.
    delete m_page.data();
    m_title->setKey(toRaw(pane));
    m_subtitle->setKey(SettingsRules::subtitleKey(pane));
    m_page = SettingsPages::make(pane, m_state, *m_model);
    if (m_page)
        m_content->insertWidget(0, m_page);
    m_scroll->verticalScrollBar()->setValue(0);
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window opens with the keyboard on the pane list, at the pane it shows; Tab goes on into the pane.
    for (SidebarRow* row : m_sidebar->rows()) {
        if (row->pane() == m_shown) {
            FocusOrder::startAt(row);
            break;
        }
    }
}

void SettingsView::refreshError()
{
    const std::optional<QString>& error = m_state.error();
    m_errorLine->setVisible(error.has_value());
    m_error->setText(error ? lorvane::tr(*error) : QString());
    // The line is the last thing of a pane that may be scrolled anywhere: a new message is scrolled into view,
    // the same one shown again in another language is not.
    if (std::exchange(m_errorNew, false) && error)
        InView::reveal(m_errorLine);
}

void SettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refreshError();
}

void SettingsView::watchNotifiedPreferences()
{
    // Only a change made while the view exists is announced, and only when the value really differs.
    m_language = SettingsPreferences::uiLanguage().read();
    m_hotkey = SettingsPreferences::hotkey().read();
    connect(&Notifier::instance(), &Notifier::preferenceChanged, this, [this](const QString& key) {
        if (key == QLatin1String(Preferences::kUiLanguage)) {
            const QString language = SettingsPreferences::uiLanguage().read();
            if (language == m_language)
                return;
            m_language = language;
            Q_EMIT Notifier::instance().languageChanged();
        } else if (key == QLatin1String(Preferences::kHotkey)) {
            const QString hotkey = SettingsPreferences::hotkey().read();
            if (hotkey == m_hotkey)
                return;
            m_hotkey = hotkey;
            Q_EMIT Notifier::instance().shortcutChanged();
        }
    });
}

void SettingsView::showClearDataAlert()
{
    if (m_alert)
        return;
    auto* alert = new BrandAlert(
        QStringLiteral("Clear saved drafts and history?"),
        QStringLiteral(
            "This removes this account\u2019s drafts and history from this Mac. Your website history stays available."),
        QStringLiteral("Cancel"), QStringLiteral("Clear saved drafts and history"), this);
    alert->setObjectName(QStringLiteral("clearDataAlert"));
    alert->setWindowModality(Qt::WindowModal);
    alert->cancelButton()->setObjectName(QStringLiteral("clearDataCancel"));
    alert->confirmButton()->setObjectName(QStringLiteral("clearDataConfirm"));
    m_alert = alert;
    connect(alert, &QDialog::finished, this, [this, alert] {
        if (alert->confirmed())
            m_state.clearSavedWork();
        m_model->setConfirmClear(false);
        alert->deleteLater();
    });
    alert->open();
}

} // namespace lorvane
