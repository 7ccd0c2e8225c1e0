/*
 * Turns text into single-byte CP852 or CP1250 and picks the folder for exports. Both encoders run
 * a per-character rule through one shared loop, so each character taken from the text yields
 * exactly one byte. A character outside a rule's accepted set falls back to an ASCII look-alike,
 * then to a question mark, so encoding goes on past it.
 */
#include "features/billing/export_encoding.h"

#include <system_error>

#include "core/code_pages.h"
#include "core/text.h"
#include "platform/environment.h"

namespace talvoran::billing {
namespace {

/// The ASCII stand-in for a typographic character, or 0.
char typographic_substitute(char32_t c, bool with_ellipsis) {
    if (c >= 0x2013 && c <= 0x2015) return '-';
    if (c >= 0x2018 && c <= 0x201A) return '\'';
    if (c >= 0x201C && c <= 0x201F) return '"';
    // One dot, not three, keeps to one byte per character; without the flag U+2026 ends up as a
    // question mark.
    if (with_ellipsis && c == 0x2026) return '.';
    return 0;
}

constexpr std::u32string_view cp1250_letters = U"§°ÁÄÉÍÓÔÖÚÜÝßáäéíóôöúüýČčĎďĚěĹĺĽľŇňŔŕŘřŠšŤťŮůŽž";

template <class Encode>
std::string encode_each(std::string_view text, Encode encode) {
    std::string bytes;
    bytes.reserve(text.size());
    while (!text.empty()) bytes += encode(take_char(text));
    return bytes;
}

}  // namespace

std::string encode_cp852(std::string_view text) {
    return encode_each(text, [](char32_t c) -> char {
        if (c < 0x80) return static_cast<char>(c);
        if (c == 0xA0) return ' ';
        // The upper bound shuts out CP852's box-drawing characters: U+2502 has a byte there but
        // still becomes '?'.
        if (c > 0xA0 && c <= 0x2DD) {
            if (const auto byte = encode_char(c, CodePage::cp852)) return *byte;
        }
        const char substitute = typographic_substitute(c, true);
        return substitute ? substitute : '?';
    });
}

std::string encode_cp1250(std::string_view text) {
    return encode_each(text, [](char32_t c) -> char {
        if (c < 0x80) return static_cast<char>(c);
        if (c == 0xA0) return ' ';
        // The list, not the code page, decides what passes: the euro sign has a CP1250 byte but is
        // absent here, so it becomes '?'.
        if (cp1250_letters.find(c) != std::u32string_view::npos) {
            if (const auto byte = encode_char(c, CodePage::cp1250)) return *byte;
        }
        const char substitute = typographic_substitute(c, false);
        return substitute ? substitute : '?';
    });
}

std::filesystem::path billing_export_folder() {
    auto home = platform::environment_variable("USERPROFILE");
    if (!home || !is_valid_utf8(*home)) home = platform::environment_variable("HOME");
    if (home) {
        const std::filesystem::path downloads = std::filesystem::path(*home) / "Downloads";
        std::error_code error;
        // With the error code a failed check yields false instead of throwing, so a missing
        // Downloads falls back to the home folder itself.
        return std::filesystem::is_directory(downloads, error) ? downloads : std::filesystem::path(*home);
    }
    std::error_code error;
    const auto current = std::filesystem::current_path(error);
    // Reached only when neither variable gives a home; an unreadable working directory leaves the
    // relative ./export_zp.
    return (error ? std::filesystem::path(".") : current) / "export_zp";
}

}  // namespace talvoran::billing
