// The drop-down menu and the language menu: how the keyboard moves through the rows and chooses, what the
// button shows for a selection, and the language lists in both configurations and languages.
#include "views/brand/menus/BrandMenu.h"
#include "views/brand/menus/BrandPopup.h"
#include "views/brand/menus/LanguageMenu.h"
#include "support/TestMain.h"

#include "core/Localization.h"
#include "core/Preferences.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace lorvane;
using Move = MenuFocus::Move;
using Unfocused = MenuFocus::Unfocused;

// Lets QTest keep these types in data columns and fetch them again. The macros have to stand
// outside any namespace, hence the full names.
Q_DECLARE_METATYPE(lorvane::MenuFocus::Move)
Q_DECLARE_METATYPE(lorvane::MenuFocus::Unfocused)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The ids a, b and c stand at rows 0, 1 and 2, which the tables below rely on. Just the last
// choice has a symbol.
std::vector<BrandChoice<QString>> threeChoices()
{
    return {{QStringLiteral("a"), QStringLiteral("Alpha"), std::nullopt},
            {QStringLiteral("b"), QStringLiteral("Beta"), std::nullopt},
            {QStringLiteral("c"), QStringLiteral("Gamma"), QStringLiteral("globe")}};
}

// Keeps the order of the choices, so one comparison checks both the content and the order of a
// list.
QStringList idsOf(const std::vector<BrandChoice<QString>>& choices)
{
    QStringList ids;
    for (const auto& choice : choices)
        ids << choice.id;
    return ids;
}

QStringList titlesOf(const std::vector<BrandChoice<QString>>& choices)
{
    QStringList titles;
    for (const auto& choice : choices)
        titles << choice.title;
    return titles;
}

/// Presses a key the way the keyboard does: to the open popup's window, which hands it to its focus.
void press(BrandMenuButton& menu, Qt::Key key)
{
    // A failed check here returns from this helper alone; the calling test is marked as failed but
    // runs on.
    QVERIFY(menu.popup());
    QTest::keyClick(menu.popup()->windowHandle(), key);
}

// The list has to be open, since the popup is used without a check. Tests treat positions in the
// result as row numbers, so rows[2] is the third choice.
QList<QAbstractButton*> rowsOf(const BrandMenuButton& menu)
{
    return menu.popup()->findChildren<QAbstractButton*>(QStringLiteral("brandMenuRow"));
}

} // namespace

// Tests the menu in layers: first the focus rules as plain functions without widgets, then whole
// menus driven by mouse and keys, and last the language menu built on them. Functions ending in
// _data fill the table for the test of the same name, which runs once for each row.
class BrandMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void focusMoves_data();
    void focusMoves();
    void listKeys_data();
    void listKeys();

    void keyboard_data();
    void keyboard();
    void clickingARowChooses();
    void buttonToggles();
    void shownSelection_data();
    void shownSelection();
    void shownSelectionFollowsItsChoices();
    void wholeTextFitsItsSize_data();
    void wholeTextFitsItsSize();
    void keepsItsWidthInACrowdedRow_data();
    void keepsItsWidthInACrowdedRow();
    void listIsRoundWithAnArrowAtTheButton();
    void disabledMenuDoesNotOpen();
    void choicesChangingWhileOpen();

    void languageLists_data();
    void languageLists();
    void languageMenuFollowsTheInterfaceLanguage();

private:
    // Holds the preferences file for the whole run and is deleted with the test object.
    QTemporaryDir m_home;
};

void BrandMenuTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Keeps the language changes made below out of the user's own preferences.
    Preferences::useFile(m_home.filePath(QStringLiteral("preferences.ini")));
}

void BrandMenuTest::init()
{
    // Needed before each test, because the last one leaves the interface in German and the texts
    // expected elsewhere are English.
    Preferences::setUiLanguage(QStringLiteral("en"));
}

