/*
 * Turns a stored PKCS#12 certificate and its password into a report with names, validity dates,
 * thumbprint and a status message for the user. Missing content is reported first, then a missing
 * password, and only then is the certificate opened. Problems with the certificate end up in the
 * message instead of being thrown.
 */
#include "net/certificate_check.h"

#include <fmt/format.h>
#include <openssl/bio.h>
#include <openssl/x509.h>

#include "core/encodings.h"
#include "core/text.h"
#include "crypto/hashes.h"
#include "net/certificate.h"
#include "net/openssl.h"
#include "net/xml_signature.h"

namespace talvoran {
namespace {

/// "CN=…, O=…, C=CZ", the most particular part first.
std::string name_text(const X509_NAME* name) {
    const Owned<BIO, BIO_free> out(BIO_new(BIO_s_mem()));
    // Without `ASN1_STRFLGS_ESC_MSB`, letters beyond ASCII stay readable UTF-8; with it "ř" would
    // come out as "\C5\99".
    X509_NAME_print_ex(out.get(), name, 0, (XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) | XN_FLAG_SEP_CPLUS_SPC);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

CertificateCheck check_pkcs12_certificate(const std::string& file_name, const std::string& pkcs12_base64,
                                          const std::string& password, const std::string& label) {
    CertificateCheck check;
    check.file_name = trim(file_name);
    const std::string content = trim(pkcs12_base64);
    const std::string typed = trim(password);
    // Both flags are set before the first return, so they hold even when nothing could be opened.
    // Content or a password of blanks alone counts as missing.
    check.present = !content.empty();
    check.password_set = !typed.empty();
    if (!check.present) {
        check.status_message = label + " není nahrán v databázi.";
        return check;
    }
    if (!check.password_set) {
        check.status_message = "Chybí heslo pro odemčení certifikátu (" + label + ").";
        return check;
    }
    try {
        const Certificate certificate = Certificate::open(content, typed);
        check.subject = name_text(X509_get_subject_name(certificate.x509()));
        check.issuer = name_text(X509_get_issuer_name(certificate.x509()));
        check.valid_from = certificate.valid_from().czech();
        check.valid_to = certificate.valid_to().czech();
        // SHA-1 over the certificate's DER bytes, written as 40 uppercase hex digits.
        check.thumbprint = to_upper(encode_hex(sha1(certificate_der(certificate))));
        check.expired = !certificate.is_valid_now();
        check.valid = !check.expired;
        check.status_message =
            check.expired
                ? fmt::format(
                      "Certifikát je EXPIROVANÝ (platnost {} – {}). Nahrajte prosím obnovený "
                      "certifikát.",
                      check.valid_from, check.valid_to)
                : fmt::format("Certifikát je platný ({} – {}) a heslo souhlasí.", check.valid_from, check.valid_to);
    } catch (const std::exception& failure) {
        // The exception's own text is preferred; the general wording steps in only when that text
        // is blank.
        const std::string reason = trim(failure.what());
        check.status_message = "Nelze odemknout certifikát: " +
                               (reason.empty() ? std::string("Neplatné heslo nebo poškozený PKCS#12 soubor") : reason);
    }
    return check;
}

}  // namespace talvoran
