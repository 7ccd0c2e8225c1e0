#include <cstdint>

#include "core/text.h"
#include "features/codebooks/codebook_sync.h"
#include "features/codebooks/manifest.h"
#include "fuzz_input.h"

// The listing of a codebook folder or server, and what the synchronisation reads from each of its entries.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talvoran;
    using namespace talvoran::codebooks;
    const auto text = fuzz::Input(data, size).rest();
    if (!is_valid_utf8(text)) return 0;
    fuzz::refusal_allowed([&] {
        const auto manifest = parse_codebook_manifest(without_byte_order_marks(text));
        if (!manifest) return;
        for (const auto& entry : manifest->codebooks) {
            is_bare_file_name(entry.file_name);
            is_higher_version(entry.version, "6.2.50");
            is_higher_version("6.2.50", entry.version);
        }
    });
    return 0;
}
