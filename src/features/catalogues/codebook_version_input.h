#pragma once

#include <string>

#include "records/record.h"

namespace talvoran::catalogues {

/// A new version of one external codebook, as the interface records it.
struct UpdateCodebookVersionInput {
    std::string code;
    std::string version;
    std::string valid_from;
    std::string source_url;

    void describe(Fields& f) {
        f.record("UpdateCodebookVersionInput");
        f.required("code", code);
        f.required("version", version);
        f.required("validFrom", valid_from);
        f.required("sourceUrl", source_url);
    }
};

}  // namespace talvoran::catalogues
