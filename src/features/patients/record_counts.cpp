#include "features/patients/record_counts.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <tuple>

#include "db/bulk_insert.h"
#include "db/transaction.h"

namespace talvoran::patients {

const std::string_view grouped_record_counts =
    R"(SET STATEMENT optimizer_switch = 'split_materialized=off' FOR SELECT CAST(p.id AS SIGNED) AS pacient_id,
    CAST(COALESCE(nv.cnt, 0) AS SIGNED) AS navstevy, DATE_FORMAT(nv.max_dt, '%Y-%m-%d') AS posledni_navsteva,
    CAST(nv.max_prac AS SIGNED) AS nejvyssi_pracoviste_id, CAST(COALESCE(av.cnt, 0) AS SIGNED) AS vykony,
    CAST(COALESCE(rc.cnt, 0) AS SIGNED) AS recepty, CAST(COALESCE(az.cnt, 0) AS SIGNED) AS zulp,
    CAST(COALESCE(oc.cnt, 0) AS SIGNED) AS ockovani, CAST(COALESCE(ns.cnt, 0) AS SIGNED) AS neschopenky
FROM pacienti p
LEFT JOIN (SELECT pacient_id, COUNT(*) AS cnt, MAX(datum) AS max_dt, MAX(pracoviste_id) AS max_prac
           FROM navstevy WHERE pacient_id IS NOT NULL GROUP BY pacient_id) nv ON nv.pacient_id = p.id
LEFT JOIN (SELECT pacient_id, COUNT(*) AS cnt
           FROM ambulantni_vykony WHERE pacient_id IS NOT NULL GROUP BY pacient_id) av ON av.pacient_id = p.id
LEFT JOIN (SELECT pacient_id, COUNT(*) AS cnt
           FROM recepty WHERE pacient_id IS NOT NULL GROUP BY pacient_id) rc ON rc.pacient_id = p.id
LEFT JOIN (SELECT pacient_id, COUNT(*) AS cnt
           FROM ambulantni_zulp_zum WHERE pacient_id IS NOT NULL GROUP BY pacient_id) az ON az.pacient_id = p.id
LEFT JOIN (SELECT pacient_id, COUNT(*) AS cnt
           FROM ockovani_isin WHERE pacient_id IS NOT NULL GROUP BY pacient_id) oc ON oc.pacient_id = p.id
LEFT JOIN (SELECT pacient_id, COUNT(*) AS cnt
           FROM neschopenky WHERE pacient_id IS NOT NULL GROUP BY pacient_id) ns ON ns.pacient_id = p.id)";

namespace {

/// The counts of one patient: visits, latest visit, highest workplace, procedures, prescriptions, material,
/// vaccinations and sick-leave certificates.
using Counts = std::tuple<std::int64_t, std::optional<std::string>, std::optional<std::int64_t>, std::int64_t,
                          std::int64_t, std::int64_t, std::int64_t, std::int64_t>;

constexpr std::string_view counts_columns =
    "navstevy, posledni_navsteva, nejvyssi_pracoviste_id, vykony, recepty, zulp, ockovani, neschopenky";

bool counts_anything(const Counts& counts) {
    const auto& [visits, latest, workplace, procedures, prescriptions, material, vaccinations, sick_leaves] = counts;
    return visits > 0 || procedures > 0 || prescriptions > 0 || material > 0 || vaccinations > 0 || sick_leaves > 0;
}

Params row_of(std::int64_t patient_id, const Counts& counts) {
    const auto& [visits, latest, workplace, procedures, prescriptions, material, vaccinations, sick_leaves] = counts;
    return {patient_id, visits, latest, workplace, procedures, prescriptions, material, vaccinations, sick_leaves};
}

/// Whether every counted row of the six tables is counted: a program that keeps no counts, or a take-over's load,
/// added or removed rows without them. One statement.
bool counts_hold(const Db& db) {
    std::string totals;
    for (const auto& [table, column] : {std::pair{"navstevy", "navstevy"},
                                        {"ambulantni_vykony", "vykony"},
                                        {"recepty", "recepty"},
                                        {"ambulantni_zulp_zum", "zulp"},
                                        {"ockovani_isin", "ockovani"},
                                        {"neschopenky", "neschopenky"}}) {
        totals += fmt::format(
            " AND (SELECT COUNT(*) FROM {} WHERE pacient_id IS NOT NULL) = (SELECT COALESCE(SUM({}), 0) FROM "
            "pacienti_pocty)",
            table, column);
    }
    bool holds = false;
    failure_of([&] { holds = db.one<std::int64_t>(fmt::format("SELECT 1{}", totals)) != 0; });
    return holds;
}

}  // namespace

