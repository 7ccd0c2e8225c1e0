/*
 * Runs the driver as a child process that reads requests from a named pipe and writes replies to a
 * file, one JSON object per line each way. Waiting for a reply means reading that file again until
 * the id turns up. The pipe's write end stays open between requests, and closing it is how the
 * driver learns that no more will come.
 */
#include "support/driver_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>

#include "core/failure.h"
#include "support/sandbox.h"
#include "support/timing.h"

namespace talvoran::test {

using nlohmann::json;

DriverProcess::DriverProcess(const fs::path& folder, const std::string& name, const std::string& url,
                             const std::map<std::string, std::string>& environment)
    : pipe_(folder / (name + ".in")), output_(folder / (name + ".out")) {
    // mkfifo fails where the path exists, so each driver in a folder needs a name of its own.
    if (mkfifo(pipe_.c_str(), 0600) != 0) fail("mkfifo {}", pipe_.string());
    // Held open for reading too, so that neither side waits for the other to open it.
    writer_ = open(pipe_.c_str(), O_RDWR | O_CLOEXEC);
    std::map<std::string, std::string> added = environment;
    // Set after the copy, so `url` wins over a DATABASE_URL in `environment`.
    added["DATABASE_URL"] = url;
    process_ = std::make_unique<platform::Process>(platform::Program{
        .path = built_program("talvoran-driver"),
        .environment = added,
        .input_file = pipe_,
        .output_file = output_,
    });
}

DriverProcess::~DriverProcess() {
    close_input();
}

bool DriverProcess::send(long id, std::string_view command, const json& arguments) {
    const std::string line = json{{"id", id}, {"command", command}, {"args", arguments}}.dump() + "\n";
    // False after kill() or finish(), which leave writer_ at -1, and where only part of the line
    // was written.
    return writer_ >= 0 && write(writer_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

void DriverProcess::kill() {
    // Killed before the pipe closes, so that it cannot see the end of its input and finish in good
    // order.
    process_->kill();
    close_input();
}

void DriverProcess::finish() {
    close_input();
    const auto outcome = process_->finish(driver_reply_wait);
    EXPECT_FALSE(outcome.timed_out) << pipe_;
    // A sanitizer's report ends it with a code of its own too.
    EXPECT_EQ(outcome.exit_code, 0) << pipe_ << ": " << outcome.errors;
}

std::map<long, json> DriverProcess::replies() const {
    std::map<long, json> by_id;
    std::ifstream stream(output_);
    for (std::string line; std::getline(stream, line);) {
        // Without exceptions, a broken line parses to a discarded value, which is no object and is
        // skipped.
        const json reply = json::parse(line, nullptr, false);
        if (reply.is_object() && reply.contains("id") && reply["id"].is_number()) by_id[reply["id"]] = reply;
    }
    return by_id;
}

const std::set<long>& DriverProcess::answered() {
    std::ifstream stream(output_, std::ios::binary);
    stream.seekg(static_cast<std::streamoff>(read_up_to_));
    for (std::string line; std::getline(stream, line);) {
        // A line still being written is read again next time.
        if (stream.eof()) break;
        // The 1 is the newline that getline drops: a line of 20 characters moves the offset by 21.
        read_up_to_ += line.size() + 1;
        constexpr std::string_view prefix = R"({"id":)";
        if (!line.starts_with(prefix)) continue;
        long id = 0;
        const char* digits = line.data() + prefix.size();
        // Reads the id without parsing the whole reply: `{"id":17,` adds 17, while `{"id":null`
        // leaves the pointer at the first character and adds nothing.
        if (std::from_chars(digits, line.data() + line.size(), id).ptr != digits) answered_.insert(id);
    }
    return answered_;
}

// The id must be new to this driver: reply_to searches the whole output and would return an
// earlier reply at once.
json DriverProcess::run(long id, std::string_view command, const json& arguments) {
    if (!send(id, command, arguments)) fail("the driver took no request");
    return reply_to(id);
}

json DriverProcess::reply_to(long id, std::chrono::seconds limit) const {
    json reply;
    const auto replied = [&] {
        const auto all = replies();
        if (!all.contains(id)) return false;
        reply = all.at(id);
        return true;
    };
    wait_until(
        fmt::format("the driver's reply to request {}", id),
        [&] {
            if (replied()) return true;
            // Read again once it is seen to have ended: its last line may have come just before.
            if (!process_->is_running() && !replied()) fail("the driver ended without replying to request {}", id);
            return false;
        },
        limit);
    return reply;
}

std::int64_t DriverProcess::peak_memory() const {
    std::ifstream status(fs::path("/proc") / std::to_string(id()) / "status");
    for (std::string line; std::getline(status, line);) {
        // The system gives the figure in kB, and stoll stops before the unit: 2048 kB becomes
        // 2097152 bytes.
        if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6)) * 1024;
    }
    fail("no VmHWM in /proc/{}/status", id());
}

void DriverProcess::close_input() {
    if (writer_ >= 0) close(writer_);
    // Lets finish() or kill() be followed by the destructor without closing a descriptor number
    // that may since belong to something else.
    writer_ = -1;
}

}  // namespace talvoran::test
