#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QObject>
#include <chrono>

#include "shell/main_thread.h"

namespace talvoran::test {
namespace {

// A main thread that never comes round to the request, as when the window hangs.
TEST(MainThreadTest, AWaitForABusyWindowEnds) {
    int argc = 1;
    char name[] = "talvoran";
    char* argv[] = {name, nullptr};
    const QCoreApplication application(argc, argv);
    QObject context;
    shell::MainThread main_thread(context);
    const auto start = std::chrono::steady_clock::now();
    try {
        main_thread.run<int>(std::chrono::milliseconds(200), [] { return 1; });
        ADD_FAILURE() << "answered without the main thread";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), "okno programu neodpovědělo včas");
    }
    // It ended, and at its own limit: the main thread never came round to it meanwhile.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    QCoreApplication::processEvents();  // the late request runs and its answer is dropped
}

}  // namespace
}  // namespace talvoran::test
