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
#include "records/writer.h"

namespace talvoran {

class Json;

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
    };

    /// `keys` names the handler's parameters after the `Call`. A handler that returns nothing answers null.
    template <class Result, class... Args>
    void add(std::string_view name, Result (*handler)(Call&, Args...),
             const std::array<std::string_view, sizeof...(Args)>& keys = {}) {
        insert(name, command_of(handler, keys, std::index_sequence_for<Args...>()));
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
                    if (call.writes_rows()) return to_json_rows(list);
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

    void insert(std::string_view name, Command command);

    std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace talvoran
