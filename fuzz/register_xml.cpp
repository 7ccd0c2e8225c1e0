#include <cstdint>

#include "core/code_pages.h"
#include "features/codebooks/register_xml.h"
#include "fuzz_input.h"

// A register of the health statistics institute, read as its file or as the head that names its version.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talvoran;
    using namespace talvoran::codebooks;
    fuzz::Input input(data, size);
    const auto& entry = public_registers[input.choose(std::size(public_registers))];
    fuzz::refusal_allowed([&] {
        const std::string document = decode_text_by_codepage(input.rest(), "UTF-8");
        parse_register_head(document, entry.format());
        parse_register_xml(document, entry.format());
    });
    return 0;
}
