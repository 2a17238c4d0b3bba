/*
 * Shows first-launch setup as two stacked pages, one that asks for access and one that welcomes,
 * and lets OnboardingState decide between them. Timer ticks, a return to the application and the
 * buttons make the state probe; its change signals lead to refresh(), which sets the translated
 * texts, the rows and the page. The constructor builds both pages before it connects anything,
 * because the buttons and rows it connects are created by the page builders. Leaving goes through
 * startUsing(), which emits completed() only when the state's finish() agrees.
 */
#include "shell/onboarding/OnboardingView.h"

#include "shell/onboarding/OnboardingState.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "views/Accessibility.h"
#include "views/ViewBinding.h"
#include "views/brand/artwork/BrandMark.h"
#include "views/brand/artwork/Symbols.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/controls/BrandScrollBar.h"
#include "views/brand/palette/ColourPairs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace lorvane {

namespace {

constexpr int kPadding = 36;
constexpr int kHeaderGap = 26;
/// The narrowest the content gets before it scrolls sideways: a 1024-pixel screen at scale 2, inside the
/// screen's margins and beside the scroll bar.
constexpr int kMinimumContentWidth = 460;
// Point sizes of the recurring texts, handed to label(); the larger titles and page texts give
// their size where they are made.
constexpr qreal kCallout = 12;
constexpr qreal kCaption = 10;
constexpr qreal kHeadline = 13;

// Passed by name as a BrandLabel::Colour, like the three functions after it, so the receiver keeps
// a function of the scheme and not a fixed colour. They share one signature, which lets a
// conditional such as `granted ? green : muted` pick between them.
QColor ink(ColorScheme scheme)
{
    return Brand::ink(scheme);
}

QColor muted(ColorScheme scheme)
{
    return Brand::mutedInk(scheme);
}

QColor green(ColorScheme scheme)
{
    return Brand::successGreen(scheme);
}

/// Small green words ("Ready", "Granted") take the text shade, which reads at 4.5:1.
QColor greenText(ColorScheme scheme)
{
    return Brand::successText(scheme);
}

// Makes the label with no text and no parent: refresh() supplies the translated text, and the
// layout it is added to gives it its parent and so its owner.
BrandLabel* label(qreal size, QFont::Weight weight, BrandLabel::Colour colour, bool wraps = false)
{
    auto* text = new BrandLabel(QString(), Brand::font(size, weight), std::move(colour));
    text->setWordWrap(wraps);
    return text;
}

/// A line symbol in a fixed box, in a palette colour picked at every paint.
class SymbolMark : public QWidget
{
public:
    SymbolMark(QString name, QSize box, qreal symbolSize, BrandLabel::Colour colour, QWidget* parent = nullptr)
        : QWidget(parent), m_name(std::move(name)), m_symbolSize(symbolSize), m_colour(std::move(colour))
    {
        setFixedSize(box);
        Accessibility::mark(this, Accessibility::Kind::decoration);
    }

    // Name and colour change together, and update() asks for the repaint that makes them visible;
    // the box keeps the size given at construction.
    void setSymbol(const QString& name, BrandLabel::Colour colour)
    {
        m_name = name;
        m_colour = std::move(colour);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The symbol is square and centred in the widget whatever the box's shape: a 31 symbol in
        // a 44 by 44 box leaves 6.5 on each side.
        QRectF box(0, 0, m_symbolSize, m_symbolSize);
        box.moveCenter(QRectF(rect()).center());
        Symbols::draw(painter, m_name, box, m_colour(Brand::schemeOf(this)));
    }

private:
    QString m_name;
    qreal m_symbolSize;
    BrandLabel::Colour m_colour;
};

} // namespace

/// A permission's mark: a filled check when granted, a dashed circle while not; read out as "Ready" or
/// "Unavailable".
class PermissionBadge : public SymbolMark
{
public:
    explicit PermissionBadge(QWidget* parent = nullptr)
        : SymbolMark(QStringLiteral("circle.dashed"), QSize(44, 44), 31, muted, parent)
    {
        // The base constructor has just marked the widget as decoration; this later call makes it
        // an image, because a badge carries a state that setGranted() puts into its accessible
        // name.
        Accessibility::mark(this, Accessibility::Kind::image);
    }

    void setGranted(bool granted)
    {
        setSymbol(granted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.dashed"),
                  granted ? green : muted);
        // The name is translated when it is set, so setGranted() has to run again after a language
        // change even if `granted` is the same.
        setAccessibleName(lorvane::tr(granted ? QStringLiteral("Ready") : QStringLiteral("Unavailable")));
    }
};

