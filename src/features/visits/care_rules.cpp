/*
 * Turns typed text and codebook rows into the values that the saves store: first characters,
 * amounts in cents, reimbursement prices, and diagnosis codes with their names. A diagnosis goes
 * through typed_diagnosis, which splits and checks the text, then a codebook lookup, then
 * offer_clinic_diagnosis, which picks the name and offers the pair to the clinic's list. The price
 * and name lookups start from the codebook of the item's group and give nothing for a group
 * without one.
 */
#include "features/visits/care_rules.h"

#include <cmath>
#include <tuple>

#include "core/text.h"
#include "features/visits/zulp_codebooks.h"

namespace talvoran::visits {
namespace {

/// The code part and the name part of a typed diagnosis.
std::pair<std::string_view, std::optional<std::string>> split_diagnosis(std::string_view text) {
    // The spaces belong to the separator, so a hyphen inside a word does not split the text.
    for (const std::string_view separator : {" \u2013 ", " - "}) {
        if (const auto at = text.find(separator); at != std::string_view::npos) {
            return {text.substr(0, at), trim(text.substr(at + separator.size()))};
        }
    }
    // Without a separator the first word is the code and the rest is dropped: "E11.9 Diabetes"
    // gives "E11.9" and no name.
    const auto words = split_whitespace(text);
    return {words.empty() ? text : words.front(), std::nullopt};
}

}  // namespace

std::string first_char_or(std::string_view text, std::string_view fallback) {
    std::string_view rest = trim_view(text);
    if (rest.empty()) return std::string(fallback);
    const std::string_view whole = rest;
    // What this takes off the front is one character, so the difference in length is its size in
    // bytes, which may be more than one.
    take_char(rest);
    return std::string(whole.substr(0, whole.size() - rest.size()));
}

double round_to_cents(double amount) {
    return std::round(amount * 100) / 100;
}

std::string format_cents(double amount) {
    return fmt::format("{:.2f}", amount);
}

bool is_day_care_workplace(std::string_view workplace_type) {
    // Only ASCII letters may differ in case; the accented ones must be as written here.
    return equals_ignoring_ascii_case(trim_view(workplace_type), "Jednodenní péče");
}

std::optional<std::string> zulp_reimbursement_price_column(std::string_view group) {
    const auto* codebook = zulp_codebook_of(group);
    if (!codebook) return std::nullopt;
    std::vector<std::string> candidates;
    // NULLIF makes a zero price count as missing, so the first nonzero column in the codebook's
    // order wins: 0 and 120 give 120, and all zero or null give 0.
    for (const auto column : codebook->price_columns) candidates.push_back(fmt::format("NULLIF({}, 0)", column));
    return fmt::format("(SELECT CAST(COALESCE({}, 0) AS DOUBLE) FROM {} WHERE kod = ? LIMIT 1)", join(candidates, ", "),
                       codebook->table);
}

// None means a group without a codebook or a code that it lacks; a code listed without a price
// gives 0 instead.
std::optional<double> lookup_zulp_reimbursement_price(const Db& db, std::string_view group, std::string_view code) {
    const auto column = zulp_reimbursement_price_column(group);
    if (!column) return std::nullopt;
    // The column's read gives no row where the code is not in the codebook.
    return db.first<std::optional<double>>(fmt::format("SELECT {}", *column), code).value_or(std::nullopt);
}

std::string zulp_codebook_name(const Db& db, std::string_view group, std::string_view code) {
    const auto* codebook = zulp_codebook_of(group);
    if (!codebook) return {};
    std::optional<std::string> name;
    // The failure is not looked at, so a failed read ends in an empty name just as an unknown code
    // does.
    failure_of([&] {
        name = db.first<std::string>(fmt::format("SELECT nazev FROM {} WHERE kod = ? LIMIT 1", codebook->table), code);
    });
    return name.value_or("");
}

std::optional<TypedDiagnosis> typed_diagnosis(std::string_view text) {
    const std::string typed = trim(text);
    if (typed.empty()) return std::nullopt;
    const auto [code_part, name_part] = split_diagnosis(typed);
    // "e11.9;" becomes "E11.9". The cut to 10 characters comes last, after the punctuation is
    // gone.
    std::string code = truncate_chars(to_upper(trim_matches(trim(code_part), ";,")), 10);
    if (char_count(code) < 2 || code[0] < 'A' || code[0] > 'Z') return std::nullopt;
    // Gives "E119" for "E11.9", as a codebook may hold either form.
    std::string dotless = replace_all(code, ".", "");
    return TypedDiagnosis{std::move(code), std::move(dotless), name_part};
}

ClinicDiagnosis offer_clinic_diagnosis(const Db& db, const TypedDiagnosis& typed, const CodebookDiagnosis& found,
                                       std::optional<std::string_view> name) {
    std::string official_code = typed.code;
    std::string official_name;
    // The codebook's spelling replaces the typed one, so "E11.9" found as "E119" is stored as
    // "E119".
    if (found) std::tie(official_code, official_name) = *found;

    std::string stored_name;
    // The first name that is not empty wins: the caller's, the one typed after the code, the
    // codebook's, and the code itself as a last resort.
    for (const std::string& candidate :
         {name ? trim(*name) : std::string(), typed.name.value_or(""), official_name, official_code}) {
        if (!candidate.empty()) {
            stored_name = candidate;
            break;
        }
    }
    // A code that the codebook holds is there as it stands.
    if (!found) db.try_execute("INSERT IGNORE INTO cis_mkn10 (kod, nazev) VALUES (?, ?)", official_code, stored_name);
    // A name already in the list stays unless it is null, empty or merely the code: "E11.9" named
    // "E11.9" takes "Diabetes", but a later "Cukrovka" does not replace that.
    db.try_execute(
        "INSERT INTO pracoviste_diagnozy (pracoviste_id, kod_dg, vlastni_nazev, poznamka) "
        "VALUES (1, ?, ?, 'Automaticky zařazeno z karty pacienta') "
        "ON DUPLICATE KEY UPDATE vlastni_nazev = IF(vlastni_nazev IS NULL OR vlastni_nazev = '' "
        "OR vlastni_nazev = kod_dg, VALUES(vlastni_nazev), vlastni_nazev)",
        official_code, stored_name);
    return ClinicDiagnosis{official_code, stored_name};
}

std::optional<ClinicDiagnosis> ensure_clinic_diagnosis(const Db& db, std::string_view text,
                                                       std::optional<std::string_view> name) {
    const auto typed = typed_diagnosis(text);
    if (!typed) return std::nullopt;
    CodebookDiagnosis found;
    // A failed lookup counts as not found, and the offer goes on with the typed code.
    failure_of([&] {
        found = db.first<std::tuple<std::string, std::string>>(
            "SELECT kod, nazev FROM cis_mkn10 WHERE kod = ? OR kod = ? LIMIT 1", typed->code, typed->dotless);
    });
    return offer_clinic_diagnosis(db, *typed, found, name);
}

}  // namespace talvoran::visits
