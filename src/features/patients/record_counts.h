#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "db/db.h"
#include "db/named_lock.h"

namespace talvoran::patients {

// The patient list's counts that do not change with the day (visits with the latest and the highest workplace,
// procedures, prescriptions, material, vaccinations and sick-leave certificates), kept beside the patients: counted
// anew for one patient in the transaction of every change that moves them. For all, they are counted where they may be
// wrong: after a migration, which may move rows, and where the totals of the counted rows and of the counts differ, as
// when a program that keeps no counts or a take-over's load added or removed rows. A restore brings the counts that
// its backup took with its data, in one transaction. Grouping those tables for every showing of the list took most of
// its time.

/// Looked at once per connected database, in one statement, and counted anew where the totals differ. Call it before
/// opening a transaction, as any upkeep.
void ensure_record_counts(const Db& db);
/// The table made anew for every patient: a row for each patient with a visit or a procedure.
void count_all_records(const Db& db);

/// Taken before the transaction of a change that moves the counts, and held past its commit. Such changes, and the
/// counting of all, go one at a time across the workstations, so that each counts what the others committed and no
/// counting waits on another's rows.
[[nodiscard]] NamedLock lock_record_counts(const Db& db);
/// The name of the lock that `lock_record_counts` takes, for a command that takes it with its first statement.
inline constexpr std::string_view record_counts_lock = "patients.record_counts";

/// The patient's counts made again, within the caller's transaction, under the lock above.
void count_again(const Db& db, std::int64_t patient_id);

/// Deletes row `id` of a counted table (`navstevy`, `ambulantni_vykony`, `recepty`, `ambulantni_zulp_zum`,
/// `ockovani_isin` or `neschopenky`) and counts its patient again, all or nothing under the lock above; `first` runs in
/// the same transaction before the row goes.
void delete_counted_row(const Db& db, std::string_view table, std::int64_t id, const std::function<void()>& first = {});

/// The counts as their grouped statement gives them: `pacient_id`, `navstevy`, `posledni_navsteva` (ISO),
/// `nejvyssi_pracoviste_id`, `vykony`, `recepty`, `zulp`, `ockovani` and `neschopenky` of every patient.
extern const std::string_view grouped_record_counts;

}  // namespace talvoran::patients
