/*
 * Locks the rows that a command was given by id, and refuses the command when they are gone or
 * another patient's.
 */
#include "db/record_gone.h"

#include <fmt/format.h>

#include <set>

#include "db/params.h"

namespace talvoran {

void refuse_deleted_rows(const Db& db, std::string_view table, const std::vector<std::int64_t>& ids,
                         const SelectionSubjects& subjects, std::string_view sentence) {
    // Repeated ids are dropped, since the counts compared below are of distinct rows: 7, 7, 9 must
    // find two rows, not three.
    const std::set<std::int64_t> unique(ids.begin(), ids.end());
    if (unique.empty()) return;
    const std::vector<std::int64_t> named(unique.begin(), unique.end());
    const auto present =
        db.all<std::int64_t>(fmt::format("SELECT CAST(id AS SIGNED) FROM `{}` WHERE id IN ({}) FOR UPDATE", table,
                                         placeholders(named.size())),
                             named);
    if (present.size() == named.size()) return;
    // Of ids 4 and 9, none found is told as `all`, one found as `some`.
    const std::string_view which = named.size() == 1 ? subjects.one : present.empty() ? subjects.all : subjects.some;
    talvoran::fail_as(RefusalKind::deleted_elsewhere, naming_record(which, sentence));
}

void refuse_another_patients_row(const Db& db, std::string_view table, std::int64_t id, std::int64_t patient_id,
                                 std::string_view what, std::string_view gone) {
    // A row whose pacient_id is NULL reads as 0, so it counts as present and is refused unless
    // `patient_id` is 0.
    const auto owner = db.first<std::int64_t>(
        fmt::format("SELECT CAST(COALESCE(pacient_id, 0) AS SIGNED) FROM `{}` WHERE id = ? FOR UPDATE", table), id);
    if (!owner) talvoran::fail_as(RefusalKind::deleted_elsewhere, gone);
    if (*owner != patient_id) db.fail(fmt::format("{} {}", what, another_patients_row));
}

}  // namespace talvoran