void BrandMenuTest::focusMoves_data()
{
    // Row numbers count from 0, and an empty optional means that no row has the focus.
    QTest::addColumn<std::optional<int>>("focused");
    QTest::addColumn<int>("count");
    QTest::addColumn<Move>("move");
    QTest::addColumn<Unfocused>("unfocused");
    QTest::addColumn<std::optional<int>>("expected");

    // The two modes differ when nothing is focused among three rows: Down gives row 1 when
    // counting starts at the first row, but row 0 when it starts before it.
    const auto atFirst = Unfocused::atFirstRow;
    const auto beforeFirst = Unfocused::beforeFirstRow;
    const std::optional<int> none;
    QTest::newRow("down from the first") << std::optional(0) << 3 << Move::down << atFirst << std::optional(1);
    QTest::newRow("up from the middle") << std::optional(1) << 3 << Move::up << atFirst << std::optional(0);
    QTest::newRow("up stops at the first") << std::optional(0) << 3 << Move::up << atFirst << std::optional(0);
    // There is no wrapping round: from row 2 of 3, Down stays at 2 instead of going to 0.
    QTest::newRow("down stops at the last") << std::optional(2) << 3 << Move::down << atFirst << std::optional(2);
    // No row focused (the selection matches no choice): moves start from the first row.
    QTest::newRow("nothing focused, down") << none << 3 << Move::down << atFirst << std::optional(1);
    QTest::newRow("nothing focused, up") << none << 3 << Move::up << atFirst << std::optional(0);
    // Counting from row 0, Down would reach row 1, but with a single row the result is held at 0.
    QTest::newRow("nothing focused, one row, down") << none << 1 << Move::down << atFirst << std::optional(0);
    // Row 7 does not exist among three, so it counts as no focus: the move starts from row 0 and
    // ends at 1, rather than being pulled back to the last row.
    QTest::newRow("stale focus past the end") << std::optional(7) << 3 << Move::down << atFirst << std::optional(1);
    // An empty list has no row to land on, so the result stays empty instead of becoming 0.
    QTest::newRow("no rows") << none << 0 << Move::down << atFirst << none;
    // A menu opened with nothing focused: the first move, either way, lands on the first row; later ones move on.
    QTest::newRow("opened unfocused, down") << none << 3 << Move::down << beforeFirst << std::optional(0);
    QTest::newRow("opened unfocused, up") << none << 3 << Move::up << beforeFirst << std::optional(0);
    QTest::newRow("opened unfocused, then down")
        << std::optional(0) << 3 << Move::down << beforeFirst << std::optional(1);
    // Stale focus follows the mode as well: row 5 of 3 counts as unfocused, and here the first
    // move lands on row 0, not 1.
    QTest::newRow("opened unfocused, stale focus")
        << std::optional(5) << 3 << Move::down << beforeFirst << std::optional(0);
    QTest::newRow("opened unfocused, no rows") << none << 0 << Move::down << beforeFirst << none;
}

void BrandMenuTest::focusMoves()
{
    QFETCH(std::optional<int>, focused);
    QFETCH(int, count);
    QFETCH(Move, move);
    QFETCH(Unfocused, unfocused);
    // Compares the result with the "expected" column of the current table row.
    QTEST(MenuFocus::moved(focused, count, move, unfocused), "expected");
}

void BrandMenuTest::listKeys_data()
{
    // "taken" is the function's answer, whether the key was used up. "focusedAfter" is the row
    // given to the moving callback, empty if it was not called. "chosen" tells whether the
    // choosing callback ran and "choice" which row it received; they are separate because that
    // callback can run with no row.
    QTest::addColumn<int>("key");
    QTest::addColumn<std::optional<int>>("focused");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<std::optional<int>>("focusedAfter");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<std::optional<int>>("choice");

    const std::optional<int> none;
    QTest::newRow("Down moves") << int(Qt::Key_Down) << std::optional(0) << true << std::optional(1) << false << none;
    QTest::newRow("Up moves") << int(Qt::Key_Up) << std::optional(2) << true << std::optional(1) << false << none;
    // Taken although nothing happens, so the key does not travel on to another widget.
    QTest::newRow("Left is taken, does nothing")
        << int(Qt::Key_Left) << std::optional(1) << true << none << false << none;
    QTest::newRow("Right is taken, does nothing")
        << int(Qt::Key_Right) << std::optional(1) << true << none << false << none;
    QTest::newRow("Return chooses the focused row")
        << int(Qt::Key_Return) << std::optional(2) << true << none << true << std::optional(2);
    QTest::newRow("Enter chooses the focused row")
        << int(Qt::Key_Enter) << std::optional(0) << true << none << true << std::optional(0);
    // The choosing callback still runs, but with an empty row, which lets the menu close without
    // changing its selection.
    QTest::newRow("Return with nothing focused") << int(Qt::Key_Return) << none << true << none << true << none;
    // Not taken, so that the popup can answer Escape itself by closing.
    QTest::newRow("Escape goes on to the popup")
        << int(Qt::Key_Escape) << std::optional(1) << false << none << false << none;
    QTest::newRow("a letter goes on") << int(Qt::Key_A) << std::optional(1) << false << none << false << none;
}

