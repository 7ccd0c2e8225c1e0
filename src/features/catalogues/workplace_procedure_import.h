#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call.h"
#include "records/record.h"

// Filling the workplaces' procedure lists in bulk: from what was billed, or from an export of the older generation.
namespace talvoran::catalogues {

struct PopulateWorkplaceProceduresResult {
    std::int64_t inserted_count = 0;
    std::int64_t skipped_obsolete_count = 0;
    std::int64_t total_count = 0;
    std::int64_t years_back = 0;

    void describe(Fields& f) {
        f.field("insertedCount", inserted_count);
        f.field("skippedObsoleteCount", skipped_obsolete_count);
        f.field("totalCount", total_count);
        f.field("yearsBack", years_back);
    }
};

struct ImportWorkplaceProceduresResult {
    std::int64_t inserted_count = 0;
    std::int64_t skipped_count = 0;
    std::int64_t skipped_obsolete_count = 0;
    std::int64_t workplaces_matched = 0;
    std::int64_t total_count = 0;

    void describe(Fields& f) {
        f.field("insertedCount", inserted_count);
        f.field("skippedCount", skipped_count);
        f.field("skippedObsoleteCount", skipped_obsolete_count);
        f.field("workplacesMatched", workplaces_matched);
        f.field("totalCount", total_count);
    }
};

struct WorkplaceProceduresExport {
    std::vector<std::string> field_names;
    std::vector<std::vector<std::string>> rows;
};

/// The header's field names and the data rows of the export; a Czech failure when it is no such export.
WorkplaceProceduresExport parse_workplace_procedures_xml(std::string_view xml);

PopulateWorkplaceProceduresResult populate_workplace_procedures_from_history(Call& call, std::int64_t workplace_id,
                                                                             std::optional<std::int64_t> years_back);
ImportWorkplaceProceduresResult import_workplace_procedures_xml(Call& call, const std::string& xml_content,
                                                                std::optional<bool> replace_existing,
                                                                std::optional<bool> ignore_obsolete);

}  // namespace talvoran::catalogues
