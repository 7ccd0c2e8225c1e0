/*
 * Proposes a decision number from the ICPE, the issue date and a counter. The settings and the
 * date give the prefix, the stored numbers with that prefix give the highest counter, and the next
 * one is formatted with or without a type letter. No lock is taken, so the save checks the number
 * again.
 */
#include "features/sick_leave/decision_numbers.h"

#include <fmt/core.h>

#include <algorithm>

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "features/sick_leave/epn_settings.h"

namespace talvoran::sick_leave {
namespace {

constexpr std::size_t icpe_length = 8;

/// Digits, optionally led by one plus sign.
std::optional<int> counter_of(std::string_view digits) {
    // A stored "+12" counts as 12.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || !is_all_digits(digits)) return std::nullopt;
    int value = 0;
    // Cannot overflow: the caller passes at most four characters.
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

std::optional<char> decision_type_letter(std::string_view pn_type) {
    const std::string type = to_upper(trim_view(pn_type));
    if (type == "D" || type == "N" || type == "M") return type.front();
    return std::nullopt;
}

std::string next_decision_number(std::string_view prefix, std::optional<char> type_letter,
                                 const std::vector<std::string>& stored) {
    const std::size_t width = type_letter ? 3 : 4;
    int highest = 0;
    for (const auto& number : stored) {
        const std::string_view trimmed = trim_view(number);
        // Both forms have four characters after the prefix: "0012" or "012D".
        if (trimmed.size() < prefix.size() + 4 || !trimmed.starts_with(prefix)) continue;
        // Typed series share their counter: after "004N" the next "D" number is "005D". For the
        // standard series "004N" is not all digits and is passed over.
        if (const auto counter = counter_of(trimmed.substr(prefix.size(), width)))
            highest = std::max(highest, *counter);
    }
    const int next = highest + 1;
    if (next > (type_letter ? 999 : 9999)) fail("Řada čísel rozhodnutí pro tento den je vyčerpána.");
    if (type_letter) return fmt::format("{}{:03}{}", prefix, next, *type_letter);
    return fmt::format("{}{:04}", prefix, next);
}

SickLeaveDecisionNumber generate_sick_leave_decision_number(Call& call, std::optional<std::int64_t> workplace_id,
                                                            std::optional<std::string> issue_date,
                                                            std::optional<std::string> pn_type,
                                                            std::optional<std::string> actor_username) {
    const Db db = call.db();
    const EpnSettings settings = load_epn_settings(db, workplace_id, actor_username);
    // A missing or unreadable date becomes today.
    const std::string date = normalize_date_iso(issue_date.value_or("")).value_or(local_today().iso());
    // Takes YYMMDD from the ISO date: 2031-04-09 gives "310409".
    const std::string date_code = date.substr(2, 2) + date.substr(5, 2) + date.substr(8, 2);
    const std::string icpe = truncate_chars(settings.icpe, icpe_length);
    const std::string prefix = icpe + date_code;
    const auto type_letter = decision_type_letter(pn_type.value_or(""));

    // A failed search must not start the series again at 1.
    const auto stored = db.on_failure("Chyba při načtení čísel neschopenek: ")
                            .all<std::string>("SELECT cislo_pn FROM neschopenky WHERE cislo_pn LIKE ?", prefix + "%");
    return {
        .decision_number = next_decision_number(prefix, type_letter, stored),
        .icpe = icpe,
        .ssz_code = settings.ssz_code,
        .insurance_admin = type_letter ? "" : "101",
        .doctor_name = settings.doctor_name,
        .stand_in_icpe = settings.icpe_stand_in,
    };
}

}  // namespace talvoran::sick_leave