void BrandMenuTest::listKeys()
{
    QFETCH(int, key);
    QFETCH(std::optional<int>, focused);
    std::optional<int> focusedAfter;
    bool chosen = false;
    std::optional<int> choice;
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    // A new key event starts out accepted. Ignoring it first makes the later check on isAccepted()
    // meaningful for keys that are taken.
    event.ignore();
    // Asks about a list of three rows; the callbacks just record what they are given.
    const bool taken = MenuFocus::answerKey(
        &event, focused, 3, Unfocused::atFirstRow, [&](int row) { focusedAfter = row; },
        [&](std::optional<int> row) {
            chosen = true;
            choice = row;
        });
    QTEST(taken, "taken");
    // The event's accepted flag has to agree with the returned answer, since Qt goes by the flag
    // when it decides whether to pass the key on.
    QCOMPARE(event.isAccepted(), taken);
    QTEST(focusedAfter, "focusedAfter");
    QTEST(chosen, "chosen");
    QTEST(choice, "choice");
}

void BrandMenuTest::keyboard_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QList<int>>("keys");
    // The expected focus is -1 both when the list is closed and when it is open with no row
    // focused; "open" tells the two apart.
    QTest::addColumn<int>("focused");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("after");
    // Counts the chosen signals, which can be sent even when the value stays the same.
    QTest::addColumn<int>("writes");

    const QList<int> none;
    QTest::newRow("opens on the selected row") << "b" << none << 1 << true << "b" << 0;
    QTest::newRow("down moves without choosing") << "a" << QList<int>{Qt::Key_Down} << 1 << true << "a" << 0;
    QTest::newRow("up stops at the first") << "a" << QList<int>{Qt::Key_Up, Qt::Key_Up} << 0 << true << "a" << 0;
    QTest::newRow("down stops at the last") << "c" << QList<int>{Qt::Key_Down} << 2 << true << "c" << 0;
    QTest::newRow("left and right are ignored")
        << "b" << QList<int>{Qt::Key_Left, Qt::Key_Right} << 1 << true << "b" << 0;
    // From "a" at row 0, two Downs lead to row 2 and Return chooses "c": one signal, the list
    // closed and no focus left.
    QTest::newRow("return chooses the focused row")
        << "a" << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << -1 << false << "c" << 1;
    QTest::newRow("enter chooses too") << "c" << QList<int>{Qt::Key_Up, Qt::Key_Enter} << -1 << false << "b" << 1;
    // Choosing the row already selected still sends chosen once, so a listener must expect a value
    // equal to the old one.
    QTest::newRow("return at once writes the same value")
        << "b" << QList<int>{Qt::Key_Return} << -1 << false << "b" << 1;
    // Down moves the focus to "b", but Escape drops that move: the selection stays "a" and nothing
    // is sent.
    QTest::newRow("escape after moving keeps the selection")
        << "a" << QList<int>{Qt::Key_Down, Qt::Key_Escape} << -1 << false << "a" << 0;
    QTest::newRow("space chooses the focused row")
        << "a" << QList<int>{Qt::Key_Down, Qt::Key_Space} << -1 << false << "b" << 1;
    // "zz" is the id of no choice, so the list opens without a focused row.
    QTest::newRow("unmatched: no row has focus") << "zz" << none << -1 << true << "zz" << 0;
    // With nothing focused, counting starts at the first row, so a single Down reaches row 1, not
    // row 0.
    QTest::newRow("unmatched: down focuses the second row")
        << "zz" << QList<int>{Qt::Key_Down} << 1 << true << "zz" << 0;
    QTest::newRow("unmatched: up focuses the first row") << "zz" << QList<int>{Qt::Key_Up} << 0 << true << "zz" << 0;
    // With no row to choose, Return closes the list, keeps the unknown selection and sends
    // nothing.
    QTest::newRow("unmatched: return closes unchanged")
        << "zz" << QList<int>{Qt::Key_Return} << -1 << false << "zz" << 0;
}

