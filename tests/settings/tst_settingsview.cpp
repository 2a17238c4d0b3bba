// The settings window on the offscreen platform: the sidebar and the pane shown for each account, the pane
// built afresh on each visit, the error line, the General pane's controls and the preferences they write, the
// two notifications, the launch-at-login switch against a fake and against the real autostart entry, the
// readings taken again when the application becomes active, the clear-data alert, the group and the light
// text field.
#include "settings/panes/GeneralPane.h"
#include "settings/controls/LightTextField.h"
#include "settings/controls/SettingsGroup.h"
#include "settings/window/SettingsModel.h"
#include "settings/window/SettingsPage.h"
#include "settings/window/SettingsSidebar.h"
#include "settings/window/SettingsView.h"
#include "settings/window/SettingsWindow.h"

#include "core/Localization.h"
#include "core/Notifier.h"
#include "core/Preferences.h"
#include "platform/linux/XdgAutostart.h"
#include "session/service/APIClient.h"
#include "session/service/APIError.h"
#include "session/state/AppState.h"
#include "views/brand/controls/BrandAlert.h"
#include "views/AttachedWindowContent.h"
#include "views/brand/controls/AppearanceChoices.h"
#include "views/brand/menus/BrandMenu.h"
#include "support/BrandMenus.h"
#include "views/brand/controls/BrandSwitch.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/palette/Brand.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/palette/TypeScale.h"
#include "views/brand/menus/LanguageMenu.h"

#include "support/FakeLaunchAtLogin.h"
#include "support/FocusChain.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "support/MetaTypes.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace lorvane;

namespace {

/// What the shell does on the language notification: every window takes its texts again.
void broadcastLanguageChange()
{
    // sendEvent delivers before it returns, so one event on the stack can serve all windows, and
    // the texts are already new when this function ends.
    QEvent change(QEvent::LanguageChange);
    for (QWidget* window : QApplication::topLevelWidgets())
        QCoreApplication::sendEvent(window, &change);
}

// Gives the row texts in sidebar order, so a comparison checks the order and the translation as
// well as which panes are listed.
QStringList sidebarNames(const SettingsView& view)
{
    QStringList names;
    for (const SidebarRow* row : view.sidebar()->rows())
        names << row->text();
    return names;
}

// Returns null when the pane has no row. Tests use that to show that Mail is not listed, so check
// the result where the row may be missing.
SidebarRow* rowOf(const SettingsView& view, SettingsPane pane)
{
    for (SidebarRow* row : view.sidebar()->rows())
        if (row->pane() == pane)
            return row;
    return nullptr;
}

// Searches all descendants by object name. A missing label gives an empty string, so comparing
// with a non-empty text also proves that the label exists.
QString labelText(const QWidget& parent, const QString& name)
{
    const auto* label = parent.findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

} // namespace

// Each test runs on a fixture made anew by init: its own preferences file, a fake login item, a
// state and counted permission readings. A test first sets these up, then calls makeWindow, acts
// on the controls and checks the state, the preferences or the fake. Direct comparisons mark
// effects expected at once; the QTRY macros mark those that may need the event loop.
class TestSettingsView : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // The state is given this client as a raw pointer, so the client must be destroyed after the
    // state. The declaration order gives that too, as members are destroyed in reverse.
    std::unique_ptr<APIClient> m_client;
    std::unique_ptr<AppState> m_state;
    // Shared with the installed platform, so a test can change the status or the failure flag and
    // read the recorded calls while the window uses the same object.
    std::shared_ptr<FakeLaunchAtLogin> m_login;
    // The two counters go up each time the model asks for a permission, which lets a test tell a
    // fresh reading from a remembered value.
    int m_screenReadings = 0;
    int m_selectionReadings = 0;
    bool m_screenAllowed = false;
    bool m_selectionAllowed = false;

    AppState& state() { return *m_state; }

    /// A window over the fixture's state, reading the fixture's permissions and the platform's login item.
    std::unique_ptr<SettingsWindow> makeWindow()
    {
        SettingsModel::Readings readings;
        // The lambdas read the fixture's members when they are called, so a test can change the
        // answer after the window is built. They capture this, which is valid because the windows
        // are local to the tests and go before the fixture does.
        readings.screenPermission = [this] {
            ++m_screenReadings;
            return m_screenAllowed;
        };
        readings.selectionPermission = [this] {
            ++m_selectionReadings;
            return m_selectionAllowed;
        };
        auto window = std::make_unique<SettingsWindow>(state(), new SettingsModel(readings));
        window->show();
        return window;
    }

