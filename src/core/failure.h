#pragma once

#include <fmt/core.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace talvoran {

/// Something went wrong, and the text says what in words meant for the user.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class... Args>
[[noreturn]] void fail(fmt::format_string<Args...> text, Args&&... args) {
    throw Failure(fmt::format(text, std::forward<Args>(args)...));
}

/// A refusal said in Czech, with the words of the server, the system or a library after it, which the page shows apart.
inline std::string with_detail(std::string_view said, std::string_view detail) {
    return detail.empty() ? std::string(said) : fmt::format("{} Podrobnosti: {}", said, detail);
}

/// Runs one step; whatever it fails with is reported as `description` followed by the cause.
template <class Step>
decltype(auto) on_failure(std::string_view description, Step&& step) {
    try {
        return std::forward<Step>(step)();
    } catch (const std::runtime_error& cause) {
        fail("{}{}", description, cause.what());
    }
}

/// Runs a step whose failure must not stop the caller, and gives the failure's text if there was one.
template <class Step>
std::optional<std::string> failure_of(Step&& step) {
    try {
        std::forward<Step>(step)();
        return std::nullopt;
    } catch (const std::runtime_error& cause) {
        return cause.what();
    }
}

}  // namespace talvoran
