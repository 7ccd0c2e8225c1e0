#pragma once

#include <cstdint>

#include "db/db.h"

namespace talvoran::patients {

/// Called in the transaction that writes a new record of the patient, before it writes: the patient stays until it
/// commits, and one deleted at another station refuses the save with its own sentence.
inline void lock_patient(const Db& db, std::int64_t patient_id) {
    db.lock_owner("pacienti", patient_id, patient_deleted_elsewhere);
}

}  // namespace talvoran::patients
