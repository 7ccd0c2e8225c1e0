#include <gmock/gmock.h>

#include "platform/environment.h"
#include "support/child_programs.h"
#include "support/sandbox.h"
#include "support/stale_folders.h"

int main(int argc, char** argv) {
    talvoran::test::outlive_the_tests();
    talvoran::platform::prepare_process();
    testing::InitGoogleMock(&argc, argv);
    talvoran::test::watch_child_programs();
    // Whatever killed test programs left there, their private servers' data among it, goes first.
    talvoran::test::remove_stale_folders(std::filesystem::temp_directory_path(), "talvoran-test-");
    // What a test does outside a sandbox of its own (a workstation that makes its key, say) stays in this one and
    // never reaches the home of whoever runs the tests. Static, so that it outlasts the shared database server.
    static const talvoran::test::Sandbox whole_program;
    return RUN_ALL_TESTS();
}
