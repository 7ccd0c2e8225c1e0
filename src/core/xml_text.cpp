/*
 * Escapes and decodes XML references, and finds attribute values and element texts by scanning the
 * text instead of parsing it. The scanners search through `find_match`, which compares character
 * by character without regard to case and gives byte positions in the original text. A missing
 * piece travels as npos until the scanner turns it into an empty optional. Values that the
 * scanners find go through `xml_unescape`, while `decode_xml_references` also knows numeric
 * references and leaves white space alone.
 */
#include "core/xml_text.h"

#include <fmt/core.h>
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "core/text.h"

namespace talvoran {
namespace {

constexpr auto npos = std::string_view::npos;

using Entity = std::pair<char, std::string_view>;
constexpr std::array<Entity, 5> entities = {
    {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"}}};

// The result is one character for one character, which lets `matched_length` walk both texts in
// step. ASCII is answered without the library call.
char32_t lower(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

/// The length of the prefix of `text` that equals `part` but for letter case, or npos. Characters are compared one
/// at a time, so a capital whose small letter is longer or shorter in bytes cannot shift the positions found.
std::size_t matched_length(std::string_view text, std::string_view part) {
    // The length is counted in bytes of `text` and can differ from `part.size()`: the three-byte
    // Kelvin sign U+212A matches a one-byte "k" and gives 3. An empty `part` gives 0.
    const std::size_t size = text.size();
    while (!part.empty()) {
        if (text.empty() || lower(take_char(text)) != lower(take_char(part))) return npos;
    }
    return size - text.size();
}

struct Match {
    std::size_t start = npos;
    std::size_t end = npos;
};

Match find_match(std::string_view text, std::string_view part, std::size_t from) {
    // A start of npos from an earlier failed search ends here as "not found", so callers can chain
    // searches without checking each one.
    if (from > text.size()) return {};
    std::string_view first_of_part = part;
    const char32_t first = part.empty() ? 0 : lower(take_char(first_of_part));
    // Characters from U+0080 up are still tried against an ASCII first letter, because some of
    // them, such as the Kelvin sign, have an ASCII small letter.
    const bool skips_ascii = !part.empty() && first < 0x80;
    for (std::string_view rest = text.substr(from);; take_char(rest)) {
        // Most bytes of a large file are ASCII and differ from the first letter at once.
        while (skips_ascii && !rest.empty() && static_cast<unsigned char>(rest.front()) < 0x80 &&
               lower(static_cast<unsigned char>(rest.front())) != first) {
            rest.remove_prefix(1);
        }
        const std::size_t at = text.size() - rest.size();
        if (const std::size_t length = matched_length(rest, part); length != npos) return {at, at + length};
        if (rest.empty()) return {};
    }
}

/// How far after its "&" a reference's ";" is looked for.
constexpr std::size_t look_ahead = 12;

bool stops_reference(char c) {
    return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Leaves out the surrogates U+D800 to U+DFFF, U+FFFE, U+FFFF and the control characters other than
// tab and line ends.
bool is_allowed_in_xml(std::uint32_t c) {
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool follows_white_space(std::string_view text, std::size_t at) {
    // Needs `at` above 0. Steps back over at most three continuation bytes to the start of the
    // character before `at`, so that a no-break space of two bytes is recognised too.
    std::size_t start = at - 1;
    while (start > 0 && at - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::string_view last = text.substr(start, at - start);
    // The character must also end exactly at `at`; bytes left over mean that the step back did not
    // land on one whole character.
    return is_white_space(take_char(last)) && last.empty();
}

}  // namespace

std::size_t find_ignoring_case(std::string_view text, std::string_view part, std::size_t from) {
    return find_match(text, part, from).start;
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
    // Each replaced entity is cut from the input and its character goes straight to the output, so
    // nothing is decoded twice: "&amp;lt;" gives "&lt;", not "<".
    for (std::size_t at = 0; (at = text.find('&')) != npos;) {
        plain += text.substr(0, at);
        text.remove_prefix(at);
        const auto entity = std::ranges::find_if(entities, [&](const Entity& e) { return text.starts_with(e.second); });
        plain += entity == entities.end() ? '&' : entity->first;
        text.remove_prefix(entity == entities.end() ? 1 : entity->second.size());
    }
    return plain.append(text);
}

std::optional<char32_t> xml_reference_character(std::string_view name) {
    // Compares with the entity stripped of its "&" and ";", and letter case counts here: "amp" is
    // known, "AMP" is not.
    if (const auto entity = std::ranges::find_if(
            entities, [&](const Entity& e) { return e.second.substr(1, e.second.size() - 2) == name; });
        entity != entities.end()) {
        return static_cast<unsigned char>(entity->first);
    }
    if (!name.starts_with('#')) return std::nullopt;
    name.remove_prefix(1);
    int base = 10;
    if (name.starts_with('x') || name.starts_with('X')) {
        base = 16;
        name.remove_prefix(1);
    }
    // `std::from_chars` takes no plus sign, so one is removed first: "#+65" and "#x41" both give
    // "A".
    if (name.starts_with('+')) name.remove_prefix(1);
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number, base);
    // The number has to use up the whole name. "#", "#12a" and a number above 32 bits therefore
    // give nothing, and the caller keeps the reference as written.
    if (name.empty() || error != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return is_allowed_in_xml(number) ? static_cast<char32_t>(number) : U' ';
}

std::string decode_xml_references(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t amp = text.find('&'); amp != npos; amp = text.find('&')) {
        decoded += text.substr(0, amp);
        text.remove_prefix(amp + 1);
        // Measures the name up to its ";", which may stand after at most 12 bytes. A character
        // that cannot belong to a reference ends the search early, so a bare "&" does not swallow
        // the text behind it.
        std::size_t end = 0;
        while (end < text.size() && end < look_ahead && text[end] != ';' && !stops_reference(text[end])) ++end;
        const auto character = end < text.size() && text[end] == ';' && end > 0
                                   ? xml_reference_character(text.substr(0, end))
                                   : std::nullopt;
        // Only the "&" is used up, and what follows is scanned again: "&&amp;" gives "&&".
        if (!character) {
            decoded += '&';
            continue;
        }
        append_char(decoded, *character);
        text.remove_prefix(end + 1);
    }
    return decoded.append(text);
}

std::optional<std::string> xml_attribute_value(std::string_view xml, std::string_view name) {
    // The whole text is searched for double-quoted values first, so one of those wins over a
    // single-quoted value that stands earlier.
    for (const char quote : {'"', '\''}) {
        const std::string pattern = fmt::format("{}={}", name, quote);
        for (Match match = find_match(xml, pattern, 0); match.start != npos;
             match = find_match(xml, pattern, match.start + 1)) {
            // An attribute "xkod" does not answer for "kod".
            if (match.start > 0 && xml[match.start - 1] != '<' && !follows_white_space(xml, match.start)) continue;
            const auto end = xml.find(quote, match.end);
            // Without a closing quote here there is none further on either, so the search moves to
            // the other kind of quote.
            if (end == npos) break;
            // A value of nothing but white space is empty after `xml_unescape` and the search goes
            // on to the next occurrence.
            if (auto value = xml_unescape(xml.substr(match.end, end - match.end)); !value.empty()) return value;
        }
    }
    return std::nullopt;
}

std::optional<std::string> xml_element_text(std::string_view xml, std::string_view name) {
    const Match opening = find_match(xml, fmt::format("<{}", name), 0);
    // When the opening tag or its ">" is missing, npos passes through both following searches and
    // `closing.start` is npos as well. That one check therefore covers all three failures, and
    // `tag_end + 1` is reached only with a real position.
    const auto tag_end = xml.find('>', opening.end);
    const Match closing = find_match(xml, fmt::format("</{}>", name), tag_end);
    if (closing.start == npos) return std::nullopt;
    return trim_non_empty(xml_unescape(xml.substr(tag_end + 1, closing.start - tag_end - 1)));
}

}  // namespace talvoran
