/*
 * Keeps the diagnoses that workplaces use under their own names in pracoviste_diagnozy, keyed by
 * workplace and code. The list adds the official MKN-10 names and covers the rows of all
 * workplaces at once, so the caller tells them apart by facility_id. A save fills in a missing
 * name, then locks, compares and replaces the row in one transaction.
 */
#include "features/catalogues/clinic_diagnoses.h"

#include <algorithm>

#include "core/text.h"
#include "db/compared_save.h"
#include "db/transaction.h"

namespace talvoran::catalogues {
namespace {

/// 0 and below mean the first workplace.
std::int64_t workplace_of(std::int64_t facility_id) {
    return std::max<std::int64_t>(facility_id, 1);
}

}  // namespace

std::vector<ClinicDiagnosis> get_clinic_diagnoses(Call& call) {
    return call.db()
        .on_failure("Chyba při načítání vlastních diagnóz pracoviště: ")
        .all<ClinicDiagnosis>(
            "SELECT CAST(pd.pracoviste_id AS SIGNED) AS facility_id, pd.kod_dg AS code, "
            "COALESCE(pd.vlastni_nazev, '') AS custom_name, COALESCE(m.nazev, '') AS official_name, "
            "COALESCE(pd.poznamka, '') AS note FROM pracoviste_diagnozy pd "
            "LEFT JOIN cis_mkn10 m ON m.kod = pd.kod_dg ORDER BY pd.kod_dg ASC");
}

namespace {

/// The fields as the list reads them, for a save or a delete to compare.
const std::vector<ComparedField> compared_diagnosis_fields = {
    {"customName", "Vlastní název", "COALESCE(vlastni_nazev, '')"}, {"note", "Poznámka", "COALESCE(poznamka, '')"}};

}  // namespace

void save_clinic_diagnosis(Call& call, const SaveClinicDiagnosisInput& input,
                           const std::optional<SaveClinicDiagnosisInput>& read) {
    const Db db = call.db();
    // Stored in upper case without outer spaces: " j45.0 " is saved as J45.0.
    const std::string code = to_upper(trim_view(input.code));
    if (code.empty()) fail("Kód diagnózy MKN-10 nesmí být prázdný.");
    auto name = trim_non_empty(input.custom_name);
    if (!name) {
        // The lookup of the official name may fail or find nothing: name then stays empty, NULL is
        // stored and the list shows an empty string. Both spellings are tried, so J45.0 also finds
        // J450.
        failure_of([&] {
            name = db.first<std::string>("SELECT nazev FROM cis_mkn10 WHERE kod = ? OR kod = ? LIMIT 1", code,
                                         replace_all(code, ".", ""));
        });
    }
    const Db saving = db.on_failure("Chyba při ukládání vlastní diagnózy pracoviště: ");
    Transaction transaction(saving);
    // Must follow the opening of the transaction, since a row lock ends with it, and precede the
    // comparison, so that the workplace does not go away before the row is written.
    saving.lock_owner("pracoviste", workplace_of(input.facility_id), workplace_deleted_elsewhere);
    StoredComparison(input, read, compared_diagnosis_fields)
        .check_locked(saving, "FROM pracoviste_diagnozy WHERE pracoviste_id = ? AND kod_dg = ?",
                      {workplace_of(input.facility_id), code});
    // A blank note is stored as NULL, which the list and the comparison both read as an empty
    // string.
    saving.execute(
        "REPLACE INTO pracoviste_diagnozy (pracoviste_id, kod_dg, vlastni_nazev, poznamka) VALUES (?, ?, ?, ?)",
        workplace_of(input.facility_id), code, name, trim_non_empty(input.note));
    transaction.commit();
}

void delete_clinic_diagnosis(Call& call, std::int64_t facility_id, const std::string& code,
                             const std::optional<SaveClinicDiagnosisInput>& read) {
    const Params key{workplace_of(facility_id), trim(code)};
    StoredComparison::for_delete(read, compared_diagnosis_fields)
        .remove(call.db().on_failure("Chyba při mazání vlastní diagnózy pracoviště: "),
                "DELETE FROM pracoviste_diagnozy WHERE pracoviste_id = ? AND kod_dg = ?", key,
                "FROM pracoviste_diagnozy WHERE pracoviste_id = ? AND kod_dg = ?", key);
}

const std::vector<ComparedField>& clinic_diagnosis_compared_fields() {
    return compared_diagnosis_fields;
}

}  // namespace talvoran::catalogues
