#pragma once
// The tests of one layer share one executable: each file registers what Qt's QTEST_* main macros would have run
// as its main, keyed by the file's name, and the runner's main (TestRunner.cpp) runs the one named first on its
// command line: `lorvane_tests_views tst_editorscreen -functions`.

#include <QTest>

namespace lorvane::test {

// A test's main; it gets the command line with the test's name in place of the runner's.
using TestEntry = int (*)(int argc, char** argv);

// Registers `entry` under the name of `sourceFile` without its folder and extension ("tst_editorscreen").
// Two files of one name in one runner would hide each other: the runner refuses to start then.
bool registerTest(const char* sourceFile, TestEntry entry);

} // namespace lorvane::test

// Registers `entry`, an `int (int argc, char** argv)` function of the file, as the file's test.
#define LORVANE_TEST_FUNCTION(entry)                                                                                   \
    [[maybe_unused]] static const bool lorvaneTestRegistered_##entry = ::lorvane::test::registerTest(__FILE__, entry);

// As QTEST_MAIN_WRAPPER: initMain() first, then the application the macro asks for, the test object, and the source
// path that QFINDTESTDATA resolves against.
#define LORVANE_TEST_MAIN_WRAPPER(TestObject, ...)                                                                     \
    static int lorvaneTestMain_##TestObject(int argc, char** argv)                                                     \
    {                                                                                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    LORVANE_TEST_FUNCTION(lorvaneTestMain_##TestObject)

// QTEST_MAIN: the application type the linked Qt modules call for (QApplication with widgets).
#define LORVANE_TEST_MAIN(TestObject) LORVANE_TEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP())
// QTEST_GUILESS_MAIN: a QCoreApplication.
#define LORVANE_TEST_GUILESS_MAIN(TestObject) LORVANE_TEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
// QTEST_APPLESS_MAIN: no application object at all.
#define LORVANE_TEST_APPLESS_MAIN(TestObject) LORVANE_TEST_MAIN_WRAPPER(TestObject)
