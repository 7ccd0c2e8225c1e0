#pragma once

#include <string_view>

#include "platform/folders.h"

// Copies that a program outside reads after the call that made them (an opened document, a protocol), or that hold
// patients' data only while another program works on them. None outlives the run that made it for long: a copy goes
// when it is no longer needed, at the latest when the program ends, and what a run that died left goes at the next
// start.
namespace talvoran::platform {

/// `private_temp_dir(name)`, held by this run until it ends. The first time a run claims the folder while no other
/// holds it, whatever earlier runs left there is removed.
fs::path claimed_temp_dir(std::string_view name);

/// Removes what an earlier version kept in a folder of this name directly in the temporary folder, which every account
/// shares: only this account's own folder, and only while no run of that version holds it.
void remove_earlier_shared_temp_dir(std::string_view name);

/// Removes `file` when the program ends, unless it is gone by then.
void remove_at_exit(const fs::path& file);

/// Removes `file` at the end of its scope.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(fs::path file) : file_(std::move(file)) {}
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;
    ~RemovedAtEnd();

private:
    fs::path file_;
};

}  // namespace talvoran::platform
