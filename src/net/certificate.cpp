/*
 * Opens a PKCS#12 file given as base64 and answers questions about the certificate inside. `open`
 * is the only way to get a filled object: it moves the key and certificates from OpenSSL into
 * shared pointers, the file's own certificate first, and refuses a file without any. The accessors
 * rely on that, since they read the front of the chain without testing it.
 */
#include "net/certificate.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>

#include <ctime>

#include "core/encodings.h"
#include "core/failure.h"
#include "core/text.h"
#include "crypto/raw_bytes.h"
#include "net/openssl.h"

namespace talvoran {
namespace {

// A name without a common name gives index -1, then a null entry, and so the empty string. OpenSSL
// allocates the UTF-8 buffer, which is freed once copied.
std::string common_name_of(const X509_NAME* name) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, X509_NAME_get_index_by_NID(name, NID_commonName, -1));
    unsigned char* utf8 = nullptr;
    const int length = entry ? ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry)) : -1;
    if (length < 0) return "";
    std::string text(utf8, utf8 + length);
    OPENSSL_free(utf8);
    return text;
}

Date local_date_of(const ASN1_TIME* time) {
    std::tm parts{};
    ASN1_TIME_to_tm(time, &parts);
    // `timegm` reads the parts as UTC, `localtime_r` then turns them into local time, which can
    // change the day: 23:30 UTC on 31 December is 1 January one zone to the east.
    const std::time_t seconds = timegm(&parts);
    localtime_r(&seconds, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

template <class Write>
std::string written_by(Write write) {
    // The private key passes through here, hence the BIO type for secret data. Its buffer ends
    // with it, so the result is a copy.
    const Owned<BIO, BIO_free> memory(BIO_new(BIO_s_secmem()));
    if (!memory || !write(memory.get())) throw Failure(take_openssl_error());
    char* data = nullptr;
    const long length = BIO_get_mem_data(memory.get(), &data);
    return {data, static_cast<std::size_t>(length)};
}

}  // namespace

Certificate Certificate::open(std::string_view pkcs12_base64, const std::string& password) {
    prepare_openssl();
    // Undecodable base64 becomes empty data, which the parser below refuses like any other
    // non-PKCS#12 input.
    const std::string bytes = decode_base64(remove_whitespace(pkcs12_base64)).value_or("");
    const unsigned char* cursor = raw_bytes(bytes);
    const Owned<PKCS12, PKCS12_free> file(d2i_PKCS12(nullptr, &cursor, static_cast<long>(bytes.size())));
    if (!file) fail("data nejsou certifikát PKCS#12 ({})", take_openssl_error());

    EVP_PKEY* key = nullptr;
    X509* own = nullptr;
    STACK_OF(X509)* others = nullptr;
    if (!PKCS12_parse(file.get(), password.c_str(), &key, &own, &others)) {
        fail("nesprávné heslo nebo poškozený certifikát ({})", take_openssl_error());
    }
    // Even a successful parse can leave errors in OpenSSL's queue, where a later failure would
    // report them as its own.
    ERR_clear_error();

    Certificate certificate;
    if (key) certificate.key_.reset(key, EVP_PKEY_free);
    // Must go in before the others, because `x509()` takes the front as the certificate itself.
    if (own) certificate.chain_.emplace_back(own, X509_free);
    while (X509* other = sk_X509_shift(others)) certificate.chain_.emplace_back(other, X509_free);
    sk_X509_free(others);
    if (certificate.chain_.empty()) fail("soubor PKCS#12 neobsahuje žádný certifikát");
    return certificate;
}

std::string Certificate::common_name() const {
    return common_name_of(X509_get_subject_name(x509()));
}

std::string Certificate::issuer_common_name() const {
    return common_name_of(X509_get_issuer_name(x509()));
}

Date Certificate::valid_from() const {
    return local_date_of(X509_get0_notBefore(x509()));
}

Date Certificate::valid_to() const {
    return local_date_of(X509_get0_notAfter(x509()));
}

bool Certificate::is_valid_now() const {
    // The comparison gives 0 when a time cannot be read, so both tests fail then. Exact moments
    // are compared, not the local days shown to the user.
    return X509_cmp_current_time(X509_get0_notBefore(x509())) < 0 &&
           X509_cmp_current_time(X509_get0_notAfter(x509())) > 0;
}

std::string Certificate::chain_pem() const {
    std::string pem;
    for (const auto& link : chain_) pem += written_by([&](BIO* out) { return PEM_write_bio_X509(out, link.get()); });
    return pem;
}

std::string Certificate::private_key_pem() const {
    if (!key_) fail("certifikát neobsahuje privátní klíč");
    // No cipher is passed, so the PEM text holds the key unencrypted.
    return written_by(
        [&](BIO* out) { return PEM_write_bio_PrivateKey(out, key_.get(), nullptr, nullptr, 0, nullptr, nullptr); });
}

std::string inspect_pfx_certificate(std::string_view pkcs12_base64, const std::string& password) {
    if (is_blank(pkcs12_base64)) return "CHYBÍ (nenahrán)";
    try {
        const Certificate certificate = Certificate::open(pkcs12_base64, password);
        return fmt::format("Nahrán a ověřen (CN={}, platnost {} – {})", certificate.common_name(),
                           certificate.valid_from().czech(), certificate.valid_to().czech());
    } catch (const Failure& failure) {
        return fmt::format("Chyba odemčení PKCS#12 certifikátu: {}", failure.what());
    }
}

}  // namespace talvoran
