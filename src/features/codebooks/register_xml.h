#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The health statistics institute's registers: code lists, regions and districts, municipalities. They are read as
// text, since the published files are not always well-formed, and never fail.
namespace talvoran::codebooks {

struct RegisterField {
    std::string_view column;
    std::vector<std::string_view> names;
    std::size_t limit;
};

struct RegisterFormat {
    std::string_view table;
    std::vector<std::string_view> version_names;
    std::vector<std::string_view> validity_names;
    /// The key first, then the name, which falls back on the key.
    std::vector<RegisterField> fields;
    /// Records that ended first, then each group by its validity start.
    bool sorted_by_validity;
    /// The code list's display order, read from its own names or the code, else the record's position.
    bool with_order;
};

/// The values of one record in the order of the format's fields; the order number last when the format has one.
using RegisterRecord = std::vector<std::optional<std::string>>;

struct UzisParseResult {
    std::optional<std::string> version;
    std::optional<std::string> valid_from;
    std::vector<RegisterRecord> records;
};

const RegisterFormat& marital_status_register();
const RegisterFormat& region_register();
const RegisterFormat& municipality_register();
/// For the codes "stav", "krajokres", "obec" and "obce".
const RegisterFormat* register_format(std::string_view code);

/// `most` stops the scan early, for a caller that only asks whether there are records.
/// The three registers that every codebook folder takes from the institute's public site, in the order they are read.
struct PublicRegister {
    std::string_view code;
    std::string_view file_name;
    const RegisterFormat& (*format)();
    /// For a file that states none.
    std::string_view default_version;
};
inline constexpr PublicRegister public_registers[] = {
    {"stav", "Stav.xml", marital_status_register, "ÚZIS DS4"},
    {"krajokres", "KrajOkres.xml", region_register, "202520"},
    {"obec", "Obec.xml", municipality_register, "201540"},
};

UzisParseResult parse_register_xml(std::string_view document, const RegisterFormat& format,
                                   std::size_t most = SIZE_MAX);
/// Only the head of the document, for the version of a file.
UzisParseResult parse_register_head(std::string_view document, const RegisterFormat& format);

}  // namespace talvoran::codebooks
