/*
 * Marks widgets with an Accessibility kind and reads back, through Qt's QAccessibleInterface, what
 * a screen reader would be told: role, name, description, value, states and children. One
 * table-driven test runs a fixture widget of each listed kind through the same checks. The tests
 * after it follow state changes, presses and late marking on plain buttons, then query ready-made
 * views that set up their own kind. Most tests keep one interface pointer while the widget
 * changes, so a kept interface has to report the present state, not the state at its creation.
 * Marking comes before the first query, except where replacing an existing interface is the point.
 */
#include "views/Accessibility.h"
#include "views/brand/menus/BrandMenu.h"
#include "views/brand/controls/BrandSegments.h"
#include "views/gauge/SignalSummary.h"
#include "views/toolbar/ToolbarTool.h"
#include "support/TestMain.h"

#include "core/jobs/JobResult.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace lorvane;
using Kind = Accessibility::Kind;

// Lets Kind travel as a test data column, which Qt Test stores by meta type. The macro specialises
// a Qt template, so it stands at global scope with the full name.
Q_DECLARE_METATYPE(lorvane::Accessibility::Kind)

namespace {

// Qt caches one interface per object and owns it, so callers must not delete the pointer, nor use
// it after the widget is gone.
QAccessibleInterface* accessible(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

/// A small stand-in for a widget of each kind: a checked button for the button kinds, a named container with
/// two labels for the rest, so that hidden children and lost names show.
std::unique_ptr<QWidget> fixture(Kind kind)
{
    switch (kind) {
    case Kind::selectable:
    case Kind::segment:
    // The button is checked before it is marked. The table then expects that state to come out as
    // "selected", with "checked" and "checkable" both off.
    case Kind::choice: {
        auto button = std::make_unique<QPushButton>(QStringLiteral("Choice"));
        button->setCheckable(true);
        button->setChecked(true);
        button->setAccessibleDescription(QStringLiteral("Help"));
        return button;
    }
    // Left neither checkable nor checked, so the checkable state the table expects of an option
    // can come only from its kind, and so can the expandable state of a menu button.
    case Kind::option:
    case Kind::menuButton: {
        auto button = std::make_unique<QPushButton>(QStringLiteral("Choice"));
        button->setAccessibleDescription(QStringLiteral("Help"));
        return button;
    }
    default:
        break;
    }
    auto container = std::make_unique<QWidget>();
    container->setAccessibleName(QStringLiteral("Choice"));
    container->setAccessibleDescription(QStringLiteral("Help"));
    // The container owns both labels as their parent. They make the child count telling: a kind
    // that keeps its structure reports 2, one that stands as a single element reports 0.
    new QLabel(QStringLiteral("One"), container.get());
    new QLabel(QStringLiteral("Two"), container.get());
    return container;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and feeds a slot from the one
// with the same name and the suffix _data, one call per row. Each test builds its own widgets, so
// none relies on what another left behind.
class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindsGiveTheirRoleStatesAndStructure_data();
    void kindsGiveTheirRoleStatesAndStructure();
    void selectionFollowsTheButtonAndPressingClicks();
    void optionAndMenuButtonReportTheirValueAndState();
    void markReplacesAnInterfaceMadeBefore();
    void unmarkedWidgetsKeepQtsInterface();
    void toolbarToolIsSelectedNotChecked();
    void signalSummaryIsOneElement();
    void menuButtonCarriesTheChosenEntryAsValue();
    void segmentsArePageTabs();
};

void TestAccessibility::kindsGiveTheirRoleStatesAndStructure_data()
{
    // The rows below fill the columns in this order. The last four are all bool, so two swapped
    // values would still compile: invisible, selected, checkable, expandable.
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("children");
    QTest::addColumn<bool>("invisible");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("expandable");

    const QString name = QStringLiteral("Choice");
    // The fixture does name its container "Choice", so the empty name expected here means that a
    // decoration has to drop the name it was given.
    QTest::newRow("decoration") << Kind::decoration << QAccessible::Graphic << QString() << 0 << true << false << false
                                << false;
    QTest::newRow("combined") << Kind::combined << QAccessible::StaticText << name << 0 << false << false << false
                              << false;
    QTest::newRow("selectable") << Kind::selectable << QAccessible::Button << name << 0 << false << true << false
                                << false;
    // A tab list is no use without its tabs, so this kind keeps both children, while "combined"
    // above folds the same two labels away.
    QTest::newRow("segment bar") << Kind::segmentBar << QAccessible::PageTabList << name << 2 << false << false << false
                                 << false;
    QTest::newRow("segment") << Kind::segment << QAccessible::PageTab << name << 0 << false << true << false << false;
    QTest::newRow("choice") << Kind::choice << QAccessible::ListItem << name << 0 << false << true << false << false;
    // The counterpart of the selectable kinds: an option is checkable and not selected, though its
    // button is a plain one.
    QTest::newRow("option") << Kind::option << QAccessible::CheckBox << name << 0 << false << false << true << false;
    QTest::newRow("menu button") << Kind::menuButton << QAccessible::Button << name << 0 << false << false << false
                                 << true;
    QTest::newRow("status") << Kind::status << QAccessible::StatusBar << name << 0 << false << false << false << false;
    QTest::newRow("window") << Kind::window << QAccessible::Window << name << 2 << false << false << false << false;
    QTest::newRow("image") << Kind::image << QAccessible::Graphic << name << 2 << false << false << false << false;
}

void TestAccessibility::kindsGiveTheirRoleStatesAndStructure()
{
    QFETCH(Kind, kind);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(int, children);
    QFETCH(bool, invisible);
    QFETCH(bool, selected);
    QFETCH(bool, checkable);
    QFETCH(bool, expandable);

    const std::unique_ptr<QWidget> widget = fixture(kind);
    Accessibility::mark(widget.get(), kind);
    // Qt's own widget interface calls a hidden widget invisible. Unless the widget is shown, the
    // invisible column would be true for each kind and would say nothing about the decoration.
    widget->show();
    QCOMPARE(Accessibility::kindOf(widget.get()), kind);

    QAccessibleInterface* iface = accessible(widget.get());
    QVERIFY(iface);
    QCOMPARE(iface->role(), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    if (kind != Kind::decoration)
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Help"));
    QCOMPARE(iface->childCount(), children);
    // A count of 0 is not enough, as a reader can also reach a child by index or by the point
    // under the pointer. childAt takes screen coordinates, hence mapToGlobal.
    if (children == 0) {
        QCOMPARE(iface->child(0), nullptr);
        const QPoint inside = widget->mapToGlobal(widget->rect().center());
        QCOMPARE(iface->childAt(inside.x(), inside.y()), nullptr);
    }
    const QAccessible::State state = iface->state();
    QCOMPARE(bool(state.invisible), invisible);
    QCOMPARE(bool(state.selected), selected);
    // Compared with the selected column on purpose: the fixtures of the selectable kinds are all
    // checked, so in this table whatever can be selected also is.
    QCOMPARE(bool(state.selectable), selected);
    // A selected element is never also "checked": that is what made readers say "check box".
    QCOMPARE(bool(state.checkable), checkable);
    QVERIFY(!state.checked);
    QCOMPARE(bool(state.expandable), expandable);
}

void TestAccessibility::selectionFollowsTheButtonAndPressingClicks()
{
    QPushButton button(QStringLiteral("Tool"));
    button.setCheckable(true);
    Accessibility::mark(&button, Kind::selectable);
    QAccessibleInterface* iface = accessible(&button);
    QVERIFY(!iface->state().selected);

    QAccessibleActionInterface* actions = iface->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Qt offers "toggle" instead of "press" for a checkable button. Marked as selectable, the
    // button has to offer "press", although it is still checkable underneath.
    QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // The press is a real click: one clicked signal, and the checkable button goes from off to on.
    // Both are compared with no event loop in between, so the action has to work synchronously.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicked.count(), 1);
    QVERIFY(iface->state().selected);

    // Changing the button directly has to show in the interface too. setChecked emits no clicked
    // signal, so the count stays at 1 for the last check of this test.
    button.setChecked(false);
    QVERIFY(!iface->state().selected);

    // A disabled button offers nothing to press and ignores a request.
    button.setEnabled(false);
    QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicked.count(), 1);
}

void TestAccessibility::optionAndMenuButtonReportTheirValueAndState()
{
    QPushButton option(QStringLiteral("Translate"));
    Accessibility::mark(&option, Kind::option);
    Accessibility::setValue(&option, QStringLiteral("Off"));
    QAccessibleInterface* optionFace = accessible(&option);
    QVERIFY(!optionFace->state().checked);
    QCOMPARE(optionFace->text(QAccessible::Value), QStringLiteral("Off"));
    // The button is not checkable, so its checked state has to come from this call. The value is
    // text of its own and is set separately; neither call changes the other.
    Accessibility::setChecked(&option, true);
    Accessibility::setValue(&option, QStringLiteral("On"));
    QVERIFY(optionFace->state().checked);
    QCOMPARE(optionFace->text(QAccessible::Value), QStringLiteral("On"));
    QSignalSpy clicked(&option, &QAbstractButton::clicked);
    // Toggling reaches the button as a single click. Because the button is not checkable, the
    // click by itself switches nothing in it.
    optionFace->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(clicked.count(), 1);

    QPushButton menu(QStringLiteral("Text language"));
    Accessibility::mark(&menu, Kind::menuButton);
    QAccessibleInterface* menuFace = accessible(&menu);
    // A menu button counts as collapsed before setExpanded is ever called, and the two states have
    // to stay opposites afterwards.
    QVERIFY(menuFace->state().collapsed);
    QVERIFY(!menuFace->state().expanded);
    Accessibility::setExpanded(&menu, true);
    QVERIFY(menuFace->state().expanded);
    QVERIFY(!menuFace->state().collapsed);
    // Without a value of its own, the button's value is Qt's (none).
    QCOMPARE(menuFace->text(QAccessible::Value), QString());
}

void TestAccessibility::markReplacesAnInterfaceMadeBefore()
{
    QPushButton button(QStringLiteral("Tool"));
    button.setCheckable(true);
    button.setChecked(true);
    // This query makes Qt create and cache its own interface, which calls a checkable button a
    // check box. Without it, mark would have nothing to replace.
    QCOMPARE(accessible(&button)->role(), QAccessible::CheckBox);
    Accessibility::mark(&button, Kind::selectable);
    // Asked for again after mark, since a pointer fetched earlier would belong to the replaced
    // interface.
    QAccessibleInterface* iface = accessible(&button);
    QCOMPARE(iface->role(), QAccessible::Button);
    QVERIFY(iface->state().selected);
    QVERIFY(!iface->state().checked);
}

void TestAccessibility::unmarkedWidgetsKeepQtsInterface()
{
    QWidget plain;
    plain.setAccessibleName(QStringLiteral("Plain"));
    new QLabel(QStringLiteral("One"), &plain);
    QAccessibleInterface* iface = accessible(&plain);
    // Client is the role Qt gives a plain QWidget, and its label still counts as a child: marking
    // is opt-in.
    QCOMPARE(iface->role(), QAccessible::Client);
    QCOMPARE(iface->childCount(), 1);
    QCOMPARE(Accessibility::kindOf(&plain), std::nullopt);
}

void TestAccessibility::toolbarToolIsSelectedNotChecked()
{
    ToolbarTool tool(QStringLiteral("tool.ravizezu"), QStringLiteral("Ravizezu"), QStringLiteral("AI Ravizezu"),
                     ToolMode::ravizezu);
    tool.setSelected(true);
    QAccessibleInterface* iface = accessible(&tool);
    QCOMPARE(iface->role(), QAccessible::Button);
    QVERIFY(iface->state().selected);
    QVERIFY(!iface->state().checked);
    QVERIFY(!iface->state().checkable);
    // The name spoken is the third constructor argument, not the shorter second one.
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("AI Ravizezu"));
    tool.setSelected(false);
    QVERIFY(!iface->state().selected);
}

void TestAccessibility::signalSummaryIsOneElement()
{
    Assessment assessment;
    assessment.score = 0.1;
    assessment.label = QStringLiteral("AI signal");
    assessment.word_count = 400;
    SignalSummary summary(assessment);
    summary.show();
    QAccessibleInterface* iface = accessible(&summary);
    QCOMPARE(iface->childCount(), 0);
    QCOMPARE(iface->role(), QAccessible::StaticText);
    QCOMPARE(iface->text(QAccessible::Name), summary.accessibleName());
    // The name opens with the verdict for a score of 0.1, not with the label "AI signal" set
    // above.
    QVERIFY(iface->text(QAccessible::Name).startsWith(QStringLiteral("Likely author")));
}

void TestAccessibility::menuButtonCarriesTheChosenEntryAsValue()
{
    BrandMenu<QString> menu(QStringLiteral("Text language"), QStringLiteral("en"),
                            {{QString(), QStringLiteral("Auto-detect"), std::nullopt},
                             {QStringLiteral("en"), QStringLiteral("English"), std::nullopt}});
    QAccessibleInterface* iface = accessible(&menu);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Text language"));
    // The value is the title of the chosen entry, "English", not its key "en".
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("English"));
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("English"));
    QVERIFY(iface->state().expandable);
    // A selection that matches no choice leaves the value empty.
    menu.setSelection(QStringLiteral("uk"));
    QCOMPARE(iface->text(QAccessible::Value), QString());
}

void TestAccessibility::segmentsArePageTabs()
{
    // Segments are matched by their value, not their position: the bar starts at false, which is
    // the second entry, so child 0 is unselected and child 1 selected.
    BrandSegments<bool> bar(
        QStringLiteral("Text view"), false,
        {{true, QStringLiteral("Original"), std::nullopt}, {false, QStringLiteral("Result"), std::nullopt}});
    QAccessibleInterface* iface = accessible(&bar);
    QCOMPARE(iface->role(), QAccessible::PageTabList);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Text view"));
    QCOMPARE(iface->childCount(), 2);
    QAccessibleInterface* original = iface->child(0);
    QAccessibleInterface* result = iface->child(1);
    QCOMPARE(original->role(), QAccessible::PageTab);
    QCOMPARE(original->text(QAccessible::Name), QStringLiteral("Original"));
    QVERIFY(!original->state().selected);
    QVERIFY(result->state().selected);
    QVERIFY(!result->state().checked);
}

LORVANE_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
