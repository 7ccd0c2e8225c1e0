#include "core/xml_text.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <utility>

#include "core/text.h"

namespace talvoran {
namespace {

constexpr auto npos = std::string_view::npos;

using Entity = std::pair<char, std::string_view>;
constexpr std::array<Entity, 5> entities = {
    {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"}}};

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::size_t find_ignoring_case(std::string_view text, std::string_view part, std::size_t from) {
    if (from > text.size()) return npos;
    const auto found = std::search(text.begin() + from, text.end(), part.begin(), part.end(),
                                   [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
    return found == text.end() ? npos : static_cast<std::size_t>(found - text.begin());
}

std::string xml_escape(std::string_view text) {
    std::string escaped;
    for (const char& c : text) {
        const auto entity = std::ranges::find(entities, c, &Entity::first);
        escaped += entity == entities.end() ? std::string_view(&c, 1) : entity->second;
    }
    return escaped;
}

std::string xml_unescape(std::string_view text) {
    text = trim_view(text);
    std::string plain;
    for (std::size_t at = 0; (at = text.find('&')) != npos;) {
        plain += text.substr(0, at);
        text.remove_prefix(at);
        const auto entity = std::ranges::find_if(entities, [&](const Entity& e) { return text.starts_with(e.second); });
        plain += entity == entities.end() ? '&' : entity->first;
        text.remove_prefix(entity == entities.end() ? 1 : entity->second.size());
    }
    return plain.append(text);
}

std::optional<std::string> xml_attribute_value(std::string_view xml, std::string_view name) {
    for (const char quote : {'"', '\''}) {
        const std::string pattern = fmt::format("{}={}", name, quote);
        for (std::size_t at = 0; (at = find_ignoring_case(xml, pattern, at)) != npos; ++at) {
            if (at > 0 && xml[at - 1] != '<' && !is_blank(xml.substr(at - 1, 1))) continue;
            const auto start = at + pattern.size();
            const auto end = xml.find(quote, start);
            if (end == npos) break;
            if (auto value = xml_unescape(xml.substr(start, end - start)); !value.empty()) return value;
        }
    }
    return std::nullopt;
}

std::optional<std::string> xml_element_text(std::string_view xml, std::string_view name) {
    const auto tag_end = xml.find('>', find_ignoring_case(xml, fmt::format("<{}", name)));
    const auto closing = find_ignoring_case(xml, fmt::format("</{}>", name), tag_end);
    if (closing == npos) return std::nullopt;
    return trim_non_empty(xml_unescape(xml.substr(tag_end + 1, closing - tag_end - 1)));
}

}  // namespace talvoran
