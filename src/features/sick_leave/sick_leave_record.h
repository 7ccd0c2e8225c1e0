#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "features/sick_leave/sick_leave_fields.h"
#include "records/record.h"

namespace talvoran::sick_leave {

/// One sick-leave certificate as it is stored.
struct SickLeaveRecord : SickLeaveFields {
    std::int64_t id = 0;
    std::int64_t workplace_id = 1;
    std::string issued_by_icpe;
    std::string issued_by_name;
    std::string stay_address;
    std::string walks_info;
    bool is_terminated = false;
    bool sent_to_cssz = false;
    std::string communication_log;
    std::string notes;

    void describe(Fields& f);
};

/// "SELECT … FROM neschopenky": the one reading of a certificate, by id or by patient.
extern const std::string_view sick_leave_select;

/// Fails with "Chyba při načtení záznamu neschopenky #…: " and the cause, also when no certificate has the id.
SickLeaveRecord load_sick_leave(const Db& db, std::int64_t id);

/// Newest issue first, else newest start of incapacity.
std::vector<SickLeaveRecord> load_patient_sick_leaves(const Db& db, std::int64_t patient_id);

}  // namespace talvoran::sick_leave
