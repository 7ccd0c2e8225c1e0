#pragma once

#include <string_view>
#include <vector>

#include "commands/call.h"
#include "features/patients/patient_list_row.h"

namespace talvoran::patients {

/// The list's statements, for measurements: the patients as `PatientListRow`s without their counts, in no order, and
/// what puts them in the list's order (by surname, then first name, in the Czech collation, then by id); the kept
/// counts; the running sick-leave certificates.
extern const std::string_view patient_list_query;
extern const std::string_view in_list_order;
extern const std::string_view kept_counts_query;
extern const std::string_view running_sick_leaves_query;

/// A card is closed only by the few words that the practice uses for it; anything else, nothing included, is open.
bool is_card_active(std::string_view card_state);

/// The whole register in the list's order, with the counts of each patient's records. Without a database it is the
/// workstation's list in memory.
std::vector<PatientListRow> get_patients(Call& call);

}  // namespace talvoran::patients
