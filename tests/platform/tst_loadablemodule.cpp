// Modules beside the program are used only when they are there, have their entry point and are of the version
// the program was built for; anything else is refused, never called.
#include "platform/LoadableModule.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace lorvane;

namespace {

// Mirrors the start of the table that a test module hands back. The loader returns an untyped
// pointer that handsBackTheTableOfItsVersion casts to this struct, so the order and types of the
// fields must match the modules' own table.
struct LoaderTable
{
    int version;
    int (*answer)();
};

// Passed as the entry point in every load here. The current module must export exactly this name,
// or its tests fail as noEntryPoint.
constexpr char kLoaderEntryPoint[] = "lorvane_test_module_entry";
constexpr int kLoaderVersion = 3;

} // namespace

class TestLoadableModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesWhatCannotBeUsed_data()
    {
        QTest::addColumn<QString>("path");
        // The expected failure travels as an int, so the enum needs no metatype of its own; the
        // test casts the actual failure the same way before comparing.
        QTest::addColumn<int>("failure");
        QTest::newRow("module missing") << QStringLiteral(LORVANE_TEST_MODULES "/liblorvane_no_such_module.so")
                                        << int(LoadableModule::Failure::missing);
        // A file that exists but cannot be loaded as a library counts as missing too, not as a
        // failure of its own kind.
        QTest::newRow("not a library") << QStringLiteral(LORVANE_FIXTURES "/producers/office.pdf")
                                       << int(LoadableModule::Failure::missing);
        QTest::newRow("entry point missing") << QStringLiteral(LORVANE_TEST_MODULES "/liblorvane_test_noentry.so")
                                             << int(LoadableModule::Failure::noEntryPoint);
        QTest::newRow("version mismatch") << QStringLiteral(LORVANE_TEST_MODULES "/liblorvane_test_oldversion.so")
                                          << int(LoadableModule::Failure::otherVersion);
    }

    void refusesWhatCannotBeUsed()
    {
        QFETCH(QString, path);
        QFETCH(int, failure);
        const LoadableModule::Loaded loaded = LoadableModule::load(path, kLoaderEntryPoint, kLoaderVersion);
        QVERIFY(!loaded.table);
        // Guards the dereference below: QVERIFY leaves the test function when no failure was set.
        QVERIFY(loaded.failure);
        QCOMPARE(int(*loaded.failure), failure);
    }

    void handsBackTheTableOfItsVersion()
    {
        const LoadableModule::Loaded loaded = LoadableModule::load(
            QStringLiteral(LORVANE_TEST_MODULES "/liblorvane_test_current.so"), kLoaderEntryPoint, kLoaderVersion);
        QVERIFY(!loaded.failure);
        const auto* table = static_cast<const LoaderTable*>(loaded.table);
        // Guards the call through the function pointer on the next line.
        QVERIFY(table);
        QCOMPARE(table->answer(), 42);
    }

    void findsModulesBesideTheProgram()
    {
        // The tests' runners lie in the build's tests/ folder, the modules in its lib/lorvane.
        QCOMPARE(QFileInfo(LoadableModule::programFolder()).fileName(), QStringLiteral("tests"));
        QVERIFY(!LoadableModule::besideProgram<LoaderTable>("../lib/lorvane/liblorvane_no_such_module.so",
                                                            kLoaderEntryPoint, kLoaderVersion));
        // The path is relative to the folder of the running program, so the same test module must
        // also lie in test_modules beside the test runner.
        QVERIFY(LoadableModule::besideProgram<LoaderTable>("test_modules/liblorvane_test_current.so",
                                                           kLoaderEntryPoint, kLoaderVersion));
    }
};

LORVANE_TEST_MAIN(TestLoadableModule)
#include "tst_loadablemodule.moc"
