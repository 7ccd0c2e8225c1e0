#include "shell/start_failure.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace talvoran::shell {
namespace {

std::atomic<bool> is_starting = false;
QtMessageHandler previous_handler = nullptr;

void handle_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && is_starting) exit_with_start_failure(message.toStdString());
    if (previous_handler) previous_handler(type, context, message);
}

}  // namespace

void exit_with_start_failure(std::string_view cause) {
    std::fprintf(stderr, "Chyba při spouštění aplikace Talvoran: %.*s\n", static_cast<int>(cause.size()), cause.data());
    std::fflush(stderr);
    std::_Exit(101);
}

StartFailures::StartFailures() {
    is_starting = true;
    previous_handler = qInstallMessageHandler(handle_message);
}

void StartFailures::end() const {
    is_starting = false;
}

}  // namespace talvoran::shell
