// The editor window put away and brought back with the real pointer on a real X server without a compositor:
// what the screen then shows of the document card is the card itself, a white page under one format bar,
// and not what an earlier frame of its reveal left there.
#include "shell/launch/AppDelegate.h"
#include "shell/windows/FloatingPanel.h"

#include "core/Preferences.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/editor/RichEditor.h"
#include "views/editor/DocumentEditor.h"
#include "views/panel/PanelColumn.h"
#include "views/toolbar/MainToolbar.h"

#include "support/ProgramFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace lorvane;
using namespace lorvane::test;

namespace {

/// Where the screen and the widget's own drawing of itself differ, inside its rounded corners, as a count of
/// pixels; without a compositor the screen shows a translucent window as if over black.
int pixelsUnlikeItself(QWidget& widget, int corner)
{
    const QImage drawn = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect box(widget.mapToGlobal(QPoint(0, 0)), widget.size());
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, box.x(), box.y(), box.width(), box.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (shown.size() != drawn.size())
        return box.width() * box.height();
    int unlike = 0;
    for (int y = corner; y < box.height() - corner; ++y) {
        for (int x = corner; x < box.width() - corner; ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = shown.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 ||
                std::abs(qBlue(a) - qBlue(b)) > 8)
                ++unlike;
        }
    }
    return unlike;
}

} // namespace

class EditorCardX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;

    AppState& state() const { return m_program->delegate->state(); }
    PanelColumn* editorView() const { return editorWindow() ? editorWindow()->findChild<PanelColumn*>() : nullptr; }

    /// The editor window is on screen with its card at rest.
    bool editorAtRest()
    {
        return QTest::qWaitFor(
            [&] {
                QWidget* window = editorWindow();
                return window && window->isVisible() && state().editorRevealed() && !editorView()->revealing() &&
                       editorView()->currentReveal() == PanelRules::RevealEffect{1, 0, 0};
            },
            10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_program = std::make_unique<ProgramFixture>(accountOf(QStringLiteral("A")));
        Preferences::setDisableAnimations(false);
        QVERIFY(m_program->launch());
        QVERIFY(QTest::qWaitForWindowExposed(m_program->delegate->panel()));
        QVERIFY(editorAtRest());
    }

    void cleanupTestCase() { m_program.reset(); }

    void cardIsWholeWhenTheEditorComesBack_data()
    {
        QTest::addColumn<bool>("disableAnimations");
        QTest::newRow("animated") << false;
        QTest::newRow("animations off") << true;
    }

    void cardIsWholeWhenTheEditorComesBack()
    {
        QFETCH(bool, disableAnimations);
        Preferences::setDisableAnimations(disableAnimations);
        QVERIFY(editorAtRest());
        auto* documentEditor = editorWindow()->findChild<DocumentEditor*>();
        QVERIFY(documentEditor);
        DocumentTextView* text = documentEditor->currentEditor()->textView();
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("Hello world "));
        QTRY_VERIFY(state().input().toPlainText().endsWith(QStringLiteral("Hello world ")));

        // Put away as Escape does, and brought back by the tool's button on the toolbar.
        state().collapse();
        QTRY_VERIFY(!editorWindow()->isVisible());
        auto* toolbar = m_program->delegate->panel()->findChild<MainToolbar*>();
        QWidget* tool =
            toolbar->control(state().mode() == ToolMode::ravizezu ? ToolbarCell::ravizezu : ToolbarCell::zezurezez);
        const QPoint centre = tool->mapToGlobal(tool->rect().center());
        xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())});
        QTRY_VERIFY(tool->underMouse());
        xdotool({"click", "1"});
        QVERIFY(editorAtRest());

        // The page with its format bar, scroll bar and text as the editor draws it: no black band, no second
        // format bar, no faded grey.
        QTRY_VERIFY(pixelsUnlikeItself(*documentEditor, 12) < 60);
        // And so it stays while the user works in it.
        QTest::keyClicks(text, QStringLiteral("again"));
        QTRY_VERIFY(pixelsUnlikeItself(*documentEditor, 12) < 60);
    }
};

LORVANE_TEST_MAIN(EditorCardX11Test)
#include "tst_editorcard_x11.moc"
