#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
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

class CommandTable {
public:
    struct Parameter {
        std::string_view key;
        const ValueType* type;
    };

    struct Command {
        std::vector<Parameter> parameters;
        /// Gives the reply as JSON text.
        std::function<std::string(Call&, Arguments&)> run;
    };

    /// `keys` names the handler's parameters after the `Call`. A handler that returns nothing answers null.
    template <class Result, class... Args>
    void add(std::string_view name, Result (*handler)(Call&, Args...),
             const std::array<std::string_view, sizeof...(Args)>& keys = {}) {
        [[maybe_unused]] auto next_key = keys.begin();
        std::vector<Parameter> parameters{{*next_key++, &type_of<std::decay_t<Args>>()}...};
        const auto run = [handler, keys](Call& call, [[maybe_unused]] Arguments& arguments) -> std::string {
            // Braces take the arguments from left to right, so the first bad one is reported.
            [[maybe_unused]] auto key = keys.begin();
            std::tuple<Call&, std::decay_t<Args>...> values{call, arguments.take<std::decay_t<Args>>(*key++)...};
            if constexpr (std::is_void_v<Result>) {
                std::apply(handler, std::move(values));
                return "null";
            } else {
                return to_json(std::apply(handler, std::move(values)));
            }
        };
        insert(name, {std::move(parameters), run});
    }

    const std::map<std::string, Command, std::less<>>& commands() const { return commands_; }

private:
    void insert(std::string_view name, Command command);

    std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace talvoran
