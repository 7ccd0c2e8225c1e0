/*
 * Sends one document through two layers: the row reader with its field names, then the element
 * scanner beneath, called directly. Each has its own refusal scope, so a document that the first
 * refuses still reaches the second.
 */
#include <cstdint>

#include "core/xml_text.h"
#include "formats/filemaker_export.h"
#include "formats/filemaker_rows.h"
#include "fuzz_input.h"

// The older program's codebook and catalogue exports, which are scanned as text rather than parsed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talvoran;
    const auto document = fuzz::Input(data, size).rest();
    fuzz::refusal_allowed([&] {
        const auto names = formats::filemaker_field_names(document);
        // Looked up both as a plain name and as one with a "::" prefix.
        formats::filemaker_field_index(names, "KOD");
        formats::filemaker_field_index(names, "dg::NAZ");
        formats::for_each_filemaker_row(document, [](const formats::FileMakerRow&) {});
    });
    fuzz::refusal_allowed([&] {
        // Without a RESULTSET element there is nothing to scan, and the input ends quietly.
        if (const auto resultset = filemaker::first_element(document, "RESULTSET")) {
            filemaker::attribute(resultset->start_tag, "FOUND");
            // Cells arrive as raw text, so their XML references are decoded here.
            filemaker::for_each_row(resultset->content, [](const std::vector<std::string_view>& cells) {
                for (const auto cell : cells) decode_xml_references(cell);
            });
        }
    });
    return 0;
}
