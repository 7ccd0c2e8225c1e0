#include "schema/sql_script.h"

namespace talvoran {
namespace {

constexpr std::string_view white_space = " \t\r\n\f\v";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(white_space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(white_space) - first + 1);
}

/// The statement of a finished buffer, or "" for one that is not to be sent.
std::string statement_of(std::string_view buffer) {
    std::string_view text = trimmed(buffer);
    while (text.ends_with(';')) text.remove_suffix(1);
    text = trimmed(text);
    // A script may name its database; the program runs it in the one it is connected to.
    if (text.starts_with("CREATE DATABASE") || text.starts_with("USE ")) return {};
    return std::string(text);
}

}  // namespace

std::vector<std::string> split_sql_script(std::string_view script) {
    std::vector<std::string> statements;
    std::string buffer;
    while (!script.empty()) {
        const auto end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        const std::string_view content = trimmed(line);
        if (content.empty() || content.starts_with("--")) continue;
        buffer.append(line).push_back('\n');
        if (content.ends_with(';')) {
            if (std::string statement = statement_of(buffer); !statement.empty()) {
                statements.push_back(std::move(statement));
            }
            buffer.clear();
        }
    }
    return statements;
}

void execute_sql_script(const Db& db, std::string_view script) {
    for (const std::string& statement : split_sql_script(script)) db.execute(statement);
}

}  // namespace talvoran
