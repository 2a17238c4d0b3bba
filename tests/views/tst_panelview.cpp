// The main panel's frame: the strip's fixed geometry and light scheme, the column's choice of screen, the card's
// reveal, Escape, file drops, and the sign-in view's texts, error and button.
#include "views/panel/PanelRules.h"
#include "views/panel/PanelColumn.h"
#include "views/panel/PanelStrip.h"
#include "views/panel/SignInView.h"

#include "core/Preferences.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "text/RichBridge.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/editor/RichEditor.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/editor/DocumentEditor.h"
#include "views/editor/EditorColumn.h"

#include "support/FocusChain.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "support/ViewFixture.h"
#include "support/StateRecords.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>

using namespace lorvane;
using PanelRules::RevealEffect;
using PanelRules::Screen;

Q_DECLARE_METATYPE(lorvane::PanelRules::Screen)
Q_DECLARE_METATYPE(lorvane::PanelRules::RevealEffect)
Q_DECLARE_METATYPE(std::optional<lorvane::ColorScheme>)

class TestPanelView : public QObject, protected test::ViewFixture
{
    Q_OBJECT

    QString writeFile(const QString& name, const QByteArray& content)
    {
        // Writes below the fixture's m_home and returns the full path. The QFile closes, and so
        // flushes, as it leaves scope, so the content is on disk before a caller passes the path
        // on. WriteOnly truncates, so a second call with the same name replaces the first content.
        const QString path = m_home->filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

private Q_SLOTS:
    // Sends QStandardPaths to its test locations for the whole run, so settings and data written
    // there stay apart from those of the user running the tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test calls init and cleanup around each test, and around each row of a data-driven one.
    void init() { setUpView(); }

    void cleanup() { tearDownView(); }

    void screenChoice_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("captureWaiting");
        QTest::addColumn<Screen>("expected");
        // The four rows are all the combinations there are. Being signed out wins over a waiting
        // capture, so the capture is looked at only once there is an account.
        QTest::newRow("signed out") << false << false << Screen::signIn;
        QTest::newRow("signed out with a capture waiting") << false << true << Screen::signIn;
        QTest::newRow("capture waiting") << true << true << Screen::captureReview;
        QTest::newRow("editor") << true << false << Screen::editor;
    }

