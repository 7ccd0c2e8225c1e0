/*
 * Judges the texts stored with an account: whether the role is an administrator's, whether the
 * rights let it delete a patient, and which card type is meant. What is compared is trimmed and
 * lowercased first, so the stored spelling may vary.
 */
#include "features/users/rights.h"

#include <array>
#include <utility>

#include "core/text.h"

namespace talvoran::users {

bool is_admin_role(std::string_view role) {
    const std::string lowered = to_lower(trim_view(role));
    return lowered == "admin" || lowered == "spravce" || lowered == "správce" || lowered == "administrátor";
}

bool has_access_right(std::string_view prava) {
    // Rights stand one to a line and the whole line must match, so "ambulance_smazat:r" grants
    // nothing.
    for (std::string_view line : split(prava, '\n')) {
        const std::string lowered = to_lower(trim_view(line));
        if (lowered == "ambulance_smazat:w" || lowered == "-- smazat pacienta z amb.:w" ||
            lowered == "-- smazat pacienta z amb.")
            return true;
    }
    return false;
}

bool may_delete_patient(std::string_view role, std::string_view prava) {
    return is_admin_role(role) || is_blank(prava) || has_access_right(prava);
}

std::string normalize_card_type(std::string_view text) {
    // Prefixes let endings vary: "Ortopedie" gives "Ortoped". "Praktický lékař" does not start
    // with "praktik", so it has an entry of its own.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> prefixes{{
        {"diabetolog", "Diabetolog"},
        {"gynekolog", "Gynekolog"},
        {"oční", "Oční"},
        {"ocni", "Oční"},
        {"internist", "Internista"},
        {"interna", "Internista"},
        {"ortoped", "Ortoped"},
        {"stomatolog", "Stomatolog"},
        {"praktik", "Praktik"},
        {"praktický", "Praktik"},
        {"domácí", "Domácí péče"},
        {"domaci", "Domácí péče"},
        {"psychiatr", "Psychiatr"},
    }};
    const std::string lowered = to_lower(trim_view(text));
    for (const auto& [prefix, card_type] : prefixes)
        if (lowered.starts_with(prefix)) return std::string(card_type);
    return "Ortoped";
}

}  // namespace talvoran::users
