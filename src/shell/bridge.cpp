#include "shell/bridge.h"

#include "commands/dispatcher.h"
#include "core/json_slices.h"

namespace talvoran::shell {

Bridge::Bridge(Dispatcher& dispatcher, QObject* parent) : QObject(parent), dispatcher_(dispatcher) {}

namespace {

// About 10 ms of the page's time to hear; a part costs a round trip, so fewer and larger ones land sooner.
constexpr std::size_t reply_part_bytes = 1024 * 1024;

}  // namespace

void Bridge::invoke(int id, const QString& command, const QString& arguments) {
    dispatcher_.dispatch_invoke(command.toStdString(), arguments.toStdString(), [this, id](Reply reply) {
        // Cut and converted on the command's thread, so that the window's thread only passes the parts on.
        Pending answer{.ok = reply.ok};
        if (reply.ok && reply.text.size() > reply_part_bytes) {
            for (const auto run : json_array_runs(reply.text, reply_part_bytes)) {
                QString part;
                part.reserve(static_cast<qsizetype>(run.size() + 2));
                part += u'[';
                part += QString::fromUtf8(run.data(), static_cast<qsizetype>(run.size()));
                part += u']';
                answer.parts.push_back(std::move(part));
            }
        }
        if (answer.parts.empty()) answer.parts.push_back(QString::fromStdString(reply.text));
        QMetaObject::invokeMethod(
            this,
            [this, id, answer = std::move(answer)]() mutable {
                pending_[id] = std::move(answer);
                send_next(id);
            },
            Qt::QueuedConnection);
    });
}

void Bridge::nextPart(int id) {
    if (pending_.contains(id)) send_next(id);
}

void Bridge::send_next(int id) {
    Pending& answer = pending_.at(id);
    QString part = std::move(answer.parts.front());
    answer.parts.pop_front();
    if (!answer.parts.empty()) {
        emit reply_part(id, part);
        return;
    }
    const bool ok = answer.ok;
    pending_.erase(id);
    emit replied(id, ok, part);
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
