#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "records/record.h"

namespace talvoran::patients {

/// The sixteen teeth of a line in chart order: the left ones 8 to 1, then the right ones 1 to 8. These names, and
/// only these, are the columns of `zubni_kriz` that a mark is written to.
inline constexpr std::array<std::string_view, 16> tooth_columns{"za8", "za7", "za6", "za5", "za4", "za3", "za2", "za1",
                                                                "zb1", "zb2", "zb3", "zb4", "zb5", "zb6", "zb7", "zb8"};

/// One line (jaw) of one of the patient's dental crosses, a mark per tooth.
struct DentalCrossRow {
    std::int64_t id = 0;
    std::int64_t patient_id = 0;
    std::int64_t kriz = 1;
    std::int64_t line = 1;
    std::array<std::string, 16> teeth;

    void describe(Fields& f) {
        f.record("DentalCrossRow");
        f.field("id", id);
        f.field("patientId", patient_id);
        f.field("kriz", kriz);
        f.field("line", line);
        for (std::size_t i = 0; i < teeth.size(); ++i) f.field(tooth_columns[i], teeth[i]);
    }
};

inline constexpr std::string_view dental_cross_select =
    "SELECT CAST(id AS SIGNED) AS id, CAST(COALESCE(pacient_id, 0) AS SIGNED) AS patient_id, "
    "CAST(COALESCE(kriz, 1) AS SIGNED) AS kriz, CAST(COALESCE(line, 1) AS SIGNED) AS line, "
    "COALESCE(za8, '') AS za8, COALESCE(za7, '') AS za7, COALESCE(za6, '') AS za6, COALESCE(za5, '') AS za5, "
    "COALESCE(za4, '') AS za4, COALESCE(za3, '') AS za3, COALESCE(za2, '') AS za2, COALESCE(za1, '') AS za1, "
    "COALESCE(zb1, '') AS zb1, COALESCE(zb2, '') AS zb2, COALESCE(zb3, '') AS zb3, COALESCE(zb4, '') AS zb4, "
    "COALESCE(zb5, '') AS zb5, COALESCE(zb6, '') AS zb6, COALESCE(zb7, '') AS zb7, COALESCE(zb8, '') AS zb8 "
    "FROM zubni_kriz";

/// By cross, then line.
std::vector<DentalCrossRow> load_dental_cross(const Db& db, std::int64_t patient_id);

}  // namespace talvoran::patients
