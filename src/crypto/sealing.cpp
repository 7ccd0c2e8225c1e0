/*
 * Encrypts short secrets with AES-256-GCM and opens them again. `seal` draws a nonce, runs the
 * cipher and packs nonce, ciphertext and tag into one Base64 text; `unseal` takes that apart by
 * the fixed sizes at both ends. Both share `run_cipher`, where the direction decides whether the
 * tag is written or checked.
 */
#include "crypto/sealing.h"

#include <openssl/evp.h>

#include <memory>

#include "core/encodings.h"
#include "core/failure.h"
#include "crypto/random.h"
#include "crypto/raw_bytes.h"

namespace talvoran {
namespace {

// Twelve bytes is the nonce length that GCM assumes unless told otherwise, so `run_cipher` does
// not set one. Both sizes are part of the stored layout: changing them makes texts sealed earlier
// unreadable.
constexpr std::size_t nonce_size = 12;
constexpr std::size_t tag_size = 16;

// The values 0 and 1 go to `EVP_CipherInit` as its direction flag, so the order matters.
enum Direction { decrypt, encrypt };

/// Encrypting fills the tag, decrypting checks it.
std::optional<std::string> run_cipher(Direction direction, std::string_view key, std::string_view nonce,
                                      std::string_view input, std::string& tag) {
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> owner(EVP_CIPHER_CTX_new(),
                                                                                EVP_CIPHER_CTX_free);
    EVP_CIPHER_CTX* cipher = owner.get();
    // GCM adds no padding, so the output is exactly as long as the input.
    std::string output(input.size(), '\0');
    int length = 0;
    // The chain stops at the first failure, and its order is needed. The key's size is checked
    // before OpenSSL reads 32 bytes from it, the expected tag is set before `EVP_CipherFinal`
    // compares it, and a new tag can be fetched only after that call.
    const bool succeeded =
        cipher && key.size() == sealing_key_size &&
        EVP_CipherInit(cipher, EVP_aes_256_gcm(), raw_bytes(key), raw_bytes(nonce), direction) &&
        EVP_CipherUpdate(cipher, writable_bytes(output), &length, raw_bytes(input), static_cast<int>(input.size())) &&
        (direction == encrypt || EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_GCM_SET_TAG, tag_size, tag.data())) &&
        EVP_CipherFinal(cipher, writable_bytes(output) + length, &length) &&
        (direction == decrypt || EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_GCM_GET_TAG, tag_size, tag.data()));
    // Decrypted bytes are already in `output` when the tag is compared, so they are given out only
    // after the whole chain succeeded.
    return succeeded ? std::optional(output) : std::nullopt;
}

}  // namespace

std::string seal(std::string_view key, std::string_view secret) {
    // Each call needs a new nonce, as GCM loses its protection when one repeats under the same
    // key. The same secret sealed twice therefore gives different texts.
    const std::string nonce = random_bytes(nonce_size);
    std::string tag(tag_size, '\0');
    const auto ciphertext = run_cipher(encrypt, key, nonce, secret, tag);
    if (!ciphertext) fail("Heslo se nepodařilo zašifrovat.");
    return encode_base64(nonce + *ciphertext + tag);
}

std::optional<std::string> unseal(std::string_view key, std::string_view sealed) {
    const std::string bytes = decode_base64(sealed).value_or("");
    // Text that is not Base64 has become empty and ends here too. An empty secret takes 12 + 16 =
    // 28 bytes, the least that can be opened, and the check keeps the subtractions below from
    // wrapping.
    if (bytes.size() < nonce_size + tag_size) return std::nullopt;
    std::string tag = bytes.substr(bytes.size() - tag_size);
    return run_cipher(decrypt, key, bytes.substr(0, nonce_size),
                      bytes.substr(nonce_size, bytes.size() - nonce_size - tag_size), tag);
}

}  // namespace talvoran
