#include "support/child_programs.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "support/stale_folders.h"

namespace talvoran::test {
namespace {

std::mutex shared_mutex;
std::set<long>& shared_programs() {
    static std::set<long> programs;
    return programs;
}

struct ProcessState {
    char state = 0;
    long parent = 0;
};

/// From /proc/<pid>/stat, "pid (command) state ppid ...": the command may hold spaces and parentheses.
std::optional<ProcessState> state_of(const fs::path& folder) {
    const auto stat = platform::try_read_file(folder / "stat");
    const auto end = stat ? stat->rfind(')') : std::string::npos;
    if (end == std::string::npos || end + 4 >= stat->size()) return std::nullopt;
    return ProcessState{(*stat)[end + 2], std::strtol(stat->c_str() + end + 4, nullptr, 10)};
}

bool is_zombie(const ProcessState& process) {
    return process.state == 'Z' || process.state == 'X';
}

/// This process's descendants that still run, from the system's table of processes.
std::set<long> running_descendants() {
    std::map<long, long> parents;
    std::error_code gone;
    for (const auto& entry : fs::directory_iterator("/proc", gone)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto process = state_of(entry.path());
        if (process && !is_zombie(*process)) parents[std::stol(name)] = process->parent;
    }
    std::set<long> descendants;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents) {
            if ((parent == getpid() || descendants.contains(parent)) && descendants.insert(pid).second) grew = true;
        }
    }
    return descendants;
}

/// The processes whose parent this one is.
std::set<long> children() {
    std::set<long> found;
    std::error_code gone;
    for (const auto& entry : fs::directory_iterator("/proc", gone)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto process = state_of(entry.path());
        if (process && process->parent == getpid()) found.insert(std::stol(name));
    }
    return found;
}

volatile sig_atomic_t tests_process = 0;

void pass_on(int signal) {
    if (tests_process > 0) kill(tests_process, signal);
}

/// Reports that programs started by the tests left in the folder: each fails whatever is running now.
void take_reports(const fs::path& folder) {
    std::error_code absent;
    for (const auto& entry : fs::directory_iterator(folder, absent)) {
        // Its maker's mark, no report.
        if (entry.path().filename().string().starts_with('.')) continue;
        const std::string report = platform::try_read_file(entry.path()).value_or("");
        ADD_FAILURE() << "a program that the test started reported (" << entry.path().filename().string() << "):\n"
                      << report;
        fs::remove(entry.path(), absent);
    }
}

class ChildWatch : public testing::EmptyTestEventListener {
public:
    explicit ChildWatch(fs::path folder) : folder_(std::move(folder)) {}

    void OnTestStart(const testing::TestInfo&) override { before_ = running_descendants(); }

    void OnTestEnd(const testing::TestInfo&) override {
        take_reports(folder_);
        const auto left_running = [&] {
            std::set<long> left;
            std::lock_guard lock(shared_mutex);
            for (const long pid : running_descendants()) {
                if (!before_.contains(pid) && !shared_programs().contains(pid)) left.insert(pid);
            }
            return left;
        };
        // A stand-in is read as soon as it has recorded its arguments, and may still be ending then: what ends
        // within half a minute was ending, what runs on was left behind.
        std::set<long> left = left_running();
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !left.empty() && std::chrono::steady_clock::now() < until; left = left_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (const long pid : left) {
            std::string command =
                platform::try_read_file(fs::path("/proc") / std::to_string(pid) / "cmdline").value_or("");
            for (char& c : command) c = c == '\0' ? ' ' : c;
            ADD_FAILURE() << "a program that the test started still runs after it: " << pid << ' ' << trim(command);
        }
    }

private:
    fs::path folder_;
    std::set<long> before_;
};

/// What a program that ended after the last test reported, where no test is left to fail.
class LastReports : public testing::Environment {
public:
    explicit LastReports(fs::path folder) : folder_(std::move(folder)) {}

