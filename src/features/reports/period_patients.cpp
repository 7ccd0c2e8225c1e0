/*
 * Gathers everything the period reports need into one result: the patients, their scopes, the
 * three journals and the diagnoses. The days are fixed once at the start and every list is read
 * with them. Diagnoses take an extra path: visits and standing diagnoses are read as raw rows,
 * merged in memory by diagnosis_occurrences, and then given names from the codebook where they
 * still lack one. A procedure code narrows only the list of patients, not the other lists.
 */
#include "features/reports/period_patients.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "core/text.h"
#include "features/reports/patient_counts.h"
#include "features/reports/report_days.h"

namespace talvoran::reports {
namespace {

// Fills in names only where they are missing, so a name that came with a standing diagnosis is
// kept. A code absent from the codebook leaves the name empty.
void name_diagnoses(const Db& db, std::vector<RegistryDiagnosisOccurrence>& occurrences) {
    // Skips reading the whole codebook when there is nothing to fill.
    const bool lacks_name = std::ranges::any_of(occurrences, [](const auto& o) { return o.diagnosis_name.empty(); });
    if (!lacks_name) return;
    // The names are a nicety: without the codebook the report still stands.
    failure_of([&] {
        std::unordered_map<std::string, std::string> names;
        for (auto& [code, name] : db.all<std::tuple<std::string, std::string>>(diagnosis_names_query)) {
            // Codes that become equal after trimming and upper-casing share one entry, and the one
            // read last wins.
            names.insert_or_assign(std::move(code), std::move(name));
        }
        for (auto& occurrence : occurrences) {
            if (!occurrence.diagnosis_name.empty()) continue;
            // Matches because both sides are upper case: the statement applies UPPER(TRIM()) and
            // visit_diagnosis_codes returns upper case. Changing one alone would lose names.
            if (const auto found = names.find(occurrence.diagnosis_code); found != names.end()) {
                occurrence.diagnosis_name = found->second;
            }
        }
    });
}

}  // namespace

// The code is normalised here just as the occurrences are, since it serves as the key of the
// lookup by name.
const std::string_view diagnosis_names_query = R"(
    SELECT UPPER(TRIM(kod)) AS kod, TRIM(COALESCE(nazev, '')) AS nazev
    FROM cis_mkn10 WHERE kod IS NOT NULL AND TRIM(kod) <> '')";

// Standing diagnoses of patients with a visit in the period; a patient with procedures but no
// visit is not included. They carry no day, so the day has to come from the visits when the two
// are merged. The codebook name is preferred to the text stored with the patient, and rows without
// a code are dropped.
const std::string_view standing_diagnoses_query = R"(
    SELECT CAST(pd.pacient_id AS SIGNED) AS patient_id,
           UPPER(TRIM(COALESCE(pd.kod_mkn10, ''))) AS dg_code,
           TRIM(COALESCE(NULLIF(TRIM(m.nazev), ''), NULLIF(TRIM(pd.nazev_diagnozy), ''), '')) AS dg_name,
           TRIM(COALESCE(pd.legacy_id, '')) AS legacy_id,
           TRIM(COALESCE(NULLIF(TRIM(p.pojistovna_kod), ''), '')) AS insurance_code
    FROM (SELECT DISTINCT pacient_id FROM navstevy WHERE datum >= ? AND datum <= ? AND pacient_id IS NOT NULL) t
    JOIN pacient_diagnozy pd ON pd.pacient_id = t.pacient_id
    LEFT JOIN pacienti p ON p.id = pd.pacient_id
    LEFT JOIN cis_mkn10 m ON m.kod = UPPER(TRIM(pd.kod_mkn10))
    WHERE TRIM(COALESCE(pd.kod_mkn10, '')) <> '')";

// Only a patient with a visit in the period can have a diagnosis of the period, but all of that patient's visits
// count, since a diagnosis may first be known before the period. The pass keeps the earliest day whatever the order,
// so the rows are not sorted.
const std::string_view visit_diagnoses_query = R"(
    SELECT CAST(n.pacient_id AS SIGNED) AS patient_id,
           COALESCE(DATE_FORMAT(n.datum, '%Y-%m-%d'), '') AS date_iso,
           TRIM(COALESCE(n.hlavni_diagnoza, '')) AS hlavni_dg,
           TRIM(COALESCE(n.vedlejsi_diagnozy, '')) AS vedlejsi_dg,
           TRIM(COALESCE(NULLIF(TRIM(p.pojistovna_kod), ''), '')) AS insurance_code
    FROM (SELECT DISTINCT pacient_id FROM navstevy WHERE datum >= ? AND datum <= ? AND pacient_id IS NOT NULL) t
    JOIN navstevy n ON n.pacient_id = t.pacient_id
    LEFT JOIN pacienti p ON p.id = n.pacient_id
    WHERE n.datum IS NOT NULL)";

