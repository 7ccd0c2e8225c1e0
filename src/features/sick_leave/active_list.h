#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/call.h"
#include "records/record.h"

namespace talvoran::sick_leave {

/// A running certificate beside its patient.
struct ActiveSickLeaveRow {
    std::int64_t id = 0;
    std::int64_t patient_id = 0;
    std::string patient_last_name;
    std::string patient_first_name;
    std::string patient_birth_number;
    std::int64_t workplace_id = 1;
    std::string decision_number;
    std::string pn_type;
    std::string issue_date;
    std::string from_date;
    std::string confirmed_date;
    std::string confirmed_as_of_date;
    std::string checkup_date;
    std::string diagnosis_entry;
    std::string diagnosis_change;
    bool sent_to_cssz = false;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("patientId", patient_id);
        f.field("patientLastName", patient_last_name);
        f.field("patientFirstName", patient_first_name);
        f.field("patientBirthNumber", patient_birth_number);
        f.field("workplaceId", workplace_id);
        f.field("decisionNumber", decision_number);
        f.field("pnType", pn_type);
        f.field("issueDate", issue_date);
        f.field("fromDate", from_date);
        f.field("confirmedDate", confirmed_date);
        f.field("confirmedAsOfDate", confirmed_as_of_date);
        f.field("checkupDate", checkup_date);
        f.field("diagnosisEntry", diagnosis_entry);
        f.field("diagnosisChange", diagnosis_change);
        f.field("sentToCssz", sent_to_cssz);
    }
};

/// Sent, not ended, with no last day and not cancelled; by patient, a patient's newest first.
std::vector<ActiveSickLeaveRow> load_active_sick_leaves(const Db& db);

std::vector<ActiveSickLeaveRow> get_active_sick_leaves(Call& call);

/// Only a certificate of that patient; one that is gone already is no failure.
void delete_patient_sick_leave(Call& call, std::int64_t patient_id, std::int64_t sick_leave_id);

}  // namespace talvoran::sick_leave
