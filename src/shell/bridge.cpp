#include "shell/bridge.h"

#include <utility>
#include <vector>

#include "commands/dispatcher.h"
#include "core/json_slices.h"
#include "shell/queued_call.h"

namespace talvoran::shell {

Bridge::Bridge(Dispatcher& dispatcher, QObject* parent) : QObject(parent), dispatcher_(dispatcher) {}

namespace {

// About 10 ms of the page's time to hear; a part costs a round trip, so fewer and larger ones land sooner.
constexpr std::size_t reply_part_bytes = 1024 * 1024;

}  // namespace

void Bridge::invoke(int id, const QString& command, const QString& arguments) {
    const auto answer = [this, id](Reply reply) {
        // Cut and converted on the command's thread, so that the window's thread only passes the parts on. The first
        // part goes as soon as it is converted: the page draws it while the rest is.
        const auto runs = reply.ok && reply.text.size() > reply_part_bytes
                              ? json_array_runs(reply.text, reply_part_bytes)
                              : std::vector<std::string_view>{};
        if (runs.empty()) {
            post(id, {QString::fromStdString(reply.text)}, reply.ok, false);
            return;
        }
        post(id, {array_of(runs.front())}, true, runs.size() > 1);
        if (runs.size() == 1) return;
        std::deque<QString> rest;
        for (std::size_t at = 1; at < runs.size(); ++at) rest.push_back(array_of(runs[at]));
        post(id, std::move(rest), true, false);
    };
    // A list's first rows, sent before the command has read the rest.
    const auto ahead = [this, id](std::string first) { post(id, {QString::fromStdString(first)}, true, true); };
    dispatcher_.dispatch_invoke(command.toStdString(), arguments.toStdString(), answer, ahead);
}

QString Bridge::array_of(std::string_view run) {
    QString part;
    part.reserve(static_cast<qsizetype>(run.size() + 2));
    part += u'[';
    part += QString::fromUtf8(run.data(), static_cast<qsizetype>(run.size()));
    part += u']';
    return part;
}

void Bridge::post(int id, std::deque<QString> parts, bool ok, bool coming) {
    queue_call(this, [this, id, parts = std::move(parts), ok, coming]() mutable {
        const auto [at, first] = pending_.try_emplace(id);
        Pending& answer = at->second;
        for (QString& part : parts) answer.parts.push_back(std::move(part));
        answer.ok = ok;
        answer.coming = coming;
        // The first part goes at once; a later one when the page has asked for it.
        if (first || std::exchange(answer.asked, false)) send_next(id);
    });
}

void Bridge::nextPart(int id) {
    if (pending_.contains(id)) send_next(id);
}

void Bridge::send_next(int id) {
    Pending& answer = pending_.at(id);
    if (answer.parts.empty()) {
        answer.asked = true;
        return;
    }
    QString part = std::move(answer.parts.front());
    answer.parts.pop_front();
    if (!answer.parts.empty() || answer.coming) {
        emit reply_part(id, part);
        return;
    }
    const bool ok = answer.ok;
    pending_.erase(id);
    emit replied(id, ok, part);
}

void Bridge::send_event(const QString& name, const QString& payload) {
    queue_call(this, [this, name, payload] { emit event(name, payload); });
}

void Bridge::holdClose() {
    emit close_held();
}

void Bridge::answerClose(bool may_close) {
    emit close_answered(may_close);
}

}  // namespace talvoran::shell
