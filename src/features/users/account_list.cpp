/*
 * Reads the accounts for the user administration and decides by the actor's stored role how many
 * to return. One shared SELECT fills in defaults for empty columns and reduces stored secrets to
 * yes-or-no values. Its rows are then completed in memory with the allowed workplaces and a
 * normalized card type.
 */
#include "features/users/account_list.h"

#include <tuple>

#include "core/text.h"
#include "features/users/rights.h"
#include "features/users/workplaces.h"

namespace talvoran::users {
namespace {

// Secrets are only compared here; they never leave the database.
constexpr std::string_view select_accounts = R"(
    SELECT CAST(u.id AS SIGNED) AS id, u.username,
        COALESCE(NULLIF(u.cele_jmeno, ''), u.username) AS full_name,
        COALESCE(NULLIF(u.kategorie_role, ''), 'Lékař') AS role,
        COALESCE(u.telefon, '') AS phone, COALESCE(u.email, '') AS email,
        CAST(COALESCE(u.pracoviste_id, 1) AS SIGNED) AS default_prac_id,
        COALESCE(NULLIF(TRIM(u.vychozi_typ_karty), ''), 'Ortoped') AS default_card_type,
        COALESCE(TRIM(u.horni_zalozka), '') AS horni_zalozka, COALESCE(TRIM(u.dolni_zalozka), '') AS dolni_zalozka,
        COALESCE(TRIM(u.rychla_sestava), '') AS rychla_sestava, COALESCE(u.prava, '') AS prava,
        COALESCE(NULLIF(u.erp_rezim, ''), 'Vypnuto') AS erp_mode,
        COALESCE(u.erp_kod_pracoviste, '') AS erp_workplace_code, COALESCE(u.erp_kod_lekare, '') AS erp_doctor_code,
        COALESCE(u.sukl_kraj_kod, '') AS sukl_region_code,
        (COALESCE(u.erp_heslo_uctu, '') <> '') AS erp_account_password_set,
        COALESCE(u.erp_nazev_ca, '') AS erp_ca_cert_name,
        (LENGTH(COALESCE(u.erp_cert_ca_data, '')) > 100) AS erp_ca_cert_present,
        (COALESCE(u.erp_heslo_ca, '') <> '') AS erp_ca_password_set,
        COALESCE(u.erp_nazev_ssl, '') AS erp_ssl_cert_name,
        (LENGTH(COALESCE(u.erp_cert_ssl_data, '')) > 100) AS erp_ssl_cert_present,
        (COALESCE(u.erp_heslo_ssl, '') <> '') AS erp_ssl_password_set,
        COALESCE(NULLIF(u.epn_rezim, ''), 'Vypnuto') AS epn_mode,
        COALESCE(u.epn_icpe, '') AS epn_icpe, COALESCE(u.epn_kod_ssz, '') AS epn_ssz_code
    FROM uzivatele u)";

// A failed query or an unknown name leaves the role unset and answers no, so doubt leads to the
// narrower list. Names are matched regardless of case; where several match, the lowest id decides.
bool is_administrator(const Db& db, const std::string& name) {
    std::optional<std::string> role;
    failure_of([&] {
        role = db.first<std::string>(
            "SELECT COALESCE(kategorie_role, '') FROM uzivatele WHERE LOWER(username) = LOWER(?) ORDER BY id LIMIT 1",
            name);
    });
    return role && is_admin_role(*role);
}

}  // namespace

std::vector<AppUserAccessRow> get_app_users_access(Call& call, std::optional<std::string> actor_username) {
    const Db db = call.db();
    const std::string name = trim(actor_username.value_or(""));
    // Without a name there is no account to call one's own, so the answer is empty and no query is
    // run.
    if (name.empty()) return {};

    std::vector<AppUserAccessRow> rows;
    if (is_administrator(db, name)) {
        rows = db.on_failure("Chyba načtení uživatelů: ")
                   .all<AppUserAccessRow>(fmt::format("{} ORDER BY u.id ASC", select_accounts));
    } else {
        // Also reached when the role could not be read; a database that still fails is then
        // reported from here.
        rows = db.on_failure("Chyba načtení profilu uživatele: ")
                   .all<AppUserAccessRow>(
                       fmt::format("{} WHERE LOWER(u.username) = LOWER(?) ORDER BY u.id ASC", select_accounts), name);
    }
    // The links are loaded with a separate call for each account, after the main query has
    // finished.
    for (auto& row : rows) {
        for (const auto& workplace : load_user_workplaces(db, row.id, row.default_workplace_id))
            row.allowed_workplace_ids.push_back(workplace.id);
        // The saves pass the card type through the same function, so list and save agree on its
        // spelling.
        row.default_card_type = normalize_card_type(row.default_card_type);
    }
    return rows;
}

}  // namespace talvoran::users
