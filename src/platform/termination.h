#pragma once

namespace talvoran::platform {

/// While it lives, the system's request to end the program (a shutdown, a session's end) no longer ends it where the
/// request finds it: `descriptor()` becomes readable instead, for the event loop to end the program in order.
class TerminationRequests {
public:
    TerminationRequests();
    TerminationRequests(const TerminationRequests&) = delete;
    TerminationRequests& operator=(const TerminationRequests&) = delete;
    ~TerminationRequests();

    int descriptor() const { return reading_; }

private:
    int reading_ = -1;
};

}  // namespace talvoran::platform
