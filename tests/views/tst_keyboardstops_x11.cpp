// The views worked by keys on a real X server, the keys sent from outside as a person types them: the export
// menu answers the arrow keys and Return from the moment it opens, Return presses the focused button, the
// first stop a window hands the keyboard to shows its ring, History opens in its search field with a ring on
// its list, and the text a running rewrite covers is no stop.
#include "session/state/AppState.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/menus/BrandPopup.h"
#include "views/editor/EditorScreen.h"
#include "views/editor/ExportButton.h"
#include "views/history/HistoryView.h"

#include "support/HistoryRecords.h"
#include "support/StateFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace lorvane;
using namespace lorvane::test;

namespace {

QString focusedName()
{
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QString();
}

/// Shows the window in front and waits until it has the keyboard.
bool activated(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, LORVANE_AWAIT_MS);
}

/// Presses keys as a person would, and waits until the focus has moved off the widget that had it.
bool pressAndMove(const QString& keys)
{
    QWidget* before = QApplication::focusWidget();
    xdotool({QStringLiteral("key"), keys});
    return QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }, LORVANE_AWAIT_MS);
}

/// How many pixels of the widget, as it paints now, have the focus ring's colour.
int ringPixels(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    const QColor ring = FocusRing::colour(ColorScheme::light);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - ring.red()) < 24 && qAbs(pixel.green() - ring.green()) < 24 &&
                qAbs(pixel.blue() - ring.blue()) < 24)
                ++count;
        }
    return count;
}

PendingJob rewriteJob()
{
    PendingJob job = PendingJob::fromMode(ToolMode::zezurezez, RichDocument::fromText(QStringLiteral("text")),
                                          QStringLiteral("auto"), std::nullopt, QStringLiteral("a"), std::nullopt);
    job.id = QStringLiteral("job-1");
    return job;
}

} // namespace

class TestKeyboardStopsX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<StateFixture> m_fixture;
    std::unique_ptr<AppState> m_state;

    AppState& state() { return *m_state; }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_fixture = std::make_unique<StateFixture>();
        m_state = std::make_unique<AppState>(false, false, m_fixture->client.get());
        m_state->setAccount(accountOf(QStringLiteral("A")));
    }

    void cleanup()
    {
        m_state.reset();
        m_fixture.reset();
    }

    // Opened, the menu takes the arrow keys at once: Down goes to the first format, the arrows move between
    // them, Return chooses the focused one; Return with none focused closes it and chooses nothing.
    void exportMenuByKeys()
    {
        QList<ExportFormat> chosen;
        state().exportFile = [&](ExportFormat format) { chosen << format; };
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* exports = new ExportButton(state(), &window);
        column->addWidget(exports);
        QVERIFY(activated(window));

        exports->setPresented(true);
        QVERIFY(QTest::qWaitForWindowExposed(exports->popup()));
        const QList<std::pair<QString, QString>> moves{
            {"Down", "exportRow-docx"}, {"Down", "exportRow-pdf"}, {"Up", "exportRow-docx"}, {"Down", "exportRow-pdf"}};
        for (const auto& [key, row] : moves) {
            xdotool({QStringLiteral("key"), key});
            QTRY_COMPARE(focusedName(), row);
        }
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_COMPARE(chosen, QList<ExportFormat>{ExportFormat::pdf});
        QTRY_VERIFY(!exports->presented());

        QVERIFY(activated(window));
        exports->setPresented(true);
        QVERIFY(QTest::qWaitForWindowExposed(exports->popup()));
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_VERIFY(!exports->presented());
        QCOMPARE(chosen.size(), 1);
    }

    // The control a window hands the keyboard to as it comes forward shows its ring, and Return presses it as
    // Space does.
    void returnPressesTheFocusedButton()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* signIn = new BrandActionButton(QStringLiteral("Sign in with browser"), true, &window);
        column->addWidget(signIn);
        column->addWidget(new BrandActionButton(QStringLiteral("Later"), false, &window));
        QSignalSpy pressed(signIn, &QAbstractButton::clicked);
        QVERIFY(activated(window));
        QTRY_VERIFY(signIn->hasFocus());
        QVERIFY(FocusRing::shown(signIn));
        QTRY_VERIFY(ringPixels(signIn) > 20);
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_COMPARE(pressed.count(), 1);
        xdotool({QStringLiteral("key"), QStringLiteral("KP_Enter")});
        QTRY_COMPARE(pressed.count(), 2);
        xdotool({QStringLiteral("key"), QStringLiteral("space")});
        QTRY_COMPARE(pressed.count(), 3);
    }

    // History opens ready to search, every time; Tab on to the list shows where the keyboard is in it.
    void historyByKeys()
    {
        std::vector<HistoryEntry> history;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 3; ++i)
            history.push_back(entryOf(
                {ToolMode::ravizezu, QStringLiteral("job-%1").arg(i), wordsOf(30), now.addSecs(-60 * (i + 1))}));
        state().setHistory(std::move(history));
        HistoryView view(state());
        view.resize(880, 650);
        QVERIFY(activated(view));
        QTRY_COMPARE(focusedName(), QStringLiteral("historySearchField"));

        auto* list = view.findChild<QListView*>();
        QVERIFY(list);
        for (int i = 0; i < 12 && QApplication::focusWidget() != list; ++i)
            QVERIFY(pressAndMove(QStringLiteral("Tab")));
        QCOMPARE(QApplication::focusWidget(), list);
        QTRY_VERIFY(ringPixels(list) > 40);

        // Closed from its list and opened again at once, while the X server still gives it the keys, it is
        // ready to search again.
        view.hide();
        QVERIFY(activated(view));
        QTRY_COMPARE(focusedName(), QStringLiteral("historySearchField"));
    }

    // While a rewrite runs, its steps cover the text: Tab never lands on the text underneath, and the text has
    // the keyboard back once the job is over.
    void coveredTextIsNoStop()
    {
        EditorScreen screen(state());
        auto* editor = new QTextEdit;
        editor->setObjectName(QStringLiteral("coveredText"));
        screen.setEditorCard(editor);
        auto* actions = new QWidget;
        auto* row = new QHBoxLayout(actions);
        for (const char* name : {"firstAction", "secondAction"}) {
            auto* button = new QPushButton(QString::fromLatin1(name), actions);
            button->setObjectName(QString::fromLatin1(name));
            row->addWidget(button);
        }
        screen.setActions(actions);
        screen.resize(640, 580);
        QVERIFY(activated(screen));
        editor->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(editor->hasFocus());

        state().choose(ToolMode::zezurezez);
        state().setPending(rewriteJob());
        state().setBusy(true);
        QTRY_VERIFY(!editor->hasFocus());
        // Tab goes round what shows: the actions below the card, never the text.
        QStringList visited;
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(pressAndMove(QStringLiteral("Tab")), qPrintable(visited.join(u' ')));
            visited << focusedName();
        }
        QVERIFY2(!visited.contains(QStringLiteral("coveredText")), qPrintable(visited.join(u' ')));

        state().setBusy(false);
        state().setPending(std::nullopt);
        QTRY_VERIFY(editor->hasFocus());
    }
};

static int runKeyboardStopsX11Test(int argc, char** argv)
{
    QApplication application(argc, argv);
    TestKeyboardStopsX11 test;
    return QTest::qExec(&test, argc, argv);
}
LORVANE_TEST_FUNCTION(runKeyboardStopsX11Test)

#include "tst_keyboardstops_x11.moc"