void BrandMenuTest::keyboard()
{
    QFETCH(QString, selection);
    QFETCH(QList<int>, keys);

    BrandMenu<QString> menu(QStringLiteral("Setting"), selection, threeChoices());
    menu.show();
    QSignalSpy writes(&menu, &BrandMenuButton::chosen);
    // Records openings as well as closings, which is why the last signal is examined below.
    QSignalSpy closed(&menu, &BrandMenuButton::openChanged);
    QTest::mouseClick(&menu, Qt::LeftButton);
    QVERIFY(menu.isOpen());
    for (const int key : keys)
        press(menu, Qt::Key(key));

    QTEST(menu.isOpen(), "open");
    QTEST(menu.focusedIndex(), "focused");
    QTEST(menu.selection(), "after");
    QTEST(int(writes.count()), "writes");
    // For a list that ended closed, the last openChanged signal must carry false.
    if (!menu.isOpen())
        QCOMPARE(closed.last().first().toBool(), false);
}

void BrandMenuTest::clickingARowChooses()
{
    BrandMenu<QString> menu(QStringLiteral("Setting"), QStringLiteral("a"), threeChoices());
    menu.show();
    QSignalSpy writes(&menu, &BrandMenuButton::chosen);
    menu.openList();
    const auto rows = rowsOf(menu);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[2]->accessibleName(), QStringLiteral("Gamma"));
    // A screen reader learns what the list is from the popup's name and from its painted heading.
    QCOMPARE(menu.popup()->accessibleName(), QStringLiteral("Setting"));
    const auto parts = menu.popup()->findChildren<QWidget*>();
    // The heading is recognised by its accessible name, its place above the first row and its
    // static text role, so it needs no object name.
    QVERIFY(std::any_of(parts.begin(), parts.end(), [&rows](QWidget* part) {
        return part->accessibleName() == QStringLiteral("Setting") && part->y() < rows[0]->y() &&
               QAccessible::queryAccessibleInterface(part)->role() == QAccessible::StaticText;
    }));
    // The rows are list items, the chosen one selected rather than checked.
    QAccessibleInterface* first = QAccessible::queryAccessibleInterface(rows[0]);
    QCOMPARE(first->role(), QAccessible::ListItem);
    QVERIFY(first->state().selected);
    QVERIFY(!first->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(rows[2])->state().selected);
    // One click has to select, send a single signal, close the list and update the button's text.
    QTest::mouseClick(rows[2], Qt::LeftButton);
    QCOMPARE(menu.selection(), QStringLiteral("c"));
    QCOMPARE(writes.count(), 1);
    QVERIFY(!menu.isOpen());
    QCOMPARE(menu.displayedText(), QStringLiteral("Gamma"));

    // Reopened, the new selection is marked and has the focus.
    menu.openList();
    QCOMPARE(menu.focusedIndex(), 2);
    // Fetched again, since the earlier pointers are the buttons of the list as it was first
    // opened.
    const auto reopened = rowsOf(menu);
    QVERIFY(reopened[2]->isChecked());
    QVERIFY(!reopened[0]->isChecked());
}

void BrandMenuTest::buttonToggles()
{
    BrandMenu<QString> menu(QStringLiteral("Setting"), QStringLiteral("a"), threeChoices());
    menu.show();
    // The same click opens a closed list and closes an open one. Closing it this way chooses
    // nothing.
    menu.click();
    QVERIFY(menu.isOpen());
    QCOMPARE(menu.popup()->objectName(), QStringLiteral("brandMenuPopup"));
    menu.click();
    QVERIFY(!menu.isOpen());
    QCOMPARE(menu.selection(), QStringLiteral("a"));
}

void BrandMenuTest::shownSelection_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("shown");
    // The value read out by assistive technology. It is empty when no choice matches, while the
    // button then shows the title in its place.
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("marked");

    QTest::newRow("matching") << "b"
                              << "Beta"
                              << "Beta" << 1;
    QTest::newRow("matching no choice") << "zz"
                                        << "Setting"
                                        << "" << -1;
    QTest::newRow("empty selection") << ""
                                     << "Setting"
                                     << "" << -1;
}

void BrandMenuTest::shownSelection()
{
    QFETCH(QString, selection);
    QFETCH(int, marked);
    BrandMenu<QString> menu(QStringLiteral("Setting"), selection, threeChoices(), QStringLiteral("globe"));
    menu.show();
    QTEST(menu.displayedText(), "shown");
    QCOMPARE(menu.accessibleName(), QStringLiteral("Setting"));
    QTEST(menu.accessibleDescription(), "value");
    QCOMPARE(menu.selectedIndex(), marked);
    menu.openList();
    const auto rows = rowsOf(menu);
    // When marked is -1 it equals no row number, so each row has to be unchecked.
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i]->isChecked(), i == marked);
    // The list is never narrower than 190 points.
    QVERIFY(menu.popup()->width() >= 190);
}

