/*
 * Data records shared by the codebook code: the folder manifest, versions and results of an
 * update, and searches. They hold plain values with no logic, and each `describe` ties its members
 * to the keys used in JSON. Those keys are a contract with whoever reads or writes the JSON, so a
 * member may be renamed freely but a key may not: a manifest written earlier would no longer be
 * understood.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.h"

namespace talvoran::codebooks {

// The manifest builder fills this by position in braces. Most members are texts, so swapping two
// of them here would still compile and would silently put, say, the delimiter under the encoding.
struct CodebookManifestEntry {
    std::string code;
    std::string file_name;
    // Left empty by the builder of the folder manifest.
    std::optional<std::string> extra_file_name;
    // Text, not a number: it may be "0123" with its leading zero, "CSV" for a drug list without
    // digits in its name, or a date.
    std::string version;
    std::string encoding;
    // Holds "XML" or "ZIP" for files that are not delimited text.
    std::string delimiter;
    std::string valid_from;

    void describe(Fields& f) {
        f.record("CodebookManifestEntry");
        f.required("code", code);
        f.required("fileName", file_name);
        f.optional("extraFileName", extra_file_name);
        f.required("version", version);
        f.required("encoding", encoding);
        f.required("delimiter", delimiter);
        f.required("validFrom", valid_from);
    }
};

struct CodebookManifest {
    std::string base_url;
    std::string generated_at;
    // May be empty. The next build of the folder then uses the version given by its caller, or its
    // own default.
    std::optional<std::string> vzp_data_interface_version;
    std::vector<CodebookManifestEntry> codebooks;

    void describe(Fields& f) {
        f.record("CodebookManifest");
        f.required("baseUrl", base_url);
        f.required("generatedAt", generated_at);
        // Not declared as required, unlike the other keys of the manifest, in line with the member
        // being optional.
        f.defaulted("vzpDataInterfaceVersion", vzp_data_interface_version);
        f.required("codebooks", codebooks);
    }
};

// Version and dates are kept as texts, so comparing them as strings does not give their order in
// time.
struct CodebookVersion {
    std::string code;
    std::string title;
    std::string provider;
    std::string version;
    std::string valid_from;
    std::string source_url;
    std::string updated_at;
    std::int64_t row_count = 0;

    void describe(Fields& f) {
        f.field("code", code);
        f.field("title", title);
        f.field("provider", provider);
        f.field("version", version);
        f.field("validFrom", valid_from);
        f.field("sourceUrl", source_url);
        f.field("updatedAt", updated_at);
        f.field("rowCount", row_count);
    }
};

/// A codebook that a run could not bring up to date, and the file it looked for.
struct FailedCodebook {
    std::string code;
    std::string file_name;

    void describe(Fields& f) {
        f.field("code", code);
        f.field("fileName", file_name);
    }
};

// Numbers start at 0 and the flag at false, so a result that is returned early still has defined
// values.
struct ExternalCodebookSyncResult {
    std::uint64_t updated_count = 0;
    std::int64_t total_rows = 0;
    std::string summary_message;
    /// The server's words that the summary ends with, apart; empty where it ends with none.
    std::string summary_detail;
    std::string vzp_data_interface_version;
    std::vector<CodebookVersion> versions;
    /// Where the local mode looks for the codebook files, whichever mode ran, so that the screen can say where to put
    /// them on a computer without the internet.
    std::string local_folder;
    bool from_local_folder = false;
    std::vector<FailedCodebook> failed_codebooks;

    void describe(Fields& f) {
        f.field("updatedCount", updated_count);
        f.field("totalRows", total_rows);
        f.field("summaryMessage", summary_message);
        f.field("summaryDetail", summary_detail);
        f.field("vzpDataInterfaceVersion", vzp_data_interface_version);
        f.field("versions", versions);
        f.field("localFolder", local_folder);
        f.field("fromLocalFolder", from_local_folder);
        f.field("failedCodebooks", failed_codebooks);
    }
};

// All four values are declared required, so an unknown one has to be given as an empty text, not
// left out.
struct UpdateCodebookVersionInput {
    std::string code;
    std::string version;
    std::string valid_from;
    std::string source_url;

    void describe(Fields& f) {
        f.record("UpdateCodebookVersionInput");
        f.required("code", code);
        f.required("version", version);
        f.required("validFrom", valid_from);
        f.required("sourceUrl", source_url);
    }
};

// One shape serves different codebooks, which is why five of its eight texts have only numbered
// names. The held drug search returns its rows in this type too.
struct CodebookSearchRow {
    std::string code;
    std::string name;
    std::string col1;
    std::string col2;
    std::string col3;
    std::string col4;
    std::string col5;
    std::string badge;

    void describe(Fields& f) {
        f.field("code", code);
        f.field("name", name);
        f.field("col1", col1);
        f.field("col2", col2);
        f.field("col3", col3);
        f.field("col4", col4);
        f.field("col5", col5);
        f.field("badge", badge);
    }
};

struct CodebookSearchResult {
    std::string codebook_key;
    // Kept apart from the size of `rows`, so the two may differ, as when a search limits the rows
    // it returns.
    std::int64_t total_count = 0;
    std::vector<std::string> columns;
    std::vector<CodebookSearchRow> rows;

    void describe(Fields& f) {
        f.field("codebookKey", codebook_key);
        f.field("totalCount", total_count);
        f.field("columns", columns);
        f.field("rows", rows);
    }
};

}  // namespace talvoran::codebooks
