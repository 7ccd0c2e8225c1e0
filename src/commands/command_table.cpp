/*
 * Builds the table of commands and reads a call's arguments by key. Adding a command returns an
 * entry whose chained calls declare the records it acts on, and declarations that contradict its
 * parameters or each other throw `std::logic_error` while the table is built. Dispatch later reads
 * these declarations and decodes arguments through them.
 */
#include "commands/command_table.h"

#include <algorithm>
#include <stdexcept>

#include "records/reader.h"

namespace talvoran {

void Arguments::take(std::string_view key, void* target, const ValueType& type) {
    try {
        if (Json* value = values_.find(key)) return read_json(*value, target, type);
        // A missing optional leaves `target` as the caller initialised it, an empty `T{}`. The
        // failure for any other type is thrown inside the `try`, so it too is reworded with the
        // key and command.
        if (type.kind != ValueType::optional) fail("command {} missing required key {}", command_, key);
    } catch (const Failure& cause) {
        fail("invalid args `{}` for command `{}`: {}", key, command_, cause.what());
    }
}

CommandTable::Entry CommandTable::insert(std::string_view name, Command command) {
    if (std::ranges::any_of(command.parameters, &std::string_view::empty, &Parameter::key)) {
        throw std::logic_error(fmt::format("a parameter of {} has no key", name));
    }
    const auto [added, is_new] = commands_.emplace(name, std::move(command));
    if (!is_new) throw std::logic_error(fmt::format("the command {} is added twice", name));
    // The entry refers to the key and command inside the map, whose nodes stay put when further
    // commands are added.
    return {added->first, added->second};
}

CommandTable::Entry& CommandTable::Entry::acts(std::string_view kind, std::string_view id, RecordAct act) {
    // Only the part before the first dot must be a parameter: "input.batchId" checks "input",
    // while "patientId", without a dot, is checked whole.
    const std::string_view key = id.substr(0, id.find('.'));
    if (command_.acts_on_no_stored_record ||
        std::ranges::none_of(command_.parameters, [&](const Parameter& each) { return each.key == key; })) {
        throw std::logic_error(fmt::format("{}: its record's id, {}, is not one of its arguments", name_, id));
    }
    command_.records.push_back({kind, id, act});
    return *this;
}

CommandTable::Entry& CommandTable::Entry::of_patient(std::string_view id) {
    const std::string_view key = id.substr(0, id.find('.'));
    if (std::ranges::none_of(command_.parameters, [&](const Parameter& each) { return each.key == key; }))
        throw std::logic_error(fmt::format("{}: its patient's id, {}, is not one of its arguments", name_, id));
    command_.patient = id;
    return *this;
}

void CommandTable::Entry::no_stored_record() {
    // Together with the flag's test in `acts`, this refuses the contradiction in whichever order
    // the two are declared.
    if (!command_.records.empty())
        throw std::logic_error(fmt::format("{}: says that it acts on a stored record and on none", name_));
    command_.acts_on_no_stored_record = true;
}

void CommandTable::allow_outside_session(std::string_view name) {
    const auto found = commands_.find(name);
    if (found == commands_.end()) throw std::logic_error(fmt::format("the command {} is not added", name));
    found->second.outside_session = true;
}

std::vector<const ComparedLines*> declared_lists(const CommandTable::Command& command) {
    std::vector<const ComparedLines*> lists;
    // The pointers lead into `command` itself, so it must outlive them and gain no more lists
    // meanwhile.
    for (const StoredRecord& record : command.records)
        for (const ComparedLines& lines : record.lines) lists.push_back(&lines);
    for (const ComparedLines& list : command.lists) lists.push_back(&list);
    return lists;
}

}  // namespace talvoran