/// One permission on the access page: badge, title, detail (or what to check, once asked), state and the
/// button. Named apart from the Privacy pane's row: under one name the two classes were one to the linker,
/// and the pane's rows took this one's rounded box.
class OnboardingPermissionRow : public QWidget
{
public:
    // Inside this class the name hides the file's kPadding of 36, so the row's own margins are 18.
    static constexpr int kPadding = 18;
    static constexpr qreal kRadius = 14;

    // The three keys are kept as pointers, not copied, so they must outlive the row; string
    // literals and the constants of OnboardingState do. The labels stay empty until the first
    // refresh().
    OnboardingPermissionRow(const char* titleKey, const char* detailKey, const char* helpKey, QWidget* parent = nullptr)
        : QWidget(parent), m_titleKey(titleKey), m_detailKey(detailKey), m_helpKey(helpKey)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        row->setSpacing(14);
        badge = new PermissionBadge;
        row->addWidget(badge, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(5);
        m_title = label(kHeadline, QFont::DemiBold, ink);
        m_detail = label(kCaption, QFont::Normal, muted, true);
        status = label(kCaption, QFont::Medium, muted);
        status->setObjectName(QStringLiteral("status"));
        help = label(kCaption, QFont::Normal, ink, true);
        help->setObjectName(QStringLiteral("help"));
        texts->addWidget(m_title);
        texts->addWidget(m_detail);
        texts->addWidget(help);
        texts->addWidget(status);
        // The widgets in the nested column get the row as their parent here, when the column joins
        // the row's layout. The stretch of 1 gives the texts the spare width, while badge and
        // button keep to their own.
        row->addLayout(texts, 1);
        row->addSpacing(8);
        button = new BrandActionButton(QString(), false);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }

    void refresh(bool granted, bool helpShown, const char* helpKey = nullptr)
    {
        // Null keeps the help text the row already has, which is how the screen row uses it. A key
        // that is passed replaces the old one for good, so the selection row can follow a
        // shortfall that changes.
        if (helpKey)
            m_helpKey = helpKey;
        badge->setGranted(granted);
        m_title->setText(lorvane::tr(QString::fromUtf8(m_titleKey)));
        m_detail->setText(lorvane::tr(QString::fromUtf8(m_detailKey)));
        status->setText(lorvane::tr(granted ? QStringLiteral("Granted") : QStringLiteral("Not granted")));
        status->setColour(granted ? greenText : muted);
        help->setText(lorvane::tr(QString::fromUtf8(m_helpKey)));
        // What to check takes the detail's place: the window's fixed frame has no room for both.
        m_detail->setVisible(!helpShown);
        help->setVisible(helpShown);
        button->setText(lorvane::tr(QStringLiteral("Open System Settings")));
        // Both rows' buttons bear the same words, so the spoken name adds the row's title, in
        // English "Open System Settings: Screen capture". It reads the texts back from the two
        // widgets and therefore has to come after both were set.
        button->setAccessibleName(button->text() + QStringLiteral(": ") + m_title->text());
    }

    PermissionBadge* badge;
    BrandLabel* status;
    BrandLabel* help;
    BrandActionButton* button;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = Brand::schemeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of half a pixel keeps the outline of width 1 whole: in a row 100 wide the path
        // runs from 0.5 to 99.5 and the pen covers 0 to 100. On the widget's edge itself, half of
        // the line would be clipped.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, kRadius, kRadius);
        painter.fillPath(shape, Brand::cardFill(scheme));
        painter.setPen(QPen(Brand::withOpacity(ink(scheme), 0.07), 1));
        painter.drawPath(shape);
    }

private:
    const char* m_titleKey;
    const char* m_detailKey;
    const char* m_helpKey;
    BrandLabel* m_title;
    BrandLabel* m_detail;
};

