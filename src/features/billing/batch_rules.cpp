/*
 * Settles each header value of a new batch by falling through a fixed order of sources: the
 * request, then the insurer or workplace, then a constant. The functions hold no state and read no
 * database, so the caller fetches the insurer and workplace values first. The notes written here
 * are also read back: the bulk label recognises day care by their text.
 */
#include "features/billing/batch_rules.h"

#include <fmt/format.h>

#include "core/failure.h"
#include "core/text.h"
#include "features/billing/billing_values.h"

namespace talvoran::billing {
namespace {

const Decimal usual_point_value = *Decimal::parse("1.02");
const Decimal vzp_point_value = *Decimal::parse("1.12");
// Point values closer than this count as equal, so 1.12 and 1.1200 match while 1.12 and 1.121 do
// not.
const Decimal tolerance = *Decimal::parse("0.0001");

bool near(Decimal a, Decimal b) {
    const Decimal difference = a - b;
    return (difference < Decimal() ? -difference : difference) < tolerance;
}

std::string_view kind_name(std::string_view kind) {
    if (kind == "2") return "Smluvní pojištění / připojištění";
    if (kind == "3") return "Cestovní připojištění";
    if (kind == "4") return "Pojištěnci EU / mezinár. smlouvy";
    return "Veřejné zdravotní pojištění";
}

// Changes a to z only and leaves the bytes of accented letters alone, so UTF-8 text stays valid.
std::string upper_ascii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace

// Non-positive values count as missing on both sides. With an insurer at 1.05, a request for 1,20
// gives 1.20, an empty one gives 1.05, and 1,12 also gives 1.05.
Decimal settle_point_value(std::string_view given_text, std::optional<Decimal> insurer) {
    const Decimal given = parse_decimal_amount(given_text);
    if (insurer && *insurer <= Decimal()) insurer = usual_point_value;
    if (!insurer) return given > Decimal() ? given : usual_point_value;
    if (given <= Decimal()) return *insurer;
    // The usual VZP value in a request never overrides an insurer's own.
    if (!near(given, vzp_point_value)) return given;
    return near(*insurer, vzp_point_value) ? given : *insurer;
}

std::string settle_icz(std::string_view given, std::string_view contract_icz, const WorkplaceCodes& workplace) {
    std::string icz = trim(given);
    if (icz.empty()) icz = trim(contract_icz);
    const std::string workplace_icz = trim(workplace.icz);
    // The word can come from the request or from the insurer's contract, so it is tested after the
    // two are merged.
    if (equals_ignore_case(icz, "icp")) {
        if (const std::string icp = trim(workplace.icp); !icp.empty()) return icp;
        return workplace_icz.empty() ? std::string(default_icz) : workplace_icz;
    }
    if (!icz.empty()) return icz;
    return workplace_icz.empty() ? std::string(default_icz) : workplace_icz;
}

std::string settle_branch_code(std::string_view given, std::string_view icz) {
    const std::string code = trim(given);
    // A given 7612 fails this test, and with an ICZ of 41123456 the result is 4100.
    if (code.size() == 4 && is_all_digits(code) && code.ends_with("00")) return code;
    const std::string digits = keep_ascii_digits_max(icz, 2);
    return digits.size() == 2 ? digits + "00" : std::string(fallback_branch_code);
}

std::optional<std::string> requested_insurance_kind(const std::optional<std::string>& given) {
    const std::string kind = upper_ascii(trim(given.value_or("AUTO")));
    // Matching the unaccented stem catches "samoplátce" too, although its á is not upper-cased.
    if (kind == "9" || contains(kind, "SAMOPL")) {
        fail("Samoplátci (druh pojištění 9) hradí péči přímo a nevykazují se v dávkách zdravotním pojišťovnám.");
    }
    if (kind.size() == 1 && kind[0] >= '1' && kind[0] <= '4') return kind;
    if (kind.empty() || kind == "*" || kind == "ALL" || kind == "AUTO") return std::nullopt;
    // Any other text, such as "7", falls back to public insurance.
    return "1";
}

std::string settle_notes(std::string_view given, std::string_view batch_type, bool is_day_care, std::string_view kind) {
    std::string notes = trim(given);
    if (notes.empty()) {
        if (is_day_care) {
            notes = "Jednodenní péče";
        } else if (batch_type == "81") {
            notes = "Stomatologická péče (dávka 81)";
        } else if (batch_type == "80") {
            notes = "Kapitační registrace pojištěnců (dávka 80)";
        } else if (batch_type == "05") {
            notes = "Nepravidelná péče (dávka 05)";
        }
    }
    // Notes that already name the kind are returned as they are, so settling them twice does not
    // append it twice.
    if (kind == "1" || contains(notes, "Druh pojištění")) return notes;
    if (!notes.empty()) return fmt::format("{} (Druh pojištění {} – {})", notes, kind, kind_name(kind));
    return fmt::format("Druh pojištění {} – {}", kind, kind_name(kind));
}

// For example, "j06.9 - text" gives J069. Points are dropped before the cut, so they do not use up
// the 5 characters.
std::string normalize_batch_diagnosis_code(std::string_view text) {
    std::string_view rest = trim_view(text);
    std::string code;
    while (!rest.empty()) {
        const char32_t c = take_char(rest);
        if (is_white_space(c) || c == ';' || c == ',' || c == '-' || c == U'\u2013') break;
        if (c != '.') append_char(code, c);
    }
    return truncate_chars(to_upper(code), 5);
}

std::string format_bulk_batch_label(const BillingBatch& batch) {
    // Depends on the wording "Jednodenní péče" that `settle_notes` puts into empty notes; changing
    // it there changes this label.
    const std::string type = contains(to_lower(batch.notes), "jednodenní") ? "98-JP" : batch.batch_type;
    return fmt::format("#{} (ZP {}, typ {}{}, DDPP {}, {} dokl.)", batch.batch_number, batch.insurance_code,
                       batch.batch_character, type, batch.insurance_kind, batch.document_count);
}

}  // namespace talvoran::billing