// One row for each distinct combination of patient, workplace and insurer, so a patient seen at
// two workplaces has two rows. Visits pass an empty insurer and so take the patient's own, while a
// procedure's insurer comes first; '111' stands in when neither is known. A workplace of 0 counts
// as missing and ends as the patient's workplace or 1.
const std::string_view scopes_query = R"(
    SELECT DISTINCT CAST(u.pacient_id AS SIGNED) AS patient_id,
           CAST(COALESCE(NULLIF(u.pracoviste_id, 0), NULLIF(p.pracoviste_id, 0), 1) AS SIGNED) AS workplace_id,
           TRIM(COALESCE(NULLIF(TRIM(u.pojistovna_kod), ''), NULLIF(TRIM(p.pojistovna_kod), ''), '111'))
               AS insurance_code
    FROM (SELECT pacient_id, pracoviste_id, '' AS pojistovna_kod FROM navstevy
          WHERE pacient_id IS NOT NULL AND datum >= ? AND datum <= ?
          UNION ALL
          SELECT pacient_id, pracoviste_id, pojistovna_kod FROM ambulantni_vykony
          WHERE pacient_id IS NOT NULL AND datum >= ? AND datum <= ?) u
    LEFT JOIN pacienti p ON p.id = u.pacient_id
    WHERE u.pacient_id IS NOT NULL)";

// A visit or a procedure is enough to count as treated, and UNION merges a patient who has both. A
// prescription or material alone does not count.
const std::string_view patients_treated_query = R"(
    SELECT DISTINCT CAST(u.pacient_id AS SIGNED) AS pid
    FROM (SELECT pacient_id FROM navstevy WHERE pacient_id IS NOT NULL AND datum >= ? AND datum <= ?
          UNION
          SELECT pacient_id FROM ambulantni_vykony WHERE pacient_id IS NOT NULL AND datum >= ? AND datum <= ?) u
    WHERE u.pacient_id IS NOT NULL)";

// The stored code is trimmed before comparing, so the bound code must be trimmed too.
const std::string_view patients_with_procedure_query = R"(
    SELECT DISTINCT CAST(pacient_id AS SIGNED) AS pid FROM ambulantni_vykony
    WHERE pacient_id IS NOT NULL AND datum >= ? AND datum <= ? AND TRIM(COALESCE(kod_vykonu, '')) = ?)";

RegistryPeriodPatientsReport get_registry_period_patients(Call& call, const std::string& date_from,
                                                          const std::string& date_to,
                                                          const std::optional<std::string>& procedure_code) {
    const Db db = call.db(report_not_connected);
    RegistryPeriodPatientsReport report{.date_from = report_day_or(date_from, "2000-01-01"),
                                        .date_to = report_day_or(date_to, "2099-12-31"),
                                        .procedure_code = trim(procedure_code.value_or(""))};
    // References into the report, so the statements below run with the very days that are
    // returned. The two fields must not change before the last read.
    const std::string& first = report.date_from;
    const std::string& last = report.date_to;

    if (!report.procedure_code.empty()) {
        failure_of([&] {
            const auto name = db.first<std::optional<std::string>>(
                "SELECT NULLIF(TRIM(nazev), '') AS nazev FROM cis_vykony WHERE TRIM(kod) = ? LIMIT 1",
                report.procedure_code);
            // Two levels can be empty: the outer when no procedure has the code, the inner when
            // its name is blank, which NULLIF turns into null. Either way the name stays empty.
            if (name && *name) report.procedure_name = **name;
        });
        // Unlike the name lookup above, this read is not under failure_of: an empty list would
        // look like nobody having had the procedure.
        report.patient_ids = db.on_failure("Chyba při načítání pacientů dle výkonu za období: ")
                                 .all<std::int64_t>(patients_with_procedure_query, first, last, report.procedure_code);
    }

    // A list that cannot be read must not print as a period without care.
    const Db period = db.on_failure("Chyba při načítání pacientů za období: ");
    // Without a code the list was not filled above, so it is every patient treated. The days are
    // bound twice, once for each half of the UNION.
    if (report.procedure_code.empty()) {
        report.patient_ids = period.all<std::int64_t>(patients_treated_query, first, last, first, last);
    }
    report.scopes = period.all<RegistryScope>(scopes_query, first, last, first, last);
    report.daily_procedures = procedure_journal(period, first, last);
    report.daily_zulp = material_journal(period, first, last);
    report.daily_rcp = prescription_journal(period, first, last);
    // Visits from outside the period are included on purpose, to find the earliest day; the period
    // itself is applied in diagnosis_occurrences, which is why it gets both days again.
    const auto visits = period.all<VisitDiagnosisRow>(visit_diagnoses_query, first, last);
    const auto standing = period.all<StandingDiagnosisRow>(standing_diagnoses_query, first, last);
    report.diagnosis_occurrences = diagnosis_occurrences(visits, standing, first, last);
    // Has to follow the merge, since only then is it known which names are missing. It uses the
    // plain `db`, as a failure here does not end the report.
    name_diagnoses(db, report.diagnosis_occurrences);
    return report;
}

void add_period_patients_commands(CommandTable& table) {
    table.add("get_registry_period_patients", get_registry_period_patients, {"dateFrom", "dateTo", "procedureCode"})
        .no_stored_record();
}

}  // namespace talvoran::reports
