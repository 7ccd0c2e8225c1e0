#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "features/patients/pregnancy_row.h"

namespace talvoran::patients {

/// Only the patient is required; what is not sent is empty.
struct SavePatientGraviditaInput {
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    /// None or 0 numbers the pregnancy after the patient's others, also on a change.
    std::optional<std::int64_t> poradi;
    std::string zahajeni;
    std::string ukonceni;
    std::string zpusob_ukonceni;
    std::string predchozi_tehotenstvi;
    std::string kolpo;
    std::string cyto;
    std::string ko;
    std::string htk;
    std::string hb;
    std::string leu;
    std::string anamneza;
    std::string interni_vysetreni;
    std::string panev1;
    std::string panev2;
    std::string panev3;
    std::string panev4;
    std::string vyska;
    std::string hmotnost;
    std::string popis;
    std::string max_gravi;
    std::string tp;

    void describe(Fields& f) {
        f.record("SavePatientGraviditaInput");
        f.defaulted("id", id);
        f.required("patientId", patient_id);
        f.defaulted("poradi", poradi);
        f.defaulted("zahajeni", zahajeni);
        f.defaulted("ukonceni", ukonceni);
        f.defaulted("zpusobUkonceni", zpusob_ukonceni);
        f.defaulted("predchoziTehotenstvi", predchozi_tehotenstvi);
        f.defaulted("kolpo", kolpo);
        f.defaulted("cyto", cyto);
        f.defaulted("ko", ko);
        f.defaulted("htk", htk);
        f.defaulted("hb", hb);
        f.defaulted("leu", leu);
        f.defaulted("anamneza", anamneza);
        f.defaulted("interniVysetreni", interni_vysetreni);
        f.defaulted("panev1", panev1);
        f.defaulted("panev2", panev2);
        f.defaulted("panev3", panev3);
        f.defaulted("panev4", panev4);
        f.defaulted("vyska", vyska);
        f.defaulted("hmotnost", hmotnost);
        f.defaulted("popis", popis);
        f.defaulted("maxGravi", max_gravi);
        f.defaulted("tp", tp);
    }
};

/// Also sets the week of each of the pregnancy's visits from its start.
PregnancyRow save_patient_gravidita(Call& call, const SavePatientGraviditaInput& input);
/// The pregnancy's visits go with it; their procedures and material items stay with the patient.
void delete_patient_gravidita(Call& call, std::int64_t gravidita_id, std::int64_t patient_id);

}  // namespace talvoran::patients
