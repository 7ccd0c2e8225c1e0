#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "db/db.h"

// Rules that the saves of visits, items and bundles share.
namespace talvoran::visits {

/// The first character of the trimmed text, or `fallback` for a blank one.
std::string first_char_or(std::string_view text, std::string_view fallback);
/// Money as the database keeps it: halves away from zero.
double round_to_cents(double amount);
std::string format_cents(double amount);
bool is_day_care_workplace(std::string_view workplace_type);

/// The price of one unit of a material item from the insurer's codebook of its group, or none.
std::optional<double> lookup_zulp_reimbursement_price(const Db& db, std::string_view group, std::string_view code);
/// Of a material item of groups 1 to 4; empty when the codebook lacks it.
std::string zulp_codebook_name(const Db& db, std::string_view group, std::string_view code);

struct ClinicDiagnosis {
    std::string code;
    std::string name;
};

/// Puts a typed diagnosis ("e11.9 – Diabetes") into the diagnosis codebook and the clinic's list of workplace 1, and
/// gives the code and name to store. Nothing for a text that is no code. Its own failures are passed over.
std::optional<ClinicDiagnosis> ensure_clinic_diagnosis(const Db& db, std::string_view text,
                                                       std::optional<std::string_view> name = std::nullopt);

}  // namespace talvoran::visits
