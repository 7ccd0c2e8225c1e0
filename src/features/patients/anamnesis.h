#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "db/compared_save.h"
#include "records/record.h"

namespace talvoran::patients {

/// The anamnesis texts of the card and the waiting-room mark, saved without the rest of the card.
struct UpdatePatientAnamnesisInput {
    std::int64_t patient_id = 0;
    std::string allergies;
    std::string oa_osobni;
    std::string ra_rodinna;
    std::string fa_farmakologicka;
    std::string sa_socialni;
    std::string epikriza;
    std::string poznamky;
    bool in_waiting_room = false;

    void describe(Fields& f) {
        f.record("UpdatePatientAnamnesisInput");
        f.required("patientId", patient_id);
        f.required("allergies", allergies);
        f.required("oaOsobni", oa_osobni);
        f.required("raRodinna", ra_rodinna);
        f.required("faFarmakologicka", fa_farmakologicka);
        f.required("saSocialni", sa_socialni);
        f.required("epikriza", epikriza);
        f.required("poznamky", poznamky);
        f.required("inWaitingRoom", in_waiting_room);
    }
};

/// The texts are stored as typed, blanks and empty texts included. `read` is what the station read: only the fields
/// changed from it are written, and a change refuses where such a field is stored otherwise.
void update_patient_anamnesis(Call& call, const UpdatePatientAnamnesisInput& input,
                              const std::optional<UpdatePatientAnamnesisInput>& read);
/// The short note of the patient list; a blank one is removed. `read` is the note as the list showed it: a change
/// refuses where another note is stored now, and the note saved as read writes nothing.
void update_patient_list_note(Call& call, std::int64_t patient_id, const std::string& note,
                              const std::optional<std::string>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& anamnesis_compared_fields();

}  // namespace talvoran::patients
