/*
 * Opens a PKCS#12 certificate with its password and reports what was found as a record with a
 * Czech status message. The check runs in stages (data, password, opening, dates), and a failure
 * in one of the first three returns the record as filled so far. Names, dates and thumbprint are
 * therefore set only for a certificate that opened, whether or not it is in date.
 */
#include "features/drug_agency/certificate_check.h"

#include <fmt/format.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "net/certificate.h"
#include "net/openssl.h"

namespace talvoran::drug_agency {

void SuklCertificateInfo::describe(Fields& f) {
    f.record("SuklCertificateInfo");
    f.field("present", present);
    f.field("fileName", file_name);
    f.field("passwordSet", password_set);
    f.field("valid", valid);
    f.field("expired", expired);
    f.field("subject", subject);
    f.field("issuer", issuer);
    f.field("validFrom", valid_from);
    f.field("validTo", valid_to);
    f.field("thumbprint", thumbprint);
    f.field("statusMessage", status_message);
}

namespace {

std::string name_text(X509_NAME* name) {
    const Owned<BIO, BIO_free> bio(BIO_new(BIO_s_mem()));
    // Clearing the ESC_MSB flag keeps letters beyond ASCII readable; with it, č would be printed
    // as \C4\8D.
    X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    // The buffer belongs to the BIO, so the text is copied out before the BIO is freed on return.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

// SHA-1 gives 20 bytes, hence 40 upper-case hex digits without separators; a failed digest gives
// an empty text.
std::string thumbprint_of(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (X509_digest(certificate, EVP_sha1(), digest, &size) != 1) return "";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) hex += fmt::format("{:02X}", digest[i]);
    return hex;
}

}  // namespace

SuklCertificateInfo check_pkcs12_certificate(std::string_view file_name, std::string_view base64,
                                             std::string_view password, std::string_view label) {
    SuklCertificateInfo info;
    info.file_name = trim(file_name);
    const std::string data = trim(base64);
    const std::string secret = trim(password);
    // Set before the data is looked at, so a stored password is reported even when there is no
    // certificate. A password of spaces alone counts as missing.
    info.password_set = !secret.empty();
    if (data.empty()) {
        info.status_message = fmt::format("{} není nahrán v databázi.", label);
        return info;
    }
    info.present = true;
    if (secret.empty()) {
        info.status_message = fmt::format("Chybí heslo pro odemčení certifikátu ({}).", label);
        return info;
    }
    std::optional<Certificate> certificate;
    // The optional lets the certificate be created inside the guarded call and used after it; an
    // error in opening becomes the status message instead of leaving the function.
    if (const auto cause =
            failure_of([&] { certificate.emplace(Certificate::open(remove_whitespace(data), secret)); })) {
        info.status_message = "Nelze odemknout certifikát: " + *cause;
        return info;
    }
    info.expired = !certificate->is_valid_now();
    info.valid = !info.expired;
    info.subject = name_text(X509_get_subject_name(certificate->x509()));
    info.issuer = name_text(X509_get_issuer_name(certificate->x509()));
    info.valid_from = certificate->valid_from().czech();
    info.valid_to = certificate->valid_to().czech();
    info.thumbprint = thumbprint_of(certificate->x509());
    info.status_message =
        info.expired ? fmt::format("Certifikát je EXPIROVANÝ (platnost {} – {}). Nahrajte prosím obnovený certifikát.",
                                   info.valid_from, info.valid_to)
                     : fmt::format("Certifikát je platný ({} – {}) a heslo souhlasí.", info.valid_from, info.valid_to);
    return info;
}

}  // namespace talvoran::drug_agency
