#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "db/compared_save.h"
#include "features/vaccinations/vaccination_fields.h"
#include "features/vaccinations/vaccination_row.h"
#include "records/record.h"

namespace talvoran::vaccinations {

struct SavePatientVaccinationInput : VaccinationFields {
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::optional<std::int64_t> workplace_id;
    std::string insurance_code;
    std::string date;
    std::string note;

    void describe(Fields& f);
};

/// Fails with "Chyba při načtení záznamu očkování #{}: " and the cause.
VaccinationRow load_vaccination(const Db& db, std::int64_t id);

/// A code beginning "TET", or a name that holds "TETAN".
bool is_tetanus_dose(std::string_view vaccine_code, std::string_view vaccine_name);

/// `read` is the dose as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
VaccinationRow save_patient_vaccination(Call& call, const SavePatientVaccinationInput& input,
                                        const std::optional<SavePatientVaccinationInput>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& vaccination_compared_fields();

}  // namespace talvoran::vaccinations
