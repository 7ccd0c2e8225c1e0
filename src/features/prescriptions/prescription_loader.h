#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/db.h"
#include "features/prescriptions/prescription_row.h"

namespace talvoran::prescriptions {

/// One prescription with its lines and voucher data, as the editor and the drug agency's service see it. Fails with
/// "Recept #… nebyl v databázi nalezen: " and the cause, and says so in its own words when its lines cannot be read:
/// a prescription must never pass for one without lines.
PrescriptionRow load_prescription_with_items(const Db& db, std::int64_t prescription_id);
/// The same, read again by a command that sends it to the agency: one that another workstation deleted meanwhile is
/// refused in so many words before anything is asked of the agency.
PrescriptionRow load_prescription_to_send(const Db& db, std::int64_t prescription_id);
/// Said where a prescription is gone before a send or a save of it.
inline constexpr std::string_view prescription_subject = "Recept";
/// The first part of the text above, which also refuses a save of another patient's prescription.
std::string prescription_not_found(std::int64_t prescription_id);

}  // namespace talvoran::prescriptions
