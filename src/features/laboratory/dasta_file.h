#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/record.h"

namespace talvoran::laboratory {

/// One value of a laboratory result, kept in `hodnoty_json`.
struct DastaResultItem {
    std::string code;
    std::string name;
    std::string value;
    std::string unit;
    std::string scale_bar;
    std::string ref_min;
    std::string ref_max;
    std::int32_t flag = 0;
    std::string note;

    void describe(Fields& f);
};

/// The tests of one patient taken on one day and time.
struct DastaResult {
    std::string date;                 // "YYYY-MM-DD", or empty when the file names none
    std::optional<std::string> time;  // "HH:MM:SS"
    std::vector<DastaResultItem> items;
    std::vector<std::string> texts;
};

struct DastaPatient {
    std::string birth_number;
    std::string name;
    std::string sender;
    std::vector<DastaResult> results;
};

struct DastaFile {
    std::string version;  // "DS3" or "DS4"
    std::vector<DastaPatient> patients;
};

/// "DS3" or "DS4"; nothing when the bytes are no DASTA document.
std::optional<std::string> dasta_version_of(std::string_view bytes);
/// Fails with a Czech cause when the bytes are no DASTA document. Neither a DTD nor an outside entity is loaded.
DastaFile read_dasta_file(std::string_view bytes);

/// A number as laboratories write it: comma or point, optional exponent, nothing else around it.
std::optional<double> parse_lab_number(std::string_view text);

/// Marks the item against its scale `s3` to `s6`; `qualifier` is "<", ">" or empty.
void judge_item(DastaResultItem& item, std::string_view qualifier, std::string_view number, std::string_view s3,
                std::string_view s6);

/// The readable form stored in `vysledek_text`.
std::string result_text(const DastaResult& result);

}  // namespace talvoran::laboratory
