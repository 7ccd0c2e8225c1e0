#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talvoran {

enum class CodePage { cp852, cp1250 };

std::string decode_code_page(std::string_view bytes, CodePage page);
/// The character's byte, or nothing when the code page lacks it.
std::optional<char> encode_char(char32_t character, CodePage page);
/// Decodes by a label such as "CP852" or "windows-1250". Under any other label, what is not UTF-8 is Windows-1250.
std::string decode_text_by_codepage(std::string_view bytes, std::string_view label);

}  // namespace talvoran
