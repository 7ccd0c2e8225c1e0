/*
 * Turns SIGTERM into a byte in a pipe whose reading end the event loop can watch. The handler
 * finds the pipe through a global, so only one `TerminationRequests` may live at a time.
 */
#include "platform/termination.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace talvoran::platform {
namespace {

// The handler may only write: the event loop hears the byte and ends itself.
int writing_end = -1;

extern "C" void on_termination(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(writing_end, &byte, 1);
    errno = saved;
}

}  // namespace

TerminationRequests::TerminationRequests() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
    reading_ = ends[0];
    writing_end = ends[1];
    struct sigaction action = {};
    action.sa_handler = on_termination;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
}

TerminationRequests::~TerminationRequests() {
    // The handler goes first; otherwise a late signal could write to a closed or reused
    // descriptor.
    signal(SIGTERM, SIG_DFL);
    close(reading_);
    close(writing_end);
    writing_end = -1;
}

}  // namespace talvoran::platform
