/*
 * Defines the inputs of the sick-leave commands and, through describe, the keys under which their
 * members are read. The certificate's own fields are inherited from SickLeaveFields and registered
 * by its each, so the form and the stored record share one list.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/sick_leave/sick_leave_fields.h"
#include "records/record.h"

namespace talvoran::sick_leave {

/// A certificate as the form sends it. Texts come as typed; the save trims and converts them.
struct SavePatientSickLeaveInput : SickLeaveFields {
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::optional<std::int64_t> workplace_id;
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
        // The callback is generic because each hands over both texts and flags. Its place between
        // workplaceId and isTerminated fixes where the shared fields stand in the order of
        // registration.
        each([&](std::string_view key, auto& member) { f.defaulted(key, member); });
        f.defaulted("isTerminated", is_terminated);
        f.defaulted("sentToCssz", sent_to_cssz);
        f.defaulted("communicationLog", communication_log);
        f.defaulted("notes", notes);
        f.defaulted("actorUsername", actor_username);
    }
};

// The request of execute_cssz_epn_service. The action decides which members count: a configuration
// query uses neither patient nor certificate, a take-over needs override_decision_number, and the
// other actions need a positive sick_leave_id whose row belongs to patient_id.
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

// No key is registered as required here, unlike in the other two inputs, so an input without ids
// is accepted and has the meaning given below.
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
