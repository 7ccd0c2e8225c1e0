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
}

bool runs_as_superuser() {
    return geteuid() == 0;
}

long process_id() {
    return getpid();
}

}  // namespace talvoran::platform
