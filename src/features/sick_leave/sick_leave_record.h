#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "records/record.h"

namespace talvoran::sick_leave {

/// One sick-leave certificate as it is stored.
struct SickLeaveRecord {
    std::int64_t id = 0;
    std::int64_t workplace_id = 1;
    std::string decision_number;
    std::string pn_type;
    std::string issue_date;
    std::string from_date;
    std::string to_date;
    std::string terminated_date;
    std::string confirmed_date;
    std::string confirmed_as_of_date;
    std::string checkup_date;
    std::string checkup_note;
    std::string diagnosis_entry;
    std::string diagnosis_final;
    std::string diagnosis_change;
    std::string diagnosis_change_date;
    std::string ssz_code;
    std::string insurance_admin;
    std::string identifier_type;
    std::string care_reason;
    std::string disease_type;
    bool work_injury = false;
    bool other_person_injury = false;
    bool alcohol = false;
    bool support_period_credit = false;
    std::string address_street;
    std::string address_cp;
    std::string address_co;
    std::string address_city;
    std::string address_zip;
    std::string address_country;
    std::string address_supplement;
    std::string patient_phone;
    std::string patient_email;
    std::string walks_from;
    std::string walks_to;
    std::string morning_from;
    std::string morning_to;
    std::string afternoon_from;
    std::string afternoon_to;
    bool walks_individual = false;
    std::string walks_change_mode;
    std::string employer_name;
    std::string employer_vs;
    std::string profession;
    std::string employer_street;
    std::string employer_cp;
    std::string employer_co;
    std::string employer_city;
    std::string employer_zip;
    std::string employer_country;
    std::string employer_supplement;
    bool stay_change = false;
    std::string stay_change_from;
    std::string stay_change_to;
    bool regime_violation = false;
    std::string regime_violation_note;
    bool taken_over_care = false;
    std::string taken_over_date;
    std::string taken_over_from_name;
    std::string taken_over_from_icpe;
    bool handed_over_care = false;
    std::string handed_over_date;
    bool hospitalization_change = false;
    std::string hospitalization_from;
    std::string hospitalization_to;
    std::string issued_by_icpe;
    std::string issued_by_name;
    std::string stay_address;
    std::string walks_info;
    bool is_terminated = false;
    bool sent_to_cssz = false;
    std::string communication_log;
    std::string notes;

    void describe(Fields& f);
};

/// "SELECT … FROM neschopenky": the one reading of a certificate, by id or by patient.
extern const std::string_view sick_leave_select;

/// Fails with "Chyba při načtení záznamu neschopenky #…: " and the cause, also when no certificate has the id.
SickLeaveRecord load_sick_leave(const Db& db, std::int64_t id);

/// Newest issue first, else newest start of incapacity.
std::vector<SickLeaveRecord> load_patient_sick_leaves(const Db& db, std::int64_t patient_id);

}  // namespace talvoran::sick_leave
