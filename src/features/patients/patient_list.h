#pragma once

#include <functional>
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

/// What a failure to read the list begins with.
inline constexpr char patient_list_failure[] = "Chyba dotazu do MariaDB (pacienti): ";

/// Takes a part of the list as it is read (the first rows, then parts of a few thousand) and says whether it went;
/// what it takes it may move away.
using ListPartSink = std::function<bool(std::vector<PatientListRow>& rows)>;

/// The whole register in the list's order, with the counts of each patient's records, read in one moment of `db`.
/// Where `part` is given, the list goes to it in parts as it is read, and what is returned is the rest; `in_moment`
/// reads first, in the same moment.
std::vector<PatientListRow> read_patient_list(const Db& db, const ListPartSink& part,
                                              const std::function<void(const Db&)>& in_moment = {});

/// The whole register in the list's order, with the counts of each patient's records. Without a database it is the
/// workstation's list in memory.
std::vector<PatientListRow> get_patients(Call& call);

}  // namespace talvoran::patients
