#pragma once

#include <cstdint>
#include <string>

#include "support/database_server.h"

namespace talvoran::bench {

/// How large a practice to build. The defaults are the reference practice that the measurements compare against.
struct PracticeSize {
    int patients = 20'000;
    int visits = 400'000;
    int procedures = 800'000;
    int prescriptions = 200'000;
    /// Material billed on its own (ZULP/ZUM) at a third of the visits, one item or now and then two.
    double visits_with_material = 1.0 / 3;
    /// Vaccinations and sick-leave certificates per thousand patients, as a general practice keeps them.
    int vaccinations_per_thousand = 240;
    int sick_leaves_per_thousand = 100;
    /// Visits of one patient with a long history, among the others.
    int busiest_patient_visits = 900;
    /// The codebooks as the insurers and the agency ship them.
    int diagnoses = 15'000;
    int procedure_codes = 5'000;
    int drugs = 60'000;
    /// Diary entries, some seventy a working day in the weeks around today.
    int diary_entries = 5'500;
};

struct ReferencePractice {
    std::string database;
    std::int64_t busiest_patient_id = 0;
};

/// Creates a migrated database on `server` and fills it with a practice of some years: patients with valid birth
/// numbers and the usual insurers, their visits with record texts and diagnoses, the procedures billed at them and
/// the prescriptions written, one item each, the material billed, the vaccinations and the sick-leave certificates
/// (a few still running); the codebooks of diagnoses, procedures and drugs, and a diary of the weeks
/// around today. The same size on the same day gives the same rows every time.
ReferencePractice generate_reference_practice(test::DatabaseServer& server, const PracticeSize& size = {});

/// Receipts of some years at the practice's workplace, spread over its patients, a few waiting for their code. The
/// receipt tables must exist.
void add_receipts(const Db& db, int receipts);

}  // namespace talvoran::bench
