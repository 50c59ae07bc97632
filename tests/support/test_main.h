#pragma once

// The tests of one folder share one executable; each test file registers its classes under its own file name,
// and the executable runs the file named by its first argument (ctest passes it), so every file keeps its own
// ctest entry and time-out. Use in place of QTEST_MAIN / QTEST_GUILESS_MAIN:
//   VELMORA_TEST_MAIN(TestRouter)                                  // needs a QApplication
//   VELMORA_TEST_GUILESS_MAIN(TestChannelLoading, TestChannelPrefs) // a QCoreApplication; classes run in order

#include <QTest>

namespace velmora::test {

enum class AppKind { Core, Widgets };
using TestRun = int (*)(int argc, char **argv);

bool registerTestFile(const char *sourceFile, AppKind kind, TestRun run);
// A process a test starts of its own executable (one it kills, say): "<executable> <name> <arguments>" runs
// run with the arguments after the program's name.
bool registerTestChild(const char *name, AppKind kind, TestRun run);

template<typename Class>
int runTestClass(int argc, char **argv)
{
    Class test;
    return QTest::qExec(&test, argc, argv);
}

template<typename... Classes>
int runTestClasses(int argc, char **argv)
{
    int status = 0;
    ((status |= runTestClass<Classes>(argc, argv)), ...);
    return status;
}

}  // namespace velmora::test

// Test files build in batches, so each registration needs a name of its own.
#define VELMORA_TEST_JOIN_NAME(a, b) a##b
#define VELMORA_TEST_NAME(a, b) VELMORA_TEST_JOIN_NAME(a, b)
#define VELMORA_TEST_REGISTER(kind, ...)                                                                          \
    namespace {                                                                                                    \
    [[maybe_unused]] const bool VELMORA_TEST_NAME(velmoraTestFileRegistered, __COUNTER__) =                        \
        ::velmora::test::registerTestFile(__FILE__, kind, &::velmora::test::runTestClasses<__VA_ARGS__>);          \
    }
#define VELMORA_TEST_MAIN(...) VELMORA_TEST_REGISTER(::velmora::test::AppKind::Widgets, __VA_ARGS__)
#define VELMORA_TEST_GUILESS_MAIN(...) VELMORA_TEST_REGISTER(::velmora::test::AppKind::Core, __VA_ARGS__)
#define VELMORA_TEST_CHILD(name, run)                                                                             \
    namespace {                                                                                                    \
    [[maybe_unused]] const bool VELMORA_TEST_NAME(velmoraTestChildRegistered, __COUNTER__) =                       \
        ::velmora::test::registerTestChild(name, ::velmora::test::AppKind::Core, run);                             \
    }
