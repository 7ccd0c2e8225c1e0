#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/environment.h"
#include "support/child_programs.h"
#include "support/sandbox.h"
#include "support/stale_folders.h"

namespace {

/// Writes each skipped case, with why, to the file that TALVORAN_SKIPPED_CASES names: a whole run's skipped cases are
/// then said in its last lines (./run-tests), where ctest counts the program as passed.
class SkippedCases : public testing::EmptyTestEventListener {
public:
    SkippedCases(std::string file, std::string program) : file_(std::move(file)), program_(std::move(program)) {}

    void OnTestEnd(const testing::TestInfo& test) override {
        const auto& result = *test.result();
        if (!result.Skipped()) return;
        std::string why;
        for (int part = 0; part < result.total_part_count(); ++part) {
            if (result.GetTestPartResult(part).skipped()) why = result.GetTestPartResult(part).message();
        }
        std::replace(why.begin(), why.end(), '\n', ' ');
        // One line, written at once, beside the lines of the programs that run at the same time.
        std::ofstream(file_, std::ios::app)
            << program_ << ": " << test.test_suite_name() << '.' << test.name() << ": " << why << '\n'
            << std::flush;
    }

private:
    std::string file_;
    std::string program_;
};

}  // namespace

int main(int argc, char** argv) {
    talvoran::test::outlive_the_tests();
    talvoran::platform::prepare_process();
    testing::InitGoogleMock(&argc, argv);
    if (const auto file = talvoran::platform::non_blank_variable("TALVORAN_SKIPPED_CASES")) {
        // The program test_connection is ctest's test "connection".
        std::string program = std::filesystem::path(argv[0]).filename().string();
        if (program.starts_with("test_")) program.erase(0, 5);
        testing::UnitTest::GetInstance()->listeners().Append(new SkippedCases(*file, program));
    }
    talvoran::test::watch_child_programs();
    // Whatever killed test programs left there, their private servers' data among it, goes first.
    for (const char* prefix : {"talvoran-test-", "talvoran-reports-"})
        talvoran::test::remove_stale_folders(std::filesystem::temp_directory_path(), prefix);
    // What a test does outside a sandbox of its own (a workstation that makes its key, say) stays in this one and
    // never reaches the home of whoever runs the tests. Static, so that it outlasts the shared database server.
    static const talvoran::test::Sandbox whole_program;
    talvoran::test::note_leftovers_in(whole_program.root());
    return RUN_ALL_TESTS();
}
