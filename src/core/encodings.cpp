/*
 * Turns bytes into hex, Base64 and percent-encoded text, and reads Base64 back. Both Base64
 * directions push bits through a small buffer whose oldest bits are simply shifted out.
 * `decode_base64` reports a bad character as an empty optional, which `decode_data_url_base64`
 * turns into a `Failure`.
 */
#include "core/encodings.h"

#include <array>
#include <cstdint>

#include "core/failure.h"
#include "core/text.h"

namespace talvoran {
namespace {

constexpr std::string_view base64_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t invalid = -1;
constexpr std::int8_t skipped = -2;

// Built at compile time and indexed by an unsigned byte, so each of the 256 byte values has an
// entry.
constexpr auto base64_values = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(invalid);
    for (std::int8_t value = 0; const unsigned char letter : base64_alphabet) values[letter] = value++;
    for (const unsigned char filler : std::string_view("\t\n\r =")) values[filler] = skipped;
    values['-'] = 62;
    values['_'] = 63;
    return values;
}();

}  // namespace

std::string encode_hex(std::string_view bytes) {
    std::string text;
    for (const unsigned char byte : bytes) text += fmt::format("{:02x}", byte);
    return text;
}

std::string encode_base64(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::uint32_t bits = 0;
    int bit_count = 0;
    for (const unsigned char byte : bytes) {
        bits = bits << 8 | byte;
        // Each byte leaves 2, 4 or 0 bits waiting, so three bytes make exactly four letters.
        for (bit_count += 8; bit_count >= 6; bit_count -= 6) text += base64_alphabet[bits >> (bit_count - 6) & 63];
    }
    // The waiting bits are filled with zeros on the right: "M" leaves 01, which becomes 010000,
    // giving "TQ==".
    if (bit_count > 0) text += base64_alphabet[bits << (6 - bit_count) & 63];
    while (text.size() % 4 != 0) text += '=';
    return text;
}

std::optional<std::string> decode_base64(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int bit_count = 0;
    for (const unsigned char letter : text) {
        const std::int8_t value = base64_values[letter];
        if (value == invalid) return std::nullopt;
        if (value == skipped) continue;
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        // The cast keeps the low eight bits and drops those already written. Fewer than eight bits
        // at the end are discarded, so "TQ" gives "M".
        if ((bit_count += 6) >= 8) bytes += static_cast<char>(bits >> (bit_count -= 8));
    }
    return bytes;
}

std::string decode_data_url_base64(std::string_view text) {
    text = trim_view(text);
    const auto comma = text.find(',');
    // Without "base64" before it, the comma stays and the decoder refuses it.
    if (comma != std::string_view::npos && contains(text.substr(0, comma), "base64")) text.remove_prefix(comma + 1);
    auto bytes = decode_base64(text);
    if (!bytes) fail("Neplatný znak v Base64 obsahu souboru.");
    return std::move(*bytes);
}

std::string percent_encode(std::string_view text) {
    std::string encoded;
    for (const unsigned char byte : trim_view(text)) {
        const bool is_plain = is_ascii_alnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        encoded += is_plain ? std::string(1, static_cast<char>(byte)) : fmt::format("%{:02X}", byte);
    }
    return encoded;
}

}  // namespace talvoran
