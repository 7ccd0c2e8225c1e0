#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.h"

namespace talvoran::sick_leave {

/// A certificate as the form sends it. Texts come as typed; the save trims and converts them.
struct SavePatientSickLeaveInput {
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::optional<std::int64_t> workplace_id;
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
    bool is_terminated = false;
    bool sent_to_cssz = false;
    std::string communication_log;
    std::string notes;
    std::optional<std::string> actor_username;

    void describe(Fields& f) {
        f.record("SavePatientSickLeaveInput");
        f.defaulted("id", id);
        f.required("patientId", patient_id);
        f.defaulted("workplaceId", workplace_id);
        f.defaulted("decisionNumber", decision_number);
        f.defaulted("pnType", pn_type);
        f.defaulted("issueDate", issue_date);
        f.defaulted("fromDate", from_date);
        f.defaulted("toDate", to_date);
        f.defaulted("terminatedDate", terminated_date);
        f.defaulted("confirmedDate", confirmed_date);
        f.defaulted("confirmedAsOfDate", confirmed_as_of_date);
        f.defaulted("checkupDate", checkup_date);
        f.defaulted("checkupNote", checkup_note);
        f.defaulted("diagnosisEntry", diagnosis_entry);
        f.defaulted("diagnosisFinal", diagnosis_final);
        f.defaulted("diagnosisChange", diagnosis_change);
        f.defaulted("diagnosisChangeDate", diagnosis_change_date);
        f.defaulted("sszCode", ssz_code);
        f.defaulted("insuranceAdmin", insurance_admin);
        f.defaulted("identifierType", identifier_type);
        f.defaulted("careReason", care_reason);
        f.defaulted("diseaseType", disease_type);
        f.defaulted("workInjury", work_injury);
        f.defaulted("otherPersonInjury", other_person_injury);
        f.defaulted("alcohol", alcohol);
        f.defaulted("supportPeriodCredit", support_period_credit);
        f.defaulted("addressStreet", address_street);
        f.defaulted("addressCp", address_cp);
        f.defaulted("addressCo", address_co);
        f.defaulted("addressCity", address_city);
        f.defaulted("addressZip", address_zip);
        f.defaulted("addressCountry", address_country);
        f.defaulted("addressSupplement", address_supplement);
        f.defaulted("patientPhone", patient_phone);
        f.defaulted("patientEmail", patient_email);
        f.defaulted("walksFrom", walks_from);
        f.defaulted("walksTo", walks_to);
        f.defaulted("morningFrom", morning_from);
        f.defaulted("morningTo", morning_to);
        f.defaulted("afternoonFrom", afternoon_from);
        f.defaulted("afternoonTo", afternoon_to);
        f.defaulted("walksIndividual", walks_individual);
        f.defaulted("walksChangeMode", walks_change_mode);
        f.defaulted("employerName", employer_name);
        f.defaulted("employerVs", employer_vs);
        f.defaulted("profession", profession);
        f.defaulted("employerStreet", employer_street);
        f.defaulted("employerCp", employer_cp);
        f.defaulted("employerCo", employer_co);
        f.defaulted("employerCity", employer_city);
        f.defaulted("employerZip", employer_zip);
        f.defaulted("employerCountry", employer_country);
        f.defaulted("employerSupplement", employer_supplement);
        f.defaulted("stayChange", stay_change);
        f.defaulted("stayChangeFrom", stay_change_from);
        f.defaulted("stayChangeTo", stay_change_to);
        f.defaulted("regimeViolation", regime_violation);
        f.defaulted("regimeViolationNote", regime_violation_note);
        f.defaulted("takenOverCare", taken_over_care);
        f.defaulted("takenOverDate", taken_over_date);
        f.defaulted("takenOverFromName", taken_over_from_name);
        f.defaulted("takenOverFromIcpe", taken_over_from_icpe);
        f.defaulted("handedOverCare", handed_over_care);
        f.defaulted("handedOverDate", handed_over_date);
        f.defaulted("hospitalizationChange", hospitalization_change);
        f.defaulted("hospitalizationFrom", hospitalization_from);
        f.defaulted("hospitalizationTo", hospitalization_to);
        f.defaulted("isTerminated", is_terminated);
        f.defaulted("sentToCssz", sent_to_cssz);
        f.defaulted("communicationLog", communication_log);
        f.defaulted("notes", notes);
        f.defaulted("actorUsername", actor_username);
    }
};

struct CsszEpnServiceRequestInput {
    std::int64_t patient_id = 0;
    std::optional<std::int64_t> sick_leave_id;
    std::string service_action;
    std::optional<std::string> override_decision_number;
    std::optional<std::string> actor_username;

    void describe(Fields& f) {
        f.record("CsszEpnServiceRequestInput");
        f.required("patientId", patient_id);
        f.defaulted("sickLeaveId", sick_leave_id);
        f.required("serviceAction", service_action);
        f.defaulted("overrideDecisionNumber", override_decision_number);
        f.defaulted("actorUsername", actor_username);
    }
};

struct BulkExtendSickLeavesInput {
    /// Empty means every running certificate.
    std::vector<std::int64_t> sick_leave_ids;
    std::string confirmed_date;
    std::string confirmed_as_of_date;
    std::optional<std::string> actor_username;

    void describe(Fields& f) {
        f.record("BulkExtendSickLeavesInput");
        f.defaulted("sickLeaveIds", sick_leave_ids);
        f.defaulted("confirmedDate", confirmed_date);
        f.defaulted("confirmedAsOfDate", confirmed_as_of_date);
        f.defaulted("actorUsername", actor_username);
    }
};

}  // namespace talvoran::sick_leave
