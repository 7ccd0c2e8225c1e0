#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "db/error.h"

namespace talvoran {

/// One of the sentences of a record that another workstation deleted, with the record named in place of „Záznam“:
/// „Recept mezitím smazala jiná stanice; nic se neodeslalo.“
inline std::string naming_record(std::string_view subject, std::string_view sentence) {
    return std::string(subject).append(sentence.substr(sentence.find(' ')));
}

/// How a sentence names the records of a selection: one, all of several, or some of them.
struct SelectionSubjects {
    std::string_view one;
    std::string_view all;
    std::string_view some;
};

/// Reads again the rows of `table` that a command was given by id, locked to the end of the open transaction where
/// there is one; where another workstation deleted any of them, fails with `sentence` naming them, before the command
/// acts on the rest.
void refuse_deleted_rows(const Db& db, std::string_view table, const std::vector<std::int64_t>& ids,
                         const SelectionSubjects& subjects, std::string_view sentence);

/// Reads again the row of `id` in a patient's `table`, locked to the end of the open transaction where there is one:
/// gone, fails with `gone`; another patient's than `patient_id`, fails saying that `what` is, so that nothing is
/// written to one patient's record under another's id.
void refuse_another_patients_row(const Db& db, std::string_view table, std::int64_t id, std::int64_t patient_id,
                                 std::string_view what, std::string_view gone = deleted_elsewhere);

}  // namespace talvoran
