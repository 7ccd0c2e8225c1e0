/*
 * Declares the home-visit trip as it is read, as it is listed and as it is saved, with the
 * functions that work on it. HomeVisitTrip is filled from a database row and completed with
 * derived values, while SaveHomeVisitTripInput carries what a form sends and doubles as the record
 * of what the station had read. Each type's describe ties its members to outside names, so a
 * renamed field also touches the queries and the list of compared fields.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "records/record.h"

namespace talvoran::invoices {

// One trip together with the patient details shown beside it. Missing text arrives as an empty
// string, not as null; only patient_id can be absent, for a trip without a patient.
struct HomeVisitTrip {
    std::int64_t id = 0;
    std::string legacy_id;
    std::optional<std::int64_t> patient_id;
    std::string patient_legacy_id;
    std::string patient_label;
    std::string patient_street;
    std::string patient_city;
    std::string patient_zip;
    std::string insurance_code;
    std::int32_t workplace_id = 1;
    // The date is formatted as year-month-day and the time as hours:minutes:seconds, and each is
    // empty when the row has none.
    std::string date;
    std::string time;
    std::string worker;
    std::int32_t km = 0;
    std::string from_street;
    std::string from_city;
    std::string from_zip;
    std::string to_street;
    std::string to_city;
    std::string to_zip;
    bool bill_to_insurance = true;
    std::string notes;
    std::string billing_status;
    // Kept as text so that a trip outside a batch can show an empty value instead of a zero.
    std::string batch_year;
    std::string batch_number;
    // What the label and the patient's identifier are made of.
    std::string stored_patient_legacy_id;
    std::string last_name;
    std::string first_name;
    std::string birth_number;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("legacyId", legacy_id);
        f.field("patientId", patient_id);
        // No column feeds this field or the label; they stay empty until the trip's derived values
        // are filled in after the row is read.
        f.field("patientLegacyId", patient_legacy_id).no_column();
        f.field("patientLabel", patient_label).no_column();
        f.field("patientStreet", patient_street);
        f.field("patientCity", patient_city);
        f.field("patientZip", patient_zip);
        f.field("insuranceCode", insurance_code);
        f.field("workplaceId", workplace_id);
        // The query names this column date_iso and the next one time_str, so both need their
        // column given explicitly.
        f.field("date", date).column("date_iso");
        f.field("time", time).column("time_str");
        f.field("worker", worker);
        f.field("km", km);
        f.field("fromStreet", from_street);
        f.field("fromCity", from_city);
        f.field("fromZip", from_zip);
        f.field("toStreet", to_street);
        f.field("toCity", to_city);
        f.field("toZip", to_zip);
        f.field("billToInsurance", bill_to_insurance);
        f.field("notes", notes);
        f.field("billingStatus", billing_status);
        f.field("batchYear", batch_year);
        f.field("batchNumber", batch_number);
        // These four are read from the row as raw material for the derived fields. The column
        // patient_legacy_id belongs here and not to the field patientLegacyId, which may hold a
        // fallback instead.
        f.column_only("patient_legacy_id", stored_patient_legacy_id);
        f.column_only("patient_last_name", last_name);
        f.column_only("patient_first_name", first_name);
        f.column_only("patient_birth_number", birth_number);
    }
};

// The trips with what their form needs to offer. The worker suggestions are sorted and free of
// duplicates, ns_procedure_codes has at least one entry, and the clinic's address is empty where
// its settings are missing or unreadable.
struct HomeVisitTripList {
    std::vector<HomeVisitTrip> trips;
    std::vector<std::string> worker_suggestions;
    std::vector<std::string> ns_procedure_codes;
    std::string clinic_street;
    std::string clinic_city;
    std::string clinic_zip;

    void describe(Fields& f) {
        f.field("trips", trips);
        f.field("workerSuggestions", worker_suggestions);
        f.field("nsProcedureCodes", ns_procedure_codes);
        f.field("clinicStreet", clinic_street);
        f.field("clinicCity", clinic_city);
        f.field("clinicZip", clinic_zip);
    }
};

struct SaveHomeVisitTripInput {
    // Absent or below 1 creates a trip; a positive value updates that one.
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> patient_id;
    std::optional<std::string> patient_legacy_id;
    std::string patient_label;
    // On an update, an absent or blank code keeps the stored procedure, so this field can't be
    // used to clear it.
    std::optional<std::string> procedure_legacy_id;
    std::int32_t workplace_id = 1;
    std::string insurance_code;
    // Typed text, parsed during the save; a date or a time that can't be read is stored as missing
    // and raises no error of its own.
    std::string date;
    std::string time;
    std::int32_t km = 0;
    std::string worker;
    std::string from_city;
    std::string from_street;
    std::string from_zip;
    std::string to_city;
    std::string to_street;
    std::string to_zip;
    std::string notes;
    bool bill_to_insurance = true;
    // Counts only when an existing trip is updated. Absent leaves the billing columns as they are,
    // while an empty string clears them.
    std::optional<std::string> billing_status;

    void describe(Fields& f) {
        f.record("SaveHomeVisitTripInput");
        f.optional("id", id);
        f.optional("patientId", patient_id);
        f.defaulted("patientLegacyId", patient_legacy_id);
        f.defaulted("patientLabel", patient_label);
        f.defaulted("procedureLegacyId", procedure_legacy_id);
        f.required("workplaceId", workplace_id);
        f.required("insuranceCode", insurance_code);
        f.required("date", date);
        f.required("time", time);
        f.required("km", km);
        f.required("worker", worker);
        f.required("fromCity", from_city);
        f.required("fromStreet", from_street);
        f.required("fromZip", from_zip);
        f.required("toCity", to_city);
        f.required("toStreet", to_street);
        f.required("toZip", to_zip);
        f.required("notes", notes);
        f.required("billToInsurance", bill_to_insurance);
        f.defaulted("billingStatus", billing_status);
    }
};

/// "Novák Jan, 780121/1234": a bare ten-digit birth number gets its slash.
std::string trip_patient_label(std::string_view last_name, std::string_view first_name, std::string_view birth_number);
/// The codes of the setting, cut at commas, semicolons and white space; "01150" when there are none.
std::vector<std::string> home_visit_procedure_codes(std::string_view setting);

// Reads all trips, ordered by date, then time, then identifier. Trouble with the suggestions or
// the settings doesn't stop the list, but trouble with the trips does.
HomeVisitTripList get_home_visit_trips(Call& call);
/// `read` is the trip as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
HomeVisitTrip save_home_visit_trip(Call& call, const SaveHomeVisitTripInput& input,
                                   const std::optional<SaveHomeVisitTripInput>& read);
bool delete_home_visit_trip(Call& call, std::int64_t trip_id);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& trip_compared_fields();

}  // namespace talvoran::invoices
