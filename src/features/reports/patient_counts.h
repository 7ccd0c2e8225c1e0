/*
 * Declares the report of patients per workplace, its command and its statement. The report carries
 * the filter it was computed with beside the rows, so a reader of the result needs nothing from
 * the request.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "records/record.h"

namespace talvoran::reports {

// Also used by the period patients report, so both commands answer alike without a database.
inline constexpr std::string_view report_not_connected = "MariaDB není připojena.";

struct WorkplacePatientCount {
    std::int64_t workplace_id = 0;
    std::string workplace_name;
    std::int64_t patient_count = 0;

    void describe(Fields& f) {
        f.field("workplaceId", workplace_id);
        f.field("workplaceName", workplace_name);
        f.field("patientCount", patient_count);
    }
};

// The days are those used after the fallback for unusable input, and the insurer code is trimmed;
// an empty code means all insurers.
struct ReportPatientCounts {
    std::string date_from;
    std::string date_to;
    std::string insurance_code;
    // Stays empty without an insurer code or when the lookup finds no name.
    std::string insurance_name;
    // A workplace without patients in the period has no row.
    std::vector<WorkplacePatientCount> rows;
    std::int64_t total_patients = 0;

    void describe(Fields& f) {
        f.field("dateFrom", date_from);
        f.field("dateTo", date_to);
        f.field("insuranceCode", insurance_code);
        f.field("insuranceName", insurance_name);
        f.field("rows", rows);
        f.field("totalPatients", total_patients);
    }
};

/// Each patient counts once, at the lowest workplace of the procedures that fall into the period.
ReportPatientCounts get_report_patient_counts(Call& call, const std::string& date_from, const std::string& date_to,
                                              const std::optional<std::string>& insurance_code);

void add_patient_counts_commands(CommandTable& table);

// The statements, also run bare by the measurements.
extern const std::string_view patient_counts_query;

}  // namespace talvoran::reports