OnboardingView::OnboardingView(OnboardingState& permissions, QWidget* parent)
    : QWidget(parent), m_permissions(permissions)
{
    setObjectName(QStringLiteral("onboardingView"));
    // The window's size, unless the screen is smaller (a small display at a large scale): then the window is
    // fitted to the screen and the content, kept at its size, scrolls, so none of it is out of reach.
    setMaximumSize(kSize);
    // Only the maximum is bound to kSize, so this gives the starting size and the window can still
    // be made smaller.
    resize(kSize);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("onboardingScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignCenter);
    // The window paints its background; the area and its viewport show it through.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    BrandScrollBar::apply(scroll->verticalScrollBar());
    BrandScrollBar::apply(scroll->horizontalScrollBar());
    outer->addWidget(scroll);
    // The content takes the window's width down to that of the smallest screens, and keeps its height.
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("onboardingContent"));
    // At the minimum width of 460, the margins of 36 on both sides leave 388 for the pages. A
    // viewport narrower than 460 scrolls sideways, and one lower than kSize's height scrolls up
    // and down.
    content->setMinimumSize(kMinimumContentWidth, kSize.height());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addSpacing(kHeaderGap);
    m_pages = new QStackedWidget;
    // The two builders set m_checkAgain, m_screenRow, m_selectionRow and m_start, which are
    // dereferenced in the connections further down, so they have to run first.
    m_accessPage = makeAccessPage();
    m_welcomePage = makeWelcomePage();
    m_pages->addWidget(m_accessPage);
    m_pages->addWidget(m_welcomePage);
    column->addWidget(m_pages, 1);
    // The scroll area takes ownership of the content and turns on its background fill, so the call
    // that turns the fill off has to stay after this one.
    scroll->setWidget(content);
    // The area gives its content a ground of its own; the window's shows through instead.
    content->setAutoFillBackground(false);

    // Runs only while the window is on screen: a hidden window has nobody to tell.
    m_check = new QTimer(this);
    // Only the interval is set here; showEvent() starts the timer and hideEvent() stops it.
    m_check->setInterval(kCheckIntervalMs);
    connect(m_check, &QTimer::timeout, this, [this] { m_permissions.probe(); });
    // Someone who changed a setting elsewhere and comes back gets the answer at once instead of at
    // the next tick. Visibility is checked because the application can become active while this
    // view is hidden. With `this` as the context, the connection ends with the view.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            m_permissions.probe();
    });
    connect(m_checkAgain, &QPushButton::clicked, this, [this] { m_permissions.probe(); });
    // The row buttons only tell the state; the help text appears when its helpChanged signal
    // brings refresh() round.
    connect(m_screenRow->button, &QPushButton::clicked, this, [this] { m_permissions.openScreenSettings(); });
    connect(m_selectionRow->button, &QPushButton::clicked, this, [this] { m_permissions.openAccessibilitySettings(); });
    connect(m_start, &QPushButton::clicked, this, &OnboardingView::startUsing);

    // The four signals cover what refresh() reads from the state, a changed shortfall included,
    // since that also sends selectionAllowedChanged. The language is followed because refresh()
    // translates the texts anew. A new value read in refresh() needs its signal added here.
    follow(this, [this] { refresh(); })
        .on(&m_permissions, &OnboardingState::screenAllowedChanged, &OnboardingState::selectionAllowedChanged,
            &OnboardingState::windowManagerRunningChanged, &OnboardingState::helpChanged)
        .onPreferences({Preferences::kUiLanguage});
}

OnboardingView::~OnboardingView() = default;

// Returns a widget without a parent, as the page builders do; the caller has to put it in a layout
// or stack, which then owns it. Only the "First launch" label is kept in a member, because it
// alone needs translating again.
QWidget* OnboardingView::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* mark = new BrandMark;
    mark->setFixedSize(38, 38);
    row->addWidget(mark);
    // The product's name, the same in every language.
    row->addWidget(new BrandLabel(QStringLiteral("Lorvane"), Brand::font(20, QFont::DemiBold), ink));
    row->addStretch(1);
    m_firstLaunch = label(kCallout, QFont::Normal, muted);
    row->addWidget(m_firstLaunch);
    return header;
}

