/*
 * Starts child programs and sees them through to their end. The `Process` constructor prepares the
 * standard streams, as pipes for streaming and as files otherwise, and hands them to `spawn` or,
 * for a child that must die with its starter, to `spawn_ending_with_starter`. Both make the child
 * lead a new session, which `Process::kill` needs to reach its whole process group. The methods of
 * `Process` wait through `State::reap`, which records the exit code once. `finish` reads the
 * collected files only after the end; `start_detached` does without a `Process` and leaves the
 * waiting to a thread.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include "core/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/linux/descriptor.h"
#include "platform/linux/system_error.h"

namespace talvoran::platform {
namespace {

// The pointers lead into `texts`, which must stay alive and unchanged until the child has started.
// A zero byte inside a text would silently cut the argument short there, so it is refused with
// EINVAL. The closing null pointer is what exec takes as the end of the list.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        if (text.find('\0') != std::string::npos) fail_with_system_error(EINVAL);
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> environment_of(const Program& program) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        // An inherited entry gives way to the program's own: if `environment` sets LANG, the
        // inherited `LANG=...` is left out, so the name does not appear twice.
        if (!program.environment.contains(std::string(split(*entry, '=').front()))) entries.emplace_back(*entry);
    }
    for (const auto& [name, value] : program.environment) entries.push_back(name + '=' + value);
    return entries;
}

/// `spawn` with the parent's death signal, which `posix_spawn` cannot set. Between fork and exec the child makes
/// only calls that are safe in a copy of a threaded program.
pid_t spawn_ending_with_starter(const Program& program, const Descriptor& input, const Descriptor& output,
                                const Descriptor& errors) {
    fs::path path = program.path;
    if (!path.has_parent_path()) {
        const auto found = find_program(path.string());
        if (!found) fail_with_system_error(ENOENT);
        path = *found;
    }
    std::vector<std::string> arguments = program.arguments;
    // Made absolute here because the child changes to its working folder before exec, where a
    // relative path would lead elsewhere.
    arguments.insert(arguments.begin(), fs::absolute(path));
    std::vector<std::string> environment = environment_of(program);
    const auto argv = pointers_to(arguments);
    const auto envp = pointers_to(environment);
    Pipe report = open_pipe();
    const pid_t starter = getpid();

    const pid_t pid = fork();
    if (pid < 0) fail_with_system_error();
    if (pid == 0) {
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a starter that dies after prctl. If it died before, the
        // child already has another parent and must end by itself.
        if (getppid() != starter) _exit(127);
        dup2(input.get(), STDIN_FILENO);
        dup2(output.get(), STDOUT_FILENO);
        dup2(errors.get(), STDERR_FILENO);
        const int kept = report.writing.get();
        // Two ranges spare the reporting pipe: with `kept` at 7, the first closes 3 to 6 and the
        // second everything from 8 up.
        close_range(STDERR_FILENO + 1, kept - 1, 0);
        close_range(kept + 1, ~0U, 0);
        struct sigaction by_default {};
        by_default.sa_handler = SIG_DFL;
        // An ignored signal stays ignored across exec, so the child gets the default back
        // explicitly.
        sigaction(SIGPIPE, &by_default, nullptr);
        if (!program.working_folder.empty() && chdir(program.working_folder.c_str()) != 0) {
            const int error = errno;
            (void)!write(kept, &error, sizeof error);
            _exit(127);
        }
        execve(argv[0], argv.data(), envp.data());
        const int error = errno;
        (void)!write(kept, &error, sizeof error);
        _exit(127);
    }
    // The writing end closes on exec; an error number arrives only when the child could not run the program.
    { const Descriptor closed_here(std::move(report.writing)); }
    int error = 0;
    // A successful exec closes the pipe and read returns 0. A whole int means failure; the child
    // is then collected before the throw, so no zombie stays behind.
    if (TEMP_FAILURE_RETRY(read(report.reading.get(), &error, sizeof error)) == sizeof error) {
        TEMP_FAILURE_RETRY(waitpid(pid, nullptr, 0));
        fail_with_system_error(error);
    }
    return pid;
}

/// The child leads a session of its own and inherits nothing but these three streams.
pid_t spawn(const Program& program, const Descriptor& input, const Descriptor& output, const Descriptor& errors) {
    std::vector<std::string> arguments = program.arguments;
    // A bare name stays as it is for posix_spawnp to look up; a path is made absolute before the
    // child changes its folder.
    arguments.insert(arguments.begin(), program.path.has_parent_path() ? fs::absolute(program.path) : program.path);
    std::vector<std::string> environment = environment_of(program);
    const auto argv = pointers_to(arguments);
    const auto envp = pointers_to(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added: the streams must be in place before everything
    // above them is closed.
    posix_spawn_file_actions_adddup2(&actions, input.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors.get(), STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    if (!program.working_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, program.working_folder.c_str());

    sigset_t ignored_here;
    sigemptyset(&ignored_here);
    sigaddset(&ignored_here, SIGPIPE);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigdefault(&attributes, &ignored_here);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) fail_with_system_error(error);
    return pid;
}

/// Streams are files in memory: unlike a pipe they never fill up, so nobody has to keep reading them.
Descriptor open_stream(const fs::path& file = {}, int flags = 0) {
    return Descriptor(file.empty() ? memfd_create("stream", MFD_CLOEXEC) : open(file.c_str(), flags | O_CLOEXEC, 0600));
}

std::string content_of(const Descriptor& stream) {
    // The child's descriptor shares its file offset with this one, so after its writes the offset
    // stands at the end.
    stream.rewind();
    return stream.read_all();
}

}  // namespace

// `pid` is 0 only until the constructor has started the child. If that throws, no destructor runs,
// so nothing waits for or signals process 0.
struct Process::State {
    Descriptor output;
    Descriptor errors;
    bool collects_output;
    std::optional<Descriptor> input;
    pid_t pid = 0;
    std::optional<int> exit_code;

    bool reap(int options) {
        // Once collected, the number may pass to another process, so it must not be waited for
        // again.
        if (exit_code) return true;
        int status = 0;
        const auto ended = TEMP_FAILURE_RETRY(waitpid(pid, &status, options));
        if (ended < 0) exit_code = -1;
        // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137. With WNOHANG, 0 means
        // still running and leaves `exit_code` empty.
        if (ended > 0) exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exit_code.has_value();
    }
};

Process::Process(const Program& program) {
    std::optional<Pipe> pipe;
    if (program.streams_output) pipe.emplace(open_pipe());
    state_.reset(
        new State{pipe ? std::move(pipe->reading) : open_stream(program.output_file, O_WRONLY | O_CREAT | O_TRUNC),
                  open_stream(), !pipe && program.output_file.empty()});
    std::optional<Pipe> input_pipe;
    if (program.streams_input) input_pipe.emplace(open_pipe());
    const Descriptor input = input_pipe ? std::move(input_pipe->reading) : open_stream(program.input_file, O_RDONLY);
    if (!input_pipe && program.input_file.empty()) {
        input.write_all(program.input);
        // The child shares the offset; without the rewind it would start reading at the end of the
        // text.
        input.rewind();
    }
    if (input_pipe) state_->input.emplace(std::move(input_pipe->writing));
    // The pipe's writing end is the child's alone once this returns, so reading ends when the child closes it.
    const Descriptor& output = pipe ? pipe->writing : state_->output;
    state_->pid = program.ends_with_starter ? spawn_ending_with_starter(program, input, output, state_->errors)
                                            : spawn(program, input, output, state_->errors);
}

Process::~Process() {
    kill();
}

long Process::id() const {
    return state_->pid;
}

bool Process::is_running() {
    return !state_->reap(WNOHANG);
}

void Process::ask_to_stop() {
    // Only the program itself is asked; `kill` signals its whole group.
    if (is_running()) ::kill(state_->pid, SIGTERM);
}

void Process::kill() {
    // Until `reap` collects the child its number stays reserved, so a signal sent right after this
    // check cannot hit a stranger.
    if (is_running()) killpg(state_->pid, SIGKILL);
    state_->reap(0);
}

std::size_t Process::read_output(char* buffer, std::size_t size) {
    return static_cast<std::size_t>(checked(TEMP_FAILURE_RETRY(read(state_->output.get(), buffer, size))));
}

bool Process::write_input(std::string_view bytes) {
    if (!state_->input) return false;
    while (!bytes.empty()) {
        const auto count = TEMP_FAILURE_RETRY(write(state_->input->get(), bytes.data(), bytes.size()));
        // EPIPE arrives only where SIGPIPE is ignored or handled; by default the signal would end
        // this program first.
        if (count < 0 && errno == EPIPE) return false;
        bytes.remove_prefix(static_cast<std::size_t>(checked(count)));
    }
    return true;
}

void Process::close_input() {
    state_->input.reset();
}

Outcome Process::finish(TimeLimit limit) {
    // A child that reads its input to the end would otherwise never finish.
    close_input();
    Outcome outcome;
    if (limit) {
        const auto deadline = std::chrono::steady_clock::now() + *limit;
        while (is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked afresh after the loop, so a child that ended during the last sleep does not count
        // as timed out.
        outcome.timed_out = is_running();
        kill();
    }
    state_->reap(0);
    // Set by now in any case: a blocking `reap` records a code even when the wait itself fails.
    outcome.exit_code = *state_->exit_code;
    if (state_->collects_output) outcome.output = content_of(state_->output);
    outcome.errors = content_of(state_->errors);
    return outcome;
}

Outcome run_process(const Program& program, TimeLimit limit) {
    return Process(program).finish(limit);
}

std::int64_t start_detached(const Program& program) {
    const Descriptor nothing = open_stream("/dev/null", O_RDWR);
    // Only the path, arguments, environment and working folder take effect here; the stream
    // settings and `ends_with_starter` do not.
    const pid_t pid = spawn(program, nothing, nothing, nothing);
    // Somebody has to wait for it, or it stays a zombie for as long as this program runs.
    std::thread([pid] { TEMP_FAILURE_RETRY(waitpid(pid, nullptr, 0)); }).detach();
    return pid;
}

std::optional<fs::path> find_program(std::string_view name) {
    const std::string search_path = environment_variable("PATH").value_or("");
    for (const std::string_view folder : split(search_path, ':')) {
        const fs::path candidate = fs::path(folder) / name;
        // An empty entry, as in `/usr/bin::/bin`, traditionally means the current folder; it is
        // passed over.
        if (!folder.empty() && is_file(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

void open_with_desktop(const std::string& target) {
    start_detached({.path = "xdg-open", .arguments = {target}});
}

}  // namespace talvoran::platform
