#pragma once

#include "commands/call.h"
#include "db/compared_save.h"
#include "features/sick_leave/inputs.h"
#include "features/sick_leave/sick_leave_record.h"

namespace talvoran::sick_leave {

/// Inserts a certificate, or overwrites one of this patient, and answers it as stored. A decision number that another
/// patient's certificate carries is refused.
/// `read` is the certificate as the station read it: a change refuses where a field that it changes from that is
/// stored otherwise.
SickLeaveRecord save_patient_sick_leave(Call& call, const SavePatientSickLeaveInput& input,
                                        const std::optional<SavePatientSickLeaveInput>& read);

/// Fails through `db` when a certificate of another patient carries `number`. Call it under `decision_number_lock`.
void refuse_taken_decision_number(const Db& db, const std::string& number, std::int64_t patient_id);

/// Held while a decision number is checked and stored, on every workstation.
inline constexpr std::string_view decision_number_lock = "sick leave decision numbers";

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& sick_leave_compared_fields();

}  // namespace talvoran::sick_leave