    void screenChoice()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, captureWaiting);
        QFETCH(Screen, expected);
        // The bare rule is checked first, so a failure here points at PanelRules and a later one
        // at the column that applies it.
        QCOMPARE(PanelRules::screenFor(signedIn, captureWaiting), expected);

        // The column shows that screen, and follows the state's changes.
        PanelColumn view(state());
        auto* review = new QLabel(QStringLiteral("review"));
        auto* editor = new QLabel(QStringLiteral("editor"));
        view.setCaptureReview(review);
        view.setEditorScreen(editor);
        // The column already exists when the state changes, so it has to follow the change; a
        // screen picked once at construction would fail the signed-in rows.
        if (signedIn)
            state().setAccount(test::accountOf(QStringLiteral("a")));
        if (captureWaiting)
            state().setCaptureReview(CapturedImage{QImage(4, 4, QImage::Format_ARGB32), QByteArray("png")});
        // screen() has to be right as soon as the state has changed, while the stacked widget
        // below is given time to catch up through the event loop.
        QCOMPARE(view.screen(), expected);
        const auto* screens = view.findChild<QStackedWidget*>(QStringLiteral("panelScreens"));
        // The casts give the three branches one common pointer type, without which the conditional
        // would not compile. The sign-in view is the column's own; the other two are the labels
        // handed in above.
        const QWidget* wanted = expected == Screen::signIn          ? static_cast<QWidget*>(view.signInView())
                                : expected == Screen::captureReview ? static_cast<QWidget*>(review)
                                                                    : static_cast<QWidget*>(editor);
        QTRY_COMPARE(screens->currentWidget(), wanted);
    }

    // A screen is made when the column first shows it, and once: signed out, no editor is built; signed in
    // from the start, no sign-in view.
    void screensAreMadeWhenFirstShown()
    {
        int editors = 0;
        int reviews = 0;
        {
            // The block ends the first column before the second is made. The account set inside it
            // stays in the state, and that is what lets the second column start signed in.
            PanelColumn view(state());
            // Takes a function instead of a finished widget, so the counter shows when, and how
            // often, the column asks for its screen. The counters are captured by reference and so
            // are declared outside the block, to outlive the view.
            view.setEditorScreen([&editors]() -> QWidget* {
                ++editors;
                return new QLabel(QStringLiteral("editor"));
            });
            view.setCaptureReview([&reviews]() -> QWidget* {
                ++reviews;
                return new QLabel(QStringLiteral("review"));
            });
            // With no account the constructor itself has to build the sign-in view, as nothing has
            // run the event loop yet.
            QVERIFY(view.findChild<SignInView*>());
            QCOMPARE(editors, 0);
            state().setAccount(test::accountOf(QStringLiteral("a")));
            QTRY_COMPARE(view.screen(), Screen::editor);
            QTRY_COMPARE(editors, 1);
            const auto* screens = view.findChild<QStackedWidget*>(QStringLiteral("panelScreens"));
            QCOMPARE(screens->currentWidget(), view.editorScreen());
            // Signing out and in again has to bring back the same editor widget. A column that
            // rebuilt it would raise the count to 2 and lose whatever the old one held.
            state().setAccount(std::nullopt);
            QTRY_COMPARE(screens->currentWidget(), view.signInView());
            state().setAccount(test::accountOf(QStringLiteral("a")));
            QTRY_COMPARE(screens->currentWidget(), view.editorScreen());
            QCOMPARE(editors, 1);
            // No capture was ever waiting, so the function for the review is not called even once.
            QCOMPARE(reviews, 0);
        }
        PanelColumn signedIn(state());
        QVERIFY(!signedIn.findChild<SignInView*>());
    }

    void preferredScheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<std::optional<ColorScheme>>("expected");
        // An empty optional means "no preference of its own" and leaves the choice to the
        // application. An unknown or empty setting is not treated that way: it gives light.
        QTest::newRow("system") << "system" << std::optional<ColorScheme>();
        QTest::newRow("dark") << "dark" << std::optional<ColorScheme>(ColorScheme::dark);
        QTest::newRow("light") << "light" << std::optional<ColorScheme>(ColorScheme::light);
        QTest::newRow("anything else") << "sepia" << std::optional<ColorScheme>(ColorScheme::light);
        QTest::newRow("empty") << "" << std::optional<ColorScheme>(ColorScheme::light);
    }

    void preferredScheme()
    {
        QFETCH(QString, theme);
        QFETCH(std::optional<ColorScheme>, expected);
        QCOMPARE(PanelRules::preferredScheme(theme), expected);

        // The column draws in it; "system" follows the application's scheme. The strip is always light.
        Preferences::setTheme(theme);
        // Dark is chosen so that "system" can be told from the fallback. With a light application
        // scheme, a column that took "system" for an unknown word would pass as well.
        Brand::setApplicationScheme(ColorScheme::dark);
        PanelColumn column(state());
        PanelStrip strip(state());
        QCOMPARE(column.scheme(), expected.value_or(ColorScheme::dark));
        // Holds in the row with the dark theme too, and under a dark application scheme.
        QCOMPARE(Brand::schemeOf(strip.findChild<QWidget*>(QStringLiteral("toolbarStrip"))), ColorScheme::light);

        // A change of the preference redraws the column in the new scheme.
        Preferences::setTheme(QStringLiteral("dark"));
        // In the rows "system" and "dark" the column is dark already; the other three have to
        // change while the column is alive.
        QTRY_COMPARE(column.scheme(), ColorScheme::dark);
    }

    void stripGeometry()
    {
        Preferences::setTheme(QStringLiteral("dark"));
        PanelStrip view(state());
        auto* toolbar = new QWidget;
        auto* top = new QWidget;
        auto* bottom = new QWidget;
        view.setToolbar(toolbar);
        view.setDragAreas(top, bottom);
        // The strip plus a margin of 12 on each side: 394 + 24 = 418 wide and 43 + 24 = 67 high.
        QCOMPARE(view.size(), QSize(418, 67));
        const QWidget* strip = view.findChild<QWidget*>(QStringLiteral("toolbarStrip"));
        QCOMPARE(strip->geometry(), QRect(12, 12, 394, 43));
        // This and the two below are in the strip's own coordinates. The toolbar fills the strip,
        // and the lower drag area starts at 43 - 4 = 39.
        QCOMPARE(toolbar->geometry(), QRect(0, 0, 394, 43));
        QCOMPARE(top->geometry(), QRect(0, 0, 394, 4));
        QCOMPARE(bottom->geometry(), QRect(0, 39, 394, 4));
        // The drag areas lie over the toolbar, so their 4 points take the mouse.
        QCOMPARE(strip->childAt(200, 2), top);
        // The areas cover rows 0 to 3 and 39 to 42, so row 41 belongs to the lower one, while row
        // 20 lies between them and goes to the toolbar.
        QCOMPARE(strip->childAt(200, 41), bottom);
        QCOMPARE(strip->childAt(200, 20), toolbar);
    }

    void reveal_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<RevealEffect>("expected");
        // The first number is the opacity; the other two are the blur and the downward shift. A
        // shown card has neither, so reduced motion makes no difference to it.
        QTest::newRow("shown") << false << false << RevealEffect{1, 0, 0};
        QTest::newRow("shown, reduced") << false << true << RevealEffect{1, 0, 0};
        QTest::newRow("hidden: faded, blurred, lower") << true << false << RevealEffect{0, 4, 6};
        QTest::newRow("hidden, reduced: only faded") << true << true << RevealEffect{0, 0, 0};
    }

    void reveal()
    {
        QFETCH(bool, hidden);
        QFETCH(bool, reduceMotion);
        QFETCH(RevealEffect, expected);
        QCOMPARE(PanelRules::reveal(hidden, reduceMotion), expected);
        // The rule for any point of the animation has to agree with the fixed one at both ends, 0
        // being hidden and 1 shown. If they differed, the card would jump as the animation starts
        // or stops.
        QCOMPARE(PanelRules::revealAt(hidden ? 0 : 1, reduceMotion), expected);
    }

    // With motion reduced (by the desktop or the preference) the card switches at once; otherwise it animates.
    void cardReveal_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("disableAnimations");
        QTest::newRow("animated") << false << false;
        QTest::newRow("reduce motion") << true << false;
        QTest::newRow("animations off") << false << true;
    }

    void cardReveal()
    {
        QFETCH(bool, reduceMotion);
        QFETCH(bool, disableAnimations);
        // Set before the column is made, while the desktop's wish is passed to the column
        // afterwards; either one alone has to be enough to stop the motion.
        Preferences::setDisableAnimations(disableAnimations);
        PanelColumn view(state());
        view.setReduceMotion(reduceMotion);
        view.resize(680, 370);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A new column starts hidden, with nothing animated yet. The inner parentheses keep the
        // commas in the braces from being read as further macro arguments.
        QCOMPARE(view.currentReveal(), (RevealEffect{0, reduceMotion || disableAnimations ? 0.0 : 4.0,
                                                     reduceMotion || disableAnimations ? 0.0 : 6.0}));
        const QWidget* card = view.findChild<QWidget*>(QStringLiteral("panelCard"));

        state().setEditorRevealed(true);
        if (reduceMotion || disableAnimations) {
            // Waiting is allowed for the change to arrive, but once the card is fully shown no
            // animation may be running.
            QTRY_COMPARE(view.currentReveal(), (RevealEffect{1, 0, 0}));
            QVERIFY(!view.revealing());
        } else {
            // The animation has to be seen running before its end is awaited; the end state alone
            // would be reached by a jump as well.
            QTRY_VERIFY(view.revealing());
            QTRY_COMPARE(view.currentReveal(), (RevealEffect{1, 0, 0}));
        }
        // The card keeps a margin of 12 on each side: 680 - 24 = 656 and 370 - 24 = 346. The shift
        // of the reveal must leave nothing behind in its position.
        QCOMPARE(card->geometry(), QRect(12, 12, 656, 346));

        state().setEditorRevealed(false);
        // Only the opacity is compared on the way out, because the hidden blur and shift differ
        // between the rows: 4 and 6 when animated, 0 and 0 when reduced.
        QTRY_COMPARE(view.currentReveal().opacity, 0.0);
        QTRY_VERIFY(!view.revealing());
    }

    // A reveal held part way stays there, its frame as the animation draws it, and goes on from there.
    void heldReveal()
    {
        PanelColumn view(state());
        view.resize(680, 370);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.holdRevealAt(0.5);
        // Half way between hidden {0, 4, 6} and shown {1, 0, 0}: opacity 0.5, blur 4 × 0.5 = 2,
        // shift 6 × 0.5 = 3.
        QCOMPARE(view.currentReveal(), (RevealEffect{0.5, 2, 3}));
        QVERIFY(!view.revealing());
        // A resize lays the card out anew, which must not snap the held frame to either end.
        view.resize(680, 380);
        QCOMPARE(view.currentReveal(), (RevealEffect{0.5, 2, 3}));

        // A change of the state takes over from the hold, and the card animates for the rest of
        // the way.
        state().setEditorRevealed(true);
        QTRY_VERIFY(view.revealing());
        QTRY_COMPARE(view.currentReveal(), (RevealEffect{1, 0, 0}));
    }

    // What the window shows after the editor was put away and brought back: the card drawn whole from the
    // window's own buffer, not a picture made for the test. The text view paints its whole ground itself, so
    // a redraw of the card that leaves it out keeps whatever a frame of the reveal left there.
    void cardIsWholeAfterTheEditorComesBack_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("disableAnimations");
        QTest::newRow("animated") << false << false;
        QTest::newRow("reduce motion") << true << false;
        QTest::newRow("animations off") << false << true;
    }

    void cardIsWholeAfterTheEditorComesBack()
    {
        QFETCH(bool, reduceMotion);
        QFETCH(bool, disableAnimations);
        Preferences::setDisableAnimations(disableAnimations);
        // Signed in before the column exists, so the editor is its first screen and can be found
        // right after install.
        state().setAccount(test::accountOf(QStringLiteral("a")));
        // The editor window as the shell builds it: translucent, the column filling it.
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.setAttribute(Qt::WA_TranslucentBackground);
        auto* view = new PanelColumn(state(), &window);
        EditorColumn::install(*view, state());
        view->setReduceMotion(reduceMotion);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.resize(560, 480);
        auto* documentEditor = view->findChild<DocumentEditor*>();
        QVERIFY(documentEditor);
        // Used for the first showing and for the return, so both go through the same steps.
        // Waiting for the reveal to finish matters: a frame taken during the fade is not white
        // yet.
        const auto bringBack = [&] {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            state().setEditorRevealed(true);
            QTRY_VERIFY(!view->revealing());
        };
        bringBack();
        DocumentTextView* text = documentEditor->currentEditor()->textView();
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("Hello"));
        // Waits until the typed text has reached the state, so that the edit is over before the
        // editor is put away.
        QTRY_COMPARE(state().input().toPlainText(), QStringLiteral("Hello"));

        state().setEditorRevealed(false);
        // The fade out has to end before the window is hidden; its last frame is what could be
        // left lying in the window when it is shown again.
        QTRY_VERIFY(!view->revealing());
        window.hide();
        bringBack();

        // Above the first line and below the last, the page is white from edge to edge: no black band, no
        // copy of the format bar, no faded grey.
        const auto whiteBands = [&] {
            // Inside the page's border, whose line lies over the text view's edges.
            const QWidget* viewport = text->viewport();
            const QRect page = QRect(viewport->mapTo(&window, QPoint(0, 0)), viewport->size()).adjusted(2, 0, -2, 0);
            // Reads what is on the screen. QWidget::grab would make the widgets paint themselves
            // afresh, and an area left out of the real redraw would then look right.
            const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
            // The upper band is the first 10 rows of the page. The lower one starts 40 above its
            // last row and is 30 high: with a last row of 400 it covers 360 to 389. The one typed
            // line lies between the two.
            for (const QRect band : {QRect(page.left(), page.top(), page.width(), 10),
                                     QRect(page.left(), page.bottom() - 40, page.width(), 30)}) {
                // Stops at the first pixel that is not opaque white and returns its place and its
                // colour as eight hex digits, so a failed comparison names the spot. An empty
                // string means that both bands are white.
                for (int y = band.top(); y <= band.bottom(); ++y)
                    for (int x = band.left(); x <= band.right(); ++x)
                        if (shown.pixel(x, y) != qRgb(255, 255, 255))
                            return QStringLiteral("%1,%2 is %3").arg(x).arg(y).arg(shown.pixel(x, y), 8, 16);
            }
            return QString();
        };
        // Tried again until it holds, with a new picture each time, since the repaint may still be
        // on its way when the reveal ends.
        QTRY_COMPARE(whiteBands(), QString());
    }

    void editorByKeyboard_data()
    {
        // Each row is a function run on the state once the window is up, so the views get there by
        // following changes. Qt Test checks a row's values against the column type, so each lambda
        // is wrapped in std::function explicitly.
        QTest::addColumn<std::function<void(AppState&)>>("prepare");
        QTest::newRow("fresh text") << std::function<void(AppState&)>([](AppState&) {});
        // Puts a result, a capture preview and an error on the screen together, so the controls
        // belonging to each have to fit into one Tab order.
        QTest::newRow("rewrite with a preview and an error") << std::function<void(AppState&)>([](AppState& s) {
            s.choose(ToolMode::zezurezez);
            s.setInput(RichDocument::fromText(QStringLiteral("The text as it was written.")));
            JobResult result = test::resultOf(QStringLiteral("completed"), QStringLiteral("The rewrite."));
            s.setResult(result);
            s.setShowOriginal(false);
            s.setCapturePreview(QImage(40, 20, QImage::Format_RGB32));
            s.setError(QStringLiteral("Server unavailable."));
        });
        QTest::newRow("check finished") << std::function<void(AppState&)>([](AppState& s) {
            s.choose(ToolMode::ravizezu);
            s.setInput(
                RichDocument::fromText(QStringLiteral("The text as it was written, long enough to be checked.")));
            JobResult result = test::resultOf(QStringLiteral("completed"));
            Assessment a;
            a.score = 0.7;
            a.word_count = 120;
            result.analysis = a;
            s.setResult(result);
        });
        QTest::newRow("rewrite running") << std::function<void(AppState&)>([](AppState& s) {
            s.choose(ToolMode::zezurezez);
            s.setInput(RichDocument::fromText(QStringLiteral("The text as it was written.")));
            s.setPending(test::jobOf(ToolMode::zezurezez, QStringLiteral("The text as it was written.")));
            s.setBusy(true);
        });
        // Has a pending job and the busy flag like the row before it, but in the other mode: here
        // the text stays within reach and has to take the focus.
        QTest::newRow("check running") << std::function<void(AppState&)>([](AppState& s) {
            s.choose(ToolMode::ravizezu);
            s.setInput(RichDocument::fromText(QStringLiteral("The text as it was written.")));
            s.setPending(test::jobOf(ToolMode::ravizezu, QStringLiteral("The text as it was written.")));
            s.setBusy(true);
        });
    }

    // The editor window by keyboard alone: every control Tab reaches has a name, and Tab visits them as they
    // are read, row by row from the top; Tab types a tab in the text, Ctrl+Tab and Ctrl+Shift+Tab leave the
    // text for the controls around it, Escape comes back to the text.
    void editorByKeyboard()
    {
        QFETCH(std::function<void(AppState&)>, prepare);
        state().setAccount(test::accountOf(QStringLiteral("a")));
        QWidget window(nullptr, Qt::FramelessWindowHint);
        auto* view = new PanelColumn(state(), &window);
        EditorColumn::install(*view, state());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.resize(560, 640);
        window.show();
        window.activateWindow();
        // Only the active window has a focus widget, so the focus checks below would fail without
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        state().setEditorRevealed(true);
        QTRY_VERIFY(!view->revealing());
        prepare(state());
        // Lets the updates queued by prepare run, so that the chains below are read from the
        // finished layout.
        QCoreApplication::processEvents();
        // Looked up after prepare has run, because a row can change which editor is the current
        // one.
        DocumentTextView* text = view->findChild<DocumentEditor*>()->currentEditor()->textView();
        // Under a running rewrite's steps the text is out of reach: it is no stop and takes no focus.
        if (state().pending() && state().mode() == ToolMode::zezurezez) {
            // isEnabledTo also sees a disabled parent between the text and the window, so it does
            // not matter at which level the text was switched off.
            QVERIFY(!text->isEnabledTo(&window));
        } else {
            text->setFocus();
            QTRY_VERIFY(text->hasFocus());
        }

        QStringList unnamed;
        // Names are read from the accessible interface, not from the widget's property, so a
        // button that is named by its own text passes. The failing ones are collected, so one run
        // reports them all.
        for (QWidget* widget : test::focusChain(text)) {
            if (QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty())
                unnamed << QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
        }
        QCOMPARE(unnamed, QStringList());

        // From the language menu at the top, Tab goes down the screen: no control comes after one below it (their
        // middles compared, as the controls of one row differ in height).
        QWidget* language = view->findChild<QWidget*>(QStringLiteral("documentLanguageMenu"));
        QStringList visits;
        // The lowest middle reached so far, y growing downwards. Middles of 20, 20 and 60 are in
        // order; with 20, 60 and 40 the last is less than 60 and the order is broken.
        int lowest = 0;
        bool inOrder = true;
        for (QWidget* widget : test::focusChain(language)) {
            const int top = widget->mapTo(&window, widget->rect().center()).y();
            visits << QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name) + u'@' +
                          QString::number(top);
            // The text views of the two pages stand in the same card, one over the other.
            if (qobject_cast<DocumentTextView*>(widget))
                continue;
            inOrder = inOrder && top >= lowest;
            lowest = std::max(lowest, top);
        }
        QVERIFY2(inOrder, qPrintable(visits.join(QStringLiteral(", "))));

        // Every button a pointer can press is on the way: the format bar's too.
        const QList<QWidget*> chain = test::focusChain(language);
        QStringList unreachable;
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
            // Hidden and disabled buttons are left out, as Tab skips them too. isVisibleTo also
            // counts a button as hidden when a parent below the window is.
            if (button->isVisibleTo(&window) && button->isEnabled() && !chain.contains(button))
                unreachable << QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name) + u' ' +
                                   button->objectName();
        }
        QCOMPARE(unreachable, QStringList());

        // Typing and leaving the text, on the empty page.
        if (!state().input().toPlainText().isEmpty())
            return;
        // The other rows all set an input, so only "fresh text" gets this far. In the text, Tab is
        // content: it has to arrive as a character and leave the focus where it is.
        QTest::keyClick(text, Qt::Key_Tab);
        QTRY_COMPARE(state().input().toPlainText(), QStringLiteral("\t"));
        QVERIFY(text->hasFocus());
        QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
        QWidget* next = QApplication::focusWidget();
        // The focus has to land on a real control of this window; a null focus widget would also
        // differ from the text.
        QVERIFY(next && next != text && window.isAncestorOf(next));
        // Qt reports Shift+Tab as Key_Backtab. Going back from the next control has to end in the
        // text again, so the two directions are each other's reverse.
        QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), text);
        QTest::keyClick(text, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QWidget* before = QApplication::focusWidget();
        QVERIFY(before && before != text && window.isAncestorOf(before));
        // Escape is tried from the control before the text, and further down from the one after
        // it, so it has to work on both sides and not just retrace the last step.
        QTest::keyClick(before, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), text);
        QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(QApplication::focusWidget() != text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), text);
        // The control keys typed nothing.
        QCOMPARE(state().input().toPlainText(), QStringLiteral("\t"));
    }

    void escapeCollapsesOnlyWhenExpanded()
    {
        PanelColumn view(state());
        int resizes = 0;
        // Counts the calls for a new window size, which stand for a collapse that really took
        // place.
        state().resize = [&] { ++resizes; };
        QVERIFY(state().expanded());
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(!state().expanded());
        QCOMPARE(resizes, 1);
        // Already collapsed, the state has nothing left to do: the count stays at 1, so a second
        // Escape asks for no further resize.
        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(resizes, 1);
    }

    void droppedFile_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QUrl>("expected");
        // Nothing creates these two files, so the expected answers come from the addresses alone.
        const QUrl first = QUrl::fromLocalFile(QStringLiteral("/tmp/first.txt"));
        const QUrl second = QUrl::fromLocalFile(QStringLiteral("/tmp/second.txt"));
        const QUrl web(QStringLiteral("https://example.com/page.txt"));
        QTest::newRow("first of two") << true << false << QList<QUrl>{first, second} << first;
        // The first local file is what counts, not the first address: the web page is passed over
        // and does not end the search.
        QTest::newRow("first file after a web address") << true << false << QList<QUrl>{web, second} << second;
        QTest::newRow("no file") << true << false << QList<QUrl>{web} << QUrl();
        QTest::newRow("nothing") << true << false << QList<QUrl>{} << QUrl();
        // This row and the next offer a file that would be taken otherwise, so the refusal can
        // only come from the missing account or the pending job.
        QTest::newRow("signed out") << false << false << QList<QUrl>{first} << QUrl();
        QTest::newRow("job pending") << true << true << QList<QUrl>{first} << QUrl();
    }

    void droppedFile()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, pending);
        QFETCH(QList<QUrl>, urls);
        QFETCH(QUrl, expected);
        // An empty QUrl in the table means "no file"; value_or turns the missing result into the
        // same.
        QCOMPARE(PanelRules::droppedFile(signedIn, pending, urls).value_or(QUrl()), expected);
    }

    // The drop is answered at once; the first file's text reaches the editor afterwards.
    void dropImportsTheFirstFile()
    {
        PanelColumn view(state());
        const QUrl first = QUrl::fromLocalFile(writeFile(QStringLiteral("first.txt"), "First file"));
        const QUrl second = QUrl::fromLocalFile(writeFile(QStringLiteral("second.txt"), "Second file"));
        // The same two files are offered three times. This first drop is turned down because there
        // is no account, the second because of the pending job.
        QVERIFY(!view.dropFile({first, second}));

        state().setAccount(test::accountOf(QStringLiteral("a")));
        state().setPending(test::jobOf(ToolMode::ravizezu, QStringLiteral("Running")));
        QVERIFY(!view.dropFile({first, second}));

        state().setPending(std::nullopt);
        QVERIFY(view.dropFile({first, second}));
        // Has to be checked straight after the drop, before the event loop runs: the input is
        // still empty because the import is only under way. A drop that read the file on the spot
        // would fail here.
        QCOMPARE(state().input().toPlainText(), QString());
        QTRY_COMPARE(state().input().toPlainText(), QStringLiteral("First file"));
    }

    // After signing in, typing goes to the editor: whether the focus was still on the sign-in button, or
    // gone with it when the button turned into "Opening browser…".
    void signingInHandsTheKeyboardToTheEditor_data()
    {
        QTest::addColumn<bool>("buttonKeepsFocus");
        QTest::newRow("focus on the button") << true;
        QTest::newRow("focus gone with the button") << false;
    }
    void signingInHandsTheKeyboardToTheEditor()
    {
        QFETCH(bool, buttonKeepsFocus);
        PanelColumn view(state());
        auto* editor = new QWidget;
        // The language button comes before the text, both in the order of creation and in the
        // layout. Giving the focus to the editor's first control would pick the button, so the
        // text has to be chosen deliberately.
        auto* language = new QPushButton(QStringLiteral("Text language"), editor);
        auto* text = new QTextEdit(editor);
        auto* column = new QVBoxLayout(editor);
        column->addWidget(language);
        column->addWidget(text);
        view.setEditorScreen(editor);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto* button = view.signInView()->findChild<BrandActionButton*>(QStringLiteral("signInButton"));
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        // Leaves the window active with no focused widget, so the column cannot go by the sign-in
        // button's focus alone when it decides whether to pass the keyboard on.
        if (!buttonKeepsFocus)
            button->clearFocus();

        state().setAccount(test::accountOf(QStringLiteral("a")));
        QCOMPARE(view.screen(), PanelRules::Screen::editor);
        // Asks the view which of its children holds its focus, which does not depend on the window
        // still being the active one.
        QTRY_COMPARE(view.focusWidget(), text);
    }

    void signInViewFollowsTheState()
    {
        PanelColumn view(state());
        SignInView* signIn = view.signInView();
        auto* button = signIn->findChild<BrandActionButton*>(QStringLiteral("signInButton"));
        auto* error = signIn->findChild<QLabel*>(QStringLiteral("signInError"));
        auto* note = signIn->findChild<QLabel*>(QStringLiteral("signInAccountNote"));
        QCOMPARE(signIn->findChild<QLabel*>(QStringLiteral("productName"))->text(), QStringLiteral("Lorvane"));
        QCOMPARE(signIn->findChild<QLabel*>(QStringLiteral("signInTitle"))->text(),
                 QStringLiteral("Your words. A little more clarity."));
        // The host is taken from the client's base address, so the note names the server the
        // application really talks to.
        QCOMPARE(note->text(), QStringLiteral("Account and subscription settings stay on ") + APIClient::base().host() +
                                   QStringLiteral("."));
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Sign in with browser"));
        // The name for screen readers has to be the text on the button, not a separate wording.
        QCOMPARE(button->accessibleName(), button->text());
        // isHidden tells whether the label itself was hidden. The column is never shown in this
        // test, so isVisible would be false for each label and prove nothing.
        QVERIFY(error->isHidden());

        state().setBusy(true);
        QTRY_VERIFY(!button->isEnabled());
        // Compared without waiting: the text has to change in the same update that disables the
        // button.
        QCOMPARE(button->text(), QStringLiteral("Opening browser…"));

        state().setBusy(false);
        // The error is set once, in English. The later change of language has to translate the
        // message already on show, without the state being given a new one.
        state().setError(QStringLiteral("Server unavailable."));
        QTRY_VERIFY(button->isEnabled());
        QVERIFY(!error->isHidden());
        QCOMPARE(error->text(), QStringLiteral("Server unavailable."));
        QVERIFY(error->textInteractionFlags() & Qt::TextSelectableByMouse);

        // Shown in the interface language, the product's name excepted.
        Preferences::setUiLanguage(QStringLiteral("de"));
        QTRY_COMPARE(error->text(), QStringLiteral("Server nicht verfügbar."));
        // The wait above covers this as well: one update has to carry both the error and the
        // button over to German.
        QCOMPARE(button->text(), QStringLiteral("Im Browser anmelden"));
        QCOMPARE(signIn->findChild<QLabel*>(QStringLiteral("productName"))->text(), QStringLiteral("Lorvane"));
        QCOMPARE(view.locale().language(), QLocale::German);
    }
};

LORVANE_TEST_MAIN(TestPanelView)
#include "tst_panelview.moc"
