#include "commands/dispatcher.h"

#include <algorithm>

#include "commands/refusal_reply.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/data_generation.h"
#include "db/named_lock.h"
#include "db/refused_value.h"
#include "net/transfer.h"
#include "records/json.h"
#include "records/writer.h"

namespace talvoran {
namespace {

const Json* at_path(const Json& arguments, std::string_view path) {
    const Json* value = &arguments;
    for (std::size_t start = 0; value != nullptr;) {
        const auto end = path.find('.', start);
        value = value->find(path.substr(start, end == std::string_view::npos ? path.npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return value;
}

/// A save that carries what its screen read writes, of each field that its station left as read, what is stored now,
/// under the row's lock until it has written: so two stations that changed different fields both keep their changes.
void keep_stored(Call& call, const CommandTable::Command& command, const StoredRecord& record, Json& arguments,
                 std::optional<StoredKept>& kept, std::optional<LocksAhead>& ahead) {
    Json* read = arguments.find("read");
    const std::string_view object = record.id.substr(0, record.id.find('.'));
    Json* saved = arguments.find(object);
    if (!read || !saved || !read->as<Json::Object>() || !saved->as<Json::Object>()) return;
    Params key;
    for (const std::string_view path : {record.id, record.compared_row_also}) {
        if (path.empty()) continue;
        const Json* value = at_path(arguments, path);
        if (value == nullptr) return;
        if (const auto* whole = value->as<std::int64_t>()) {
            key.emplace_back(*whole);
        } else if (const auto* text = value->as<std::string>()) {
            key.emplace_back(*text);
        } else {
            return;
        }
    }
    // The patient whose record this is, as sent: a record of another patient's is the save's to refuse, never to be
    // taken over under this one's id.
    std::vector<std::string_view> as_sent;
    if (command.patient.starts_with(object) && command.patient.size() > object.size() &&
        command.patient[object.size()] == '.')
        as_sent.push_back(command.patient.substr(object.size() + 1));
    // The row's lock, those that the handler takes after it and the data marks that the session's check reads go in
    // one statement, the command's first.
    std::unique_ptr<NamedLock> taken;
    const std::string row_lock = row_lock_name(record.compared_row, key);
    const Db db = call.db_reading_marks([&](const Db& bare) {
        DataMarks marks;
        try {
            std::vector<std::string> names{row_lock};
            names.insert(names.end(), command.locks.begin(), command.locks.end());
            ahead.emplace(bare, names, 1, data_marks_columns(), [&](const Row& row) { marks.take_columns(row, 1); });
            taken = std::make_unique<NamedLock>(bare, row_lock);
        } catch (const DbError& error) {
            // No marks to read: the lock is taken alone.
            if (!error.is_missing_table_or_column()) throw;
        }
        return marks;
    });
    kept.emplace(db, record.compared_row, key, *saved, *read, *record.compared, as_sent, std::move(taken));
}

/// A command that saves no compared row takes the locks of its handler with the data marks of the session's check,
/// in its first statement.
void take_locks_ahead(Call& call, const CommandTable::Command& command, std::optional<LocksAhead>& ahead) {
    (void)call.db_reading_marks([&](const Db& bare) {
        DataMarks marks;
        try {
            ahead.emplace(bare, std::vector<std::string>(command.locks.begin(), command.locks.end()), 0,
                          data_marks_columns(), [&](const Row& row) { marks.take_columns(row, 1); });
        } catch (const DbError& error) {
            // No marks to read: the handler takes its locks on its own.
            if (!error.is_missing_table_or_column()) throw;
            return stored_data_marks(bare);
        }
        return marks;
    });
}

/// What a command refused because another station holds its record did not do, said once for every command by what
/// the command table says it does: the outward act first, as a send refused so sent nothing.
std::string_view not_done_when_held(const CommandTable::Command& command) {
    static constexpr std::pair<RecordAct, std::string_view> by_weight[] = {
        {RecordAct::remove, "nic se nesmazalo."},
        {RecordAct::send, not_done_in(deleted_before_sending)},
        {RecordAct::print, not_done_in(deleted_before_printing)},
        {RecordAct::write_file, not_done_in(deleted_before_file)},
        {RecordAct::save, not_done_in(deleted_elsewhere)},
        {RecordAct::make_from, not_done_in(deleted_before_making)},
        {RecordAct::check, not_done_in(deleted_before_check)},
    };
    for (const auto& [act, not_done] : by_weight)
        for (const StoredRecord& record : command.records)
            if (record.act == act) return not_done;
    // A read, or a record made with no stored parent.
    return not_done_in(deleted_elsewhere);
}

/// The table of "FROM table WHERE …"; empty for a row read otherwise.
std::string table_of(std::string_view row) {
    const auto words = split_whitespace(row);
    if (words.size() < 2 || !equals_ignoring_ascii_case(words[0], "FROM")) return {};
    return trim_matches(words[1], "`");
}

/// The fields of the rows that the command's saves compare, and of their lines, by the tables that their rows are read
/// from; none where it compares none.
std::shared_ptr<const FieldNames> field_names_of(const CommandTable::Command& command) {
    std::shared_ptr<FieldNames> names;
    const auto add = [&](std::string_view row, const std::vector<ComparedField>& fields, std::string_view list) {
        const std::string table = table_of(row);
        if (table.empty()) return;
        if (!names) names = std::make_shared<FieldNames>();
        names->add(table, fields, list);
    };
    for (const StoredRecord& record : command.records) {
        if (record.compared == nullptr) continue;
        add(record.compared_row, *record.compared, {});
        for (const ComparedLines& lines : record.lines)
            if (lines.fields != nullptr) add(lines.row, *lines.fields, lines.list);
    }
    for (const WrittenFields& written : command.also_writes) {
        if (!names) names = std::make_shared<FieldNames>();
        names->add(written.table, *written.fields, written.list);
    }
    return names;
}

Reply refused(const Failure& failure) {
    return {false, failure.what(), false, failure.refusal()};
}

}  // namespace

std::string_view refusal_kind_name(RefusalKind kind) {
    static constexpr std::pair<RefusalKind, std::string_view> names[] = {
        {RefusalKind::other, "other"},
        {RefusalKind::changed_elsewhere, "changedElsewhere"},
        {RefusalKind::deleted_elsewhere, "deletedElsewhere"},
        {RefusalKind::held_elsewhere, "heldElsewhere"},
        {RefusalKind::data_replaced, "dataReplaced"},
        {RefusalKind::value_refused, "valueRefused"},
        {RefusalKind::disk_full, "diskFull"},
        {RefusalKind::server_lost, "serverLost"},
        {RefusalKind::no_connection, "noConnection"},
        {RefusalKind::missing_here, "missingHere"},
        {RefusalKind::no_printer, "noPrinter"},
        {RefusalKind::timed_out, "timedOut"},
        {RefusalKind::service_off, "serviceOff"},
        {RefusalKind::file_missing, "fileMissing"},
        {RefusalKind::no_permission, "noPermission"},
        {RefusalKind::not_a_folder, "notAFolder"},
        {RefusalKind::is_a_folder, "isAFolder"},
        {RefusalKind::read_only, "readOnly"},
        {RefusalKind::name_too_long, "nameTooLong"},
        {RefusalKind::disk_error, "diskError"},
        {RefusalKind::disk_unavailable, "diskUnavailable"},
        {RefusalKind::damaged_archive, "damagedArchive"},
        {RefusalKind::empty_batch_skipped, "emptyBatchSkipped"},
    };
    for (const auto& [one, name] : names)
        if (one == kind) return name;
    return "other";
}

RefusalReply refusal_reply(const Refusal& refusal) {
    RefusalReply reply;
    reply.kind = refusal_kind_name(refusal.kind);
    for (const RefusedField& field : refusal.fields)
        reply.fields.push_back({field.key, field.label, field.stored, !field.as_read.empty(),
                                field.as_read.empty() ? Json() : try_parse_json(field.as_read).value_or(Json())});
    reply.sentence = refusal.sentence;
    reply.detail = refusal.detail;
    return reply;
}

std::string refusal_json(const Refusal& refusal) {
    return to_json(refusal_reply(refusal));
}

Dispatcher::Dispatcher(CommandTable table, AppState& state, platform::Window& window)
    : table_(std::move(table)), state_(state), window_(window) {}

Reply Dispatcher::run(std::string_view command, std::string_view arguments_json, std::function<void(std::string)> ahead,
                      bool rows, std::vector<std::string> keys) const {
    std::function<std::string_view()> not_done = [] { return not_done_in(deleted_elsewhere); };
    try {
        const auto found = table_.commands().find(command);
        if (found == table_.commands().end()) fail("Command {} not found", command);
        // A request that went out is not undone by the refusal that follows it.
        not_done = [by_act = not_done_when_held(found->second), asked_before = exchanges_begun_on_this_thread()] {
            return exchanges_begun_on_this_thread() == asked_before ? by_act : sent_not_stored;
        };
        const ValueType* reply = found->second.reply;
        const bool is_list = reply && reply->kind == ValueType::list && reply->element().kind == ValueType::record;
        // A key that the list's records lack is the caller's fault, told before anything is done.
        for (const std::string& key : keys) {
            const bool known =
                is_list && std::any_of(reply->element().fields().all().begin(), reply->element().fields().all().end(),
                                       [&](const Field& field) { return field.key == key; });
            if (!known || !rows) fail("Command {}: no list of records with the field {}", command, key);
        }
        Json values = on_failure("invalid args: ", [&] { return parse_json(arguments_json); });
        Arguments arguments(command, values);
        Call call(state_, window_);
        call.tell_held_as(not_done);
        call.name_fields_as(field_names_of(found->second));
        call.declare_lists(declared_lists(found->second));
        if (found->second.outside_session) call.skip_session_check();
        call.send_ahead_to(std::move(ahead));
        if (rows) call.write_rows(std::move(keys));
        // Declared before what holds the locks taken over from it, so that it lets go of them all after them.
        std::optional<LocksAhead> locks_ahead;
        std::optional<StoredKept> kept;
        for (const StoredRecord& record : found->second.records)
            if (record.compared != nullptr) keep_stored(call, found->second, record, values, kept, locks_ahead);
        // Without a database the handler says so, after what it says of its arguments.
        if (!found->second.locks.empty() && call.has_database() && !call.holds_db())
            take_locks_ahead(call, found->second, locks_ahead);
        // Another command's write, which does not wait for the named lock, may land between the merge and the save:
        // each transaction of the save that writes the row's table finds the row as the merge took it, or writes
        // nothing.
        if (kept) kept->watch(call.db());
        call.keep_stored_as(kept ? &*kept : nullptr);
        std::string text = found->second.run(call, arguments);
        // Only a list of records and a record are written in rows form; any other reply stays as it is.
        const bool in_rows = rows && reply && (reply->kind == ValueType::record || is_list);
        return {true, std::move(text), in_rows};
    } catch (const DbError& failure) {
        // A connection of the command's own, not its call's, still says it in Czech.
        if (failure.is_held_elsewhere() && !failure.told_held_elsewhere())
            return refused(failure.told_as(held_elsewhere(not_done(), failure.server_words()),
                                           {.kind = RefusalKind::held_elsewhere}));
        if (is_refused_value(failure.code()) && !failure.told_in_czech())
            return refused(refused_value(failure, not_done(), {}, nullptr, nullptr));
        return refused(failure);
    } catch (const Failure& failure) {
        return refused(failure);
    } catch (const std::exception& unexpected) {
        // The standard library's failure of a file or folder is still told by its kind.
        return {false, fmt::format("Interní chyba příkazu {}: {}", command, unexpected.what()), false,
                refusal_of(unexpected)};
    } catch (...) {
        return {false, fmt::format("Interní chyba příkazu {}.", command)};
    }
}

void Dispatcher::dispatch_invoke(std::string command, std::string arguments_json, std::function<void(Reply)> answer,
                                 std::function<void(std::string)> ahead, bool rows, std::vector<std::string> keys) {
    workers_.start([this, command = std::move(command), arguments = std::move(arguments_json),
                    answer = std::move(answer), ahead = std::move(ahead), rows, keys = std::move(keys)]() mutable {
        answer(run(command, arguments, std::move(ahead), rows, std::move(keys)));
    });
}

}  // namespace talvoran
