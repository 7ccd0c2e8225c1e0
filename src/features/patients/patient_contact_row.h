#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "records/record.h"

namespace talvoran::patients {

/// A relative, a legal representative or another person close to the patient.
struct PatientContactRow {
    std::int64_t id = 0;
    std::int64_t patient_id = 0;
    std::string last_name;
    std::string first_name;
    std::string relationship;
    std::string street;
    std::string city;
    std::string zip;
    std::string phone;
    std::string email;
    std::string status;

    void describe(Fields& f) {
        f.record("PatientContactRow");
        f.field("id", id);
        f.field("patientId", patient_id);
        f.field("lastName", last_name);
        f.field("firstName", first_name);
        f.field("relationship", relationship);
        f.field("street", street);
        f.field("city", city);
        f.field("zip", zip);
        f.field("phone", phone);
        f.field("email", email);
        f.field("status", status);
    }
};

inline constexpr std::string_view patient_contact_select =
    "SELECT CAST(id AS SIGNED) AS id, CAST(COALESCE(pacient_id, 0) AS SIGNED) AS patient_id, "
    "COALESCE(prijmeni, '') AS last_name, COALESCE(jmeno, '') AS first_name, COALESCE(vztah, '') AS relationship, "
    "COALESCE(ulice, '') AS street, COALESCE(obec, '') AS city, COALESCE(psc, '') AS zip, "
    "COALESCE(telefon, '') AS phone, COALESCE(email, '') AS email, COALESCE(status, 'Aktivní') AS status "
    "FROM pacient_kontakty";

/// In the order they were added.
std::vector<PatientContactRow> load_patient_contacts(const Db& db, std::int64_t patient_id);

}  // namespace talvoran::patients
