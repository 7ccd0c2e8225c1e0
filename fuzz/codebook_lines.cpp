/*
 * Drives the delimited codebook reader over whole files. Three leading bytes choose the layout,
 * the separator and the code page; the rest is decoded, split into lines and read record by
 * record. A refusal while decoding ends the input, while a refused record costs only its own line.
 */
#include <array>
#include <cstdint>
#include <string_view>

#include "core/code_pages.h"
#include "db/params.h"
#include "features/codebooks/codebook_import.h"
#include "features/codebooks/codebook_lines.h"
#include "features/codebooks/delimited_formats.h"
#include "fuzz_input.h"

// A delimited codebook file of the insurers, in each layout, separator and code page that the import may be told of.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talvoran;
    using namespace talvoran::codebooks;
    constexpr std::array<std::string_view, 16> codes = {"pzt",     "leky",     "ivlp",     "jdg4",   "plp",    "vykony",
                                                        "vykfrom", "ambuleky", "stomag",   "sukllp", "odborn", "omeodb",
                                                        "uhrady",  "vekind",   "ciselpob", "doprava"};
    constexpr std::array<char32_t, 4> separators = {U',', U';', U'|', U'\t'};
    constexpr std::array<std::string_view, 3> encodings = {"UTF-8", "windows-1250", "CP852"};

    fuzz::Input input(data, size);
    // The byte is taken modulo the 16 codes, so 18 picks index 2, "ivlp".
    const DelimitedFormat* format = delimited_format(codes[input.choose(codes.size())]);
    // A code in the list above without a layout is a mistake in this list, not in the input, so it
    // stops the run instead of passing unnoticed.
    if (!format) __builtin_trap();
    const char32_t separator = separators[input.choose(separators.size())];
    const std::string_view encoding = encodings[input.choose(encodings.size())];
    fuzz::refusal_allowed([&] {
        const std::string text = decode_text_by_codepage(input.rest(), encoding);
        std::size_t line_number = 0;
        for_each_line(text, [&](std::string_view line) {
            // Made anew for each line, so that values of a record refused halfway do not reach the
            // next.
            Params values;
            // The number goes up before the reader is called, so refused lines are counted too.
            fuzz::refusal_allowed([&] { read_codebook_record(*format, line, ++line_number, separator, values); });
            transport_validity_date(line);
        });
    });
    return 0;
}
