#include "features/connection/database_url.h"

#include <fmt/format.h>

#include "core/failure.h"
#include "core/numbers.h"
#include "core/text.h"

namespace talvoran::connection {
namespace {

constexpr std::string_view scheme = "mysql://";
constexpr std::string_view default_host = "localhost";
constexpr std::uint16_t default_port = 3306;
constexpr std::string_view default_database = "talvoranais";
constexpr std::string_view default_user = "talvoran";

std::string or_default(std::string_view text, std::string_view fallback) {
    return std::string(text.empty() ? fallback : text);
}

std::optional<std::string> option_value(std::string_view argument) {
    for (std::string_view option : {"--db=", "-d="}) {
        if (argument.starts_with(option)) return std::string(argument.substr(option.size()));
    }
    return std::nullopt;
}

/// A damaged key must not keep the program from starting: the login then fails with a text of its own.
std::string default_password_if_any() {
    std::string password;
    failure_of([&] { password = default_database_password(); });
    return password;
}

}  // namespace

std::string build_database_url(const DbConnectionConfig& config) {
    return fmt::format("{}{}:{}@{}:{}/{}", scheme, trim_or(config.username, default_user), config.password,
                       trim_or(config.host, default_host), config.port == 0 ? default_port : config.port,
                       trim_or(config.database, default_database));
}

DbConnectionConfig parse_database_url(std::string_view url) {
    DbConnectionConfig config{.config_path = shared_config_path().string()};
    std::string_view rest = trim_view(url);
    if (rest.starts_with(scheme)) rest.remove_prefix(scheme.size());

    std::string_view user = default_user;
    std::string password;
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
        const std::string_view credentials = rest.substr(0, at);
        rest.remove_prefix(at + 1);
        const auto colon = credentials.find(':');
        user = credentials.substr(0, colon);
        if (colon != std::string_view::npos) password = credentials.substr(colon + 1);
    } else {
        password = default_password_if_any();
    }

    std::string_view address = rest;
    std::string_view database;
    if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
        address = rest.substr(0, slash);
        database = rest.substr(slash + 1);
        database = database.substr(0, database.find('?'));
    }

    std::string_view host = address;
    config.port = default_port;
    if (const auto colon = address.rfind(':'); colon != std::string_view::npos) {
        host = address.substr(0, colon);
        config.port = parse_integer<std::uint16_t>(address.substr(colon + 1)).value_or(default_port);
    }

    config.host = or_default(host, default_host);
    config.database = or_default(database, default_database);
    config.username = or_default(user, default_user);
    config.password = std::move(password);
    return config;
}

std::optional<std::string> db_name_from_args(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = trim_view(arguments[i]);
        std::optional<std::string> value = option_value(argument);
        if (!value && (argument == "--db" || argument == "-d")) {
            if (++i == arguments.size()) break;
            value = arguments[i];
        }
        if (!value) continue;
        std::string name = keep_identifier_chars(trim_view(*value));
        if (!name.empty()) return name;
    }
    return std::nullopt;
}

}  // namespace talvoran::connection
