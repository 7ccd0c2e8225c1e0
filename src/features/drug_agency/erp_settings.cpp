/*
 * Finds the account whose settings an exchange uses and the addresses the exchange goes to. One
 * shared SELECT reads the settings and the passwords are opened right after it; loading tries the
 * id, then the name, then a ranking of the accounts. The account's mode text is turned into an
 * enum, which also decides between the production and the test address. No settings are kept
 * between calls, so each load reads the account again.
 */
#include "features/drug_agency/erp_settings.h"

#include <fmt/format.h>

#include "core/failure.h"
#include "core/text.h"
#include "db/parameters.h"
#include "db/stored_secrets.h"

namespace talvoran::drug_agency {

// These names must match the aliases in settings_columns, which supplies the rows for this record.
void ErpUserSettings::describe(Fields& f) {
    f.record("ErpUserSettings");
    f.column_only("id", id);
    f.column_only("username", username);
    f.column_only("full_name", full_name);
    f.column_only("phone", phone);
    f.column_only("erp_mode", erp_mode);
    f.column_only("erp_workplace_code", erp_workplace_code);
    f.column_only("erp_doctor_code", erp_doctor_code);
    f.column_only("erp_account_pass", erp_account_pass);
    f.column_only("erp_ca_name", erp_ca_name);
    f.column_only("erp_ca_pass", erp_ca_pass);
    f.column_only("erp_ca_b64", erp_ca_b64);
    f.column_only("erp_ssl_name", erp_ssl_name);
    f.column_only("erp_ssl_pass", erp_ssl_pass);
    f.column_only("erp_ssl_b64", erp_ssl_b64);
    f.column_only("sukl_region_code", sukl_region_code);
}

namespace {

// NULL text columns become empty strings, and an empty full name gives way to the login. An empty
// erp_rezim has to become 'Vypnuto' here, because erp_mode_of would take an empty text for test
// mode. The space at the end separates the table name from the clause appended to it.
constexpr std::string_view settings_columns = R"(SELECT CAST(id AS SIGNED) AS id,
    COALESCE(username, '') AS username,
    COALESCE(NULLIF(cele_jmeno, ''), username, '') AS full_name,
    COALESCE(telefon, '') AS phone,
    COALESCE(NULLIF(erp_rezim, ''), 'Vypnuto') AS erp_mode,
    COALESCE(erp_kod_pracoviste, '') AS erp_workplace_code,
    COALESCE(erp_kod_lekare, '') AS erp_doctor_code,
    COALESCE(erp_heslo_uctu, '') AS erp_account_pass,
    COALESCE(erp_nazev_ca, '') AS erp_ca_name,
    COALESCE(erp_heslo_ca, '') AS erp_ca_pass,
    COALESCE(erp_cert_ca_data, '') AS erp_ca_b64,
    COALESCE(erp_nazev_ssl, '') AS erp_ssl_name,
    COALESCE(erp_heslo_ssl, '') AS erp_ssl_pass,
    COALESCE(erp_cert_ssl_data, '') AS erp_ssl_b64,
    COALESCE(sukl_kraj_kod, '') AS sukl_region_code
    FROM uzivatele )";

constexpr std::string_view no_account = "V tabulce uzivatele nebyl nalezen žádný účet lékaře: ";

// The clause becomes part of the SQL text, so callers pass fixed text and bind values through the
// question marks. Opening the passwords here means that each way of finding an account hands them
// out opened; the certificate data stays as read.
template <class... Values>
std::optional<ErpUserSettings> settings_where(const Db& db, std::string_view clause, const Values&... values) {
    auto found = db.first<ErpUserSettings>(fmt::format("{}{}", settings_columns, clause), values...);
    if (found) {
        // The passwords are stored sealed.
        found->erp_account_pass = open_secret(db, found->erp_account_pass);
        found->erp_ca_pass = open_secret(db, found->erp_ca_pass);
        found->erp_ssl_pass = open_secret(db, found->erp_ssl_pass);
    }
    return found;
}

}  // namespace