// Shown again and again as views refresh, the selection and the choices' titles show as they are now: the button's
// text, its value for assistive technology and the room it takes.
void BrandMenuTest::shownSelectionFollowsItsChoices()
{
    BrandMenu<QString> menu(QStringLiteral("Setting"), QStringLiteral("b"), threeChoices());
    menu.show();
    const auto shows = [&](const QString& text) {
        QCOMPARE(menu.displayedText(), text);
        // The description repeats the shown text just while a choice matches; for "zz" the button
        // shows "Setting" and the description is empty.
        QCOMPARE(menu.accessibleDescription(), menu.selectedIndex() >= 0 ? text : QString());
        // The minimum size has to move with the size hint. A minimum left from a shorter title
        // would let a layout cut the new text.
        QCOMPARE(menu.minimumSize(), menu.sizeHint());
    };
    // Setting the value it already has must leave the display as it was.
    menu.setSelection(QStringLiteral("b"));
    shows(QStringLiteral("Beta"));
    auto renamed = threeChoices();
    renamed[1].title = QStringLiteral("Beta, renamed at length");
    // The id "b" stays selected while its title changes, so the button must take the new title
    // without a new selection.
    menu.setChoices(renamed);
    shows(QStringLiteral("Beta, renamed at length"));
    menu.setSelection(QStringLiteral("c"));
    shows(QStringLiteral("Gamma"));
    menu.setSelection(QStringLiteral("zz"));
    shows(QStringLiteral("Setting"));
    // Coming back to "b" shows the renamed title, so the text is taken from the present choices
    // and not from the first ones.
    menu.setSelection(QStringLiteral("b"));
    shows(QStringLiteral("Beta, renamed at length"));
}

void BrandMenuTest::wholeTextFitsItsSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("symbol");
    QTest::newRow("shortcut") << "Ctrl+Alt+T" << true;
    QTest::newRow("action") << "Ask each time" << true;
    QTest::newRow("title") << "Appearance" << false;
    QTest::newRow("long") << "Gespeicherte Entwürfe" << false;
}

// A menu at its own size shows its whole text, never one cut short with an ellipsis: its text part looks the
// same as in a much wider button.
void BrandMenuTest::wholeTextFitsItsSize()
{
    QFETCH(QString, text);
    QFETCH(bool, symbol);
    const std::optional<QString> mark = symbol ? std::optional(QStringLiteral("keyboard")) : std::nullopt;
    // With no choices and an empty selection the button shows its title, so the tested text is
    // passed as the title.
    BrandMenu<QString> fitted(text, QString(), {}, mark);
    BrandMenu<QString> wide(text, QString(), {}, mark);
    fitted.resize(fitted.sizeHint());
    // Same height and 200 points more width, so this button has ample room for the text.
    wide.resize(fitted.sizeHint() + QSize(200, 0));
    // The text lies between the padding and the chevron at the right end (12 + 10 + 8 points); its last two
    // columns are left out, where a glyph's overhang is cut at the text's box, and so is the rounded border,
    // whose smoothing varies with its length.
    const QRect textPart(4, 4, fitted.width() - 36, fitted.height() - 8);
    // The compared part starts at 4 and is 36 narrower than the button, so it ends 32 before the
    // right edge: the 30 of padding and chevron plus the two columns left out. An ellipsis in the
    // narrower button would make the images differ.
    QCOMPARE(fitted.grab(textPart).toImage(), wide.grab(textPart).toImage());
}

void BrandMenuTest::keepsItsWidthInACrowdedRow_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("symbol");
    QTest::newRow("english title") << "Appearance" << false;
    QTest::newRow("ukrainian choice") << "Визначати автоматично" << true;
    QTest::newRow("ukrainian theme") << "Темна" << false;
    QTest::newRow("german choice") << "Automatisch erkennen" << true;
}

