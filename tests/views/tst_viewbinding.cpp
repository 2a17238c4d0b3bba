// How a view follows the state and the preferences: once at once, then once per turn of the event loop in
// which anything it follows changed, and never after the view is gone.
#include "views/ViewBinding.h"
#include "support/TestMain.h"

#include "core/Preferences.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace lorvane;

namespace {

/// A source with two change signals, one of them carrying a value the binding does not use.
class Source : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void firstChanged();
    void secondChanged(int value);
};

} // namespace

class ViewBindingTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void init() { Preferences::useFile(m_home.filePath(QStringLiteral("preferences.ini"))); }
    void cleanup() { Preferences::useFile({}); }

    void refreshesOnceNowAndOncePerTurn()
    {
        Source source;
        QObject view;
        int refreshes = 0;
        follow(&view, [&] { ++refreshes; }).on(&source, &Source::firstChanged, &Source::secondChanged);
        // A view built after a value changed shows it at once.
        QCOMPARE(refreshes, 1);

        // One change of the state emits several signals; the view lays itself out once, after all of them.
        Q_EMIT source.firstChanged();
        Q_EMIT source.secondChanged(1);
        Q_EMIT source.firstChanged();
        QCOMPARE(refreshes, 1);
        QTRY_COMPARE(refreshes, 2);

        Q_EMIT source.secondChanged(2);
        QTRY_COMPARE(refreshes, 3);
    }

    void followsOnlyTheNamedPreferences()
    {
        QObject view;
        int refreshes = 0;
        follow(&view, [&] { ++refreshes; }).onPreferences({Preferences::kTheme, Preferences::kDisableAnimations});
        QCOMPARE(refreshes, 1);

        Preferences::setUiLanguage(QStringLiteral("de"));
        Preferences::setTheme(QStringLiteral("dark"));
        QTRY_COMPARE(refreshes, 2);

        Preferences::setDisableAnimations(true);
        QTRY_COMPARE(refreshes, 3);

        // A preference the view does not follow asks for nothing.
        Preferences::setUiLanguage(QStringLiteral("uk"));
        QCoreApplication::processEvents();
        QCOMPARE(refreshes, 3);
    }

    void endsWithTheView()
    {
        Source source;
        auto view = std::make_unique<QObject>();
        int refreshes = 0;
        follow(view.get(), [&] { ++refreshes; }).on(&source, &Source::firstChanged);
        // A change just before the view goes must not reach it afterwards.
        Q_EMIT source.firstChanged();
        view.reset();
        QCoreApplication::processEvents();
        Q_EMIT source.firstChanged();
        QCoreApplication::processEvents();
        QCOMPARE(refreshes, 1);
    }
};

LORVANE_TEST_MAIN(ViewBindingTest)
#include "tst_viewbinding.moc"
