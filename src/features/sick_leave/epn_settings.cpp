/*
 * Works out which doctor identity, mode, service address and certificate an e-sick-leave request
 * uses. load_epn_settings starts from the acting user's row in uzivatele, lets a second, ranked
 * query fill the gaps, then puts built-in fallbacks under what is still blank. The order matters:
 * the mode must be settled before the address is looked up, and the certificate before its
 * password is opened. Failed account reads are swallowed by read_account and count as no row.
 */
#include "features/sick_leave/epn_settings.h"

#include <fmt/core.h>

#include "core/failure.h"
#include "core/text.h"
#include "db/parameters.h"
#include "db/stored_secrets.h"

namespace talvoran::sick_leave {
namespace {

struct AccountRow {
    std::string mode;
    std::string icpe;
    std::string ssz_code;
    std::string doctor_name;
    std::string ssl_cert_data;
    std::string ssl_cert_password;

    void describe(Fields& f) {
        f.field("mode", mode);
        f.field("icpe", icpe);
        f.field("sszCode", ssz_code);
        f.field("doctorName", doctor_name);
        f.field("sslCertData", ssl_cert_data);
        f.field("sslCertPassword", ssl_cert_password);
    }
};

// The columns come in the order of the AccountRow members. An epn_rezim of 'Vypnuto' or NULL
// yields to erp_rezim, and that to 'Test': 'Vypnuto' with 'Provoz' gives 'Provoz'. An empty
// epn_rezim is not NULL, so it comes through as a blank mode.
constexpr std::string_view account_columns =
    "SELECT COALESCE(NULLIF(epn_rezim, 'Vypnuto'), COALESCE(erp_rezim, 'Test')) AS mode, "
    "COALESCE(epn_icpe, '') AS icpe, COALESCE(epn_kod_ssz, '') AS ssz_code, "
    "COALESCE(cele_jmeno, username, '') AS doctor_name, COALESCE(erp_cert_ssl_data, '') AS ssl_cert_data, "
    "COALESCE(erp_heslo_ssl, '') AS ssl_cert_password FROM uzivatele";

// Shorter texts are a leftover, not a certificate.
constexpr std::size_t usable_certificate_bytes = 400;
constexpr std::string_view fallback_icpe = "00000000";
constexpr std::string_view fallback_ssz_code = "118";

bool has_usable_certificate(const AccountRow& row) {
    return trim_view(row.ssl_cert_data).size() >= usable_certificate_bytes;
}

// Keeps the first row and ignores later ones. A failure discards even a row that was already
// found.
std::optional<AccountRow> read_account(const Db& db, const std::string& sql, const Params& params) {
    std::optional<AccountRow> found;
    const auto failure = failure_of([&] {
        db.each_row(sql, params, [&](const Row& row) {
            if (!found) found = row.as<AccountRow>();
        });
    });
    if (failure) return std::nullopt;
    return found;
}

}  // namespace

EpnSettings load_epn_settings(const Db& db, std::optional<std::int64_t> workplace_id,
                              const std::optional<std::string>& actor_username) {
    AccountRow current;
    // A blank name must skip the query, since it would match an account whose username is empty.
    if (actor_username && !is_blank(*actor_username)) {
        static const std::string sql =
            fmt::format("{} WHERE LOWER(username) = LOWER(?) OR LOWER(cele_jmeno) = LOWER(?) LIMIT 1", account_columns);
        const std::string name = trim(*actor_username);
        if (auto row = read_account(db, sql, params_of(name, name))) current = std::move(*row);
    }
    if (is_blank(current.icpe) || !has_usable_certificate(current)) {
        // An account without a workplace ranks as one of another workplace, not below those without an ICPE.
        static const std::string sql = fmt::format(
            "{} ORDER BY (COALESCE(pracoviste_id, 0) = ? AND COALESCE(epn_icpe, '') <> '') DESC, (COALESCE(epn_icpe, "
            "'') <> '') "
            "DESC, "
            "(LENGTH(COALESCE(erp_cert_ssl_data, '')) >= {}) DESC, id ASC LIMIT 1",
            account_columns, usable_certificate_bytes);
        // With workplace 1, an account there with an IČPE but no certificate outranks one of
        // workplace 2 that has both, because the workplace is compared first. A missing workplace
        // counts as 1.
        if (auto row = read_account(db, sql, params_of(workplace_id.value_or(1)))) {
            if (is_blank(current.mode) || equals_ignore_case(current.mode, "Vypnuto")) current.mode = row->mode;
            if (is_blank(current.icpe)) current.icpe = row->icpe;
            if (is_blank(current.ssz_code)) current.ssz_code = row->ssz_code;
            if (is_blank(current.doctor_name)) current.doctor_name = row->doctor_name;
            // Certificate and password are replaced together, as a password fits only its own
            // certificate.
            if (!has_usable_certificate(current)) {
                current.ssl_cert_data = row->ssl_cert_data;
                current.ssl_cert_password = row->ssl_cert_password;
            }
        }
    }

    EpnSettings settings;
    // Only "Provoz", in whatever letter case, selects production; "Vypnuto", blanks and unknown
    // texts end up as "Test".
    const bool production = equals_ignore_case(trim_view(current.mode), "Provoz");
    settings.mode = production ? "Provoz" : "Test";
    settings.endpoint = service_address(db, "cssz", production ? ServiceMode::production : ServiceMode::test) + "/B2B/";
    settings.icpe = trim(current.icpe);
    if (settings.icpe.empty())
        settings.icpe = trim_or(get_parameter(db, "epn_vychozi_icpe").value_or(""), fallback_icpe);
    // A practice-wide IČPE set by hand is real; only the zeros are no number ČSSZ knows.
    settings.icpe_stand_in = settings.icpe == fallback_icpe;
    settings.ssz_code = trim_or(current.ssz_code, fallback_ssz_code);
    settings.doctor_name = std::move(current.doctor_name);
    settings.ssl_cert_data = std::move(current.ssl_cert_data);
    // The password is stored sealed; one that cannot be opened is as good as none.
    if (!current.ssl_cert_password.empty()) {
        // The failure is swallowed, so the password stays empty and the rest of the settings is
        // still returned.
        failure_of([&] { settings.ssl_cert_password = open_secret(db, current.ssl_cert_password); });
    }
    return settings;
}

}  // namespace talvoran::sick_leave
