/*
 * Draws random bytes from OpenSSL and builds version 4 UUIDs from them.
 */
#include "crypto/random.h"

#include <openssl/rand.h>

#include "core/encodings.h"
#include "core/failure.h"
#include "crypto/raw_bytes.h"

namespace talvoran {

std::string random_bytes(std::size_t count) {
    std::string bytes(count, '\0');
    // `RAND_bytes` can also give -1, which would count as true, so the result is compared with 1.
    if (RAND_bytes(writable_bytes(bytes), static_cast<int>(count)) != 1) fail("Zdroj náhodných čísel není dostupný.");
    return bytes;
}

std::string random_uuid() {
    std::string bytes = random_bytes(16);
    // The upper half of byte 6 becomes 4, the version, and the top two bits of byte 8 become 10,
    // the variant: 0xAB turns into 0x4B in byte 6 and stays 0xAB in byte 8.
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);
    std::string text = encode_hex(bytes);
    // The positions count the dashes already put in, so they must go in ascending order; 32 digits
    // become 36 characters.
    for (const std::size_t at : {8, 13, 18, 23}) text.insert(at, 1, '-');
    return text;
}

}  // namespace talvoran
