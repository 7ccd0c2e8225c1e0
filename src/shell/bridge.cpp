#include "shell/bridge.h"

#include "commands/dispatcher.h"

namespace talvoran::shell {

Bridge::Bridge(Dispatcher& dispatcher, QObject* parent) : QObject(parent), dispatcher_(dispatcher) {}

void Bridge::invoke(int id, const QString& command, const QString& arguments) {
    dispatcher_.dispatch_invoke(command.toStdString(), arguments.toStdString(), [this, id](Reply reply) {
        QMetaObject::invokeMethod(
            this, [this, id, ok = reply.ok, text = QString::fromStdString(reply.text)] { emit replied(id, ok, text); },
            Qt::QueuedConnection);
    });
}

void Bridge::send_event(const QString& name, const QString& payload) {
    QMetaObject::invokeMethod(
        this, [this, name, payload] { emit event(name, payload); }, Qt::QueuedConnection);
}

void Bridge::holdClose() {
    emit close_held();
}

void Bridge::answerClose(bool may_close) {
    emit close_answered(may_close);
}

}  // namespace talvoran::shell
