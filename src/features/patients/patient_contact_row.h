/*
 * Pairs the row type for a patient's contact with the select that fills it. The select lists its
 * columns in the order in which describe names the fields, and it stops at the table name, so a
 * condition and an order can be appended.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "features/patients/patient_contact_fields.h"
#include "records/record.h"

namespace talvoran::patients {

/// A relative, a legal representative or another person close to the patient.
struct PatientContactRow : PatientContactFields {
    std::int64_t id = 0;
    std::int64_t patient_id = 0;

    void describe(Fields& f) {
        f.record("PatientContactRow");
        f.field("id", id);
        f.field("patientId", patient_id);
        // A field added to the shared each appears here too, after patientId; the select's column
        // list is separate and has to be extended with it.
        PatientContactFields::each([&](std::string_view key, auto& member) { f.field(key, member); });
    }
};

// A null status reads as 'Aktivní', while an empty one stays empty.
inline constexpr std::string_view patient_contact_select =
    "SELECT CAST(id AS SIGNED) AS id, CAST(COALESCE(pacient_id, 0) AS SIGNED) AS patient_id, "
    "COALESCE(prijmeni, '') AS last_name, COALESCE(jmeno, '') AS first_name, COALESCE(vztah, '') AS relationship, "
    "COALESCE(ulice, '') AS street, COALESCE(obec, '') AS city, COALESCE(psc, '') AS zip, "
    "COALESCE(telefon, '') AS phone, COALESCE(email, '') AS email, COALESCE(status, 'Aktivní') AS status "
    "FROM pacient_kontakty";

/// In the order they were added.
std::vector<PatientContactRow> load_patient_contacts(const Db& db, std::int64_t patient_id);

}  // namespace talvoran::patients
