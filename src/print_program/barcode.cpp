/*
 * Turns a text into the bars of a Code 128 symbol and draws them as filled rectangles; a separate
 * helper groups an identifier for reading. The encoder appends the start symbol, one symbol per
 * character, the check symbol and the stop to one row of modules, and draw_barcode spreads that
 * row over the box.
 */
#include "print_program/barcode.h"

#include <array>
#include <cstdint>

#include "core/text.h"

namespace talvoran::print {
namespace {

// Bar and space widths of symbol values 0 to 105, then the stop pattern with its final bar.
constexpr std::array<const char*, 107> patterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
// Both are indexes into the table above; the start value also opens the checksum.
constexpr int start_b = 104;
constexpr int stop = 106;

// Widths alternate from a bar on: "212222" gives two dark modules, one light, two dark and so on,
// 11 in all. Six widths end on a space, so the next symbol can begin with a bar. The value must
// lie within the table, as it is not checked here.
void append(std::vector<bool>& modules, int value) {
    bool dark = true;
    for (const char* width = patterns[static_cast<std::size_t>(value)]; *width != '\0'; ++width) {
        modules.insert(modules.end(), static_cast<std::size_t>(*width - '0'), dark);
        dark = !dark;
    }
}

}  // namespace

std::vector<bool> encode_code128b(std::string_view text) {
    const std::string_view trimmed = trim_view(text);
    if (trimmed.empty()) return {};
    std::vector<bool> modules;
    append(modules, start_b);
    // The start symbol counts once and the first character has weight 1. For "AB" the sum is 104 +
    // 33 * 1 + 34 * 2 = 205, and 205 % 103 gives the check symbol 102.
    long checksum = start_b;
    long position = 1;
    for (std::string_view rest = trimmed; !rest.empty(); ++position) {
        // Each character counts once; what is not printable ASCII is sent as a space.
        const char32_t character = take_char(rest);
        // Set B values begin at the space, so 'A', code 65, becomes 33.
        const int value = character >= 32 && character <= 126 ? static_cast<int>(character) - 32 : 0;
        append(modules, value);
        checksum += value * position;
    }
    append(modules, static_cast<int>(checksum % 103));
    append(modules, stop);
    return modules;
}

void draw_barcode(Surface& surface, std::string_view value, const Rect& box) {
    const std::vector<bool> modules = encode_code128b(value);
    if (modules.empty()) return;
    // The module count is not zero here, as blank values have returned above.
    const double module = box.w / static_cast<double>(modules.size());
    for (std::size_t k = 0; k < modules.size(); ++k) {
        // A little over a module, so that neighbouring bars join.
        if (modules[k]) surface.fill({box.x + static_cast<double>(k) * module, box.y, module + 0.03, box.h}, {});
    }
}

std::string spaced_identifier(std::string_view text) {
    std::string cleaned;
    for (const char c : text) {
        if (c != ' ') cleaned += c;
    }
    cleaned = trim(cleaned);
    if (cleaned.empty()) return {};
    std::string_view rest = cleaned;
    // These are views into `cleaned`, which must stay unchanged while they are used.
    std::vector<std::string_view> characters;
    while (!rest.empty()) {
        const std::string_view before = rest;
        take_char(rest);
        // What take_char removed from the front is one character, however many bytes it has, so
        // the test for twelve counts characters and no character is split.
        characters.push_back(before.substr(0, before.size() - rest.size()));
    }
    if (characters.size() != 12) return cleaned;
    std::string spaced;
    for (std::size_t i = 0; i < 12; ++i) {
        // "ABCDEFGHIJKL" becomes "ABCD EFGH IJKL".
        if (i == 4 || i == 8) spaced += ' ';
        spaced += characters[i];
    }
    return spaced;
}

}  // namespace talvoran::print
