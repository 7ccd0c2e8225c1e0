#include "shell/bridge.h"

#include <utility>
#include <vector>

#include "commands/dispatcher.h"
#include "core/json_slices.h"
#include "records/writer.h"
#include "shell/queued_call.h"

namespace talvoran::shell {

Bridge::Bridge(Dispatcher& dispatcher, QObject* parent) : QObject(parent), dispatcher_(dispatcher) {}

namespace {

// About 10 ms of the page's time to hear; a part costs a round trip, so fewer and larger ones land sooner.
constexpr std::size_t reply_part_bytes = 1024 * 1024;
// While the page hears one part the next two are already on their way: a part's crossing from the window's thread to
// the page takes longer than the page takes to hear it, and with one only the page waited between parts. With no
// more than three sent ahead of the page, the parts never queue up into one long wait for the next frame.
constexpr int parts_in_flight = 3;

}  // namespace

void Bridge::invoke(int id, const QString& command, const QString& arguments) {
    invokeReading(id, command, arguments, {});
}

namespace {

std::vector<std::string> keys_of(const QString& keys) {
    std::vector<std::string> split;
    for (const QString& key : keys.split(u',', Qt::SkipEmptyParts)) split.push_back(key.toStdString());
    return split;
}

}  // namespace

void Bridge::invokeReading(int id, const QString& command, const QString& arguments, const QString& fields) {
    dispatch(id, command, arguments, fields, {});
}

void Bridge::invokeLater(int id, const QString& command, const QString& arguments, const QString& later) {
    dispatch(id, command, arguments, {}, keys_of(later));
}

void Bridge::dispatch(int id, const QString& command, const QString& arguments, const QString& fields,
                      std::vector<std::string> later) {
    const auto answer = [this, id, later = std::move(later)](Reply reply) {
        // Cut and converted on the command's thread, so that the window's thread only passes the parts on. The first
        // part goes as soon as it is converted: the page draws it while the rest is.
        const auto runs = reply.ok && reply.text.size() > reply_part_bytes
                              ? json_array_runs(reply.text, reply_part_bytes)
                              : std::vector<std::string_view>{};
        if (!reply.ok) {
            // The refusal's kind and fields travel beside its text, which the page shows as it stands.
            const std::string refused =
                fmt::format("{{\"error\":{},\"refusal\":{}}}", to_json(reply.text), refusal_json(reply.refusal));
            post(id, {text_of(refused, false)}, false, false);
            return;
        }
        if (!later.empty()) {
            // The members that the page draws first go at once; the later ones once it has drawn them.
            if (const auto apart = json_members_apart(reply.text, later)) {
                post(id, {text_of(apart->others, reply.rows), text_of(apart->named, reply.rows)}, true, false, 1);
                return;
            }
        }
        if (runs.empty()) {
            post(id, {text_of(reply.text, reply.rows)}, reply.ok, false);
            return;
        }
        // In rows form the first run begins with the keys' row (with the values that every row shares); each later
        // part repeats it, so that every part reads alone.
        const std::string_view keys = reply.rows ? runs.front().substr(0, json_bracketed_length(runs.front())) : "";
        post(id, {array_of(runs.front(), {}, reply.rows)}, true, runs.size() > 1);
        if (runs.size() == 1) return;
        std::deque<QString> rest;
        for (std::size_t at = 1; at < runs.size(); ++at) rest.push_back(array_of(runs[at], keys, reply.rows));
        post(id, std::move(rest), true, false);
    };
    // A list's first rows, sent before the command has read the rest; in rows form, as the bridge asks for it.
    const auto ahead = [this, id](std::string first) { post(id, {text_of(first, true)}, true, true); };
    dispatcher_.dispatch_invoke(command.toStdString(), arguments.toStdString(), answer, ahead, true, keys_of(fields));
}

QString Bridge::text_of(std::string_view text, bool rows) {
    QString part;
    part.reserve(static_cast<qsizetype>(text.size() + 1));
    if (rows) part += rows_mark;
    part += QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return part;
}

QString Bridge::array_of(std::string_view run, std::string_view keys, bool rows) {
    QString part;
    part.reserve(static_cast<qsizetype>(run.size() + keys.size() + 4));
    if (rows) part += rows_mark;
    part += u'[';
    if (!keys.empty()) {
        part += QString::fromUtf8(keys.data(), static_cast<qsizetype>(keys.size()));
        part += u',';
    }
    part += QString::fromUtf8(run.data(), static_cast<qsizetype>(run.size()));
    part += u']';
    return part;
}

void Bridge::post(int id, std::deque<QString> parts, bool ok, bool coming, int at_once) {
    queue_call(this, [this, id, parts = std::move(parts), ok, coming, at_once]() mutable {
        const auto [at, first] = pending_.try_emplace(id);
        Pending& answer = at->second;
        for (QString& part : parts) answer.parts.push_back(std::move(part));
        answer.ok = ok;
        answer.coming = coming;
        // The first parts go at once; a later one when the page has asked for it.
        if (first) answer.asked = at_once > 0 ? at_once : parts_in_flight;
        while (answer.asked > 0 && !answer.parts.empty()) {
            --answer.asked;
            if (!send_next(id)) return;
        }
    });
}

void Bridge::nextPart(int id) {
    const auto found = pending_.find(id);
    if (found == pending_.end()) return;
    if (found->second.parts.empty()) {
        ++found->second.asked;
        return;
    }
    send_next(id);
}

bool Bridge::send_next(int id) {
    Pending& answer = pending_.at(id);
    QString part = std::move(answer.parts.front());
    answer.parts.pop_front();
    if (!answer.parts.empty() || answer.coming) {
        emit reply_part(id, part);
        return true;
    }
    const bool ok = answer.ok;
    pending_.erase(id);
    emit replied(id, ok, part);
    return false;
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
