/*
 * Declares the visit report: its rows, the filters it was made with, and the command that builds
 * it. `describe` ties the members of a row to the columns of `visit_fields_query`.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "records/record.h"

namespace talvoran::reports {

struct RegistryVisitFieldsRow {
    std::int64_t visit_id = 0;
    // 0 when the visit has no patient set.
    std::int64_t patient_id = 0;
    // The same day in two forms, such as "2024-03-05" here and "5.3.2024" in `date_cz`; both are
    // empty for a visit without a date.
    std::string date_iso;
    std::string date_cz;
    std::string patient_name;
    std::string birth_number;
    std::string pole1;
    std::string pole2;

    void describe(Fields& f) {
        f.field("visitId", visit_id);
        f.field("patientId", patient_id);
        f.field("dateIso", date_iso);
        f.field("dateCz", date_cz);
        f.field("patientName", patient_name);
        f.field("birthNumber", birth_number);
        // The column is named outright, matching the alias `pole1` in the query, which has no
        // underscore.
        f.field("pole1", pole1).column("pole1");
        f.field("pole2", pole2).column("pole2");
    }
};

struct RegistryVisitFieldsReport {
    // Empty when that end of the period is open.
    std::string date_from;
    std::string date_to;
    std::string code_filter;
    std::string diagnosis_filter;
    // Ordered by day and, within a day, by visit id.
    std::vector<RegistryVisitFieldsRow> rows;

    void describe(Fields& f) {
        f.field("dateFrom", date_from);
        f.field("dateTo", date_to);
        f.field("codeFilter", code_filter);
        f.field("diagnosisFilter", diagnosis_filter);
        f.field("rows", rows);
    }
};

/// Visits with the first two free fields; a filter matches a field that contains it, in any case.
RegistryVisitFieldsReport get_registry_visit_fields_report(Call& call, const std::optional<std::string>& date_from,
                                                           const std::optional<std::string>& date_to,
                                                           const std::optional<std::string>& code_filter,
                                                           const std::optional<std::string>& diagnosis_filter);

void add_visit_fields_commands(CommandTable& table);

// The statements, also run bare by the measurements.
extern const std::string_view visit_fields_query;

}  // namespace talvoran::reports
