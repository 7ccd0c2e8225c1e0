#include "commands/value_texts.h"

#include "core/text.h"
#include "records/json.h"
#include "records/writer.h"

namespace talvoran {

std::optional<std::string> json_value_to_text(const Json* value) {
    if (!value) return std::nullopt;
    if (const auto* text = value->as<std::string>()) return *text;
    return to_json(*value);
}

std::optional<std::string> json_string_to_text(const Json* value) {
    if (!value) return std::nullopt;
    if (const auto* text = value->as<std::string>()) return trim(*text);
    if (const auto* whole = value->as<std::int64_t>()) return std::to_string(*whole);
    return std::nullopt;
}

std::optional<std::string> fallback_from_column_41(std::optional<std::string> value,
                                                   const std::vector<std::string_view>& columns) {
    if (value || columns.size() < 42) return value;
    std::string cut = truncate_chars(trim_view(columns[41]), 15);
    if (cut.empty()) return std::nullopt;
    return cut;
}

}  // namespace talvoran
