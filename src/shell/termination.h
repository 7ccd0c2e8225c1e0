#pragma once

#include <QSocketNotifier>

#include "platform/termination.h"

namespace talvoran::shell {

/// While it lives, the system's request to end the program ends the application's event loop as the close of its
/// window does: the program then ends in order, its commands finished and its connections closed.
class QuitOnTermination {
public:
    QuitOnTermination();
    QuitOnTermination(const QuitOnTermination&) = delete;
    QuitOnTermination& operator=(const QuitOnTermination&) = delete;
    ~QuitOnTermination();

private:
    platform::TerminationRequests requests_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace talvoran::shell
