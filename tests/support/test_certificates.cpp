/*
 * Makes keys and X.509 certificates in memory with OpenSSL. An `Authority` signs its own
 * certificate when it is built and then signs those it issues with the same key; `Issued` writes
 * the results out as PEM or PKCS#12. Signing comes last in both cases, because the signature
 * covers the fields and extensions set before it. A step that OpenSSL refuses ends in `fail`
 * through `check`.
 */
#include "support/test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>

#include <atomic>

#include "core/encodings.h"
#include "core/failure.h"
#include "net/openssl.h"

namespace talvoran::test {
namespace {

void check(bool succeeded, std::string_view step) {
    if (!succeeded) fail("test certificate: {} failed", step);
}

std::shared_ptr<evp_pkey_st> new_key(KeyKind kind = KeyKind::ec) {
    std::shared_ptr<evp_pkey_st> key(kind == KeyKind::rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256"), EVP_PKEY_free);
    check(key != nullptr, "key generation");
    return key;
}

// "hash" is worked out from the certificate's public key and "keyid" is read from the issuer's
// certificate, so both must be filled in before this is called.
void add_extension(X509* certificate, X509* issuer, int nid, std::string_view value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, std::string(value).c_str());
    check(extension && X509_add_ext(certificate, extension, -1), "extension");
    // `X509_add_ext` stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

std::shared_ptr<x509_st> new_certificate(std::string_view name, evp_pkey_st* key, const Validity& validity) {
    // Shared by all authorities of the process, so that no two certificates of a run carry the
    // same serial number; atomic because tests may issue from several threads.
    static std::atomic<long> serial = 1;
    std::shared_ptr<x509_st> certificate(X509_new(), X509_free);
    X509* x = certificate.get();
    // Points into the certificate: the entry added below changes it in place, and it must not be
    // freed.
    X509_NAME* subject = X509_get_subject_name(x);
    // Versions count from zero, so 2 means X.509 v3, the one that allows extensions.
    check(X509_set_version(x, 2) && ASN1_INTEGER_set(X509_get_serialNumber(x), serial++) &&
              ASN1_TIME_set_string(X509_getm_notBefore(x), validity.from.c_str()) &&
              ASN1_TIME_set_string(X509_getm_notAfter(x), validity.to.c_str()) && X509_set_pubkey(x, key) &&
              X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                         reinterpret_cast<const unsigned char*>(std::string(name).c_str()), -1, -1, 0),
          "certificate fields");
    return certificate;
}

template <class Write>
std::string pem_of(Write write) {
    const Owned<BIO, BIO_free> memory(BIO_new(BIO_s_mem()));
    check(memory && write(memory.get()), "PEM");
    char* data = nullptr;
    // `data` points into the BIO's own buffer, so the string has to be copied out before `memory`
    // is released.
    const long length = BIO_get_mem_data(memory.get(), &data);
    return {data, static_cast<std::size_t>(length)};
}

}  // namespace

std::string Issued::certificate_pem() const {
    return pem_of([&](BIO* out) { return PEM_write_bio_X509(out, certificate_.get()); });
}

std::string Issued::key_pem() const {
    return pem_of(
        [&](BIO* out) { return PEM_write_bio_PrivateKey(out, key_.get(), nullptr, nullptr, 0, nullptr, nullptr); });
}

std::string Issued::pkcs12_base64(const std::string& password, bool legacy) const {
    prepare_openssl();
    const int certificate_cipher = legacy ? NID_pbe_WithSHA1And40BitRC2_CBC : NID_aes_256_cbc;
    const int key_cipher = legacy ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : NID_aes_256_cbc;
    // The null pointer leaves out further certificates, so the file holds this certificate and its
    // key without the authority's. The zeros take OpenSSL's default iteration counts.
    const Owned<PKCS12, PKCS12_free> file(PKCS12_create(password.c_str(), "test", key_.get(), certificate_.get(),
                                                        nullptr, key_cipher, certificate_cipher, 0, 0, 0));
    check(file != nullptr, "PKCS#12");
    unsigned char* bytes = nullptr;
    // Given a null pointer, OpenSSL allocates the buffer itself, which is why it is released with
    // `OPENSSL_free` once encoded.
    const int length = i2d_PKCS12(file.get(), &bytes);
    check(length > 0, "PKCS#12 encoding");
    std::string encoded = encode_base64(std::string_view(reinterpret_cast<const char*>(bytes), length));
    OPENSSL_free(bytes);
    return encoded;
}

Authority::Authority(std::string_view name) {
    own_.key_ = new_key();
    own_.certificate_ = new_certificate(name, own_.key_.get(), {});
    X509* x = own_.certificate_.get();
    check(X509_set_issuer_name(x, X509_get_subject_name(x)), "issuer");
    add_extension(x, x, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(x, x, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Needed by `issue`, whose "keyid" extension copies this identifier.
    add_extension(x, x, NID_subject_key_identifier, "hash");
    check(X509_sign(x, own_.key_.get(), EVP_sha256()) > 0, "signature");
}

Issued Authority::server(std::string_view host) const {
    return issue("server", {}, host);
}

Issued Authority::client(std::string_view name, const Validity& validity, KeyKind kind) const {
    return issue(name, validity, "", kind);
}

Issued Authority::issue(std::string_view name, const Validity& validity, std::string_view alternative_name,
                        KeyKind kind) const {
    Issued issued;
    issued.key_ = new_key(kind);
    issued.certificate_ = new_certificate(name, issued.key_.get(), validity);
    X509* x = issued.certificate_.get();
    X509* issuer = own_.certificate_.get();
    // Must equal the authority's subject, since a verifier finds the issuer by this name.
    check(X509_set_issuer_name(x, X509_get_subject_name(issuer)), "issuer");
    add_extension(x, issuer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(x, issuer, NID_authority_key_identifier, "keyid");
    if (!alternative_name.empty()) add_extension(x, issuer, NID_subject_alt_name, alternative_name);
    // Signed with the authority's key, not with the new one that the certificate carries.
    check(X509_sign(x, own_.key_.get(), EVP_sha256()) > 0, "signature");
    return issued;
}

}  // namespace talvoran::test
