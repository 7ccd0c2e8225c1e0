#pragma once

#include <string>
#include <string_view>

// Readable names of ATC codes for the medication record.
namespace talvoran::drug_agency {

/// By the first five characters, then the first three; never empty.
std::string atc_group_name(std::string_view code);
/// By the whole seven-character code; empty when unknown.
std::string atc_substance_name(std::string_view code);

}  // namespace talvoran::drug_agency
