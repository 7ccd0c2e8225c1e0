#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/compared_list.h"
#include "db/compared_save.h"
#include "db/db.h"
#include "features/visits/care_rules.h"
#include "features/visits/inputs.h"

namespace talvoran::visits {

struct VisitItems {
    std::int64_t visit_id = 0;
    std::int64_t patient_id = 0;
    std::int64_t workplace_id = 1;
    /// "%Y-%m-%d"
    std::string date;
    std::string primary_diagnosis_code;
    /// Written by this save's own transaction: no line is stored under it yet, so none is read.
    bool is_new = false;
    /// The lists of lines as the command table declares them.
    const ComparedLines* procedure_lines = nullptr;
    const ComparedLines* material_lines = nullptr;
};

struct Workplace {
    bool day_care = false;
    std::string specialty = "001";
};

Workplace read_workplace(const Db& db, std::int64_t workplace_id);
/// A procedure with a price, or any at a day-care workplace, takes the specialty and price of its insurer's contract.
void apply_day_care_contract(const Db& db, const Workplace& workplace, const std::string& insurance_code,
                             const std::string& code, std::string& specialty, std::optional<double>& price);
/// A code that the codebook lacks enters it with no points.
void add_procedure_code(const Db& db, const std::string& code);

/// What the lines' read found besides: the workplace as a visit's reply names it, and the codebook's row of the
/// visit's diagnosis.
struct VisitItemsRead {
    std::string workplace_name;
    std::string workplace_icz;
    std::string workplace_specialty;
    CodebookDiagnosis primary_diagnosis;
};

/// Makes the visit's stored procedures and material items match the lists that were sent. A list that was not sent
/// leaves its rows alone. With the lists as `read` by the station, each line is compared by its id: a line changed or
/// removed here that another station changed or deleted meanwhile is refused, and a line that the station never read
/// stays. Runs inside the visit's transaction; `reads` words the failures of its reads and deletions.
/// `primary`, the visit's diagnosis, is looked up in the codebook with what the lines need.
VisitItemsRead replace_visit_items(const Db& db, const Db& reads, const VisitItems& visit,
                                   const std::optional<TypedDiagnosis>& primary, const CreateVisitInput& input,
                                   const std::optional<CreateVisitInput>& read);

/// The fields of a visit's procedure and material lines as the card reads them, each line compared with its own row.
const std::vector<ComparedField>& visit_procedure_line_fields();
const std::vector<ComparedField>& visit_material_line_fields();
/// A line's row by its id and its visit's.
inline constexpr std::string_view visit_procedure_line_row = "FROM ambulantni_vykony WHERE id = ? AND navsteva_id = ?";
inline constexpr std::string_view visit_material_line_row = "FROM ambulantni_zulp_zum WHERE id = ? AND navsteva_id = ?";
/// All the visit's lines of each kind, by its id: those of the visit's patient.
inline constexpr std::string_view visit_procedure_lines_stored =
    "FROM ambulantni_vykony WHERE navsteva_id = ? AND pacient_id = (SELECT n.pacient_id FROM navstevy n WHERE n.id = "
    "ambulantni_vykony.navsteva_id)";
/// The care of the visit's patient that the visit takes when it is sent by id: outside a visit, or another visit's.
inline constexpr std::string_view visit_procedures_joining = "FROM ambulantni_vykony WHERE pacient_id = ?";
inline constexpr std::string_view visit_materials_joining = "FROM ambulantni_zulp_zum WHERE pacient_id = ?";
inline constexpr std::string_view visit_material_lines_stored =
    "FROM ambulantni_zulp_zum WHERE navsteva_id = ? AND pacient_id = (SELECT n.pacient_id FROM navstevy n WHERE n.id "
    "= ambulantni_zulp_zum.navsteva_id)";

}  // namespace talvoran::visits
