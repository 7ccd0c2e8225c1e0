/*
 * Counts a clinic's activity between two days with a single statement and offers the result as a
 * command. The dates are parsed and checked first, then bound repeatedly to the query, whose one
 * row fills `ClinicPeriodStats`. The texts of the period are added last, from the parsed dates.
 */
#include "features/reports/period_statistics.h"

#include "core/dates.h"

namespace talvoran::reports {
// The latest visit is found once a patient and serves both patient counts. It is looked up by the patient's index:
// joined to all patients' visits grouped, the server now and then chose a plan that ran past half a minute.
const std::string_view statistics_query = R"(
    WITH last_visit AS (
        SELECT p.aktivni_stav,
               COALESCE((SELECT MAX(n.datum) FROM navstevy n WHERE n.pacient_id = p.id), p.posledni_navsteva)
                   AS last_day
        FROM pacienti p)
    SELECT
        CAST(COUNT(*) AS SIGNED) AS patients_by_last_visit,
        CAST(COALESCE(SUM(LOWER(TRIM(COALESCE(aktivni_stav, 'Aktivní'))) NOT IN ('neaktivní', 'n', '0')), 0)
             AS SIGNED) AS active_patients_by_last_visit,
        CAST((SELECT COUNT(*) FROM navstevy WHERE datum BETWEEN ? AND ?) AS SIGNED) AS total_visits,
        CAST((SELECT COUNT(*) FROM ambulantni_vykony WHERE datum BETWEEN ? AND ?) AS SIGNED) AS total_procedures,
        CAST((SELECT COUNT(*) FROM ambulantni_zulp_zum WHERE datum BETWEEN ? AND ?) AS SIGNED) AS total_zulp,
        CAST((SELECT COUNT(*) FROM recepty WHERE datum_vystaveni BETWEEN ? AND ?) AS SIGNED)
            AS total_prescriptions,
        CAST((SELECT COUNT(*) FROM ockovani_isin WHERE datum_aplikace BETWEEN ? AND ?) AS SIGNED)
            AS total_vaccinations,
        CAST((SELECT COUNT(*) FROM neschopenky WHERE COALESCE(neschopnost_od, datum_vystaveni) BETWEEN ? AND ?)
             AS SIGNED) AS total_sick_leaves,
        CAST((SELECT COUNT(*) FROM neschopenky
              WHERE COALESCE(neschopnost_od, datum_vystaveni) BETWEEN ? AND ?
                AND COALESCE(ukoncena_stav, FALSE) = FALSE AND datum_ukonceni_rozhodnuti IS NULL
                AND (neschopnost_do IS NULL OR neschopnost_do >= ?)
                AND COALESCE(typ_pn, 'standard') <> 'stornovaná') AS SIGNED) AS active_sick_leaves
    FROM last_visit
    WHERE last_day BETWEEN ? AND ?)";

// Both end days belong to the period. The statement aggregates without grouping, so it yields one
// row even when nothing falls in the period, and its `COALESCE` turns the empty sum of active
// patients into 0.
ClinicPeriodStats get_clinic_period_stats(Call& call, const std::string& date_from, const std::string& date_to) {
    const Date first = parse_date_ymd_or_dmy(date_from);
    const Date last = parse_date_ymd_or_dmy(date_to);
    // Equal dates are allowed and make a period of one day. The check stands before the database
    // is touched, so a reversed period is refused without a connection too.
    if (first > last) fail("Datum 'Od' nesmí být větší než datum 'Do'.");

    ClinicPeriodStats stats;
    if (call.has_database()) {
        // The values follow the question marks in order: seven pairs of first and last, today's
        // date for the sick leaves still running, then a pair for the last visit. A count added to
        // the statement needs its values at the same place here.
        stats = call.db()
                    .on_failure("Chyba dotazu do MariaDB (statistiky za období): ")
                    .one<ClinicPeriodStats>(statistics_query, first, last, first, last, first, last, first, last, first,
                                            last, first, last, first, last, local_today(), first, last);
    }
    // Set after the query, because its result replaces the whole of `stats`.
    stats.date_from = first.czech();
    stats.date_to = last.czech();
    return stats;
}

void add_period_statistics_commands(CommandTable& table) {
    table.add("get_clinic_period_stats", get_clinic_period_stats, {"dateFrom", "dateTo"}).no_stored_record();
}

}  // namespace talvoran::reports
