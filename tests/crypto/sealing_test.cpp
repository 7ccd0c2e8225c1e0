#include "crypto/sealing.h"

#include <gmock/gmock.h>

#include "core/encodings.h"
#include "core/failure.h"
#include "crypto/hashes.h"
#include "crypto/random.h"

namespace talvoran {
namespace {

TEST(Sealing, OpensOnlyWithItsOwnKeyAndUnaltered) {
    const std::string key = random_bytes(sealing_key_size);
    const std::string sealed = seal(key, "heslo k účtu");
    EXPECT_EQ(unseal(key, sealed), "heslo k účtu");
    EXPECT_NE(seal(key, "heslo k účtu"), sealed);  // a fresh nonce each time
    EXPECT_EQ(unseal(key, seal(key, "")), "");

    EXPECT_EQ(unseal(random_bytes(sealing_key_size), sealed), std::nullopt);
    std::string bytes = decode_base64(sealed).value();
    bytes[14] ^= 1;
    EXPECT_EQ(unseal(key, encode_base64(bytes)), std::nullopt);
    EXPECT_EQ(unseal(key, sealed.substr(0, 20)), std::nullopt);
    EXPECT_EQ(unseal(key, "není base64!"), std::nullopt);
    EXPECT_TRUE(failure_of([&] { seal(key.substr(1), "x"); }));
}

TEST(Hashes, MatchPublishedVectors) {
    EXPECT_EQ(encode_hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(encode_hex(sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(encode_hex(hmac_sha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    Sha256 pieces;
    pieces.add("a");
    pieces.add("bc");
    EXPECT_EQ(pieces.finish(), sha256("abc"));
    EXPECT_THAT(random_uuid(),
                testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
}

}  // namespace
}  // namespace talvoran
