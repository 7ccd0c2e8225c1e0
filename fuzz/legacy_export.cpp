#include <cstdint>
#include <string>

#include "features/legacy_import/values.h"
#include "features/legacy_import/xml_rows.h"
#include "fuzz_input.h"
#include "platform/files.h"

// An export file of the older program, read from a folder as the import reads it: first mended in pieces of a chosen
// size, as it streams, then read row by row with each value taken the ways the import takes them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talvoran;
    using namespace talvoran::legacy_import;
    fuzz::Input input(data, size);
    const std::size_t piece = input.choose(64) + 1;
    const std::string_view text = input.rest();

    XmlMending mending;
    std::string mended;
    for (std::size_t at = 0; at < text.size(); at += piece)
        mending.feed(text.substr(at, piece), at + piece >= text.size(), mended);
    if (text.empty()) mending.feed({}, true, mended);

    platform::write_file(fuzz::scratch_folder() / "Pacienti.xml", text);
    LegacyIds ids;
    DiagnosisHarvest harvest;
    fuzz::refusal_allowed([&] {
        stream_export_rows(fuzz::scratch_folder(), "pacienti.xml", [&](const ExportRow& row) {
            for (const std::string& value : row.values) {
                text_value(value, 20);
                number_value(value);
                integer_value(value);
                flag_value(value);
                date_value(value);
                time_value(value);
                date_time_value(value);
                ids.unique("pacienti", value);
                harvest.add(value, value);
                fold_case(value);
            }
            row.get_any({"ID", "RC", "Jmeno"});
        });
    });
    return 0;
}
