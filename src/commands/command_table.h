#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/call.h"
#include "db/compared_list.h"
#include "records/writer.h"

namespace talvoran {

class Json;
struct ComparedField;

/// The arguments of one call, taken by key.
class Arguments {
public:
    Arguments(std::string_view command, Json& values) : command_(command), values_(values) {}

    /// Only an optional may be missing.
    template <class T>
    T take(std::string_view key) {
        T value{};
        take(key, &value, type_of<T>());
        return value;
    }

private:
    void take(std::string_view key, void* target, const ValueType& type);

    std::string_view command_;
    Json& values_;
};

template <class T>
inline constexpr bool is_list = false;
template <class T>
inline constexpr bool is_list<std::vector<T>> = true;

/// What a command does with a stored record that one of its arguments names.
enum class RecordAct { save, remove, write_file, print, send, check, make_from };

/// A stored record that a command acts on: it is read again, in the transaction that acts on it, and a record gone
/// is refused with the sentence of the act.
/// Fields that a command writes into `table`, each read by its expression over the table's columns; those of a list's
/// lines are known by `list` before their keys.
struct WrittenFields {
    std::string_view table;
    const std::vector<ComparedField>* fields;
    std::string_view list = {};
};

struct StoredRecord {
    /// What kind of record, e.g. "batch".
    std::string_view kind;
    /// The argument holding its id: a key, or a path into an input record such as "input.batchId". A list of ids
    /// names several records of the kind.
    std::string_view id;
    RecordAct act;
    /// Of a save that carries what its screen read: the fields it compares and keeps as stored where its station left
    /// them as read, and "FROM … WHERE …" of its row by the record's id.
    const std::vector<ComparedField>* compared = nullptr;
    std::string_view compared_row = {};
    /// A second argument that the row's WHERE takes after the id, where the id alone does not name it.
    std::string_view compared_row_also = {};
    /// The lists of lines that the save rewrites.
    std::vector<ComparedLines> lines = {};
};

class CommandTable {
public:
    struct Parameter {
        std::string_view key;
        const ValueType* type;
    };

    struct Command {
        std::vector<Parameter> parameters;
        /// Null for a handler that returns nothing.
        const ValueType* reply;
        /// Gives the reply as JSON text; a list of records, or a record, in rows form where the call asks for it.
        std::function<std::string(Call&, Arguments&)> run;
        /// Runs outside a session too: the start and the login.
        bool outside_session = false;
        std::vector<StoredRecord> records;
        /// Said so where it was added: a read, or a record made with no stored parent.
        bool acts_on_no_stored_record = false;
        /// The argument holding the id of the patient whose records the command's records are, e.g. "patientId";
        /// empty where it takes none. A record of another patient is refused.
        std::string_view patient;
        /// The record's patient is one of its fields, which its form picks: a save may give it to another patient.
        bool picks_patient = false;
        /// The lists that the command saves on their own, each an argument beside the list as read.
        std::vector<ComparedLines> lists;
        /// Fields that it writes besides those it compares (a key, a list's lines), by which a value that the server
        /// refuses is told.
        std::vector<WrittenFields> also_writes;
        /// Named locks that its handler takes, taken with its first statement (`LocksAhead`), after its record's.
        std::vector<std::string_view> locks;
    };

    /// Where a command is added, it says which stored records it acts on, or that it acts on none.
    class Entry {
    public:
        Entry(std::string_view name, Command& command) : name_(name), command_(command) {}

