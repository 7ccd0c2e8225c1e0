#include "formats/filemaker_export.h"

#include "core/numbers.h"
#include "core/text.h"
#include "core/xml_text.h"

namespace talvoran::filemaker {
namespace {

bool ends_name(char c) {
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// A start tag of this name at or after `from`; `<ROWS` is not `<ROW`.
std::size_t find_start_tag(std::string_view xml, std::string_view name, std::size_t from) {
    const std::string opening = "<" + std::string(name);
    for (std::size_t at = find_ignoring_case(xml, opening, from); at != std::string_view::npos;
         at = find_ignoring_case(xml, opening, at + 1)) {
        const std::size_t after = at + opening.size();
        if (after < xml.size() && ends_name(xml[after])) return at;
    }
    return std::string_view::npos;
}

std::optional<char32_t> numeric_reference(std::string_view digits) {
    std::optional<std::uint32_t> code;
    if (digits.starts_with('x') || digits.starts_with('X')) {
        digits.remove_prefix(1);
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size()) code = value;
    } else if (!digits.empty() && is_all_digits(digits)) {
        code = parse_integer<std::uint32_t>(digits);
    }
    if (!code || *code == 0 || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(*code);
}

}  // namespace

std::optional<Element> next_element(std::string_view xml, std::string_view name, std::size_t& from) {
    const std::size_t start = find_start_tag(xml, name, from);
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t tag_end = xml.find('>', start);
    if (tag_end == std::string_view::npos) return std::nullopt;
    const std::string_view start_tag = xml.substr(start, tag_end + 1 - start);
    if (start_tag.ends_with("/>")) {
        from = tag_end + 1;
        return Element{start_tag, {}};
    }
    const std::string closing = "</" + std::string(name) + ">";
    const std::size_t end = find_ignoring_case(xml, closing, tag_end + 1);
    if (end == std::string_view::npos) return std::nullopt;
    from = end + closing.size();
    return Element{start_tag, xml.substr(tag_end + 1, end - tag_end - 1)};
}

std::optional<Element> first_element(std::string_view xml, std::string_view name) {
    std::size_t from = 0;
    return next_element(xml, name, from);
}

std::optional<std::string_view> attribute(std::string_view start_tag, std::string_view name) {
    const std::string wanted = std::string(name) + "=";
    for (std::size_t at = find_ignoring_case(start_tag, wanted); at != std::string_view::npos;
         at = find_ignoring_case(start_tag, wanted, at + 1)) {
        if (at == 0 || !ends_name(start_tag[at - 1])) continue;
        const std::size_t quote_at = at + wanted.size();
        if (quote_at >= start_tag.size() || (start_tag[quote_at] != '"' && start_tag[quote_at] != '\'')) continue;
        const std::size_t close = start_tag.find(start_tag[quote_at], quote_at + 1);
        if (close == std::string_view::npos) return std::nullopt;
        return start_tag.substr(quote_at + 1, close - quote_at - 1);
    }
    return std::nullopt;
}

std::string decode_entities(std::string_view text) {
    static constexpr std::pair<std::string_view, char> named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    std::string decoded;
    decoded.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t amp = text.find('&', at);
        decoded.append(text.substr(at, amp - at));
        if (amp == std::string_view::npos) break;
        at = amp + 1;
        const std::size_t semicolon = text.find(';', amp);
        if (semicolon == std::string_view::npos || semicolon - amp > 12) {
            decoded += '&';
            continue;
        }
        const std::string_view entity = text.substr(amp + 1, semicolon - amp - 1);
        std::optional<char32_t> character;
        for (const auto& [entity_name, value] : named) {
            if (entity == entity_name) character = static_cast<unsigned char>(value);
        }
        if (!character && entity.starts_with('#')) character = numeric_reference(entity.substr(1));
        if (!character) {
            decoded += '&';
            continue;
        }
        append_char(decoded, *character);
        at = semicolon + 1;
    }
    return decoded;
}

std::vector<std::string_view> cells_of(std::string_view row) {
    std::vector<std::string_view> cells;
    std::size_t from = 0;
    while (const auto column = next_element(row, "COL", from)) {
        const auto data = first_element(column->content, "DATA");
        cells.push_back(data ? data->content : std::string_view());
    }
    return cells;
}

}  // namespace talvoran::filemaker
