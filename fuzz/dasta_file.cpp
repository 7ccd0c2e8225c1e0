#include <cstdint>

#include "features/laboratory/dasta_file.h"
#include "fuzz_input.h"

// A laboratory's results file in either version, read as the import reads each file of its folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talvoran;
    using namespace talvoran::laboratory;
    const auto bytes = fuzz::Input(data, size).rest();
    dasta_version_of(bytes);
    fuzz::refusal_allowed([&] {
        const DastaFile file = read_dasta_file(bytes);
        for (const auto& patient : file.patients)
            for (const auto& result : patient.results) {
                result_text(result);
                for (const auto& item : result.items) parse_lab_number(item.value);
            }
    });
    return 0;
}
