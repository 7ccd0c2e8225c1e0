#include "features/clinical_card/commands.h"

#include "core/text.h"
#include "features/clinical_card/clinical_card.h"
#include "features/patients/patient_card_fields.h"

namespace talvoran::clinical_card {
namespace {

/// `read` is the card as the station read it, which the stored fields that the save changes must still equal.
void update_patient_card(Call& call, patients::UpdatePatientCardInput input,
                         std::optional<patients::UpdatePatientCardInput> read) {
    if (is_blank(input.first_name) || is_blank(input.last_name)) {
        fail("Jméno a příjmení pacienta jsou povinné údaje.");
    }
    patients::save_patient_card(call.db(), input, read);
}

PatientClinicalCard get_patient_clinical_card(Call& call, std::int64_t patient_id) {
    return load_clinical_card(call.db(), patient_id);
}

}  // namespace

void add_commands(CommandTable& table) {
    table.add("update_patient_card", update_patient_card, {"input", "read"})
        .saves("patient", "input.id", patients::compared_card_fields(), "FROM pacienti WHERE id = ?");
    table.add("get_patient_clinical_card", get_patient_clinical_card, {"patientId"}).no_stored_record();
}

}  // namespace talvoran::clinical_card
