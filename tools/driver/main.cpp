#include <unistd.h>

#include <iostream>

#include "app/assembly.h"
#include "features/connection/connect.h"
#include "platform/environment.h"
#include "protocol.h"

namespace {

/// Keeps standard output for the protocol alone: whatever else a library prints goes to standard error.
int take_standard_output() {
    const int protocol = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    return protocol;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace talvoran;
    platform::prepare_process();
    driver::LineWriter output(take_standard_output());
    claim_temporary_folders();
    const auto state = build_app_state({argv + std::min(argc, 1), argv + argc});
    driver::DriverWindow window(output);
    connection::connect_database(*state);
    Dispatcher dispatcher(build_command_table(), *state, window);
    driver::serve(std::cin, dispatcher, output);
    return 0;
}
