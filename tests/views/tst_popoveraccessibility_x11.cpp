// The popovers' rows in the real accessibility tree: what a screen reader walks from the desktop down to
// our application, read over AT-SPI from another thread while this one answers.
#include "session/state/AppState.h"
#include "views/options/ZezurezezOptions.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/menus/BrandConfirmation.h"
#include "views/brand/menus/BrandPopup.h"
#include "views/editor/ExportButton.h"

#include "support/StateFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QtConcurrent>
#include <QtTest>

#include <atspi/atspi.h>
#include <unistd.h>

using namespace lorvane;
using namespace lorvane::test;

namespace {

/// A name and whether the element says it is showing.
struct Node
{
    QString name;
    bool showing = false;
};

QString takeString(gchar* text)
{
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

void collect(AtspiAccessible* node, int depth, QList<Node>& found)
{
    if (!node || depth > 40 || found.size() > 5000)
        return;
    Node entry;
    entry.name = takeString(atspi_accessible_get_name(node, nullptr));
    if (AtspiStateSet* states = atspi_accessible_get_state_set(node)) {
        entry.showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        g_object_unref(states);
    }
    found << entry;
    const int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        collect(child, depth + 1, found);
        if (child)
            g_object_unref(child);
    }
}

/// Every element of this process's accessibility tree, walked down from the desktop as a screen reader
/// does. Runs on a worker thread: the calls are answered by this process's own event loop.
QList<Node> ourTree()
{
    static const bool ready = [] {
        if (atspi_init() > 1)
            return false;
        atspi_set_timeout(2000, 5000);
        return true;
    }();
    QList<Node> found;
    if (!ready)
        return found;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const int applications = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < applications; ++i) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (application && atspi_accessible_get_process_id(application, nullptr) == guint(::getpid()))
            collect(application, 0, found);
        if (application)
            g_object_unref(application);
    }
    g_object_unref(desktop);
    return found;
}

/// The names of the showing elements, read while the event loop keeps answering.
QStringList showingNames()
{
    QFuture<QList<Node>> reading = QtConcurrent::run(&ourTree);
    while (!reading.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QStringList names;
    for (const Node& node : reading.result()) {
        if (node.showing && !node.name.isEmpty())
            names << node.name;
    }
    return names;
}

bool containsAll(const QStringList& names, const QStringList& wanted)
{
    return std::all_of(wanted.begin(), wanted.end(), [&](const QString& name) { return names.contains(name); });
}

} // namespace

class TestPopoverAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<StateFixture> m_fixture;
    std::unique_ptr<AppState> m_state;

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<StateFixture>();
        m_state = std::make_unique<AppState>(false, false, m_fixture->client.get());
        m_state->setAccount(accountOf(QStringLiteral("A")));
        m_state->setMode(ToolMode::zezurezez);
    }

    void cleanup()
    {
        m_state.reset();
        m_fixture.reset();
    }

    // Every row a pointer can reach in an open popover is in the tree under its own name, and goes from
    // it when the popover closes.
    void openPopoverRowsAreReachable()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Popover rows"));
        auto* row = new QHBoxLayout(&window);
        auto* options = new ZezurezezOptions(*m_state, &window);
        auto* exports = new ExportButton(*m_state, &window);
        row->addWidget(options);
        row->addWidget(exports);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The application registers on the accessibility bus shortly after its first window shows.
        QTRY_VERIFY_WITH_TIMEOUT(showingNames().contains(QStringLiteral("Popover rows")), 20000);

        options->setPresented(true);
        QVERIFY(QTest::qWaitForWindowExposed(options->popup()));
        QStringList names;
        QTRY_VERIFY2_WITH_TIMEOUT(
            containsAll(names = showingNames(), {QStringLiteral("Use my style"), QStringLiteral("Translate")}),
            qPrintable(names.join(QStringLiteral(" | "))), LORVANE_AWAIT_MS);
        options->setPresented(false);
        QTRY_VERIFY(!showingNames().contains(QStringLiteral("Use my style")));

        exports->setPresented(true);
        QVERIFY(QTest::qWaitForWindowExposed(exports->popup()));
        QTRY_VERIFY2_WITH_TIMEOUT(
            containsAll(names = showingNames(), {QStringLiteral("Word (.docx)"), QStringLiteral("PDF")}),
            qPrintable(names.join(QStringLiteral(" | "))), LORVANE_AWAIT_MS);
        exports->setPresented(false);
    }

    // A confirmation popover hangs in the tree from the button that asked it, named by its question, with its
    // buttons; the button says it has opened something.
    void confirmationIsReachable()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Confirmation"));
        auto* row = new QHBoxLayout(&window);
        auto* remove = new BrandActionButton(QStringLiteral("Delete this style"), false, &window);
        row->addWidget(remove);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(showingNames().contains(QStringLiteral("Confirmation")), 20000);

        const QString question = QStringLiteral("Delete this style guide and its evidence excerpts?");
        BrandPopup* popup = BrandConfirmation::popover(remove, question, QStringLiteral("Delete this style"));
        popup->open();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QCOMPARE(QAccessible::queryAccessibleInterface(popup)->text(QAccessible::Name), question);
        QVERIFY(QAccessible::queryAccessibleInterface(remove)->state().expanded);
        QStringList names;
        QTRY_VERIFY2_WITH_TIMEOUT(containsAll(names = showingNames(), {question, QStringLiteral("Cancel")}) &&
                                      names.count(QStringLiteral("Delete this style")) == 2,
                                  qPrintable(names.join(QStringLiteral(" | "))), LORVANE_AWAIT_MS);
        popup->close();
        QTRY_VERIFY(!showingNames().contains(question));
        QVERIFY(!QAccessible::queryAccessibleInterface(remove)->state().expanded);
    }
};

static int runPopoverAccessibilityTest(int argc, char** argv)
{
    // Qt joins the accessibility bus only when asked to, or when a screen reader is known to run.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication application(argc, argv);
    TestPopoverAccessibility test;
    return QTest::qExec(&test, argc, argv);
}
LORVANE_TEST_FUNCTION(runPopoverAccessibilityTest)

#include "tst_popoveraccessibility_x11.moc"