// Only the two Czech words are recognised, in any case and with spaces around them: " Provoz " is
// production, while "Test" and an unknown word both give test.
ErpMode erp_mode_of(std::string_view mode) {
    const std::string lowered = to_lower(trim_view(mode));
    if (lowered == "vypnuto") return ErpMode::off;
    if (lowered == "provoz") return ErpMode::production;
    return ErpMode::test;
}

ErpUserSettings load_erp_user_settings(const Db& db, std::optional<std::int64_t> user_id,
                                       const std::optional<std::string>& username) {
    // An id that no account has falls to the name or the ranking, as no id does.
    if (user_id && *user_id > 0) {
        auto found = settings_where(db.on_failure("Chyba načtení SÚKL konfigurace uživatele: "), "WHERE id = ? LIMIT 1",
                                    *user_id);
        if (found) return std::move(*found);
    }
    const std::string name = username ? trim(*username) : std::string();
    if (!name.empty()) {
        auto found =
            settings_where(db.on_failure("Chyba načtení SÚKL konfigurace lékaře: "),
                           "WHERE LOWER(username) = LOWER(?) OR LOWER(cele_jmeno) = LOWER(?) LIMIT 1", name, name);
        // A name that was given but not found stops here instead of going on to the ranking, which
        // could pick someone else's account.
        if (!found) fail("{}{}", no_account, row_not_found);
        if (erp_mode_of(found->erp_mode) != ErpMode::off) return std::move(*found);
        // A nurse writes for the doctor of the practice and signs with the doctor's settings.
        std::optional<ErpUserSettings> doctor;
        // A failed search is deliberately not an error: doctor stays empty and the named account
        // is returned, still off.
        failure_of([&] {
            doctor = settings_where(db,
                                    "WHERE LOWER(erp_rezim) = 'provoz' AND COALESCE(erp_kod_lekare, '') <> '' AND "
                                    "COALESCE(erp_heslo_uctu, '') <> '' ORDER BY id ASC LIMIT 1");
        });
        // The whole record is swapped, so the id and full name the caller sees are then the
        // doctor's, not those of the person named.
        return doctor ? std::move(*doctor) : std::move(*found);
    }
    std::optional<ErpUserSettings> ranked;
    const auto failure = failure_of([&] {
        // A true condition sorts as 1, so DESC puts it first. Among account 1 on 'Vypnuto', 2 on
        // 'Test' and 3 on 'Provoz' with a password, 3 wins; without it 2 does. If all are off, the
        // lowest id is still returned.
        ranked = settings_where(db,
                                "ORDER BY (LOWER(erp_rezim) = 'provoz' AND COALESCE(erp_heslo_uctu, '') <> '') DESC, "
                                "(erp_rezim <> 'Vypnuto') DESC, id ASC LIMIT 1");
    });
    // An empty table and a failed query end in the same message, which differs only in the cause
    // at its end.
    if (!ranked) fail("{}{}", no_account, failure ? *failure : std::string(row_not_found));
    return std::move(*ranked);
}

namespace {

std::string address_of(const Db& db, std::string_view service, std::string_view mode, std::string_view path) {
    // Only production gets the production address; off goes to the test one along with test.
    const auto service_mode = erp_mode_of(mode) == ErpMode::production ? ServiceMode::production : ServiceMode::test;
    return service_address(db, service, service_mode) + std::string(path);
}

}  // namespace

std::string sukl_service_base_url(const Db& db, std::string_view mode, bool voucher) {
    return address_of(db, voucher ? "sukl_epoukaz" : "sukl_erecept", mode, "/");
}

std::string sukl_medication_record_url(const Db& db, std::string_view mode) {
    return address_of(db, "sukl_lekar", mode, "/cuer/Lekar2");
}

// A missing parameter is treated like a blank one and falls back to unset_service_address.
std::string sukl_namespace_base(const Db& db) {
    return trim_or(get_parameter(db, "sukl_namespace").value_or(""), unset_service_address);
}

}  // namespace talvoran::drug_agency
