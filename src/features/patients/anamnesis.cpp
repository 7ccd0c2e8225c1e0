#include "features/patients/anamnesis.h"

#include <algorithm>

#include "core/text.h"
#include "features/patients/sample_patient.h"

namespace talvoran::patients {

void update_patient_anamnesis(Call& call, const UpdatePatientAnamnesisInput& input) {
    // A patient who is gone fails as such: the texts typed for him must not seem saved.
    call.db()
        .on_failure("Nepodařilo se uložit změny anamnézy: ")
        .execute_found(
            "UPDATE pacienti SET alergie = ?, oa_ambulantni = ?, ra_ambulantni = ?, fa_ambulantni = ?, "
            "sa_ambulantni = ?, epikriza_ambulantni = ?, poznamky = ?, v_cekarne = ? WHERE id = ?",
            input.allergies, input.oa_osobni, input.ra_rodinna, input.fa_farmakologicka, input.sa_socialni,
            input.epikriza, input.poznamky, input.in_waiting_room, input.patient_id);
}

void update_patient_list_note(Call& call, std::int64_t patient_id, const std::string& note) {
    std::string trimmed = trim(note);
    if (!call.has_database()) {
        call.state().shared<PatientsWithoutDatabase>().rows.change([&](std::vector<PatientListRow>& rows) {
            const auto row = std::ranges::find(rows, patient_id, &PatientListRow::id);
            if (row != rows.end()) row->note = std::move(trimmed);
        });
        return;
    }
    call.db()
        .on_failure("Chyba uložení poznámky v seznamu pacientů: ")
        .execute_found("UPDATE `pacienti` SET `poznamka_seznam` = ? WHERE `id` = ?", trim_non_empty(trimmed),
                       patient_id);
}

}  // namespace talvoran::patients
