#include "features/patients/anamnesis.h"

#include "core/text.h"
#include "db/compared_save.h"
#include "db/error.h"
#include "features/patients/patient_card_fields.h"

namespace talvoran::patients {
namespace {

/// The anamnesis as the card reads it, for a save to compare: the card's own fields, the waiting-room mark among them.
const std::vector<ComparedField>& compared_anamnesis_fields() {
    static const std::vector<ComparedField> fields = [] {
        std::vector<ComparedField> found = compared_card_fields();
        for (const auto& field : compared_card_fields())
            if (field.key == "vCekarne") found.push_back({"inWaitingRoom", field.label, field.expression});
        return found;
    }();
    return fields;
}

/// The list's note, as a record that a save compares.
struct ListNote {
    std::string note;

    void describe(Fields& f) {
        f.record("ListNote");
        f.field("note", note);
    }
};

/// For a save that has nothing to write: it still fails where the patient is gone, as one that wrote would.
void require_patient(const Db& db, std::int64_t patient_id) {
    if (!db.exists("SELECT 1 FROM pacienti WHERE id = ?", patient_id))
        fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
}

}  // namespace

void update_patient_anamnesis(Call& call, const UpdatePatientAnamnesisInput& input,
                              const std::optional<UpdatePatientAnamnesisInput>& read) {
    const Db db = call.db().on_failure("Nepodařilo se uložit změny anamnézy: ");
    const std::vector<std::pair<Assignment, bool>> columns = {
        {{"alergie", input.allergies}, !read || read->allergies != input.allergies},
        {{"oa_ambulantni", input.oa_osobni}, !read || read->oa_osobni != input.oa_osobni},
        {{"ra_ambulantni", input.ra_rodinna}, !read || read->ra_rodinna != input.ra_rodinna},
        {{"fa_ambulantni", input.fa_farmakologicka}, !read || read->fa_farmakologicka != input.fa_farmakologicka},
        {{"sa_ambulantni", input.sa_socialni}, !read || read->sa_socialni != input.sa_socialni},
        {{"epikriza_ambulantni", input.epikriza}, !read || read->epikriza != input.epikriza},
        {{"poznamky", input.poznamky}, !read || read->poznamky != input.poznamky},
        {{"v_cekarne", input.in_waiting_room}, !read || read->in_waiting_room != input.in_waiting_room}};
    // Only what the station changed from what it read is written: a field left alone keeps another station's change.
    Assignments changed;
    for (const auto& [assignment, differs] : columns)
        if (differs) changed.push_back(assignment);
    // A patient who is gone fails as such: the texts typed for him must not seem saved.
    if (changed.empty()) {
        require_patient(db, input.patient_id);
        return;
    }
    StoredComparison(input, read, compared_anamnesis_fields())
        .update(db, "pacienti", changed, "id = ?", Params{input.patient_id});
}

void update_patient_list_note(Call& call, std::int64_t patient_id, const std::string& note,
                              const std::optional<std::string>& read) {
    const Db db = call.db().on_failure("Chyba uložení poznámky v seznamu pacientů: ");
    const std::string trimmed = trim(note);
    // The note saved as it was read writes nothing, or it would undo another station's note stored meanwhile.
    if (read && trim(*read) == trimmed) {
        require_patient(db, patient_id);
        return;
    }
    static const std::vector<ComparedField> fields = {{"note", "Poznámka", "COALESCE(poznamka_seznam, '')"}};
    const auto was = read ? std::optional(ListNote{trim(*read)}) : std::nullopt;
    StoredComparison(ListNote{trimmed}, was, fields)
        .update(db, "pacienti", Assignments{{"poznamka_seznam", trim_non_empty(trimmed)}}, "`id` = ?",
                Params{patient_id});
}

const std::vector<ComparedField>& anamnesis_compared_fields() {
    return compared_anamnesis_fields();
}

}  // namespace talvoran::patients
