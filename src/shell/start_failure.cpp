/*
 * Turns Qt's fatal messages during the start into a line on standard error and an exit status. A
 * `StartFailures` object installs the message handler and sets the flags that it reads, and the
 * display flag decides which cause is written. The handler stays installed after `end`; with the
 * flags cleared it only passes messages on.
 */
#include "shell/start_failure.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace talvoran::shell {
namespace {

// Qt can call the handler from any thread, hence the atomics, and as a plain function it can reach
// them only at file scope.
std::atomic<bool> is_starting = false;
std::atomic<bool> is_opening_display = false;
QtMessageHandler previous_handler = nullptr;

/// Why no window could be opened, and what the program needs, from the display that it was given.
std::string display_failure() {
    constexpr std::string_view needed =
        " Talvoran je okenní program: spusťte jej v grafickém prostředí (X11 nebo Wayland), na ploše počítače, ve "
        "vzdálené ploše nebo přes „ssh -X“.";
    const auto x11 = platform::non_blank_variable("DISPLAY");
    const auto wayland = platform::non_blank_variable("WAYLAND_DISPLAY");
    if (!x11 && !wayland) {
        return "nebyl nalezen žádný grafický displej (proměnná DISPLAY ani WAYLAND_DISPLAY není nastavena)." +
               std::string(needed);
    }
    // At least one variable is set here; with both, the message names the value of `DISPLAY`.
    return "ke grafickému displeji „" + x11.value_or(wayland.value_or("")) +
           "“ se nepodařilo připojit: neběží, nebo k němu tento uživatel nemá přístup." + std::string(needed);
}

void handle_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Qt aborts the program once the handler returns from a fatal message, so the exit has to
    // happen in here.
    if (type == QtFatalMsg && is_starting) {
        exit_with_start_failure(is_opening_display ? display_failure() : message.toStdString());
    }
    if (is_opening_display) return;
    if (previous_handler) previous_handler(type, context, message);
}

}  // namespace

void exit_with_start_failure(std::string_view cause) {
    std::fprintf(stderr, "Chyba při spouštění aplikace Talvoran: %.*s\n", static_cast<int>(cause.size()), cause.data());
    // `_Exit` runs no destructors and no exit handlers, so the text is flushed by hand.
    std::fflush(stderr);
    std::_Exit(101);
}

StartFailures::StartFailures() {
    is_starting = true;
    previous_handler = qInstallMessageHandler(handle_message);
}

void StartFailures::opening_display() const {
    is_opening_display = true;
}

void StartFailures::display_opened() const {
    is_opening_display = false;
}

void StartFailures::end() const {
    is_opening_display = false;
    is_starting = false;
}

}  // namespace talvoran::shell