// A row with less room than its contents want squeezes its widgets below their size hints; the drop-down
// keeps its ideal width there (and its text whole), and the neighbour that can wrap gives way.
void BrandMenuTest::keepsItsWidthInACrowdedRow()
{
    QFETCH(QString, shown);
    QFETCH(bool, symbol);
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* neighbour = new QLabel(QStringLiteral("A long explanation beside the menu that would rather stay on one "
                                                "line if it could"),
                                 &row);
    // The stretch of 1 goes to the neighbour; the menu is added without any.
    layout->addWidget(neighbour, 1);
    const std::optional<QString> mark = symbol ? std::optional(QStringLiteral("globe")) : std::nullopt;
    // The single choice "x" is also the selection, so the button shows the text from the table.
    // The row owns the menu and deletes it.
    auto* menu = new BrandMenu<QString>(QStringLiteral("Setting"), QStringLiteral("x"),
                                        {{QStringLiteral("x"), shown, std::nullopt}}, mark, &row);
    layout->addWidget(menu);
    // Half of what the menu alone wants, so the layout cannot satisfy both widgets and has to
    // squeeze.
    row.resize(menu->sizeHint().width() / 2, 60);
    row.show();
    // Lays the row out at once, so the widths can be read without waiting for events.
    layout->activate();
    const QFontMetrics metrics(menu->font());
    QVERIFY2(menu->width() >= menu->sizeHint().width(),
             qPrintable(QStringLiteral("%1 < %2").arg(menu->width()).arg(menu->sizeHint().width())));
    // The label's own ideal width fits between the padding, the symbol and the arrow.
    const int around = 2 * 12 + 8 + 10 + (symbol ? 16 + 8 : 0);
    // The space around the text comes to 42 points: 24 of padding, 8 and 10 for the arrow. A
    // symbol adds 16 and 8, which makes 66. What remains must hold the text at its full width.
    QVERIFY(menu->width() - around >= metrics.horizontalAdvance(shown));
}

