/*
 * Holds the part of a certificate that the form's input and the stored record have in common, and
 * lists it once for both. Each of them derives from SickLeaveFields and calls each from its own
 * describe, which adds its own members before and after. Dates and times are texts, so an empty
 * text stands for no value. A new field needs a member, a line in each at the right place, and a
 * column in sick_leave_select.
 */
#pragma once

#include <string>

namespace talvoran::sick_leave {

/// The certificate's own fields, from `decisionNumber` to `hospitalizationTo`, which the stored certificate and the
/// form's input share.
struct SickLeaveFields {
    std::string decision_number;
    // "D", "M" and "N" change the wording of the labels in service_actions.cpp; a stored NULL is
    // read as "standard".
    std::string pn_type;
    std::string issue_date;
    // In a loaded record dates have the form dd.mm.yyyy; in the form's input they are whatever was
    // typed.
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
    // A stored NULL is read as "101", but an empty text stays empty. The country codes differ:
    // there both become "CZ".
    std::string insurance_admin;
    std::string identifier_type;
    std::string care_reason;
    std::string disease_type;
    // The flags need their initial value, since a plain bool member would otherwise start out
    // indeterminate, while texts start empty by themselves.
    bool work_injury = false;
    bool other_person_injury = false;
    bool alcohol = false;
    bool support_period_credit = false;
    std::string address_street;
    // Joined with address_co by a slash in the record's stay_address: "12" and "3" give "12/3",
    // and one alone stands without a slash.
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
    // The four times are loaded as HH:MM, without seconds, and are empty when not set.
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
    // This flag and those for regime violation, taken-over care, handed-over care and
    // hospitalization are derived from text when loaded; the other flags are read directly with
    // NULL as false.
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

    /// Calls `add(key, member)` for every field, in the order of the array form.
    template <class Add>
    void each(Add&& add) {
        // The callback gets a mutable reference to either a text or a bool, so it must accept
        // both. It is called as an ordinary lvalue and not forwarded, because the same callback
        // serves all the calls. Moving a line changes the order for the input and the record
        // alike.
        add("decisionNumber", decision_number);
        add("pnType", pn_type);
        add("issueDate", issue_date);
        add("fromDate", from_date);
        add("toDate", to_date);
        add("terminatedDate", terminated_date);
        add("confirmedDate", confirmed_date);
        add("confirmedAsOfDate", confirmed_as_of_date);
        add("checkupDate", checkup_date);
        add("checkupNote", checkup_note);
        add("diagnosisEntry", diagnosis_entry);
        add("diagnosisFinal", diagnosis_final);
        add("diagnosisChange", diagnosis_change);
        add("diagnosisChangeDate", diagnosis_change_date);
        add("sszCode", ssz_code);
        add("insuranceAdmin", insurance_admin);
        add("identifierType", identifier_type);
        add("careReason", care_reason);
        add("diseaseType", disease_type);
        add("workInjury", work_injury);
        add("otherPersonInjury", other_person_injury);
        add("alcohol", alcohol);
        add("supportPeriodCredit", support_period_credit);
        add("addressStreet", address_street);
        add("addressCp", address_cp);
        add("addressCo", address_co);
        add("addressCity", address_city);
        add("addressZip", address_zip);
        add("addressCountry", address_country);
        add("addressSupplement", address_supplement);
        add("patientPhone", patient_phone);
        add("patientEmail", patient_email);
        add("walksFrom", walks_from);
        add("walksTo", walks_to);
        add("morningFrom", morning_from);
        add("morningTo", morning_to);
        add("afternoonFrom", afternoon_from);
        add("afternoonTo", afternoon_to);
        add("walksIndividual", walks_individual);
        add("walksChangeMode", walks_change_mode);
        add("employerName", employer_name);
        add("employerVs", employer_vs);
        // Belongs to the employer's group although its key lacks the prefix; it is stored as
        // zamestnani_profese.
        add("profession", profession);
        add("employerStreet", employer_street);
        add("employerCp", employer_cp);
        add("employerCo", employer_co);
        add("employerCity", employer_city);
        add("employerZip", employer_zip);
        add("employerCountry", employer_country);
        add("employerSupplement", employer_supplement);
        add("stayChange", stay_change);
        add("stayChangeFrom", stay_change_from);
        add("stayChangeTo", stay_change_to);
        add("regimeViolation", regime_violation);
        add("regimeViolationNote", regime_violation_note);
        add("takenOverCare", taken_over_care);
        add("takenOverDate", taken_over_date);
        add("takenOverFromName", taken_over_from_name);
        add("takenOverFromIcpe", taken_over_from_icpe);
        add("handedOverCare", handed_over_care);
        add("handedOverDate", handed_over_date);
        add("hospitalizationChange", hospitalization_change);
        add("hospitalizationFrom", hospitalization_from);
        add("hospitalizationTo", hospitalization_to);
    }
};

}  // namespace talvoran::sick_leave
