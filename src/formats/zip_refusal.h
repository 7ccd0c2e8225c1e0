#pragma once

#include <zip.h>

#include "core/failure.h"

namespace talvoran {

/// What kind of refusal a failure of libzip is, by its codes: the system's refusal of the archive's file, or an archive
/// that is no zip, was cut short or is damaged; none for any other.
inline Refusal zip_refusal(int code, int system_code = 0, int system_type = ZIP_ET_NONE) {
    if (system_type == ZIP_ET_SYS && system_code != 0) {
        Refusal refusal = file_refusal(system_code);
        if (refusal.kind != RefusalKind::other) return refusal;
    }
    switch (code) {
        case ZIP_ER_NOZIP:
        case ZIP_ER_EOF:
        case ZIP_ER_INCONS:
        case ZIP_ER_SEEK:
        case ZIP_ER_CRC:
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPRESSED_DATA:
            return {.kind = RefusalKind::damaged_archive};
        default:
            return {};
    }
}

inline Refusal zip_refusal(zip_error_t* error) {
    return zip_refusal(zip_error_code_zip(error), zip_error_code_system(error), zip_error_system_type(error));
}

}  // namespace talvoran
