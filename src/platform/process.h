#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folders.h"

// Programs are started from a list of arguments, never through a shell. One that cannot be started is a `Failure`
// with the system's own text.
namespace talvoran::platform {

struct Program {
    /// A bare name is looked up on the search path.
    fs::path path;
    std::vector<std::string> arguments;
    /// Added to this program's own environment.
    std::map<std::string, std::string> environment;
    fs::path working_folder;
    /// Standard input: this text, or the file when one is named.
    std::string input;
    fs::path input_file;
    /// Receives standard output, which is otherwise collected.
    fs::path output_file;
    /// Standard output is read as it comes with `Process::read_output`, and not collected.
    bool streams_output = false;
    /// Standard input is written as it comes with `Process::write_input`, instead of `input`.
    bool streams_input = false;
    /// The system kills it when the thread that started it ends, with this program or not, so that it never goes on
    /// working unseen.
    bool ends_with_starter = false;
};

struct Outcome {
    /// 128 plus the signal's number when a signal ended it.
    int exit_code = 0;
    bool timed_out = false;
    std::string output;
    std::string errors;

    bool succeeded() const { return exit_code == 0; }
};

using TimeLimit = std::optional<std::chrono::milliseconds>;

/// A running program. One that still runs at the end of the scope is killed, with what it started.
class Process {
public:
    explicit Process(const Program& program);
    ~Process();

    long id() const;
    bool is_running();
    void ask_to_stop();
    void kill();
    /// With `streams_output`: the next bytes of standard output, at most `size`, and 0 once the program has closed
    /// it. The program waits while nobody reads, so read to the end before `finish`.
    std::size_t read_output(char* buffer, std::size_t size);
    /// With `streams_input`: the next bytes of standard input, waiting while the program does not read; false once
    /// the program has closed it, or ended.
    bool write_input(std::string_view bytes);
    /// Its standard input ends here.
    void close_input();
    /// Waits for the end, and kills it at the limit.
    Outcome finish(TimeLimit limit = std::nullopt);

private:
    struct State;
    std::unique_ptr<State> state_;
};

Outcome run_process(const Program& program, TimeLimit limit = std::nullopt);
/// Starts a program that may outlive this one, with nothing connected to its streams; its process id.
std::int64_t start_detached(const Program& program);
std::optional<fs::path> find_program(std::string_view name);
/// Opens a web address, a file or a folder as the desktop would on a click.
void open_with_desktop(const std::string& target);

}  // namespace talvoran::platform
