// The races of presenting and dismissing the editor, on a virtual clock: the delayed reveal (next turn) and the
// delayed order-out (0.23 s) run only while nothing newer happened.
#include "shell/windows/EditorPresentation.h"
#include "support/TestMain.h"

#include <QTest>

#include <functional>
#include <map>

using namespace lorvane;

namespace {

/// The editor window and the state's flags, driven as the shell drives them, with delayed steps kept on a
/// virtual clock in milliseconds.
class Stage
{
public:
    // Nothing here waits for real time: delayed steps lie in the queue until advanceTo() reaches
    // them, so a race is set up exactly and runs the same way each time.
    explicit Stage(bool motionReduced) : m_motionReduced(motionReduced) {}

    // visible and revealed change apart: an animated present puts the window up before its content
    // is revealed, and an animated dismiss takes the reveal back while the window is still up.
    bool visible = false;
    bool revealed = false;
    bool expanded = false;
    int placements = 0;

    // The state's tool click or Escape: the flag first, then the resize hook.
    void expand()
    {
        expanded = true;
        present(true);
    }
    void collapse()
    {
        expanded = false;
        dismiss(true);
    }
    // Leaves expanded as it was, so that a later show() knows whether to present the editor again.
    // Superseding makes the steps already queued out of date, so a late reveal cannot undo the
    // hiding.
    void hideToTray()
    {
        m_model.supersede();
        visible = false;
        revealed = false;
    }
    void show()
    {
        if (expanded)
            present(false);
        else
            dismiss(false);
    }

    // Runs the queued steps due up to and including `time`, earliest first. Callers must not go
    // back in time, because the clock is set to `time` even when that is earlier.
    void advanceTo(int time)
    {
        while (!m_queue.empty() && m_queue.begin()->first <= time) {
            // Copied out before the erase, which destroys the queued function. The clock stands at
            // the step's own due time while it runs, so a delay started inside it would count from
            // there.
            auto step = m_queue.begin()->second;
            m_now = m_queue.begin()->first;
            m_queue.erase(m_queue.begin());
            step();
        }
        m_now = time;
    }

private:
    void present(bool animated)
    {
        // visible is passed before it is set below: the model has to know whether the window was
        // already on screen, because then it is revealed at once.
        const auto step = m_model.present(visible, false, animated, m_motionReduced);
        if (step.place)
            ++placements;
        visible = true;
        if (step.revealNow) {
            revealed = true;
            return;
        }
        revealed = false;
        // The revision is captured as it was when the step was queued, while expanded is read when
        // the step runs. The model needs both to tell whether anything newer has happened.
        later(0, [this, revision = step.revision] {
            if (m_model.revealDue(revision, expanded))
                revealed = true;
        });
    }

    void dismiss(bool animated)
    {
        const auto step = m_model.dismiss(animated, m_motionReduced);
        // The reveal is taken back at once, also when the window itself stays up until the
        // order-out.
        revealed = false;
        if (step.orderOutNow) {
            visible = false;
            return;
        }
        later(EditorPresentation::kOrderOutDelayMs, [this, revision = step.revision] {
            if (m_model.orderOutDue(revision, expanded))
                visible = false;
        });
    }

    void later(int delay, std::function<void()> step) { m_queue.emplace(m_now + delay, std::move(step)); }

    EditorPresentation m_model;
    bool m_motionReduced;
    int m_now = 0;
    // Keyed by due time. A multimap keeps steps with the same due time in the order they were
    // queued.
    std::multimap<int, std::function<void()>> m_queue;
};

} // namespace

