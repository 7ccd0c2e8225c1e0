#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "platform/process.h"
#include "support/answer_wait.h"

namespace talvoran::test {

/// How long a reply of the driver may take, or a step of its work be reached: the driver is the program's dispatcher.
inline constexpr std::chrono::seconds driver_reply_wait = program_answer_wait;

/// One running driver fed through a named pipe, so that requests can go on arriving while it works.
class DriverProcess {
public:
    /// `environment` is added to the test's own, as for another computer's folders.
    DriverProcess(const fs::path& folder, const std::string& name, const std::string& url,
                  const std::map<std::string, std::string>& environment = {});
    ~DriverProcess();

    long id() const { return process_->id(); }
    /// False once the program is gone.
    bool send(long id, std::string_view command, const nlohmann::json& arguments);
    /// As a power cut would: the program alone, not what it started.
    void kill();
    /// Lets it answer what it has, then ends it.
    void finish();
    /// Its replies by request id; a line cut off by its death does not count.
    std::map<long, nlohmann::json> replies() const;
    /// The ids of the replies so far, read from where the last call stopped: cheap to ask often, unlike `replies`.
    const std::set<long>& answered();
    /// Waits for the reply to a request sent before; fails at once where the driver ended without giving it.
    nlohmann::json reply_to(long id, std::chrono::seconds limit = driver_reply_wait) const;
    /// Sends the request and waits for its reply.
    nlohmann::json run(long id, std::string_view command, const nlohmann::json& arguments);
    /// The most memory that it has held since it started, in bytes, from the system's own count.
    std::int64_t peak_memory() const;

private:
    void close_input();

    fs::path pipe_;
    fs::path output_;
    int writer_ = -1;
    std::unique_ptr<platform::Process> process_;
    std::size_t read_up_to_ = 0;
    std::set<long> answered_;
};

}  // namespace talvoran::test
