#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/db.h"
#include "features/vaccinations/vaccination_fields.h"
#include "records/record.h"

namespace talvoran::vaccinations {

/// One vaccination of a patient.
struct VaccinationRow : VaccinationFields {
    std::int64_t id = 0;
    std::int64_t workplace_id = 1;
    std::string insurance_code;
    std::string date;
    std::string isin_doc_id;
    bool sent_to_isin = false;
    std::string note;
    std::string communication_log;

    void describe(Fields& f);
};

/// "SELECT … FROM ockovani_isin", for a list and for one vaccination alike.
extern const std::string_view vaccination_select;

/// Newest first.
std::vector<VaccinationRow> load_patient_vaccinations(const Db& db, std::int64_t patient_id);

}  // namespace talvoran::vaccinations
