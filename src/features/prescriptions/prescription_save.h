#pragma once

#include <cstdint>

#include "commands/call.h"
#include "db/compared_save.h"
#include "features/prescriptions/prescription_input.h"
#include "features/prescriptions/prescription_row.h"

namespace talvoran::prescriptions {

/// Checks a prescription or voucher against the prescribing rules and stores it with its lines, all or nothing.
/// `read` is the document as the station read it: a change refuses where a header field that it changes from that is
/// stored otherwise.
PrescriptionRow save_patient_prescription(Call& call, SavePatientPrescriptionInput input,
                                          const std::optional<SavePatientPrescriptionInput>& read);
/// Its lines go with it. Whatever the drug agency knows of it is not looked at.
void delete_patient_prescription(Call& call, std::int64_t prescription_id);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& prescription_compared_fields();
/// The same of each item, compared with its own row by its id and its document's.
const std::vector<ComparedField>& prescription_item_compared_fields();
inline constexpr std::string_view prescription_item_row = "FROM recept_polozky WHERE id = ? AND recept_id = ?";
inline constexpr std::string_view prescription_items_stored = "FROM recept_polozky WHERE recept_id = ? ORDER BY id ASC";

}  // namespace talvoran::prescriptions