QWidget* OnboardingView::makeAccessPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("accessPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    m_accessTitle = label(28, QFont::DemiBold, ink);
    m_accessIntro = label(14, QFont::Normal, muted, true);
    m_accessIntro->setObjectName(QStringLiteral("accessIntro"));
    m_screenRow = new OnboardingPermissionRow("Screen capture", "Drag to select an area. Recognition happens on your Mac.",
                                    OnboardingState::kScreenHelp);
    m_screenRow->setObjectName(QStringLiteral("screenRow"));
    m_screenRow->button->setObjectName(QStringLiteral("screenSettingsButton"));
    m_selectionRow =
        new OnboardingPermissionRow("Selected text", "Accessibility lets the shortcut copy your selection into AI Ravizezu.",
                          OnboardingState::kSelectionHelp);
    m_selectionRow->setObjectName(QStringLiteral("selectionRow"));
    m_selectionRow->button->setObjectName(QStringLiteral("selectionSettingsButton"));
    m_privacyNote = label(kCaption, QFont::Normal, muted, true);
    column->addWidget(m_accessTitle);
    column->addWidget(m_accessIntro);
    column->addWidget(m_screenRow);
    column->addWidget(m_selectionRow);
    column->addWidget(m_privacyNote);
    column->addStretch(1);
    auto* bottom = new QHBoxLayout;
    m_waiting = label(kCallout, QFont::Normal, muted, true);
    m_waiting->setObjectName(QStringLiteral("waitingNote"));
    m_checkAgain = new BrandActionButton(QString(), false);
    m_checkAgain->setObjectName(QStringLiteral("checkAgainButton"));
    // Shown when only the shortcut's needs are missing: everything else works, and waiting would be for ever.
    m_continue = new BrandActionButton(QString(), true);
    m_continue->setObjectName(QStringLiteral("continueButton"));
    // Shares startUsing() with the welcome page's button: finish() also accepts the state in which
    // only the shortcut's needs are missing, so completed() can go out without the welcome page
    // ever showing.
    connect(m_continue, &BrandActionButton::clicked, this, &OnboardingView::startUsing);
    bottom->addWidget(m_waiting);
    bottom->addStretch(1);
    bottom->addWidget(m_checkAgain);
    bottom->addWidget(m_continue);
    column->addLayout(bottom);
    return page;
}

QWidget* OnboardingView::makeWelcomePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("welcomePage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(19);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(14);
    m_welcomeBadge = new PermissionBadge;
    // This page shows only while both permissions hold, so the badge is granted from the start;
    // refresh() repeats the call to translate its accessible name.
    m_welcomeBadge->setGranted(true);
    m_welcomeTitle = label(28, QFont::DemiBold, ink);
    titleRow->addWidget(m_welcomeBadge);
    titleRow->addWidget(m_welcomeTitle, 1);
    column->addLayout(titleRow);
    m_welcomeText = label(15, QFont::Normal, muted, true);
    column->addWidget(m_welcomeText);

    auto* hints = new QVBoxLayout;
    hints->setSpacing(15);
    hints->setContentsMargins(0, 7, 0, 0);
    // The array is local, but its strings are literals that last as long as the program, so
    // m_hints can keep the key pointers after this method returns.
    const std::pair<const char*, const char*> hintRows[] = {
        {"keyboard", "Select text, then press Control–Option–T to check it."},
        {"person.crop.circle", "Sign in to use your Lorvane account and shared allowance."},
        {"viewfinder.rectangular", "Capture text, review it, then run Ravizezu or Zezurezez."},
    };
    for (const auto& [symbol, key] : hintRows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new SymbolMark(QString::fromLatin1(symbol), QSize(20, 20), 16, ink));
        BrandLabel* text = label(kCallout, QFont::Normal, ink, true);
        row->addWidget(text, 1);
        hints->addLayout(row);
        // Pairs each label with its English key, so that refresh() can translate the hints in a
        // loop; a hint added to the array needs no other change.
        m_hints.append({text, key});
    }
    column->addLayout(hints);
    column->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bottom->addWidget(new SymbolMark(QStringLiteral("checkmark.circle.fill"), QSize(14, 14), 12, green));
    m_ready = label(kCaption, QFont::Normal, greenText);
    bottom->addWidget(m_ready);
    bottom->addStretch(1);
    m_start = new BrandActionButton(QString(), true);
    m_start->setObjectName(QStringLiteral("startButton"));
    bottom->addWidget(m_start);
    column->addLayout(bottom);

    // Return is the welcome page's default action, as the button's prominent form promises, wherever the
    // keyboard is in the window.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // Qt reports the main Return key and the keypad's Enter as different keys, so each gets a
        // shortcut of its own. Both belong to the view, not to the page, and so remain active
        // while the access page shows; the check of welcomeShown() keeps them from finishing the
        // setup there.
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (welcomeShown())
                startUsing();
        });
    }
    return page;
}

bool OnboardingView::welcomeShown() const
{
    // Asks which page is on screen, not what the permissions are, so Return acts only on what the
    // user can see.
    return m_pages->currentWidget() == m_welcomePage;
}

