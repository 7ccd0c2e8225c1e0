#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/db.h"
#include "records/record.h"

namespace talvoran::vaccinations {

/// One vaccination of a patient.
struct VaccinationRow {
    std::int64_t id = 0;
    std::int64_t workplace_id = 1;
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