    void TearDown() override {
        take_reports(folder_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

private:
    fs::path folder_;
};

/// Adds the option to the variable for the programs started from now on; this one read its own at its start.
void add_option(const char* variable, const std::string& option) {
    const std::string value = platform::environment_variable(variable).value_or("");
    setenv(variable, (value.empty() ? option : value + ':' + option).c_str(), 1);
}

}  // namespace

void outlive_the_tests() {
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return;
    const pid_t guard = getpid();
    const pid_t tests = fork();
    if (tests < 0) {
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        return;
    }
    if (tests == 0) {
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        // Killed as this one is, the tests end with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != guard) _exit(1);
        return;
    }
    tests_process = tests;
    struct sigaction passing {};
    passing.sa_handler = pass_on;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &passing, nullptr);
    int status = 0;
    // Collects meanwhile what ends after the tests left it, such as a private server that a test stopped.
    for (;;) {
        const pid_t ended = waitpid(-1, &status, 0);
        if (ended == tests || (ended < 0 && errno == ECHILD)) break;
    }
    // Killed without a word: the data of what a test left is thrown away with it. What those leave is left to this
    // one too, hence again until nothing is.
    for (auto left = children(); !left.empty(); left = children()) {
        for (const long pid : left) kill(static_cast<pid_t>(pid), SIGKILL);
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
        _exit(128 + WTERMSIG(status));
    }
    _exit(WEXITSTATUS(status));
}

void watch_child_programs() {
    std::string pattern = (fs::temp_directory_path() / "talvoran-reports-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp " + pattern);
    const fs::path folder = pattern;
    // A test program that ends through _Exit or a kill leaves it: the next one removes it.
    static const MadeHere made_here(folder);
    // Each writes "report.<its process id>" there instead of to its standard error, which a test may not read.
    for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
        add_option(variable, "log_path=" + (folder / "report").string());
    testing::UnitTest::GetInstance()->listeners().Append(new ChildWatch(folder));
    testing::AddGlobalTestEnvironment(new LastReports(folder));
}

std::map<std::string, std::string> window_program_environment() {
    std::map<std::string, std::string> environment;
    environment["ASAN_OPTIONS"] = platform::environment_variable("ASAN_OPTIONS").value_or("") +
                                  ":new_delete_type_mismatch=0:verify_asan_link_order=0";
    // The web engine keeps its shared memory in /dev/shm, and gives up drawing the page where it may not write there.
    if (access("/dev/shm", W_OK | X_OK) != 0) {
        const std::string flags = platform::environment_variable("QTWEBENGINE_CHROMIUM_FLAGS").value_or("");
        environment["QTWEBENGINE_CHROMIUM_FLAGS"] = flags + (flags.empty() ? "" : " ") + "--disable-dev-shm-usage";
    }
#if defined(__SANITIZE_ADDRESS__)
    const fs::path renderer = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
    if (platform::is_file(renderer)) environment["LD_PRELOAD"] = renderer.string();
#endif
    return environment;
}

bool has_ended(long process_id) {
    const auto process = state_of(fs::path("/proc") / std::to_string(process_id));
    return !process || is_zombie(*process);
}

void end_for_good(long process_id) {
    const auto pid = static_cast<pid_t>(process_id);
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + server_end_wait;
    while (!has_ended(pid)) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            ADD_FAILURE() << "process " << pid << " did not end within " << server_end_wait.count()
                          << " s of SIGTERM and was killed";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string why_it_showed_nothing(platform::Process& program) {
    const bool ended = !program.is_running();
    const auto outcome = program.finish(std::chrono::milliseconds(0));
    const auto lines = split(trim_view(outcome.errors + outcome.output), '\n');
    const std::vector<std::string> last(lines.end() - std::min<std::ptrdiff_t>(std::ssize(lines), 20), lines.end());
    const std::string state = ended ? "the program had ended with code " + std::to_string(outcome.exit_code)
                                    : std::string("the program still ran");
    return state + "; its log ends:\n" + join(last, "\n");
}

void lives_across_tests(long process_id) {
    std::lock_guard lock(shared_mutex);
    shared_programs().insert(process_id);
}

}  // namespace talvoran::test