    // Replaces only the login item and keeps the rest of the test platform. Tests that need
    // another item call this before makeWindow, so that the window is built over it.
    void installLoginItem(std::shared_ptr<LaunchAtLogin> item)
    {
        Platform platform = testPlatform();
        platform.launchAtLogin = std::move(item);
        Platform::install(platform);
    }

private Q_SLOTS:
    // Sends the standard paths to Qt's test locations before any test runs, so that code asking
    // for them does not reach the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Runs before each test and before each data row, so no row sees what an earlier one stored.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        // The file is chosen before the language is written; in the other order the write would
        // not go into this test's folder.
        Preferences::useFile(m_home->filePath(QStringLiteral("preferences.ini")));
        // English is set explicitly, because the tests compare the texts shown literally.
        Preferences::setUiLanguage(QStringLiteral("en"));
        m_login = std::make_shared<FakeLaunchAtLogin>();
        installLoginItem(m_login);
        // The client points at the local machine, so these tests do not depend on a server
        // elsewhere.
        m_client = std::make_unique<APIClient>(QUrl(QStringLiteral("http://127.0.0.1:9")));
        m_state = std::make_unique<AppState>(false, false, m_client.get());
        m_screenReadings = m_selectionReadings = 0;
        m_screenAllowed = m_selectionAllowed = false;
        // The scheme belongs to the whole application and would carry over from a test that set
        // the dark one.
        Brand::setApplicationScheme(ColorScheme::light);
    }

    // Takes the fixture down from the user to the used: the state goes before the client it points
    // to, and the preferences leave their file before the folder is deleted.
    void cleanup()
    {
        m_state.reset();
        m_client.reset();
        Platform::install({});
        Preferences::useFile({});
        m_home.reset();
    }

    // Asking for 300 by 300 has to end at no less than 780 by 560, because resize on a window is
    // held to its minimum size.
    void windowFrame()
    {
        auto window = makeWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("Settings \u2014 Lorvane"));
        QCOMPARE(window->size(), SettingsWindow::kInitialSize);
        window->resize(300, 300);
        QVERIFY(window->width() >= 780 && window->height() >= 560);
    }

    // These rows also serve opensOnThePaneList, so a pane added here is checked for its opening
    // focus as well as for its Tab order.
    void tabGoesFromTheSidebarIntoThePane_data()
    {
        QTest::addColumn<SettingsPane>("pane");
        QTest::newRow("general") << SettingsPane::general;
        QTest::newRow("account") << SettingsPane::account;
        QTest::newRow("privacy") << SettingsPane::privacy;
        QTest::newRow("about") << SettingsPane::about;
    }

    // Tab reads the window as a person does: the pane list, the pane, then the update card and the link at
    // the foot; every stop has a name for assistive technology.
    void tabGoesFromTheSidebarIntoThePane()
    {
        QFETCH(SettingsPane, pane);
        state().setAccount(test::accountOf(QStringLiteral("a1")));
        state().selectSettingsPane(pane);
        auto window = makeWindow();
        SettingsView& view = *window->view();
        // A reference to the sidebar's own list, not a copy; the pane is selected before the
        // window is made, so the rows do not have to change while it is used.
        const std::vector<SidebarRow*>& rows = view.sidebar()->rows();
        QWidget* content = view.findChild<QWidget*>(QStringLiteral("paneContent"));
        // The card may be missing, so it is not verified here and the loop tests the pointer
        // before using it.
        QWidget* card = view.findChild<QWidget*>(QStringLiteral("updateCard"));
        QVERIFY(content);
        QStringList places;
        QStringList unnamed;
        // Starts at the first sidebar row, so the places are collected in the order Tab meets them
        // from there.
        for (QWidget* widget : focusChain(rows.front())) {
            // A stop that belongs to none of the known places keeps this text, so the failure
            // message names the unexpected widget.
            QString place = QStringLiteral("other ") + widget->objectName();
            if (std::find(rows.begin(), rows.end(), widget) != rows.end())
                place = QStringLiteral("sidebar");
            else if (content->isAncestorOf(widget))
                place = QStringLiteral("pane");
            else if (card && (card == widget || card->isAncestorOf(widget)))
                place = QStringLiteral("card");
            else if (widget->objectName() == QLatin1String("serviceSiteLink"))
                place = QStringLiteral("footer");
            // Neighbouring stops in the same place count once: five sidebar rows followed by two
            // pane controls give "sidebar, pane". Going back to an earlier place adds it again, so
            // a chain that jumps between places fails.
            if (places.isEmpty() || places.back() != place)
                places << place;
            // Collects the nameless widgets instead of stopping at the first, so one failure lists
            // them all by class and object name.
            if (QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty())
                unnamed << QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
        }
        // The card has controls only while an update is known.
        const QStringList plain{QStringLiteral("sidebar"), QStringLiteral("pane"), QStringLiteral("footer")};
        // Either order is accepted, but nothing else: the card, when it has stops, must come
        // between the pane and the footer link.
        const QStringList withCard{QStringLiteral("sidebar"), QStringLiteral("pane"), QStringLiteral("card"),
                                   QStringLiteral("footer")};
        QVERIFY2(places == plain || places == withCard, qPrintable(places.join(QStringLiteral(", "))));
        QCOMPARE(unnamed, QStringList());
    }

    // The window opens with the keyboard on the pane list, at the pane it shows and with its ring, every time it
    // opens, wherever the keyboard was when it closed.
    void opensOnThePaneList_data() { tabGoesFromTheSidebarIntoThePane_data(); }

    void opensOnThePaneList()
    {
        QFETCH(SettingsPane, pane);
        state().setAccount(test::accountOf(QStringLiteral("a1")));
        state().selectSettingsPane(pane);
        auto window = makeWindow();
        const std::vector<SidebarRow*>& rows = window->view()->sidebar()->rows();
        // Finds the row by pane and not by position, as the position depends on which panes are
        // listed.
        const auto row = std::find_if(rows.begin(), rows.end(), [&](SidebarRow* row) { return row->pane() == pane; });
        QVERIFY(row != rows.end());
        QWidget* link = window->findChild<QWidget*>(QStringLiteral("serviceSiteLink"));
        QVERIFY(link);
        // The first round checks a new window. It ends with the focus on the footer link and the
        // window hidden, so the second round passes only if opening moves the focus back to the
        // row.
        for (int opening = 0; opening < 2; ++opening) {
            window->show();
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            // Polled, since the focus may settle only after the window has become active.
            QTRY_COMPARE(QApplication::focusWidget(), *row);
            QVERIFY(FocusRing::shown(*row));
            // Leaves the keyboard far from the sidebar before hiding. Without this the row would
            // still have the focus at the second opening and the round would prove nothing.
            link->setFocus(Qt::TabFocusReason);
            window->hide();
        }
    }

    // The ring that shows the site link has the keyboard runs round its text, clear of every letter.
    void siteLinkRingClearsItsText()
    {
        auto window = makeWindow();
        // The window has to be active before the link can really hold the keyboard focus.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QWidget* link = window->findChild<QWidget*>(QStringLiteral("serviceSiteLink"));
        QVERIFY(link);
        // The plain picture must be taken without focus, as it is the reference from which the
        // ring is told apart.
        link->clearFocus();
        const QImage plain = link->grab().toImage();
        // Tab is given as the reason because the ring is meant for focus that comes from the
        // keyboard.
        link->setFocus(Qt::TabFocusReason);
        QVERIFY(FocusRing::shown(link));
        const QImage ringed = link->grab().toImage();
        // The pictures are compared pixel by pixel below, which needs equal sizes.
        QCOMPARE(ringed.size(), plain.size());
        // The text and its arrow are what the plain link draws over its ground; the ring is what focus adds.
        const QRgb ground = plain.pixel(0, 0);
        // Grows into the smallest rectangle round all text pixels. Uniting with an empty rectangle
        // gives the other one, so the first pixel found starts it.
        QRect ink;
        QList<QPoint> ring;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                if (plain.pixel(x, y) != ground)
                    ink |= QRect(x, y, 1, 1);
                if (ringed.pixel(x, y) != plain.pixel(x, y))
                    ring << QPoint(x, y);
            }
        }
        // Without these two checks the loop below would pass on an empty picture or on a ring that
        // was never drawn.
        QVERIFY(!ink.isEmpty());
        QVERIFY(!ring.isEmpty());
        // The test is against the rectangle round the text, not its single pixels, so a ring
        // running through a gap between two letters fails as well.
        for (const QPoint& point : ring)
            QVERIFY2(!ink.contains(point), qPrintable(QStringLiteral("ring at %1,%2 over the text in %3,%4 %5x%6")
                                                          .arg(point.x())
                                                          .arg(point.y())
                                                          .arg(ink.x())
                                                          .arg(ink.y())
                                                          .arg(ink.width())
                                                          .arg(ink.height())));
    }

    // On a screen too small for the minimum (1024 × 768 at scale 2) the placement fits the window to the
    // screen: the view keeps its minimum and scrolls inside it, both ways, to its far corner.
    void aWindowSmallerThanTheViewScrolls()
    {
        auto window = makeWindow();
        // Lifts the window's own minimum, which would otherwise turn the next resize into at least
        // 780 by 560.
        window->setMinimumSize(1, 1);
        window->resize(480, 290);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->size(), QSize(480, 290));
        // The window is 480 by 290 but the view keeps its full minimum; the difference is what the
        // frame has to scroll.
        QCOMPARE(window->view()->size(), SettingsView::kMinimumSize);
        auto* frame = window->findChild<AttachedWindowContent*>();
        QVERIFY(frame);
        frame->horizontalScrollBar()->setValue(frame->horizontalScrollBar()->maximum());
        frame->verticalScrollBar()->setValue(frame->verticalScrollBar()->maximum());
        // The last pixel of a view 780 by 560, counted from zero. With both bars at their maximum
        // it must lie inside the visible area, or part of the view could not be reached.
        const QPoint corner = window->view()->mapTo(frame->viewport(), QPoint(779, 559));
        QVERIFY(frame->viewport()->rect().contains(corner));
    }

    void sidebarFollowsAccount_data()
    {
        QTest::addColumn<QString>("accountType");
        QTest::addColumn<SettingsPane>("selected");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("title");
        // The rows are compared as whole lists, so the place of Mail between "My style" and
        // "Privacy" is checked too.
        const QStringList withoutMail{"General", "Account", "My style", "Privacy", "About"};
        const QStringList withMail{"General", "Account", "My style", "Mail", "Privacy", "About"};
        // A null string in the first column stands for no account; the other rows give a string
        // that is not null and so sign in with that type.
        QTest::newRow("signed out") << QString() << SettingsPane::general << withoutMail << "General";
        QTest::newRow("signed out, mail kept") << QString() << SettingsPane::mail << withoutMail << "General";
        QTest::newRow("member, mail kept") << "member" << SettingsPane::mail << withoutMail << "General";
        QTest::newRow("admin") << "admin" << SettingsPane::mail << withMail << "Mail";
        QTest::newRow("admin, privacy") << "admin" << SettingsPane::privacy << withMail << "Privacy";
    }

    void sidebarFollowsAccount()
    {
        QFETCH(QString, accountType);
        QFETCH(SettingsPane, selected);
        QFETCH(QStringList, rows);
        QFETCH(QString, title);
        if (!accountType.isNull()) {
            Account account = test::accountOf(QStringLiteral("a1"));
            account.account_type = accountType;
            state().setAccount(account);
        }
        // Selected before the window exists, so the window must resolve a pane that is not
        // available while it is being built.
        state().selectSettingsPane(selected);
        auto window = makeWindow();
        SettingsView& view = *window->view();
        QCOMPARE(sidebarNames(view), rows);
        QCOMPARE(labelText(view, QStringLiteral("paneTitle")), title);
        // The row of the pane shown is the selected one, also after a fall-back; the state keeps its pane.
        for (SidebarRow* row : view.sidebar()->rows())
            QCOMPARE(row->selected(), row->text() == title);
        // For "member, mail kept" the window shows General while the state still holds Mail. The
        // fall-back is therefore a matter of display and must not be written back.
        QCOMPARE(state().settingsPane(), selected);
        // The selection also has to reach assistive technology, which reads it from the accessible
        // state and not from the colours.
        QAccessibleInterface* shownRow = QAccessible::queryAccessibleInterface(rowOf(view, view.currentPane()));
        QVERIFY(shownRow->state().selected);
    }

    // Signing out while Mail is shown shows General; signing in again as an administrator shows Mail again.
    void mailComesAndGoesWithTheAccount()
    {
        Account admin = test::accountOf(QStringLiteral("a1"));
        admin.account_type = QStringLiteral("admin");
        state().setAccount(admin);
        state().selectSettingsPane(SettingsPane::mail);
        auto window = makeWindow();
        SettingsView& view = *window->view();
        QCOMPARE(view.currentPane(), SettingsPane::mail);
        // The selected pane is not touched here. Mail can return after the next sign-in only
        // because the state still holds it.
        state().setAccount(std::nullopt);
        QTRY_COMPARE(view.currentPane(), SettingsPane::general);
        QVERIFY(!rowOf(view, SettingsPane::mail));
        // The header alone could change while the old page stayed, so the page itself is checked
        // as well.
        QVERIFY(view.page() && view.page()->pane() == SettingsPane::general);
        state().setAccount(admin);
        QTRY_COMPARE(view.currentPane(), SettingsPane::mail);
        QCOMPARE(labelText(view, QStringLiteral("paneTitle")), QStringLiteral("Mail"));
    }

    // A click on a row selects its pane; the page the user leaves goes with everything it waited for, and
    // coming back builds a new one.
    void eachVisitBuildsThePageAfresh()
    {
        auto window = makeWindow();
        SettingsView& view = *window->view();
        // The QPointer becomes null when the page is destroyed, which is how the test sees that
        // the old page is gone and not merely hidden.
        QPointer<SettingsPage> first = view.page();
        QVERIFY(first);
        // A stop token shares its stop state, so this copy can still be asked after the page that
        // gave it has been destroyed.
        const std::stop_token visit = first->visit();
        QVERIFY(!visit.stop_requested());

        QTest::mouseClick(rowOf(view, SettingsPane::privacy), Qt::LeftButton);
        // The click changes the state at once; the view follows it and is therefore waited for on
        // the next line.
        QCOMPARE(state().settingsPane(), SettingsPane::privacy);
        QTRY_COMPARE(view.currentPane(), SettingsPane::privacy);
        QVERIFY(!first);
        // Work that holds this token can see that the visit is over, so a late answer need not
        // reach a page that no longer exists.
        QVERIFY(visit.stop_requested());
        QCOMPARE(labelText(view, QStringLiteral("paneTitle")), QStringLiteral("Privacy"));
        QCOMPARE(labelText(view, QStringLiteral("paneSubtitle")),
                 QStringLiteral("Your permissions and local data, in one place."));
        QVERIFY(rowOf(view, SettingsPane::privacy)->selected());
        QVERIFY(!rowOf(view, SettingsPane::general)->selected());

        QTest::mouseClick(rowOf(view, SettingsPane::general), Qt::LeftButton);
        // Checks the pane of the new page too, since a page exists at any moment and its presence
        // alone would not show the change.
        QTRY_VERIFY(view.page() && view.page()->pane() == SettingsPane::general);
        QCOMPARE(labelText(view, QStringLiteral("paneSubtitle")),
                 QStringLiteral("Make Lorvane feel at home on your computer."));
    }

    void errorLine()
    {
        auto window = makeWindow();
        SettingsView& view = *window->view();
        auto* line = view.findChild<QWidget*>(QStringLiteral("settingsErrorLine"));
        auto* text = view.findChild<QLabel*>(QStringLiteral("settingsError"));
        QVERIFY(line && text);
        // isHidden is used because it speaks of the line itself; isVisible would also be false for
        // a line whose parent is not shown.
        QVERIFY(line->isHidden());
        state().setError(QStringLiteral("Server unavailable."));
        QTRY_VERIFY(line->isVisible());
        QCOMPARE(text->text(), QStringLiteral("Server unavailable."));
        // The message can be selected with the mouse, so that a person can copy it.
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Stored in English, shown in the interface language.
        Preferences::setUiLanguage(QStringLiteral("de"));
        // Nothing in this test passes the language notification on to the windows, so the event is
        // sent by hand.
        broadcastLanguageChange();
        QCOMPARE(text->text(), lorvane::tr(QStringLiteral("Server unavailable.")));
        // Guards the line above: if the message had no German text, both sides could be the same
        // English words and the comparison would prove nothing.
        QVERIFY(text->text() != QStringLiteral("Server unavailable."));
        state().setError(std::nullopt);
        QTRY_VERIFY(line->isHidden());
    }

    // The error line is the last thing of the pane: a message that comes while the person looks at the top of
    // a long pane is scrolled into view, whether the pane's own control failed or a request elsewhere did.
    void errorLineIsScrolledIntoView_data()
    {
        QTest::addColumn<bool>("fromTheSwitch");
        QTest::addColumn<QString>("error");
        QTest::newRow("launch at login refused") << true << QString::fromLatin1(LaunchAtLogin::kEnableFailed);
        QTest::newRow("service unavailable") << false << QStringLiteral("Server unavailable.");
    }

    // One row fails through the pane's own switch and the other through the state's error
    // handling, and both must end in the same line and the same scrolling.
    void errorLineIsScrolledIntoView()
    {
        QFETCH(bool, fromTheSwitch);
        QFETCH(QString, error);
        m_login->fails = true;
        auto window = makeWindow();
        // The smallest size makes the General pane taller than its scroll area, so that the error
        // line starts out of sight.
        window->resize(SettingsView::kMinimumSize);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        SettingsView& view = *window->view();
        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("paneScroll"));
        auto* line = view.findChild<QWidget*>(QStringLiteral("settingsErrorLine"));
        // The bar has to start at the top, otherwise a value above zero later would not show that
        // the error caused the scrolling.
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        if (fromTheSwitch)
            QTest::mouseClick(window->findChild<BrandSwitch*>(QStringLiteral("launchAtLoginSwitch")), Qt::LeftButton);
        else
            state().handle(std::make_exception_ptr(APIError(503, QStringLiteral("Server unavailable."))));
        // The state holds the message as soon as the click or the call returns; showing the line
        // and scrolling to it are waited for.
        QCOMPARE(state().error(), std::optional(error));
        QTRY_VERIFY(line->isVisible());
        // The pane is taller than the window: the line was below the fold.
        QTRY_VERIFY(scroll->verticalScrollBar()->value() > 0);
        // Translates the line's rectangle into the viewport's coordinates. The whole rectangle has
        // to fit, so a line cut off at the lower edge fails.
        const QRect shown(line->mapTo(scroll->viewport(), QPoint(0, 0)), line->size());
        QVERIFY(scroll->viewport()->rect().contains(shown));
    }

    // A control the keyboard reaches from outside the pane (Tab from the window's foot wraps round to the top)
    // is scrolled into view, as one reached inside the pane is.
    void focusedControlIsScrolledIntoView()
    {
        state().setAccount(test::accountOf(QStringLiteral("a1")));
        state().selectSettingsPane(SettingsPane::general);
        auto window = makeWindow();
        window->resize(SettingsView::kMinimumSize);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        SettingsView& view = *window->view();
        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("paneScroll"));
        QWidget* content = view.findChild<QWidget*>(QStringLiteral("paneContent"));
        QWidget* footer = view.findChild<QWidget*>(QStringLiteral("serviceSiteLink"));
        QVERIFY(scroll && content && footer);
        QWidget* first = nullptr;
        // Walks the chain from the footer link and keeps the first stop inside the pane, which is
        // where Tab arrives after wrapping round.
        for (QWidget* widget : focusChain(footer))
            if (!first && content->isAncestorOf(widget))
                first = widget;
        QVERIFY(first);
        // Computed anew on each call, because the position of the control in the viewport changes
        // with the scrolling.
        const auto shown = [&] {
            return scroll->viewport()->rect().contains(
                QRect(first->mapTo(scroll->viewport(), QPoint(0, 0)), first->size()));
        };
        // The range of the bar is known only after the layout has run; scrolling to the maximum
        // before that would move nothing.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // Confirms the starting point: with the pane at its end, the first control lies outside
        // the viewport.
        QVERIFY(!shown());
        // The focus is put on the footer first, so that it enters the pane from outside and does
        // not move within it.
        footer->setFocus(Qt::TabFocusReason);
        first->setFocus(Qt::TabFocusReason);
        QVERIFY(first->hasFocus());
        QTRY_VERIFY(shown());
    }

    // Each row names a menu, the title to choose, the preference it belongs to and the value
    // stored. What is stored is a short key and not the title: "Ask each time" is kept as "menu".
    void menusWritePreferences_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("space") << "globalShortcutMenu"
                               << "Ctrl+Alt+Space" << Preferences::kHotkey << "space";
        QTest::newRow("t") << "globalShortcutMenu"
                           << "Ctrl+Alt+T" << Preferences::kHotkey << "t";
        QTest::newRow("ask") << "shortcutActionMenu"
                             << "Ask each time" << Preferences::kSelectionAction << "menu";
        QTest::newRow("ravizezu") << "shortcutActionMenu"
                                  << "AI Ravizezu" << Preferences::kSelectionAction << "ravizezu";
        QTest::newRow("zezurezez") << "shortcutActionMenu"
                                   << "Zezurezez" << Preferences::kSelectionAction << "zezurezez";
        QTest::newRow("language") << "interfaceLanguageMenu"
                                  << "Polski" << Preferences::kUiLanguage << "pl";
    }

    void menusWritePreferences()
    {
        QFETCH(QString, menu);
        QFETCH(QString, title);
        QFETCH(QString, key);
        // Start from the other value, so that each choice is a change.
        Preferences::setHotkey(title == QLatin1String("Ctrl+Alt+T") ? QStringLiteral("space") : QStringLiteral("t"));
        Preferences::setSelectionAction(title == QLatin1String("Ask each time") ? QStringLiteral("zezurezez")
                                                                                : QStringLiteral("menu"));
        auto window = makeWindow();
        auto* control = window->findChild<BrandMenuButton*>(menu);
        test::choose(control, title);
        // Reads the raw stored value, so a default or a fall-back in a typed getter cannot hide
        // that nothing was written.
        QTEST(Preferences::raw(key.toLatin1().constData()).toString(), "stored");
        QCOMPARE(control->displayedText(), title);
    }

    // The controls show what is stored, also when someone else writes it while the pane is shown.
    void controlsFollowPreferences()
    {
        // The values are written before the window is made, so the first comparisons check what
        // the controls take over while they are built.
        Preferences::setTheme(QStringLiteral("dark"));
        Preferences::setDisableAnimations(true);
        Preferences::setSelectionAction(QStringLiteral("ravizezu"));
        auto window = makeWindow();
        auto* choices = window->findChild<AppearanceChoices*>();
        auto* reduce = window->findChild<BrandSwitch*>(QStringLiteral("reduceAnimationsSwitch"));
        auto* action = window->findChild<BrandMenuButton*>(QStringLiteral("shortcutActionMenu"));
        QCOMPARE(choices->selection(), QStringLiteral("dark"));
        QVERIFY(reduce->isChecked());
        QCOMPARE(action->displayedText(), QStringLiteral("AI Ravizezu"));
        // Written past the controls and compared without waiting: the controls have to follow
        // before the setter returns.
        Preferences::setTheme(QStringLiteral("light"));
        Preferences::setDisableAnimations(false);
        Preferences::setSelectionAction(QStringLiteral("something else"));
        QCOMPARE(choices->selection(), QStringLiteral("light"));
        QVERIFY(!reduce->isChecked());
        // The stored value matches no choice of the menu, so the button shows the menu's own title
        // instead of a choice.
        QCOMPARE(action->displayedText(), QStringLiteral("Shortcut action"));

        // And a click writes at once.
        QTest::mouseClick(window->findChild<AppearanceCard*>(QStringLiteral("appearance-dark")), Qt::LeftButton);
        QCOMPARE(Preferences::theme(), QStringLiteral("dark"));
        // The switch was brought back to off above, so this click turns it on and true is the
        // value expected in the preferences.
        reduce->click();
        QCOMPARE(Preferences::disableAnimations(), true);
        QCOMPARE(reduce->accessibleName(), QStringLiteral("Reduce animations"));
    }

    // Each notification goes out once per real change made while the view exists, whoever writes the value.
    void notificationsOnRealChanges()
    {
        // The spies are attached before the first write, so a notification sent while the window
        // is being built would be counted too.
        QSignalSpy language(&Notifier::instance(), &Notifier::languageChanged);
        QSignalSpy shortcut(&Notifier::instance(), &Notifier::shortcutChanged);
        // Fixes the starting hotkey, so that choosing Ctrl+Alt+Space further down is certain to be
        // a change.
        Preferences::setHotkey(QStringLiteral("t"));
        auto window = makeWindow();
        QCOMPARE(language.count(), 0);
        QCOMPARE(shortcut.count(), 0);

        auto* languages = window->findChild<BrandMenuButton*>(QStringLiteral("interfaceLanguageMenu"));
        test::choose(languages, QStringLiteral("Deutsch"));
        QCOMPARE(language.count(), 1);
        // Choosing the current language again, and writing the same value directly, are not
        // changes: the count stays at 1. It becomes 2 only with "uk", which no control of the
        // window wrote.
        test::choose(languages, QStringLiteral("Deutsch"));
        Preferences::setUiLanguage(QStringLiteral("de"));
        QCOMPARE(language.count(), 1);
        Preferences::setUiLanguage(QStringLiteral("uk"));
        QCOMPARE(language.count(), 2);

        auto* shortcuts = window->findChild<BrandMenuButton*>(QStringLiteral("globalShortcutMenu"));
        test::choose(shortcuts, QStringLiteral("Ctrl+Alt+Space"));
        QCOMPARE(shortcut.count(), 1);
        // The same rule for the hotkey: from "t" to "space" counts 1, "space" again leaves it at
        // 1, and back to "t" makes it 2.
        test::choose(shortcuts, QStringLiteral("Ctrl+Alt+Space"));
        QCOMPARE(shortcut.count(), 1);
        test::choose(shortcuts, QStringLiteral("Ctrl+Alt+T"));
        QCOMPARE(shortcut.count(), 2);

        // The other preferences announce nothing.
        Preferences::setSelectionAction(QStringLiteral("ravizezu"));
        Preferences::setDisableAnimations(true);
        QCOMPARE(language.count(), 2);
        QCOMPARE(shortcut.count(), 2);
    }

    // The new language shows at once in the sidebar, the header, the pane, its menus and the window title.
    void languageChangeRedraws()
    {
        auto window = makeWindow();
        // Does the shell's part here. The window is the context object, so the connection ends
        // with it and does not live on in the shared notifier.
        connect(&Notifier::instance(), &Notifier::languageChanged, window.get(), broadcastLanguageChange);
        test::choose(window->findChild<BrandMenuButton*>(QStringLiteral("interfaceLanguageMenu")),
                     QStringLiteral("Deutsch"));
        SettingsView& view = *window->view();
        QCOMPARE(window->windowTitle(), QStringLiteral("Einstellungen \u2014 Lorvane"));
        QCOMPARE(sidebarNames(view).first(), QStringLiteral("Allgemein"));
        QCOMPARE(labelText(view, QStringLiteral("paneTitle")), QStringLiteral("Allgemein"));
        QCOMPARE(labelText(view, QStringLiteral("sidebarCaption")), QStringLiteral("Einstellungen"));
        // Looks up the group first, because the title label has the same object name in other
        // groups and a search from the window could find the wrong one.
        QCOMPARE(window->findChild<SettingsGroup*>(QStringLiteral("controlsGroup"))
                     ->findChild<QLabel*>(QStringLiteral("settingsGroupTitle"))
                     ->text(),
                 QStringLiteral("Steuerung"));
        auto* action = window->findChild<BrandMenuButton*>(QStringLiteral("shortcutActionMenu"));
        // The choice stored is unchanged; only the words for it are translated, both on the button
        // and in the menu's title.
        QCOMPARE(action->displayedText(), QStringLiteral("Jedes Mal fragen"));
        QCOMPARE(action->title(), QStringLiteral("Aktion des Kurzbefehls"));
        // The shortcut titles are the same in every language.
        QCOMPARE(window->findChild<BrandMenuButton*>(QStringLiteral("globalShortcutMenu"))->displayedText(),
                 QStringLiteral("Ctrl+Alt+T"));
        QCOMPARE(window->findChild<BrandSwitch*>(QStringLiteral("launchAtLoginSwitch"))->accessibleName(),
                 QStringLiteral("Beim Anmelden starten"));
    }

    // Where the desktop refuses, the value shown afterwards equals the one before the click: the
    // switch goes back to what is really registered and the matching message is set.
    void launchAtLoginSwitch_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("shownAfter");
        QTest::addColumn<QString>("error");
        QTest::newRow("turn on") << false << false << QStringList{"register"} << true << QString();
        QTest::newRow("turn off") << true << false << QStringList{"unregister"} << false << QString();
        QTest::newRow("turning on fails")
            << false << true << QStringList{"register"} << false << QString::fromLatin1(LaunchAtLogin::kEnableFailed);
        QTest::newRow("turning off fails")
            << true << true << QStringList{"unregister"} << true << QString::fromLatin1(LaunchAtLogin::kDisableFailed);
    }

    void launchAtLoginSwitch()
    {
        QFETCH(bool, registered);
        QFETCH(bool, fails);
        QFETCH(QStringList, calls);
        QFETCH(bool, shownAfter);
        QFETCH(QString, error);
        // The status is set before the window is made, so the switch has to take its first
        // position from the desktop.
        m_login->current = registered ? LaunchAtLogin::Status::enabled : LaunchAtLogin::Status::notRegistered;
        m_login->fails = fails;
        auto window = makeWindow();
        auto* toggle = window->findChild<BrandSwitch*>(QStringLiteral("launchAtLoginSwitch"));
        QCOMPARE(toggle->isChecked(), registered);
        QCOMPARE(toggle->accessibleName(), QStringLiteral("Launch at login"));
        // Building the pane and setting the switch to the registered status must not call the
        // desktop; only the click may.
        QVERIFY(m_login->calls.isEmpty());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(m_login->calls, calls);
        QCOMPARE(toggle->isChecked(), shownAfter);
        // The model and the switch are checked separately, so that a refusal cannot leave one of
        // them on and the other off.
        QCOMPARE(window->view()->model().launchAtLogin(), shownAfter);
        // An absent error is turned into an empty string, which is how the data rows write "no
        // error".
        QCOMPARE(state().error().value_or(QString()), error);
        QTRY_COMPARE(window->findChild<QWidget*>(QStringLiteral("settingsErrorLine"))->isVisible(), !error.isEmpty());
    }

    // The next change of the switch that goes through takes the message of an earlier refusal away; a message
    // of anything else stays.
    void aLaterChangeEndsTheRefusal_data()
    {
        QTest::addColumn<bool>("refusedBefore");
        QTest::addColumn<QString>("after");
        QTest::newRow("refused, then done") << true << QString();
        QTest::newRow("another message") << false << QStringLiteral("Server unavailable.");
    }

    void aLaterChangeEndsTheRefusal()
    {
        QFETCH(bool, refusedBefore);
        QFETCH(QString, after);
        auto window = makeWindow();
        auto* toggle = window->findChild<BrandSwitch*>(QStringLiteral("launchAtLoginSwitch"));
        auto* line = window->findChild<QWidget*>(QStringLiteral("settingsErrorLine"));
        if (refusedBefore) {
            m_login->fails = true;
            QTest::mouseClick(toggle, Qt::LeftButton);
            QCOMPARE(state().error(), std::optional(QString::fromLatin1(LaunchAtLogin::kEnableFailed)));
            // The refused click has left the switch off, so with the failure lifted the next click
            // asks for the same thing again and goes through.
            m_login->fails = false;
        } else {
            state().setError(QStringLiteral("Server unavailable."));
        }
        QTRY_VERIFY(line->isVisible());
        // In both rows this click turns the switch on successfully. Only the message's origin
        // differs, and that alone decides whether it goes.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(toggle->isChecked());
        QCOMPARE(m_login->current, LaunchAtLogin::Status::enabled);
        QCOMPARE(state().error().value_or(QString()), after);
        // The line follows the state: it is hidden once the refusal is cleared and stays when the
        // other message is kept.
        QTRY_COMPARE(line->isVisible(), !after.isEmpty());
    }

    // Coming back to the application reads the permissions and the login item again; bringing the switch in
    // line with the desktop registers nothing, also while the General pane is not shown.
    void readingsRefreshWhenActive_data()
    {
        QTest::addColumn<SettingsPane>("pane");
        QTest::newRow("general shown") << SettingsPane::general;
        QTest::newRow("privacy shown") << SettingsPane::privacy;
    }

    void readingsRefreshWhenActive()
    {
        QFETCH(SettingsPane, pane);
        state().selectSettingsPane(pane);
        auto window = makeWindow();
        SettingsModel& model = window->view()->model();
        // Building the window takes each reading exactly once. The values below can then be new
        // only if the model asks again.
        QCOMPARE(m_screenReadings, 1);
        QCOMPARE(m_selectionReadings, 1);
        QVERIFY(!model.screenPermission() && !model.selectionPermission() && !model.launchAtLogin());

        m_screenAllowed = true;
        m_selectionAllowed = true;
        m_login->current = LaunchAtLogin::Status::enabled;
        // Emits the application's signal directly, so the test does not depend on the platform
        // changing its real activation.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        // Leaving the application reads nothing: the permission is already granted in the fixture,
        // yet the model still shows the old answer.
        QVERIFY(!model.screenPermission());
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(model.screenPermission());
        QVERIFY(model.selectionPermission());
        QVERIFY(model.launchAtLogin());
        // The model went from off to on because the desktop says so. Treating that as a person's
        // choice would register the item a second time.
        QVERIFY(m_login->calls.isEmpty());

        // An item that still needs approval is not running at login, so it counts as off, as an
        // unregistered one does.
        m_login->current = LaunchAtLogin::Status::requiresApproval;
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(!model.launchAtLogin());
        QVERIFY(m_login->calls.isEmpty());
        state().selectSettingsPane(SettingsPane::general);
        // In the privacy row the switch does not exist until the General page has been built, so
        // it is waited for. Its position must then come from the model's latest reading.
        QTRY_VERIFY(window->findChild<BrandSwitch*>(QStringLiteral("launchAtLoginSwitch")));
        QVERIFY(!window->findChild<BrandSwitch*>(QStringLiteral("launchAtLoginSwitch"))->isChecked());
    }

    // The real autostart entry in a temporary configuration folder.
    void autostartEntry()
    {
        // Neither folder of this path exists yet, so turning the switch on has to create them as
        // well as the file.
        const QString folder = m_home->filePath(QStringLiteral("config/autostart"));
        auto entry = std::make_shared<XdgAutostart>(folder, QStringList{QStringLiteral("/usr/bin/lorvane")});
        // Replaces the fake from init. The window has to be made afterwards to work with the real
        // entry.
        installLoginItem(entry);
        auto window = makeWindow();
        auto* toggle = window->findChild<BrandSwitch*>(QStringLiteral("launchAtLoginSwitch"));
        QVERIFY(!toggle->isChecked());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(QFile::exists(folder + QStringLiteral("/app.lorvane.desktop.desktop")));
        // The status is asked of the entry itself, which shows that it recognises the file it has
        // just written.
        QCOMPARE(entry->status(), LaunchAtLogin::Status::enabled);
        QVERIFY(toggle->isChecked());
        QVERIFY(!state().error());
        // No temporary file is left beside the entry.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("app.lorvane.desktop.desktop")});

        QTest::mouseClick(toggle, Qt::LeftButton);
        // Turning off removes the file; an entry left in place but marked as disabled would fail
        // here.
        QVERIFY(!QFile::exists(entry->entryPath()));
        QVERIFY(!toggle->isChecked());
        QVERIFY(!state().error());
    }

    void autostartFolderRefuses_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only configuration folder") << true;
        QTest::newRow("a file where the folder belongs") << false;
    }

    // Covers two ways in which the autostart folder cannot be made: its parent refuses writing, or
    // its name is already taken by a file.
    void autostartFolderRefuses()
    {
        QFETCH(bool, readOnly);
        const QString config = m_home->filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(config));
        if (readOnly) {
            // Reading and entering stay allowed, so the only thing refused is creating something
            // inside the folder.
            QVERIFY(QFile::setPermissions(config, QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(config + QStringLiteral("/probe"));
            // Some users, such as root, are not held back by permission bits. For them the refusal
            // cannot be produced, so the probe is removed, the permissions are put back and the
            // row is skipped.
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("this user writes into read-only folders");
            }
        } else {
            // A plain file with the folder's name makes it impossible to create that folder,
            // whatever the user's rights are.
            QFile blocker(config + QStringLiteral("/autostart"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        auto entry = std::make_shared<XdgAutostart>(config + QStringLiteral("/autostart"),
                                                    QStringList{QStringLiteral("/usr/bin/lorvane")});
        installLoginItem(entry);
        auto window = makeWindow();
        auto* toggle = window->findChild<BrandSwitch*>(QStringLiteral("launchAtLoginSwitch"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!toggle->isChecked());
        QCOMPARE(state().error(), std::optional(QString::fromLatin1(LaunchAtLogin::kEnableFailed)));
        // The label is compared with the full English sentence, so this also checks that the
        // stored message reaches the person in readable form.
        QTRY_COMPARE(labelText(*window, QStringLiteral("settingsError")),
                     QStringLiteral("Launch at login could not be turned on: the autostart folder cannot be written."));
        QCOMPARE(entry->status(), LaunchAtLogin::Status::notRegistered);
        // Gives the owner write access back before cleanup deletes the temporary folder. In the
        // second row it changes nothing that matters.
        QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void clearDataAlert_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("cancel") << "clearDataCancel" << false;
        QTest::newRow("clear") << "clearDataConfirm" << true;
    }

    void clearDataAlert()
    {
        QFETCH(QString, button);
        QFETCH(bool, cleared);
        // The alert speaks of the account's own drafts and history, so an account is signed in and
        // one finished piece of work is put into its history.
        state().setAccount(test::accountOf(QStringLiteral("a1")));
        FinishedWork work;
        work.result = test::resultOf(QStringLiteral("completed"), QStringLiteral("Done."));
        state().setHistory({HistoryEntry::fromWork(work, QDateTime::currentDateTimeUtc())});
        auto window = makeWindow();
        SettingsView& view = *window->view();
        QVERIFY(!view.clearDataAlert());
        // The alert follows this flag of the model: setting it creates the alert at once, without
        // a click on the page.
        view.model().setConfirmClear(true);
        // A QPointer, because the alert destroys itself after closing and the test has to see that
        // happen.
        QPointer<BrandAlert> alert = view.clearDataAlert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("Clear saved drafts and history?"));
        // Confirming removes data, so the button has to carry the destructive look.
        QVERIFY(alert->confirmButton()->destructive());
        QCOMPARE(alert->message(),
                 QStringLiteral("This removes this account\u2019s drafts and history from this computer. Your website "
                                "history stays available."));
        QTRY_VERIFY(alert->isVisible());
        alert->findChild<QPushButton*>(button)->click();
        // Both buttons must take the flag back. If it stayed set, setting it again would be no
        // change and the alert could not be asked for a second time.
        QVERIFY(!view.model().confirmClear());
        // The single history entry tells the two buttons apart: Cancel leaves it and Clear removes
        // it.
        QCOMPARE(state().history().empty(), cleared);
        QTRY_VERIFY(!alert);
        // Closed, it can be asked for again.
        view.model().setConfirmClear(true);
        QVERIFY(view.clearDataAlert());
        // Closing by rejection, without either button, has to reset the flag in the same way.
        view.clearDataAlert()->reject();
        QVERIFY(!view.model().confirmClear());
    }

    void groupTitleFollowsLanguage()
    {
        // The group is given the English key and not a finished text, so it can look the title up
        // again when the language changes.
        SettingsGroup group(QStringLiteral("Language"));
        auto* title = group.findChild<QLabel*>(QStringLiteral("settingsGroupTitle"));
        QCOMPARE(title->text(), QStringLiteral("Language"));
        Preferences::setUiLanguage(QStringLiteral("de"));
        QEvent change(QEvent::LanguageChange);
        // The group stands alone without a window, so it is sent the event directly.
        QCoreApplication::sendEvent(&group, &change);
        QCOMPARE(title->text(), QStringLiteral("Sprache"));
    }

    // The hairline between sidebar and pane is line ink over the window's background in either scheme: in the
    // dark one it stays a faint dark line, never a light stripe.
    void dividerFollowsTheScheme_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::light;
        QTest::newRow("dark") << ColorScheme::dark;
    }

    void dividerFollowsTheScheme()
    {
        QFETCH(ColorScheme, scheme);
        // Set before the window is made, so that it is drawn in this scheme from the start.
        Brand::setApplicationScheme(scheme);
        auto window = makeWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* divider = window->findChild<QWidget*>(QStringLiteral("settingsDivider"));
        QVERIFY(divider);
        // Drawn over the plain window colour Qt gives a widget that paints no background of its own, as the
        // view under it is: whatever shows through would show in the line.
        const QImage picture = divider->grab().toImage();
        // Halfway down the line, away from its ends.
        const QColor line = picture.pixelColor(0, picture.height() / 2);
        const QColor background = Brand::windowBackground(scheme);
        // Lightness runs from 0 to 255. On a dark background of 30, for example, a line of 60
        // passes and one of 200 fails.
        QVERIFY2(std::abs(line.lightness() - background.lightness()) <= 40,
                 qPrintable(line.name() + QStringLiteral(" over ") + background.name()));
        // The other limit: a line in exactly the background's colour would satisfy the difference
        // above but could not be seen.
        QVERIFY(line != background);
        Brand::setApplicationScheme(ColorScheme::light);
    }

    // The group recolours with the scheme; a light field keeps its white fill and dark text in both.
    void schemes_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::light;
        QTest::newRow("dark") << ColorScheme::dark;
    }

    void schemes()
    {
        QFETCH(ColorScheme, scheme);
        QWidget host;
        // Pins the scheme on the host alone, so the group and the fields have to take it from
        // their parent, except where the light look overrides it.
        Brand::pinScheme(&host, scheme);
        auto* layout = new QVBoxLayout(&host);
        auto* group = new SettingsGroup(QStringLiteral("Controls"), &host);
        auto* field = new QLineEdit(&host);
        auto* editor = new QPlainTextEdit(&host);
        group->addRow(field);
        group->addRow(editor);
        // Applied after the fields have been put into the group, so the light look has to win over
        // the scheme they are in.
        LightTextField::apply(field);
        LightTextField::apply(editor);
        editor->setFixedHeight(64);
        layout->addWidget(group);
        host.resize(400, 260);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage picture = host.grab().toImage();
        auto* box = group->findChild<QWidget*>(QStringLiteral("settingsGroupBox"));
        // Six pixels below the upper edge of the box, in the middle, where its own fill is
        // expected and not one of the rows.
        const QPoint inBox = box->mapTo(&host, QPoint(box->width() / 2, 6));
        QCOMPARE(QColor(picture.pixel(inBox)).rgb(), Brand::cardFill(scheme).rgb());
        // The casts give both pointers one type, which the braced list needs for the loop.
        for (QWidget* light : {static_cast<QWidget*>(field), static_cast<QWidget*>(editor)}) {
            // The fields are empty, so their centre shows the fill and no letter.
            const QPoint inside = light->mapTo(&host, QPoint(light->width() / 2, light->height() / 2));
            QCOMPARE(QColor(picture.pixel(inside)).rgb(), QColor(Qt::white).rgb());
            // In the dark row the host is pinned dark, yet a field must still report light;
            // otherwise whatever asks for its scheme would choose colours for a dark ground.
            QCOMPARE(Brand::schemeOf(light), ColorScheme::light);
            QVERIFY(light->palette().color(QPalette::Text).lightness() < 40);
        }
    }

    // A light field is set in the windows' face, and a line edit shows a value the program puts in from its
    // start, however much longer than the field it is, before and after the look is applied.
    void lightFieldsUseTheFaceAndShowTheStart()
    {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        // Given its text before the look is applied. A line edit puts the cursor at the end of
        // such a text, so applying the look has to bring it back to the start.
        auto* field = new QLineEdit(QStringLiteral("a-rather-long-name.writer@example.com"), &host);
        auto* editor = new QPlainTextEdit(&host);
        LightTextField::apply(field);
        LightTextField::apply(editor);
        // Much narrower than the address, so a cursor at the end would scroll the beginning out of
        // sight.
        field->setFixedWidth(120);
        layout->addWidget(field);
        layout->addWidget(editor);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // QFontInfo reports the font really used and not the one asked for, so a missing Inter
        // shows here as a substitute.
        const QString brand = QFontInfo(Brand::font(TypeScale::kBody)).family();
        QCOMPARE(brand, QStringLiteral("Inter"));
        QCOMPARE(QFontInfo(field->font()).family(), brand);
        QCOMPARE(QFontInfo(editor->font()).family(), brand);
        QCOMPARE(field->cursorPosition(), 0);

        // The second case: a text set after the look is applied. Setting it moves the cursor to
        // the end, so the field has to return it to the start each time.
        field->setText(QStringLiteral("writer@example.com.and-a-long-tail.example.org"));
        QCOMPARE(field->cursorPosition(), 0);
        // The first letter is drawn where the text begins: ink in the field's first few columns of text.
        const QImage picture = field->grab().toImage();
        // A strip as wide as the letter "w", beginning after the field's padding, which is where
        // the first letter must be if the text is not scrolled.
        const QRect start(LightTextField::kPadding, 0, field->fontMetrics().horizontalAdvance(QLatin1Char('w')),
                          picture.height());
        bool inked = false;
        // Looks for one dark pixel and stops at the first; anything below the middle of the
        // lightness scale counts as ink on the white fill.
        for (int x = start.left(); x <= start.right() && !inked; ++x)
            for (int y = 0; y < picture.height() && !inked; ++y)
                inked = QColor(picture.pixel(x, y)).lightness() < 128;
        QVERIFY(inked);

        // While the user types, the cursor stays where the typing is.
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Moves the cursor to the end without selecting, so the two letters are added and replace
        // nothing.
        field->end(false);
        QTest::keyClicks(field, QStringLiteral("xy"));
        // The return to the start must apply only to texts set by the program. If it also followed
        // typing, "y" would land before the text instead of after "x".
        QCOMPARE(field->cursorPosition(), field->text().size());
    }
};

// Qt Test finds the tests through the meta-object of the class, whose moc output is included below
// because the class is defined in this .cpp file.
LORVANE_TEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
