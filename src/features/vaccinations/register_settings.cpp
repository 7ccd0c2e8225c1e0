/*
 * Works out how to reach the vaccination register: the mode, the client certificate with its
 * password, the address and the workplace codes. Both entry points run the same chain:
 * choose_account gathers the account data, mode_name reduces the mode to two values, and fitted
 * swaps in a test certificate where needed. The fuller one then adds the address and the
 * workplace. Queries run inside failure_of, so a failed one leaves the values gathered before it.
 * An unset address is passed on and refused only when register_address joins a path to it.
 */
#include "features/vaccinations/register_settings.h"

#include <fmt/core.h>

#include "core/failure.h"
#include "core/text.h"
#include "db/parameters.h"
#include "db/stored_secrets.h"

namespace talvoran::vaccinations {
namespace {

// The SQL twin of is_usable, so that a query can rank or filter accounts; the length and the
// prefix must change in both together.
constexpr std::string_view usable_certificate =
    "LENGTH(COALESCE(erp_cert_ssl_data, '')) >= 400 AND erp_cert_ssl_data LIKE 'MII%'";

struct Account {
    std::string mode;
    std::string certificate;
    std::string password;
    // Tells fitted whether the certificate is for the test environment, by "TEST" in the name.
    std::string file_name;
    std::optional<std::int64_t> workplace;
};

using AccountRow = std::tuple<std::string, std::string, std::string, std::string, std::optional<std::int64_t>>;

Account account_of(const Db& db, const AccountRow& row) {
    return {std::get<0>(row), std::get<1>(row), open_secret(db, std::get<2>(row)), std::get<3>(row), std::get<4>(row)};
}

// Checks the shape only: a certificate with a wrong password passes here and fails later, when it
// is opened.
bool is_usable(std::string_view certificate) {
    const std::string text = trim(certificate);
    return text.size() >= 400 && text.starts_with("MII");
}

bool mode_missing(std::string_view mode) {
    return is_blank(mode) || equals_ignore_case(trim(mode), "vypnuto");
}

/// The acting user's account, with what it lacks taken from another account of the practice.
Account choose_account(const Db& db, const std::optional<std::string>& acting_user) {
    // An empty mode and certificate count as missing, so a blank name, an unknown user or a failed
    // read all lead to the fallback below.
    Account chosen;
    const std::string user = trim(acting_user.value_or(""));
    if (!user.empty()) {
        failure_of([&] {
            const auto row = db.first<AccountRow>(
                "SELECT COALESCE(erp_rezim, ''), COALESCE(erp_cert_ssl_data, ''), COALESCE(erp_heslo_ssl, ''), "
                "COALESCE(erp_nazev_ssl, ''), CAST(pracoviste_id AS SIGNED) FROM uzivatele "
                "WHERE LOWER(username) = LOWER(?) OR LOWER(cele_jmeno) = LOWER(?) LIMIT 1",
                user, user);
            if (row) chosen = account_of(db, *row);
        });
    }
    // Both are settled before the fallback is read, since each is filled separately: a user with
    // "Provoz" and no certificate keeps "Provoz" and borrows the certificate alone.
    const bool no_mode = mode_missing(chosen.mode);
    const bool no_certificate = !is_usable(chosen.certificate);
    if (no_mode || no_certificate) {
        failure_of([&] {
            // A usable certificate outranks a mode that is switched on, and the lowest id settles
            // ties. Nothing is filtered out, so the row may still lack a usable certificate.
            const auto row = db.first<AccountRow>(
                fmt::format("SELECT COALESCE(erp_rezim, 'Test'), COALESCE(erp_cert_ssl_data, ''), "
                            "COALESCE(erp_heslo_ssl, ''), COALESCE(erp_nazev_ssl, ''), CAST(pracoviste_id AS SIGNED) "
                            "FROM uzivatele ORDER BY ({}) DESC, "
                            "(COALESCE(LOWER(erp_rezim), 'vypnuto') <> 'vypnuto') DESC, id ASC LIMIT 1",
                            usable_certificate));
            if (!row) return;
            const Account fallback = account_of(db, *row);
            if (no_mode) chosen.mode = fallback.mode;
            if (no_certificate) {
                // These three move together: the password opens this certificate and the name
                // tells fitted what it is for.
                chosen.certificate = fallback.certificate;
                chosen.password = fallback.password;
                chosen.file_name = fallback.file_name;
            }
            if (!chosen.workplace) chosen.workplace = fallback.workplace;
        });
    }
    return chosen;
}

std::string mode_name(std::string_view mode) {
    // Whatever is not "test" becomes "Provoz", an empty mode included, so later code can compare
    // with "Test" exactly.
    return equals_ignore_case(trim(mode), "test") ? "Test" : "Provoz";
}

/// The certificate that opens the environment of `mode`, the mode in force once any override is applied.
CertificateChoice fitted(const Db& db, std::string mode, Account account) {
    // A production certificate does not open the test environment: take the practice's test certificate.
    if (mode == "Test" && !contains(to_upper(account.file_name), "TEST")) {
        failure_of([&] {
            const auto row = db.first<std::tuple<std::string, std::string>>(
                fmt::format("SELECT COALESCE(erp_cert_ssl_data, ''), COALESCE(erp_heslo_ssl, '') FROM uzivatele "
                            "WHERE {} AND UPPER(COALESCE(erp_nazev_ssl, '')) LIKE '%TEST%' ORDER BY id LIMIT 1",
                            usable_certificate));
            if (row) {
                account.certificate = std::get<0>(*row);
                account.password = open_secret(db, std::get<1>(*row));
            }
        });
    }
    return {.mode = std::move(mode), .certificate = trim(account.certificate), .password = trim(account.password)};
}

}  // namespace

std::string register_address(const RegisterSettings& settings, std::string_view path) {
    // The base already has "/api/v2/" appended, hence a test of its start and not of equality.
    if (settings.base_address.starts_with(unset_service_address)) {
        const bool test = settings.mode == "Test";
        fail(
            "Adresa registru očkování ÚZIS ISIN pro {} není nastavena: zapište ji v části Správa → Nastavení systému "
            "(parametr {}). Nic nebylo odesláno.",
            test ? "testovací prostředí" : "ostrý provoz", test ? "isin_url_test" : "isin_url_provoz");
    }
    return settings.base_address + std::string(path);
}

// "7" gives "007", "A-12" gives "012", and "1234" stays whole.
std::string padded_pcz(std::string_view stored) {
    std::string digits = keep_ascii_digits(trim(stored));
    if (digits.empty()) return "000";
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return digits;
}

CertificateChoice select_sukl_client_certificate(const Db& db, const std::optional<std::string>& mode_override,
                                                 const std::optional<std::string>& acting_user) {
    const Account chosen = choose_account(db, acting_user);
    // The account is already chosen by its stored mode; the override changes only the environment
    // its certificate is fitted to.
    const std::string forced = trim(mode_override.value_or(""));
    return fitted(db, mode_name(forced.empty() ? chosen.mode : forced), chosen);
}

RegisterSettings resolve_isin_certificate_and_workplace(const Db& db, std::optional<std::int64_t> workplace,
                                                        const std::optional<std::string>& acting_user) {
    const Account chosen = choose_account(db, acting_user);
    CertificateChoice choice = fitted(db, mode_name(chosen.mode), chosen);
    RegisterSettings settings;
    settings.mode = std::move(choice.mode);
    settings.base_address =
        service_address(db, "isin", settings.mode == "Test" ? ServiceMode::test : ServiceMode::production) + "/api/v2/";
    settings.certificate = std::move(choice.certificate);
    settings.password = std::move(choice.password);

    // A requested id of 0 or below counts as none: with 0 asked and 4 on the account, 4 is used.
    const std::int64_t place = workplace && *workplace > 0 ? *workplace : chosen.workplace.value_or(1);
    std::string icp, icz, pcz = "000";
    failure_of([&] {
        // The sort puts the wanted workplace first but drops no row, so an id that does not exist
        // yields the codes of the lowest id.
        const auto row = db.first<std::tuple<std::string, std::string, std::string>>(
            "SELECT COALESCE(icp, ''), COALESCE(icz, ''), COALESCE(pcz, '000') FROM pracoviste "
            "ORDER BY (id = ?) DESC, id ASC LIMIT 1",
            place);
        if (row) std::tie(icp, icz, pcz) = *row;
    });
    settings.workplace_code = trim(icp).empty() ? trim(icz) : trim(icp);
    settings.pcz = padded_pcz(pcz);
    return settings;
}

}  // namespace talvoran::vaccinations
