#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "features/vaccinations/vaccination_row.h"
#include "records/record.h"

namespace talvoran::vaccinations {

struct SavePatientVaccinationInput {
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::optional<std::int64_t> workplace_id;
    std::string insurance_code;
    std::string date;
    std::string vaccine_code;
    std::string sukl_code;
    std::string vaccine_name;
    std::string batch;
    std::string expiration;
    std::int64_t dose_order = 1;
    std::string route;
    std::string site_and_disease;
    std::string vaccination_type;
    bool self_payer = false;
    std::string next_date_from;
    std::string next_date_to;
    std::string note;

    void describe(Fields& f);
};

/// Fails with "Chyba při načtení záznamu očkování #{}: " and the cause.
VaccinationRow load_vaccination(const Db& db, std::int64_t id);

/// A code beginning "TET", or a name that holds "TETAN".
bool is_tetanus_dose(std::string_view vaccine_code, std::string_view vaccine_name);

VaccinationRow save_patient_vaccination(Call& call, const SavePatientVaccinationInput& input);

}  // namespace talvoran::vaccinations
