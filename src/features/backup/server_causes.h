#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the server's error numbers mean to a practice whose restore or take-over they stop: the page reads no English.
namespace talvoran::backup {

struct ServerCause {
    /// What happened, in Czech.
    std::string_view said;
    /// What to do about it. Both are empty where the server refused the statement itself, which the caller says.
    std::string_view advice;
};

/// The cause of the server's error `code`, told so that the server's own words can follow as the detail.
ServerCause server_cause(unsigned code);
/// The same for a take-over of the older program's data.
ServerCause take_over_cause(unsigned code);

/// The same, where the server's words tell that its temporary folder is full: the backup or the older program's data
/// are then not at fault. `temporary_folders` are the server's, where known.
ServerCause server_cause(unsigned code, std::string_view said, const std::vector<std::string>& temporary_folders);
ServerCause take_over_cause(unsigned code, std::string_view said, const std::vector<std::string>& temporary_folders);

/// The error number of the client tool's first "ERROR n" line, if it wrote one.
std::optional<unsigned> client_error_code(std::string_view errors);
/// The error number that the dump tool wrote with its failure („Got error: 2013: …“, „Error 2013: …“, „… (2013)“).
std::optional<unsigned> dump_error_code(const std::string& errors);

}  // namespace talvoran::backup
