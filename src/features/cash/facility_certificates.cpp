/*
 * Checks the registration certificate of a workplace and supplies a public test certificate to
 * prefill its form. The check combines what the user typed with what is stored, value by value,
 * and passes the result to the PKCS#12 check. The test certificate is chosen by tax id from a
 * fixed table and its content is read from a file. Neither path saves anything to the workplace;
 * the user does that from the form.
 */
#include "features/cash/facility_certificates.h"

#include <array>
#include <tuple>

#include <fmt/format.h>

#include "core/text.h"
#include "db/stored_secrets.h"
#include "features/cash/eet_registration.h"
#include "features/cash/eet_settings.h"

namespace talvoran::cash {
namespace {

// Points to string literals, so the table can be constexpr and nothing needs freeing.
struct PlaygroundCertificate {
    const char* dic;
    const char* name;
    const char* subject;
};

// The first entry is the default for an unknown tax id, so the order matters. The name is also
// what read_eet_playground_certificate is asked for.
constexpr std::array<PlaygroundCertificate, 3> playground_certificates{{
    {"CZ00000019", "CA_EET-Playground-CZ00000019.p12", "C=CZ, CN=CZ00000019, Description=pravnicka osoba"},
    {"CZ683555118", "CA_EET-Playground-CZ683555118.p12", "C=CZ, CN=CZ683555118, Description=cislo platce"},
    {"CZ8551015704", "CA_EET-Playground-CZ8551015704.p12", "C=CZ, CN=CZ8551015704, Description=fyzicka osoba"},
}};

}  // namespace

CertificateCheck verify_facility_eet_certificate(Call& call, std::int64_t facility_id,
                                                 std::optional<std::string> cert_base64,
                                                 std::optional<std::string> cert_password,
                                                 std::optional<std::string> cert_name) {
    const Db db = call.db();
    // A stored workplace's certificate is never told as missing where the workplace itself is gone.
    if (facility_id > 0 && !db.exists("SELECT 1 FROM pracoviste WHERE id = ?", facility_id))
        fail_as(RefusalKind::deleted_elsewhere, workplace_deleted_before_check);
    // These stay empty when the workplace has no row, as with an unsaved one, or when the query
    // fails. Then only the typed values are checked.
    std::string stored_name, stored_certificate, stored_password;
    failure_of([&] {
        using Columns = std::tuple<std::string, std::string, std::string>;
        if (const auto row = db.first<Columns>("SELECT COALESCE(eet_cert_nazev, ''), COALESCE(eet_cert_base64, ''), "
                                               "COALESCE(eet_cert_heslo, '') FROM pracoviste WHERE id = ?",
                                               facility_id)) {
            std::tie(stored_name, stored_certificate, stored_password) = *row;
            // The password is opened here because a typed one, which it may stand in for below,
            // arrives in clear.
            stored_password = open_secret(db, stored_password);
        }
    });
    const std::string typed_certificate = trim(cert_base64.value_or(""));
    // "__CLEAR__" counts as nothing typed, so the stored certificate is the one checked.
    const std::string certificate =
        typed_certificate.empty() || typed_certificate == "__CLEAR__" ? stored_certificate : typed_certificate;
    // Name and password fall back on their own: a newly typed certificate with a blank password is
    // tried with the stored password.
    return check_pkcs12_certificate(trim_or(cert_name.value_or(""), stored_name), certificate,
                                    trim_or(cert_password.value_or(""), stored_password),
                                    "EET pokladní certifikát (.p12 / .pfx)");
}

EetPlaygroundCertificate generate_facility_eet_playground_certificate(Call& call, std::optional<std::string> dic) {
    // Trimming and upper case let " cz683555118 " find the second entry.
    const std::string wanted = to_upper(trim(dic.value_or("")));
    // Stays on the first entry when the tax id is empty or not in the table.
    const PlaygroundCertificate* chosen = &playground_certificates[0];
    for (const auto& candidate : playground_certificates)
        if (wanted == candidate.dic) chosen = &candidate;
    EetPlaygroundCertificate certificate{.dic_poplatnika = chosen->dic,
                                         .cert_name = chosen->name,
                                         .cert_base64 = read_eet_playground_certificate(chosen->name),
                                         .cert_password = "zwxq7350",
                                         .subject = chosen->subject,
                                         .valid_from = "13.05.2026",
                                         .valid_to = "14.05.2027"};
    // The practice may have set the public password, where it has a database.
    if (call.has_database()) certificate.cert_password = eet_playground_password(call.db());
    // Built after the password is settled, so that the text shows the same one as the field.
    certificate.message = fmt::format(
        "Předvyplněn oficiální testovací certifikát Finanční správy EET 2.0 {} (EIČ: {}, heslo: {}, platnost {} – "
        "{}). Nezapomeňte kliknout na Uložit pracoviště.",
        certificate.cert_name, certificate.dic_poplatnika, certificate.cert_password, certificate.valid_from,
        certificate.valid_to);
    return certificate;
}

}  // namespace talvoran::cash
