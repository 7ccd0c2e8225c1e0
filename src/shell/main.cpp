/*
 * Prepares the process, then runs the application; a standard exception that escapes it ends as a
 * failed start.
 */
#include <exception>

#include "platform/environment.h"
#include "shell/application.h"
#include "shell/start_failure.h"

int main(int argc, char** argv) {
    talvoran::platform::prepare_process();
    try {
        return talvoran::shell::run_app(argc, argv);
    } catch (const std::exception& failure) {
        talvoran::shell::exit_with_start_failure(failure.what());
    }
}
