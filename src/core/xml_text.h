#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Text put into XML, and text scanners for the codebook files, which are not always well-formed XML. Names match
// in any letter case.
namespace talvoran {

/// Replaces the five characters that the predefined entities stand for.
std::string xml_escape(std::string_view text);
/// Replaces the five predefined entities and trims; other references stay as written.
std::string xml_unescape(std::string_view text);
/// What the reference "&name;" stands for: one of the five predefined entities, or a decimal or hexadecimal character
/// number (a "+" before the digits allowed) that fits 32 bits, a character that XML forbids giving a blank. Nothing
/// for any other name. The older program's exports are read by this one rule, whichever reader reads them.
std::optional<char32_t> xml_reference_character(std::string_view name);
/// Every reference that `xml_reference_character` knows decoded once; any other "&" stays as written.
std::string decode_xml_references(std::string_view text);
/// The first non-empty value of the attribute.
std::optional<std::string> xml_attribute_value(std::string_view xml, std::string_view name);
/// The text of the first element whose name begins with `name`.
std::optional<std::string> xml_element_text(std::string_view xml, std::string_view name);
/// Like `std::string_view::find`, without regard to the case of ASCII letters.
std::size_t find_ignoring_case(std::string_view text, std::string_view part, std::size_t from = 0);

}  // namespace talvoran
