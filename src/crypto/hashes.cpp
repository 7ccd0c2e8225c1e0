/*
 * Computes SHA-256, SHA-1 and HMAC-SHA-256 through OpenSSL and gives each result as raw bytes in a
 * string. Data at hand in one piece goes through `digest_of`; data in pieces goes through a
 * `Sha256` object, with `add` called any number of times and `finish` once. Every OpenSSL result
 * passes through `check`, so a failure does not come back as a digest.
 */
#include "crypto/hashes.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include "core/failure.h"
#include "crypto/raw_bytes.h"

namespace talvoran {
namespace {

void check(bool succeeded) {
    if (!succeeded) fail("Nelze spočítat kontrolní součet.");
}

std::string digest_of(std::string_view bytes, const EVP_MD* algorithm) {
    // The algorithm itself tells the size, 32 bytes for SHA-256 and 20 for SHA-1, so the buffer
    // fits what OpenSSL writes.
    std::string digest(static_cast<std::size_t>(EVP_MD_get_size(algorithm)), '\0');
    check(EVP_Digest(bytes.data(), bytes.size(), writable_bytes(digest), nullptr, algorithm, nullptr));
    return digest;
}

}  // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
    // The context is tested first, so a failed allocation is reported before OpenSSL would use it.
    check(context_ && EVP_DigestInit(context_.get(), EVP_sha256()));
}

void Sha256::add(std::string_view bytes) {
    check(EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()));
}

std::string Sha256::finish() {
    std::string digest(SHA256_DIGEST_LENGTH, '\0');
    // This ends the context, and only the constructor starts one: further data needs a new object.
    check(EVP_DigestFinal(context_.get(), writable_bytes(digest), nullptr));
    return digest;
}

std::string sha256(std::string_view bytes) {
    return digest_of(bytes, EVP_sha256());
}

std::string sha1(std::string_view bytes) {
    return digest_of(bytes, EVP_sha1());
}

std::string hmac_sha256(std::string_view key, std::string_view message) {
    std::string digest(SHA256_DIGEST_LENGTH, '\0');
    // `HMAC` takes the key's length as an int, so the key must be shorter than 2 GiB.
    check(HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), raw_bytes(message), message.size(),
               writable_bytes(digest), nullptr));
    return digest;
}

}  // namespace talvoran
