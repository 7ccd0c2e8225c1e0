#pragma once

#include <cstdint>
#include <string>

namespace talvoran::drug_agency {

/// Sending, cancelling and checking one document take this lock, so that two workstations never act on it at once.
inline std::string document_lock_name(std::int64_t prescription_id) {
    return "sukl_doklad_" + std::to_string(prescription_id);
}

}  // namespace talvoran::drug_agency
