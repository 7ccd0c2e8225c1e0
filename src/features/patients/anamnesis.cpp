#include "features/patients/anamnesis.h"

#include "core/text.h"
#include "db/compared_save.h"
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

}  // namespace

void update_patient_anamnesis(Call& call, const UpdatePatientAnamnesisInput& input,
                              const std::optional<UpdatePatientAnamnesisInput>& read) {
    // A patient who is gone fails as such: the texts typed for him must not seem saved.
    StoredComparison(input, read, compared_anamnesis_fields())
        .update(call.db().on_failure("Nepodařilo se uložit změny anamnézy: "), "pacienti",
                Assignments{{"alergie", input.allergies},
                            {"oa_ambulantni", input.oa_osobni},
                            {"ra_ambulantni", input.ra_rodinna},
                            {"fa_ambulantni", input.fa_farmakologicka},
                            {"sa_ambulantni", input.sa_socialni},
                            {"epikriza_ambulantni", input.epikriza},
                            {"poznamky", input.poznamky},
                            {"v_cekarne", input.in_waiting_room}},
                "id = ?", Params{input.patient_id});
}

void update_patient_list_note(Call& call, std::int64_t patient_id, const std::string& note,
                              const std::optional<std::string>& read) {
    const std::string trimmed = trim(note);
    static const std::vector<ComparedField> fields = {{"note", "Poznámka", "COALESCE(poznamka_seznam, '')"}};
    const auto was = read ? std::optional(ListNote{trim(*read)}) : std::nullopt;
    StoredComparison(ListNote{trimmed}, was, fields)
        .update(call.db().on_failure("Chyba uložení poznámky v seznamu pacientů: "), "pacienti",
                Assignments{{"poznamka_seznam", trim_non_empty(trimmed)}}, "`id` = ?", Params{patient_id});
}

}  // namespace talvoran::patients
