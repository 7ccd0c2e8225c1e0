/*
 * Lists visits with their patient and two free fields, narrowed by optional days and texts. The
 * filters are cleaned first and kept in the report, then turned into query values. An empty value
 * switches its condition off inside the one fixed statement, so no SQL is assembled from the
 * input.
 */
#include "features/reports/visit_fields.h"

#include "core/text.h"
#include "features/reports/patient_counts.h"
#include "features/reports/report_days.h"

namespace talvoran::reports {
namespace {

// "Ab" becomes "%ab%", in lower case like the column side of the comparison. An empty filter must
// stay empty, since the query recognises a missing filter by `? = ''`.
std::string contains_pattern(std::string_view filter) {
    return filter.empty() ? std::string() : "%" + to_lower(filter) + "%";
}

}  // namespace

// Each condition takes two values: one tested for emptiness, one compared. A visit without a date
// is listed only when neither day is given. The left join keeps visits whose patient is not found,
// with an empty name and birth number.
const std::string_view visit_fields_query = R"(
    SELECT CAST(n.id AS SIGNED) AS visit_id,
           CAST(COALESCE(n.pacient_id, 0) AS SIGNED) AS patient_id,
           COALESCE(DATE_FORMAT(n.datum, '%Y-%m-%d'), '') AS date_iso,
           COALESCE(DATE_FORMAT(n.datum, '%e.%c.%Y'), '') AS date_cz,
           TRIM(CONCAT(COALESCE(p.prijmeni, ''), ' ', COALESCE(p.jmeno, ''))) AS patient_name,
           COALESCE(p.rodne_cislo, '') AS birth_number,
           TRIM(COALESCE(n.pole_1, '')) AS pole1,
           TRIM(COALESCE(n.pole_2, '')) AS pole2
    FROM navstevy n
    LEFT JOIN pacienti p ON p.id = n.pacient_id
    WHERE (? = '' OR (n.datum IS NOT NULL AND n.datum >= ?))
      AND (? = '' OR (n.datum IS NOT NULL AND n.datum <= ?))
      AND (? = '' OR LOWER(TRIM(COALESCE(n.pole_1, ''))) LIKE ?)
      AND (? = '' OR LOWER(TRIM(COALESCE(n.pole_2, ''))) LIKE ?)
    ORDER BY n.datum ASC, n.id ASC)";

RegistryVisitFieldsReport get_registry_visit_fields_report(Call& call, const std::optional<std::string>& date_from,
                                                           const std::optional<std::string>& date_to,
                                                           const std::optional<std::string>& code_filter,
                                                           const std::optional<std::string>& diagnosis_filter) {
    const Db db = call.db(report_not_connected);
    // The report carries the filters as they were applied: an unreadable day comes back empty,
    // like one never given, and the texts come back trimmed but without the percent signs.
    RegistryVisitFieldsReport report{.date_from = report_day_or(date_from, ""),
                                     .date_to = report_day_or(date_to, ""),
                                     .code_filter = trim(code_filter.value_or("")),
                                     .diagnosis_filter = trim(diagnosis_filter.value_or(""))};
    const std::string first = report.date_from.empty() ? "1900-01-01" : report.date_from;
    const std::string last = report.date_to.empty() ? "2099-12-31" : report.date_to;
    const std::string code = contains_pattern(report.code_filter);
    const std::string diagnosis = contains_pattern(report.diagnosis_filter);
    report.rows = db.on_failure("Chyba při načítání sestavy Seznam pacientů: ")
                      .all<RegistryVisitFieldsRow>(visit_fields_query, report.date_from, first, report.date_to, last,
                                                   code, code, diagnosis, diagnosis);
    return report;
}

void add_visit_fields_commands(CommandTable& table) {
    table
        .add("get_registry_visit_fields_report", get_registry_visit_fields_report,
             {"dateFrom", "dateTo", "codeFilter", "diagnosisFilter"})
        .no_stored_record();
}

}  // namespace talvoran::reports
