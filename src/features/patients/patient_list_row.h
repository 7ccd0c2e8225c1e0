/*
 * Carries one line of the patient list from the query to the page. `describe` binds each member to
 * its key, so the same struct serves both for reading the row and for sending it. The card's state
 * takes two members: the stored text comes from the database, and the flag that the page gets is
 * derived from it.
 */
#pragma once

#include <cstdint>
#include <string>

#include "records/record.h"

namespace talvoran::patients {

/// One patient of the register's list, with the counts of the records on the card.
struct PatientListRow {
    std::int64_t id = 0;
    std::string first_name;
    std::string last_name;
    std::string title_before;
    std::string title_after;
    std::string birth_number;
    std::string birth_date;
    std::string sex;
    std::string insurance_code;
    std::string street;
    std::string city;
    std::string zip;
    std::string phone;
    std::string email;
    std::string allergies;
    std::string blood_group;
    bool in_waiting_room = false;
    std::string last_visit;
    std::int64_t workplace_id = 0;
    // Holds this default until the code that reads the row sets it from `card_state`, as the query
    // gives it no value.
    bool active_card = true;
    bool irregular_care = false;
    std::string note;
    // Zero is also right for a patient without a row in `pacienti_pocty`, where those with nothing
    // counted are left out.
    std::int64_t visit_count = 0;
    std::int64_t procedure_count = 0;
    std::int64_t zulp_count = 0;
    std::int64_t prescription_count = 0;
    std::int64_t vaccination_count = 0;
    std::int64_t sick_leave_count = 0;
    // Not among the counts kept in `pacienti_pocty`, whose only sick-leave figure is the total.
    std::int64_t active_sick_leave_count = 0;
    /// The stored card state, from which `active_card` follows.
    std::string card_state;

    void describe(Fields& f) {
        f.record("PatientListRow");
        f.field("id", id);
        f.field("firstName", first_name);
        f.field("lastName", last_name);
        f.field("titleBefore", title_before);
        f.field("titleAfter", title_after);
        f.field("birthNumber", birth_number);
        f.field("birthDate", birth_date);
        f.field("sex", sex);
        f.field("insuranceCode", insurance_code);
        f.field("street", street);
        f.field("city", city);
        f.field("zip", zip);
        f.field("phone", phone);
        f.field("email", email);
        f.field("allergies", allergies);
        f.field("bloodGroup", blood_group);
        f.field("inWaitingRoom", in_waiting_room);
        f.field("lastVisit", last_visit);
        f.field("workplaceId", workplace_id);
        // Marked as without a column, so the query has none to offer under this key.
        f.field("activeCard", active_card).no_column();
        f.field("irregularCare", irregular_care);
        f.field("note", note);
        f.field("visitCount", visit_count);
        f.field("procedureCount", procedure_count);
        f.field("zulpCount", zulp_count);
        f.field("prescriptionCount", prescription_count);
        f.field("vaccinationCount", vaccination_count);
        f.field("sickLeaveCount", sick_leave_count);
        f.field("activeSickLeaveCount", active_sick_leave_count);
        // The reverse of `activeCard`: read from the column `aktivni_stav`, with no key of its own
        // for the page.
        f.column_only("aktivni_stav", card_state);
    }
};

}  // namespace talvoran::patients
