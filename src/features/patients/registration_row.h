#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "records/record.h"

namespace talvoran::patients {

/// A period in which the patient is registered at a workplace and billed to the insurer as a capitation. `dpob`,
/// `drok` and `dcid` mark the batch that billed it.
struct RegistrationRow {
    std::int64_t id = 0;
    std::int64_t patient_id = 0;
    std::int64_t workplace_id = 1;
    std::string registration_date;
    std::string termination_date;
    std::string dpob;
    std::string drok;
    std::string dcid;

    void describe(Fields& f) {
        f.record("RegistrationRow");
        f.field("id", id);
        f.field("patientId", patient_id);
        f.field("workplaceId", workplace_id);
        f.field("registrationDate", registration_date);
        f.field("terminationDate", termination_date);
        f.field("dpob", dpob);
        f.field("drok", drok);
        f.field("dcid", dcid);
    }
};

inline constexpr std::string_view registration_select =
    "SELECT CAST(id AS SIGNED) AS id, CAST(COALESCE(pacient_id, 0) AS SIGNED) AS patient_id, "
    "CAST(COALESCE(pracoviste_id, 1) AS SIGNED) AS workplace_id, "
    "COALESCE(DATE_FORMAT(datum_registrace, '%d.%m.%Y'), '') AS registration_date, "
    "COALESCE(DATE_FORMAT(datum_ukonceni_registrace, '%d.%m.%Y'), '') AS termination_date, "
    "COALESCE(dpob, '') AS dpob, IF(drok IS NOT NULL, CAST(drok AS CHAR), '') AS drok, "
    "IF(dcid IS NOT NULL, CAST(dcid AS CHAR), '') AS dcid FROM registrace_kapitace";

/// The patient's registrations, the earliest first and those without a first day last.
std::vector<RegistrationRow> load_registrations(const Db& db, std::int64_t patient_id);

}  // namespace talvoran::patients
