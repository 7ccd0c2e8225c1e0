#include "features/patients/dental_cross.h"

#include <algorithm>

#include "core/text.h"

namespace talvoran::patients {
std::vector<DentalCrossRow> load_dental_cross(const Db& db, std::int64_t patient_id) {
    return db.all<DentalCrossRow>(
        fmt::format("{} WHERE pacient_id = ? ORDER BY kriz ASC, line ASC, id ASC", dental_cross_select), patient_id);
}

std::vector<DentalCrossRow> save_patient_dental_cross(Call& call, const SavePatientDentalCrossInput& input) {
    const Db db = call.db();
    if (input.patient_id < 1) fail("Neplatné ID pacienta.");
    const std::int64_t kriz = std::clamp<std::int64_t>(input.kriz, 1, 4);
    const std::int64_t line = std::clamp<std::int64_t>(input.line, 1, 2);
    const std::string typed = ascii_lower(trim_view(input.tooth_column));
    const auto tooth = std::ranges::find(tooth_columns, typed);
    if (tooth == tooth_columns.end()) fail("Neplatné označení zubu v zubním kříži: {}", typed);
    const std::string_view trimmed_mark = trim_view(input.mark);
    const auto mark = trimmed_mark.empty() ? std::nullopt : std::optional(truncate_chars(trimmed_mark, 16));

    // One statement, so that two first marks on a new line both land in the one row that the unique key allows.
    db.on_failure("Chyba při ukládání zubního kříže: ")
        .execute(fmt::format("INSERT INTO zubni_kriz (`pacient_id`, `kriz`, `line`, `{0}`) VALUES (?, ?, ?, ?) "
                             "ON DUPLICATE KEY UPDATE `{0}` = VALUES(`{0}`)",
                             *tooth),
                 input.patient_id, kriz, line, mark);
    return load_dental_cross(db.on_failure("Chyba při načtení zubního kříže: "), input.patient_id);
}

}  // namespace talvoran::patients
