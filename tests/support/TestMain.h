#pragma once
// The tests of one layer share one executable: each file registers what Qt's QTEST_* main macros would have run
// as its main, keyed by the file's name, and the runner's main (TestRunner.cpp) runs the one named first on its
// command line: `lorvane_tests_views tst_editorscreen -functions`.

#include <QTest>

// QtTest gives an awaited condition five seconds unless told otherwise. Under the sanitizers, on two cores that
// other work keeps busy, a window, a reply or a timer takes longer than that now and then; an awaiting test
// holds on such a machine, and a passing one takes no longer for it.
#define LORVANE_AWAIT_MS 20000
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, LORVANE_AWAIT_MS)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, LORVANE_AWAIT_MS)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, LORVANE_AWAIT_MS)
#undef QTRY_COMPARE_EQ
#define QTRY_COMPARE_EQ(left, right) QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, LORVANE_AWAIT_MS)
#undef QTRY_COMPARE_NE
#define QTRY_COMPARE_NE(left, right) QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, LORVANE_AWAIT_MS)
#undef QTRY_COMPARE_LT
#define QTRY_COMPARE_LT(left, right) QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, LORVANE_AWAIT_MS)
#undef QTRY_COMPARE_LE
#define QTRY_COMPARE_LE(left, right) QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, LORVANE_AWAIT_MS)
#undef QTRY_COMPARE_GT
#define QTRY_COMPARE_GT(left, right) QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, LORVANE_AWAIT_MS)
#undef QTRY_COMPARE_GE
#define QTRY_COMPARE_GE(left, right) QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, LORVANE_AWAIT_MS)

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
