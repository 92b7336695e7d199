#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <type_traits>

// Several QtTest classes share one program, so a folder links once. Each class registers its
// main(); the program runs the class named by its first argument (ctest passes it), or every
// class in a process of its own, since each class needs a fresh application object.
namespace tandle::test {

using TestMain = int (*)(int argc, char** argv);

bool registerTestMain(const char* name, TestMain main);

// What QTEST_MAIN and QTEST_GUILESS_MAIN do, as a function.
template <typename App, typename TestObject> int runQtTest(int argc, char** argv) {
    App app(argc, argv);
    if constexpr (std::is_same_v<App, QApplication>)
        app.setAttribute(Qt::AA_Use96Dpi, true);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace tandle::test

#define TANDLE_TEST_MAIN(Name, function)                                                           \
    [[maybe_unused]] static const bool tandleTestRegistered##Name =                                \
        ::tandle::test::registerTestMain(#Name, function)
#define TANDLE_QTEST_MAIN(Class)                                                                   \
    TANDLE_TEST_MAIN(Class, (::tandle::test::runQtTest<QApplication, Class>))
#define TANDLE_QTEST_GUILESS_MAIN(Class)                                                           \
    TANDLE_TEST_MAIN(Class, (::tandle::test::runQtTest<QCoreApplication, Class>))
