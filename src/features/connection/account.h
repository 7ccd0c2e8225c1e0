#pragma once

#include <string>
#include <string_view>
#include <vector>

// The program's database accounts. A password goes into these statements as an SQL string literal, because the
// server binds no values in account statements.
namespace talvoran::connection {

/// Every quote and backslash doubled, inside single quotes.
std::string sql_string_literal(std::string_view text);
/// Creates the account or gives it this password, with all privileges.
std::vector<std::string> account_statements(std::string_view user, std::string_view host, std::string_view password);
std::vector<std::string> program_account_statements(const std::vector<std::string>& hosts, std::string_view password);
/// The two-character root password of older installations, when the installation names one.
bool is_legacy_root_password(std::string_view password);
/// What the program's account gets: the given password unless it is blank or the legacy one.
std::string chosen_account_password(std::string_view password);

}  // namespace talvoran::connection