void count_all_records(const Db& db) {
    const NamedLock lock(db, std::string(record_counts_lock));
    // Read plainly, then written: under the lock no change that counts can come between.
    const auto counted = db.all<decltype(std::tuple_cat(std::tuple<std::int64_t>{}, Counts{}))>(grouped_record_counts);
    Transaction transaction(db);
    // Rows of patients gone go too: a number given again must not find another's counts.
    db.execute("DELETE FROM pacienti_pocty");
    BulkInsert rows(db, fmt::format("INSERT INTO pacienti_pocty (pacient_id, {})", counts_columns));
    for (const auto& patient_counts : counted) {
        const Counts counts = std::apply([](auto, const auto&... rest) { return Counts{rest...}; }, patient_counts);
        if (counts_anything(counts)) rows.add(row_of(std::get<0>(patient_counts), counts));
    }
    rows.flush();
    transaction.commit();
}

void ensure_record_counts(const Db& db) {
    db.run_once("patients.record_counts", [&] {
        if (!counts_hold(db)) count_all_records(db);
    });
}

NamedLock lock_record_counts(const Db& db) {
    ensure_record_counts(db);
    return NamedLock(db, std::string(record_counts_lock));
}

void count_again(const Db& db, std::int64_t patient_id) {
    // The patient's id is the program's own integer, so that the counting goes with the transaction's COMMIT. The
    // counts are read plainly into the session's variables, as a read takes no lock of the rows it counts.
    const std::string id = integer_literal(patient_id);
    const auto counted = [&](std::string_view table) {
        return fmt::format("(SELECT COUNT(*) FROM {} WHERE pacient_id = {})", table, id);
    };
    // A patient with nothing counted has no row, as the list reads none as zero.
    db.execute_before_commit(
        {fmt::format("SELECT COUNT(*), MAX(datum), MAX(pracoviste_id), {}, {}, {}, {}, {} INTO @pocty_navstevy, "
                     "@pocty_posledni, @pocty_pracoviste, @pocty_vykony, @pocty_recepty, @pocty_zulp, @pocty_ockovani, "
                     "@pocty_neschopenky FROM navstevy WHERE pacient_id = {}",
                     counted("ambulantni_vykony"), counted("recepty"), counted("ambulantni_zulp_zum"),
                     counted("ockovani_isin"), counted("neschopenky"), id),
         fmt::format("DELETE FROM pacienti_pocty WHERE pacient_id = {}", id),
         fmt::format("INSERT INTO pacienti_pocty (pacient_id, {}) SELECT {}, @pocty_navstevy, @pocty_posledni, "
                     "@pocty_pracoviste, @pocty_vykony, @pocty_recepty, @pocty_zulp, @pocty_ockovani, "
                     "@pocty_neschopenky FROM DUAL WHERE @pocty_navstevy > 0 OR @pocty_vykony > 0 OR @pocty_recepty > "
                     "0 OR @pocty_zulp > 0 OR @pocty_ockovani > 0 OR @pocty_neschopenky > 0",
                     counts_columns, id)});
}

void delete_counted_row(const Db& db, std::string_view table, std::int64_t id, const std::function<void()>& first) {
    const NamedLock counting = lock_record_counts(db);
    Transaction transaction(db);
    const auto patient = db.first<std::optional<std::int64_t>>(
        fmt::format("SELECT CAST(pacient_id AS SIGNED) FROM `{}` WHERE id = ? FOR UPDATE", table), id);
    // The list showed it: gone now, another station deleted it first.
    if (!patient) fail_as(RefusalKind::deleted_elsewhere, deleted_before);
    if (first) first();
    db.execute(fmt::format("DELETE FROM `{}` WHERE id = ?", table), id);
    if (patient && *patient) count_again(db, **patient);
    transaction.commit();
}

}  // namespace talvoran::patients
