#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call.h"
#include "records/record.h"

// The patient's medication record as the agency keeps it, beside the practice's own prescriptions. Nothing is stored.
namespace talvoran::drug_agency {

struct MedicationRecordQueryInput {
    std::int64_t patient_id = 0;
    std::string identification_mode;
    std::string id_card_number;
    std::string first_name;
    std::string last_name;
    std::string birth_date;
    std::string street;
    std::string city;
    std::string zip;
    std::int32_t months_back = 0;
    std::optional<std::string> actor_username;
    std::optional<bool> include_demo_samples;

    void describe(Fields& f);
};

struct SuklMedicationRecordItem {
    std::string id_sukl;
    std::string issue_date;
    std::string dispense_date;
    std::string status_sukl;
    std::string sukl_code;
    std::string drug_name;
    std::string strength;
    std::string form;
    std::string package;
    std::string active_substance;
    std::string atc7;
    std::string atc5;
    std::string atc_group_name;
    std::int32_t quantity = 1;
    std::int32_t dispensed_quantity = 0;
    std::string dosage;
    std::string prescribing_doctor;
    std::string prescribing_facility;
    std::string prescribing_icz;
    std::string dispensing_pharmacy;
    bool is_own_facility = false;

    void describe(Fields& f);
};

struct SuklMedicationRecordResult {
    std::string queried_at;
    std::string erp_mode;
    std::string endpoint_url;
    std::string identification_mode;
    std::string identification_summary;
    std::string patient_birth_date_cz;
    bool rob_verified = false;
    std::string live_sukl_status;
    std::string live_sukl_message;
    std::string date_from;
    std::string date_to;
    std::int32_t months_back = 24;
    std::vector<SuklMedicationRecordItem> items;
    std::string soap_log;

    void describe(Fields& f);
};

/// The trimmed dosage, or "Dle rozpisu lékaře".
std::string default_sukl_dosage_text(std::string_view dosage);

/// What the drug codebook knows of a code.
struct CodebookDrug {
    std::string name;
    std::string strength;
    std::string form;
    std::string package;
    std::string atc;
    std::string substances;
};
/// The codebook's drugs among these codes, read at once.
using CodebookLookup = std::function<std::map<std::string, CodebookDrug>(const std::vector<std::string>& codes)>;

/// One row per prescription of the agency's answer, in its order.
std::vector<SuklMedicationRecordItem> rows_from_answer(std::string_view answer, std::string_view date_to,
                                                       std::string_view doctor_code, std::string_view practice_icz,
                                                       const CodebookLookup& lookup);

SuklMedicationRecordResult get_patient_medication_record_sukl(Call& call, MedicationRecordQueryInput input);

}  // namespace talvoran::drug_agency
