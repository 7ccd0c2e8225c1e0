#pragma once

#include <cerrno>
#include <system_error>

#include "core/failure.h"
#include "platform/folders.h"

namespace talvoran::platform {

/// The system's words for `code`, its kind beside them with the path of the file or folder where one is known.
[[noreturn]] inline void fail_with_system_error(int code = errno, const fs::path& path = {}) {
    throw Failure(std::generic_category().message(code), file_refusal(code, path.string()));
}

/// Passes on the result of a system call that succeeded.
template <class Result>
Result checked(Result result) {
    if (result < 0) fail_with_system_error();
    return result;
}

}  // namespace talvoran::platform
