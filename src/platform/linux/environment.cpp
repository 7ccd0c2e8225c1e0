#include "platform/environment.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "core/text.h"

namespace talvoran::platform {

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> non_blank_variable(const char* name) {
    return trim_non_empty(environment_variable(name).value_or(""));
}

void prepare_process() {
    std::signal(SIGPIPE, SIG_IGN);
    // Without any locale the window's title would go out as bytes that nothing reads as UTF-8; every system has this
    // one. A locale that the user set stays.
    const auto is_set = [](const char* name) { return !environment_variable(name).value_or("").empty(); };
    if (!is_set("LC_ALL") && !is_set("LC_CTYPE") && !is_set("LANG")) setenv("LANG", "C.UTF-8", 1);
}

bool runs_as_superuser() {
    return geteuid() == 0;
}

long process_id() {
    return getpid();
}

}  // namespace talvoran::platform