class TestEditorPresentation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each step is "<time in ms> <expand|collapse|hide|show>"; the stage then runs to the end of all delays.
    void races_data()
    {
        QTest::addColumn<bool>("motionReduced");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("revealed");
        QTest::newRow("present") << false << QStringList{"0 expand"} << true << true;
        QTest::newRow("present then dismiss within 0.23 s: hidden")
            << false << QStringList{"0 expand", "100 collapse"} << false << false;
        // The collapse at 50 queues an order-out for 280. The expand at 150 finds the window still
        // visible, so it is revealed at once, and the step at 280 must then leave it alone.
        QTest::newRow("dismiss then present within 0.23 s: shown")
            << false << QStringList{"0 expand", "50 collapse", "150 expand"} << true << true;
        // Two order-outs are queued here, for 280 and 350. The first belongs to an older revision,
        // and the second hides the window.
        QTest::newRow("dismiss, present, dismiss: hidden")
            << false << QStringList{"0 expand", "50 collapse", "100 expand", "120 collapse"} << false << false;
        QTest::newRow("dismissed on the same turn as presented: never revealed")
            << false << QStringList{"0 expand", "0 collapse"} << false << false;
        QTest::newRow("hidden to the tray before the reveal")
            << false << QStringList{"0 expand", "0 hide"} << false << false;
        QTest::newRow("hidden to the tray during the order-out")
            << false << QStringList{"0 expand", "50 collapse", "100 hide"} << false << false;
        // hideToTray() does not clear expanded, so show() at 500 presents without animation.
        QTest::newRow("shown again from the tray: expanded comes back")
            << false << QStringList{"0 expand", "50 hide", "500 show"} << true << true;
        // The order-out has already run at 280, and show() at 900 finds expanded false, so it
        // dismisses instead of presenting.
        QTest::newRow("shown again collapsed: stays hidden")
            << false << QStringList{"0 expand", "50 collapse", "500 hide", "900 show"} << false << false;
        QTest::newRow("reduced motion: at once")
            << true << QStringList{"0 expand", "10 collapse", "20 expand"} << true << true;
        QTest::newRow("reduced motion: dismissed at once")
            << true << QStringList{"0 expand", "10 collapse"} << false << false;
    }

    void races()
    {
        QFETCH(bool, motionReduced);
        QFETCH(QStringList, steps);
        QFETCH(bool, visible);
        QFETCH(bool, revealed);
        Stage stage(motionReduced);
        for (const QString& step : steps) {
            const QStringList parts = step.split(QLatin1Char(' '));
            stage.advanceTo(parts.at(0).toInt());
            const QString action = parts.at(1);
            if (action == QLatin1String("expand"))
                stage.expand();
            else if (action == QLatin1String("collapse"))
                stage.collapse();
            else if (action == QLatin1String("hide"))
                stage.hideToTray();
            else
                stage.show();
        }
        // Far beyond the last delay of any row, so the queue is empty when the flags are compared.
        stage.advanceTo(100000);
        QCOMPARE(stage.visible, visible);
        QCOMPARE(stage.revealed, revealed);
    }

    // The animated order-out waits its 0.23 s; the animated reveal waits one turn; reduced motion waits for neither.
    void timing()
    {
        Stage stage(false);
        stage.expand();
        QVERIFY(stage.visible && !stage.revealed);
        // No time passes, but a step due at 0 counts as reached, so this stands for the next turn.
        stage.advanceTo(0);
        QVERIFY(stage.revealed);
        // Collapsing at 1000 and not at 0 shows that the delay counts from the dismiss.
        stage.advanceTo(1000);
        stage.collapse();
        QVERIFY(stage.visible && !stage.revealed);
        // One millisecond short of the delay the window must still be up; the next advance lands
        // exactly on it.
        stage.advanceTo(1000 + EditorPresentation::kOrderOutDelayMs - 1);
        QVERIFY(stage.visible);
        stage.advanceTo(1000 + EditorPresentation::kOrderOutDelayMs);
        QVERIFY(!stage.visible);
    }

    void placement_data()
    {
        QTest::addColumn<bool>("wasVisible");
        QTest::addColumn<bool>("signedInChanged");
        QTest::addColumn<bool>("place");
        QTest::newRow("hidden") << false << false << true;
        QTest::newRow("visible") << true << false << false;
        QTest::newRow("visible, signed in since") << true << true << true;
    }

    void placement()
    {
        QFETCH(bool, wasVisible);
        QFETCH(bool, signedInChanged);
        QFETCH(bool, place);
        EditorPresentation model;
        const auto step = model.present(wasVisible, signedInChanged, true, false);
        QCOMPARE(step.place, place);
        // A window already on screen is not revealed again by animation.
        QCOMPARE(step.revealNow, wasVisible);
        // A new model hands out revision 1 first, and the dismiss after it gets 2. The queued
        // steps depend on each call having a revision of its own.
        QCOMPARE(step.revision, 1);
        QCOMPARE(model.dismiss(true, false).revision, 2);
    }
};

LORVANE_TEST_GUILESS_MAIN(TestEditorPresentation)
#include "tst_editorpresentation.moc"