        Entry& saves(std::string_view kind, std::string_view id) { return acts(kind, id, RecordAct::save); }
        /// A save that carries what its screen read names the fields that it compares and the row that holds them.
        Entry& saves(std::string_view kind, std::string_view id, const std::vector<ComparedField>& compared,
                     std::string_view row, std::string_view row_also = {}) {
            saves(kind, id);
            command_.records.back().compared = &compared;
            command_.records.back().compared_row = row;
            command_.records.back().compared_row_also = row_also;
            return *this;
        }
        /// A list of lines of the save named last, each compared with its own row by its id; `of_record` finds the
        /// record's stored lines by its id, and `joining`, where the record may take lines that it does not hold,
        /// those sent by id (ComparedLines::joining).
        Entry& compares_lines(std::string_view list, const std::vector<ComparedField>& fields, std::string_view row,
                              std::string_view of_record, std::string_view joining = {}) {
            command_.records.back().lines.push_back(
                {.list = list, .fields = &fields, .row = row, .stored = of_record, .joining = joining});
            return *this;
        }
        /// A list of lines of the save named last that lie in its record's own row, in `column`, each keyed by its
        /// id; the fields are the lines' own, each expression its path in a line.
        Entry& compares_lines_in_row(std::string_view list, const std::vector<ComparedField>& fields,
                                     std::string_view column) {
            command_.records.back().lines.push_back({.list = list, .fields = &fields, .row = {}, .column = column});
            return *this;
        }
        /// A list of ids of records of `kind` that the save named last holds, compared member by member; `stored`
        /// selects the ids that the record holds now.
        Entry& compares_members(std::string_view list, std::string_view kind, std::string_view stored) {
            command_.records.back().lines.push_back({list, nullptr, stored, kind});
            return *this;
        }
        /// A list saved on its own, the argument `list`, compared member by member with the list as read ("read"):
        /// each member by its key in its row, "FROM … WHERE id = ?"; `stored` finds all the members stored now.
        Entry& compares_list(std::string_view list, const std::vector<ComparedField>& fields, std::string_view row,
                             std::string_view stored) {
            command_.lists.push_back({list, &fields, row, {}, stored});
            return *this;
        }
        Entry& deletes(std::string_view kind, std::string_view id) { return acts(kind, id, RecordAct::remove); }
        Entry& writes_file(std::string_view kind, std::string_view id) { return acts(kind, id, RecordAct::write_file); }
        Entry& prints(std::string_view kind, std::string_view id) { return acts(kind, id, RecordAct::print); }
        Entry& sends(std::string_view kind, std::string_view id) { return acts(kind, id, RecordAct::send); }
        /// Tests what the record stores (a certificate, a connection's settings) and changes nothing.
        Entry& checks(std::string_view kind, std::string_view id) { return acts(kind, id, RecordAct::check); }
        Entry& makes_from(std::string_view kind, std::string_view id) { return acts(kind, id, RecordAct::make_from); }
        /// The records it acts on are the patient's that `id` names, and refused as another patient's otherwise.
        Entry& of_patient(std::string_view id);
        Entry& picks_patient() {
            command_.picks_patient = true;
            return *this;
        }
        /// Names the fields that it writes into `table` besides those it compares, so that a refusal tells them.
        Entry& also_writes(std::string_view table, const std::vector<ComparedField>& fields,
                           std::string_view list = {}) {
            command_.also_writes.push_back({table, &fields, list});
            return *this;
        }
        /// A named lock that the handler takes before it writes: taken with the command's first statement, after the
        /// row's lock of the record that it saves, so that the handler does not wait for it on its own.
        Entry& takes_lock(std::string_view name) {
            command_.locks.push_back(name);
            return *this;
        }
        void no_stored_record();

    private:
        Entry& acts(std::string_view kind, std::string_view id, RecordAct act);

        std::string_view name_;
        Command& command_;
    };

    /// `keys` names the handler's parameters after the `Call`. A handler that returns nothing answers null.
    template <class Result, class... Args>
    Entry add(std::string_view name, Result (*handler)(Call&, Args...),
              const std::array<std::string_view, sizeof...(Args)>& keys = {}) {
        return insert(name, command_of(handler, keys, std::index_sequence_for<Args...>()));
    }

    /// The command runs also where the session's data have been replaced meanwhile, as the start and the login must.
    void allow_outside_session(std::string_view name);

    const std::map<std::string, Command, std::less<>>& commands() const { return commands_; }

private:
    template <class Result, class... Args, std::size_t... I>
    static Command command_of(Result (*handler)(Call&, Args...),
                              const std::array<std::string_view, sizeof...(Args)>& keys, std::index_sequence<I...>) {
        std::vector<Parameter> parameters{{keys[I], &type_of<std::decay_t<Args>>()}...};
        const auto run = [handler, keys](Call& call, [[maybe_unused]] Arguments& arguments) -> std::string {
            static_cast<void>(keys);  // a handler without arguments takes no key
            // Braces take the arguments from left to right, so the first bad one is reported.
            std::tuple<Call&, std::decay_t<Args>...> values{call, arguments.take<std::decay_t<Args>>(keys[I])...};
            if constexpr (std::is_void_v<Result>) {
                std::apply(handler, std::move(values));
                return "null";
            } else if constexpr (is_list<std::decay_t<Result>>) {
                // Without the elements sent ahead, which the handler keeps no longer.
                const auto list = std::apply(handler, std::move(values));
                if constexpr (Record<typename std::decay_t<Result>::value_type>) {
                    if (call.writes_rows()) return to_json_rows(list, call.row_keys());
                }
                return to_json(list);
            } else {
                const auto result = std::apply(handler, std::move(values));
                if constexpr (Record<std::decay_t<Result>>) {
                    if (call.writes_rows()) return to_json_rows(result);
                }
                return to_json(result);
            }
        };
        const ValueType* reply = nullptr;
        if constexpr (!std::is_void_v<Result>) reply = &type_of<std::decay_t<Result>>();
        return {std::move(parameters), reply, run};
    }

    Entry insert(std::string_view name, Command command);

    std::map<std::string, Command, std::less<>> commands_;
};

/// Every list that the command's saves declare, of lines, of members and saved on their own.
std::vector<const ComparedLines*> declared_lists(const CommandTable::Command& command);

}  // namespace talvoran