void OnboardingView::refresh()
{
    // Uses the stored answers and never probes, since a changed answer is what leads here and
    // probing again could call back into this method. Running it twice with the same answers
    // changes nothing, so it may be called freely.
    const bool screen = m_permissions.screenAllowed();
    const bool selection = m_permissions.selectionAllowed();
    m_firstLaunch->setText(lorvane::tr(QStringLiteral("First launch")));
    m_accessTitle->setText(lorvane::tr(QStringLiteral("Set up Lorvane")));
    // Without a window manager no setting helps: the introduction says what is missing instead, in the
    // page's strongest colour.
    const bool noWindowManager = m_permissions.windowManagerHintShown();
    m_accessIntro->setText(
        noWindowManager
            ? lorvane::tr(QString::fromUtf8(OnboardingState::kNoWindowManager))
            : lorvane::tr(QStringLiteral(
                  "Allow these permissions in System Settings to use screen capture and the selected-text shortcut.")));
    m_accessIntro->setColour(noWindowManager ? ink : muted);
    m_screenRow->refresh(screen, m_permissions.screenHelpShown());
    // The help key is worked out on each pass: a shortfall of `keystrokes` gives the XTest text,
    // `session` the general one. The screen row has a single explanation and passes none.
    m_selectionRow->refresh(selection, m_permissions.selectionHelpShown(),
                            OnboardingState::selectionHelp(m_permissions.selectionShortfall()));
    m_privacyNote->setText(lorvane::tr(
        QStringLiteral("Screen images stay on this Mac. Recognized text is sent only when you run a tool.")));
    // This state and the missing window manager above exclude each other, since it requires a
    // running one. Example: screen readable, window manager running, shortfall `activeWindow`: the
    // note says that all but the shortcut is ready and Continue appears beside Check again.
    const bool shortcutAloneMissing = m_permissions.shortcutAloneMissing();
    m_waiting->setText(lorvane::tr(shortcutAloneMissing ? QString::fromUtf8(OnboardingState::kShortcutAloneMissing)
                                                        : QStringLiteral("Waiting for permissions")));
    m_checkAgain->setText(lorvane::tr(QStringLiteral("Check again")));
    m_continue->setText(lorvane::tr(QStringLiteral("Continue without the shortcut")));
    m_continue->setVisible(shortcutAloneMissing);
    m_welcomeBadge->setGranted(true);
    m_welcomeTitle->setText(lorvane::tr(QStringLiteral("Welcome to Lorvane")));
    m_welcomeText->setText(lorvane::tr(QStringLiteral("All permissions are granted. Lorvane is ready to use.")));
    for (const auto& [text, key] : m_hints)
        text->setText(lorvane::tr(QString::fromUtf8(key)));
    m_ready->setText(lorvane::tr(QStringLiteral("Ready")));
    m_start->setText(lorvane::tr(QStringLiteral("Start using Lorvane")));

    // The welcome page needs both permissions. With only the shortcut missing the access page
    // stays, and its Continue button is the way on.
    QWidget* page = screen && selection ? m_welcomePage : m_accessPage;
    // The page and the focus are touched only on a real change, so a refresh for a new language or
    // help text does not take the keyboard from where the user put it.
    if (m_pages->currentWidget() != page) {
        // Has to be read before the switch, because hiding the old page moves the focus off it.
        // Going to the welcome page in the active window takes the focus in any case; going back
        // to the access page moves it only if it was inside the page that goes away.
        const bool hadFocus = m_pages->currentWidget() && m_pages->currentWidget()->isAncestorOf(focusWidget());
        m_pages->setCurrentWidget(page);
        // The keyboard follows the page, so Return reaches the welcome page's button.
        if (hadFocus || (isActiveWindow() && page == m_welcomePage))
            (page == m_welcomePage ? static_cast<QWidget*>(m_start) : m_checkAgain)->setFocus();
    }
}

// Reached from the Start button, the Continue button and the Return shortcuts. When finish()
// returns false nothing is recorded or emitted, and the view stays open.
void OnboardingView::startUsing()
{
    // The probe in `finish` moves the view back to the access page when a permission went meanwhile.
    if (m_permissions.finish())
        Q_EMIT completed();
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Probes at once, so the window does not show old answers until the first tick. Starting a
    // timer that already runs only begins its interval again, so repeated show events do no harm.
    m_permissions.probe();
    m_check->start();
}

void OnboardingView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_check->stop();
}

void OnboardingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fills the whole view, because the scroll area, its viewport and the content paint no ground
    // of their own. The scheme is looked up at each paint, so a repaint is enough to follow a
    // change of it.
    painter.fillRect(rect(), Brand::windowBackground(Brand::schemeOf(this)));
}

} // namespace lorvane
