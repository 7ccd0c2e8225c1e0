#include "features/patients/dental_cross.h"

#include <algorithm>

#include "core/text.h"
#include "db/compared_save.h"
#include "db/error.h"
#include "db/transaction.h"
#include "features/patients/patient_lock.h"

namespace talvoran::patients {
std::vector<DentalCrossRow> load_dental_cross(const Db& db, std::int64_t patient_id) {
    return db.all<DentalCrossRow>(
        fmt::format("{} WHERE pacient_id = ? ORDER BY kriz ASC, line ASC, id ASC", dental_cross_select), patient_id);
}

namespace {

/// The mark as the tooth stores it: trimmed, at most sixteen characters, blank for none.
std::string stored_mark(std::string_view typed) {
    return truncate_chars(trim_view(typed), 16);
}

/// The tooth as the dental cross names it.
std::string tooth_label(std::int64_t line, std::string_view tooth) {
    return fmt::format("Zub {} {} {}", line == 1 ? "horní" : "dolní", tooth.starts_with("za") ? "vlevo" : "vpravo",
                       tooth.substr(2));
}

}  // namespace

std::vector<DentalCrossRow> save_patient_dental_cross(Call& call, const SavePatientDentalCrossInput& input,
                                                      const std::optional<SavePatientDentalCrossInput>& read) {
    const Db db = call.db();
    if (input.patient_id < 1) fail("Neplatné ID pacienta.");
    const std::int64_t kriz = std::clamp<std::int64_t>(input.kriz, 1, 4);
    const std::int64_t line = std::clamp<std::int64_t>(input.line, 1, 2);
    const std::string typed = ascii_lower(trim_view(input.tooth_column));
    const auto tooth = std::ranges::find(tooth_columns, typed);
    if (tooth == tooth_columns.end()) fail("Neplatné označení zubu v zubním kříži: {}", typed);
    const std::string saved_mark = stored_mark(input.mark);
    const auto mark = saved_mark.empty() ? std::nullopt : std::optional(saved_mark);

    // The tooth as this station read it and as it sets it, written as the tooth stores them.
    SavePatientDentalCrossInput saved = input;
    saved.mark = saved_mark;
    std::optional<SavePatientDentalCrossInput> was = read;
    if (was) was->mark = stored_mark(was->mark);
    const Db saving = db.on_failure("Chyba při ukládání zubního kříže: ");
    if (was && was->mark == saved_mark) {
        // The mark as read writes nothing, or it would undo another station's mark set meanwhile; the cross answered
        // shows the one stored.
        if (!saving.exists("SELECT 1 FROM pacienti WHERE id = ?", input.patient_id))
            fail_as(RefusalKind::deleted_elsewhere, patient_deleted_elsewhere);
        return load_dental_cross(db.on_failure("Chyba při načtení zubního kříže: "), input.patient_id);
    }
    const std::vector<ComparedField> fields = {
        {"mark", tooth_label(line, *tooth), fmt::format("COALESCE(`{}`, '')", *tooth)}};
    const StoredComparison compared(saved, was, fields);

    Transaction transaction(saving);
    lock_patient(saving, input.patient_id);
    if (compared.condition().empty()) {
        // One statement, so that two first marks on a new line both land in the one row that the unique key allows.
        saving.execute(fmt::format("INSERT INTO zubni_kriz (`pacient_id`, `kriz`, `line`, `{0}`) VALUES (?, ?, ?, ?) "
                                   "ON DUPLICATE KEY UPDATE `{0}` = VALUES(`{0}`)",
                                   *tooth),
                       input.patient_id, kriz, line, mark);
    } else {
        // The line first, empty where it is new, so that the tooth is then set only where it still holds what this
        // station read.
        saving.execute(
            "INSERT INTO zubni_kriz (`pacient_id`, `kriz`, `line`) VALUES (?, ?, ?) ON DUPLICATE KEY UPDATE id = id",
            input.patient_id, kriz, line);
        compared.update(saving, "zubni_kriz", Assignments{{*tooth, mark}}, "pacient_id = ? AND kriz = ? AND line = ?",
                        Params{input.patient_id, kriz, line});
    }
    transaction.commit();
    return load_dental_cross(db.on_failure("Chyba při načtení zubního kříže: "), input.patient_id);
}

}  // namespace talvoran::patients
