#pragma once

#include <QSocketNotifier>

namespace talvoran::shell {

/// While it lives, SIGTERM (the system's shutdown, a session's end) ends the application's event loop as the close of
/// its window does: the program then ends in order, its commands finished and its connections closed, instead of
/// where the signal found it.
class QuitOnTermination {
public:
    QuitOnTermination();
    QuitOnTermination(const QuitOnTermination&) = delete;
    QuitOnTermination& operator=(const QuitOnTermination&) = delete;
    ~QuitOnTermination();

private:
    int reading_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace talvoran::shell
