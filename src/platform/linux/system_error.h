#pragma once

#include <cerrno>
#include <system_error>

#include "core/failure.h"

namespace talvoran::platform {

[[noreturn]] inline void fail_with_system_error(int code = errno) {
    throw Failure(std::generic_category().message(code));
}

/// Passes on the result of a system call that succeeded.
template <class Result>
Result checked(Result result) {
    if (result < 0) fail_with_system_error();
    return result;
}

}  // namespace talvoran::platform
