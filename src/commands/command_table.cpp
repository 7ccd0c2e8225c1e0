#include "commands/command_table.h"

#include <algorithm>
#include <stdexcept>

#include "records/reader.h"

namespace talvoran {

void Arguments::take(std::string_view key, void* target, const ValueType& type) {
    try {
        if (Json* value = values_.find(key)) return read_json(*value, target, type);
        if (type.kind != ValueType::optional) fail("command {} missing required key {}", command_, key);
    } catch (const Failure& cause) {
        fail("invalid args `{}` for command `{}`: {}", key, command_, cause.what());
    }
}

void CommandTable::insert(std::string_view name, Command command) {
    if (std::ranges::any_of(command.parameters, &std::string_view::empty, &Parameter::key)) {
        throw std::logic_error(fmt::format("a parameter of {} has no key", name));
    }
    if (!commands_.emplace(name, std::move(command)).second) {
        throw std::logic_error(fmt::format("the command {} is added twice", name));
    }
}

void CommandTable::allow_outside_session(std::string_view name) {
    const auto found = commands_.find(name);
    if (found == commands_.end()) throw std::logic_error(fmt::format("the command {} is not added", name));
    found->second.outside_session = true;
}

}  // namespace talvoran
