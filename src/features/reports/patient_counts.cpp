/*
 * Counts the patients with procedures in a period per workplace and registers that count as a
 * command. The requested days and insurer code are cleaned into the report first, and the count is
 * bound from those report fields, so the caller gets back the filter that really ran. The total is
 * added up from the rows afterwards.
 */
#include "features/reports/patient_counts.h"

#include "core/text.h"
#include "features/reports/report_days.h"

namespace talvoran::reports {
// The inner select folds a patient's procedures into one row before counting: with procedures at
// workplaces 2 and 5 the patient counts at 2 only, and a missing workplace counts as 1. The
// insurer code is bound twice, once to switch the filter off when it is empty and once to compare.
const std::string_view patient_counts_query = R"(
    SELECT CAST(t.pracoviste_id AS SIGNED) AS workplace_id,
           COALESCE(NULLIF(TRIM(pr.nazev), ''), CONCAT('Pracoviště ', t.pracoviste_id)) AS workplace_name,
           CAST(COUNT(*) AS SIGNED) AS patient_count
    FROM (SELECT av.pacient_id, MIN(COALESCE(av.pracoviste_id, 1)) AS pracoviste_id
          FROM ambulantni_vykony av
          WHERE av.pacient_id IS NOT NULL AND av.datum >= ? AND av.datum <= ?
            AND (? = '' OR TRIM(COALESCE(av.pojistovna_kod, '')) = ?)
          GROUP BY av.pacient_id) t
    LEFT JOIN pracoviste pr ON pr.id = t.pracoviste_id
    GROUP BY t.pracoviste_id, pr.nazev
    ORDER BY t.pracoviste_id ASC)";

ReportPatientCounts get_report_patient_counts(Call& call, const std::string& date_from, const std::string& date_to,
                                              const std::optional<std::string>& insurance_code) {
    const Db db = call.db(report_not_connected);
    ReportPatientCounts report{.date_from = report_day_or(date_from, "2000-01-01"),
                               .date_to = report_day_or(date_to, "2099-12-31"),
                               .insurance_code = trim(insurance_code.value_or(""))};
    if (!report.insurance_code.empty()) {
        // The name is only a label, so its lookup runs under failure_of with the result ignored,
        // while the count below reports its own failure through on_failure.
        failure_of([&] {
            const auto name = db.first<std::string>(
                "SELECT COALESCE(nazev, '') FROM pojistovny WHERE TRIM(kod) = ? LIMIT 1", report.insurance_code);
            if (name) report.insurance_name = trim(*name);
        });
    }
    report.rows = db.on_failure("Chyba při výpočtu sestavy Kolik pacientů: ")
                      .all<WorkplacePatientCount>(patient_counts_query, report.date_from, report.date_to,
                                                  report.insurance_code, report.insurance_code);
    // Adding up is exact because no patient occurs in two rows.
    for (const auto& row : report.rows) report.total_patients += row.patient_count;
    return report;
}

void add_patient_counts_commands(CommandTable& table) {
    table.add("get_report_patient_counts", get_report_patient_counts, {"dateFrom", "dateTo", "insuranceCode"})
        .no_stored_record();
}

}  // namespace talvoran::reports
