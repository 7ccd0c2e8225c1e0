#pragma once

#include <optional>
#include <string>
#include <string_view>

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

/// The error number of the client tool's first "ERROR n" line, if it wrote one.
std::optional<unsigned> client_error_code(std::string_view errors);

}  // namespace talvoran::backup
