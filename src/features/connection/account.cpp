#include "features/connection/account.h"

#include <fmt/format.h>

#include "core/text.h"
#include "features/connection/db_config.h"
#include "platform/installation_settings.h"

namespace talvoran::connection {

std::string sql_string_literal(std::string_view text) {
    return "'" + replace_all(replace_all(text, "\\", "\\\\"), "'", "''") + "'";
}

std::vector<std::string> account_statements(std::string_view user, std::string_view host, std::string_view password) {
    const std::string account = fmt::format("{}@{}", sql_string_literal(user), sql_string_literal(host));
    const std::string literal = sql_string_literal(password);
    return {fmt::format("CREATE USER IF NOT EXISTS {} IDENTIFIED BY {}", account, literal),
            fmt::format("ALTER USER {} IDENTIFIED BY {}", account, literal),
            fmt::format("GRANT ALL PRIVILEGES ON *.* TO {} WITH GRANT OPTION", account)};
}

std::vector<std::string> program_account_statements(const std::vector<std::string>& hosts, std::string_view password) {
    std::vector<std::string> statements;
    for (const std::string& host : hosts) {
        for (std::string& statement : account_statements("talvoran", host, password)) {
            statements.push_back(std::move(statement));
        }
    }
    statements.emplace_back("FLUSH PRIVILEGES");
    return statements;
}

bool is_legacy_root_password(std::string_view password) {
    const auto legacy = installation::legacy_root_password();
    return legacy && *legacy == password;
}

std::string chosen_account_password(std::string_view password) {
    if (is_blank(password) || is_legacy_root_password(password)) return default_database_password();
    return std::string(password);
}

}  // namespace talvoran::connection