// Without a compositor the list's window is cut to its drawn shape: round corners, nothing square beyond them,
// and an arrow above the card that points at the middle of the button.
void BrandMenuTest::listIsRoundWithAnArrowAtTheButton()
{
    QWidget window;
    window.resize(400, 300);
    BrandMenu<QString> menu(QStringLiteral("Setting"), QStringLiteral("a"), threeChoices(), std::nullopt, &window);
    menu.move(150, 40);
    menu.resize(menu.sizeHint());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    menu.openList();
    BrandPopup* popup = menu.popup();
    QVERIFY(popup);
    QCOMPARE(popup->edge(), PopupPlacement::Edge::below);
    // The mask and the card are both in the popup's own coordinates, so their points can be
    // compared directly.
    const QRegion mask = popup->mask();
    const QRect card = popup->card().toRect();
    QVERIFY(mask.contains(card.center()));
    // A card with square corners would have these four points inside the mask.
    for (const QPoint corner : {card.topLeft(), card.topRight(), card.bottomLeft(), card.bottomRight()})
        QVERIFY2(!mask.contains(corner), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
    // Nothing of the window shows above the card but the arrow.
    QVERIFY(!mask.contains(QPoint(card.left() + BrandPopup::kCornerRadius, card.top() - 2)));
    // Takes the middle of the button to screen coordinates and subtracts the popup's left edge,
    // which gives the same point as the popup sees it.
    const int middle = menu.mapToGlobal(QPoint(menu.width() / 2, 0)).x() - popup->x();
    QVERIFY(mask.contains(QPoint(middle, card.top() - 2)));
    // One full arrow width to the right of the middle is already beyond the arrow, which reaches
    // about half its width to each side.
    QVERIFY(!mask.contains(QPoint(middle + int(BrandPopup::kArrowWidth), card.top() - 2)));
    // The tip stands just short of the button.
    const int gap = popup->y() - menu.mapToGlobal(QPoint(0, menu.height())).y();
    // A negative gap would mean that the popup overlaps the button.
    QVERIFY(gap >= 0 && gap <= PopupPlacement::kGap);
    menu.closeList();
}

void BrandMenuTest::disabledMenuDoesNotOpen()
{
    BrandMenu<QString> menu(QStringLiteral("Setting"), QStringLiteral("a"), threeChoices());
    menu.setEnabled(false);
    menu.show();
    QTest::mouseClick(&menu, Qt::LeftButton);
    QVERIFY(!menu.isOpen());
    // The refusal has to hold for a direct call as well, not just for a mouse click on a disabled
    // button.
    menu.openList();
    QVERIFY(!menu.isOpen());

    // Disabled while open, it closes.
    menu.setEnabled(true);
    menu.openList();
    QVERIFY(menu.isOpen());
    // The list must already be closed when setEnabled() returns, as the next check does not wait.
    menu.setEnabled(false);
    QVERIFY(!menu.isOpen());
}

void BrandMenuTest::choicesChangingWhileOpen()
{
    BrandMenu<QString> menu(QStringLiteral("Setting"), QStringLiteral("b"), threeChoices());
    menu.show();
    menu.openList();
    auto fewer = threeChoices();
    // Removes "c", so the selected "b" at row 1 becomes the last row.
    fewer.pop_back();
    menu.setChoices(fewer);
    // The rows are counted without running the event loop, so the old ones must no longer be among
    // the popup's children when setChoices() returns; otherwise they would be counted too.
    QCOMPARE(rowsOf(menu).size(), 2);
    QCOMPARE(menu.focusedIndex(), 1);
    press(menu, Qt::Key_Down);
    // Row 1 is now the end of the list. Had the menu kept the old count of three, Down would have
    // moved to row 2.
    QCOMPARE(menu.focusedIndex(), 1);
    press(menu, Qt::Key_Return);
    QCOMPARE(menu.selection(), QStringLiteral("b"));
}

void BrandMenuTest::languageLists_data()
{
    QTest::addColumn<bool>("interface");
    QTest::addColumn<bool>("allowsAuto");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("titles");

    // The lists are compared item by item, so the order counts. Each language is named in its own
    // words, whatever the interface language is.
    const QStringList interfaceIds{"en", "uk", "pl", "de", "fr", "es"};
    const QStringList interfaceTitles{"English", "Українська", "Polski", "Deutsch", "Français", "Español"};
    QTest::newRow("interface") << true << false << interfaceIds << interfaceTitles;
    // Allowing automatic detection changes nothing for the interface list; it adds a first entry
    // just to the document list.
    QTest::newRow("interface ignores auto") << true << true << interfaceIds << interfaceTitles;
    QTest::newRow("document") << false << false << QStringList{"en", "uk"} << QStringList{"English", "Українська"};
    QTest::newRow("document with auto") << false << true << QStringList{"auto", "en", "uk"}
                                        << QStringList{"Auto-detect", "English", "Українська"};
}

void BrandMenuTest::languageLists()
{
    QFETCH(bool, interface);
    QFETCH(bool, allowsAuto);
    LanguageMenu menu(QStringLiteral("Language"), QStringLiteral("en"), interface, allowsAuto);
    QTEST(idsOf(menu.choices()), "ids");
    QTEST(titlesOf(menu.choices()), "titles");
    // "en" occurs in each of the four lists, so the button shows the same name throughout.
    QCOMPARE(menu.displayedText(), QStringLiteral("English"));
}

void BrandMenuTest::languageMenuFollowsTheInterfaceLanguage()
{
    Preferences::setUiLanguage(QStringLiteral("uk"));
    // The two flags ask for the document list with automatic detection. The language is set
    // beforehand, so the menu must translate while it is being built.
    LanguageMenu menu(QStringLiteral("Text language"), QStringLiteral("auto"), false, true);
    // The heading and "Auto-detect" are translated; language names stay in their own languages.
    QCOMPARE(menu.title(), QStringLiteral("Мова тексту"));
    QCOMPARE(titlesOf(menu.choices()), (QStringList{QStringLiteral("Визначати автоматично"), QStringLiteral("English"),
                                                    QStringLiteral("Українська")}));
    QCOMPARE(menu.displayedText(), QStringLiteral("Визначати автоматично"));

    Preferences::setUiLanguage(QStringLiteral("de"));
    QEvent change(QEvent::LanguageChange);
    // Delivered at once, so the menu has rebuilt its texts before the checks that follow.
    QApplication::sendEvent(&menu, &change);
    QCOMPARE(menu.title(), QStringLiteral("Textsprache"));
    QCOMPARE(menu.accessibleName(), QStringLiteral("Textsprache"));
    QCOMPARE(menu.displayedText(), QStringLiteral("Automatisch erkennen"));
    // The selection is kept as an id, so it survives the change while the title shown for it is
    // translated anew.
    QCOMPARE(menu.selection(), QStringLiteral("auto"));
}

// The moc include after this line is needed because the class with Q_OBJECT is defined in a source
// file rather than a header.
LORVANE_TEST_MAIN(BrandMenuTest)
#include "tst_brandmenu.moc"
