#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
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
/// `lookup_zulp_reimbursement_price` as a column of another read, "(SELECT …)" taking the code; none for a group
/// without a codebook.
std::optional<std::string> zulp_reimbursement_price_column(std::string_view group);
std::optional<double> lookup_zulp_reimbursement_price(const Db& db, std::string_view group, std::string_view code);
/// Of a material item of groups 1 to 4; empty when the codebook lacks it.
std::string zulp_codebook_name(const Db& db, std::string_view group, std::string_view code);

struct ClinicDiagnosis {
    std::string code;
    std::string name;
};

/// A typed diagnosis's code as the codebook may hold it, with its dot and without, and the name typed after it.
struct TypedDiagnosis {
    std::string code;
    std::string dotless;
    std::optional<std::string> name;
};

/// Nothing for a text that is no code.
std::optional<TypedDiagnosis> typed_diagnosis(std::string_view text);

/// The codebook's row of a typed code, as `SELECT kod, nazev FROM cis_mkn10 WHERE kod = ? OR kod = ? LIMIT 1` finds it
/// for the code and its dotless form.
using CodebookDiagnosis = std::optional<std::tuple<std::string, std::string>>;

/// `ensure_clinic_diagnosis` where the caller has read the codebook's row.
ClinicDiagnosis offer_clinic_diagnosis(const Db& db, const TypedDiagnosis& typed, const CodebookDiagnosis& found,
                                       std::optional<std::string_view> name = std::nullopt);

/// Puts a typed diagnosis ("e11.9 – Diabetes") into the diagnosis codebook and the clinic's list of workplace 1, and
/// gives the code and name to store. Nothing for a text that is no code. Its own failures are passed over.
std::optional<ClinicDiagnosis> ensure_clinic_diagnosis(const Db& db, std::string_view text,
                                                       std::optional<std::string_view> name = std::nullopt);

}  // namespace talvoran::visits
