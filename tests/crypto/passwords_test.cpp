#include "crypto/passwords.h"

#include <gmock/gmock.h>

namespace talvoran {
namespace {

using testing::StartsWith;

TEST(Passwords, HashIsSaltedArgon2idThatFitsItsColumn) {
    const std::string hash = hash_user_password("Správné heslo 1");
    EXPECT_THAT(hash, StartsWith("$argon2id$"));
    EXPECT_LE(hash.size(), 255u);
    EXPECT_NE(hash_user_password("Správné heslo 1"), hash);

    EXPECT_EQ(verify_user_password("Správné heslo 1", hash), PasswordVerdict::accepted);
    EXPECT_EQ(verify_user_password(" Správné heslo 1\u00A0", hash), PasswordVerdict::accepted);
    EXPECT_EQ(verify_user_password("Správné heslo 1", hash_user_password("\tSprávné heslo 1 ")),
              PasswordVerdict::accepted);
    for (const char* wrong : {"správné heslo 1", "Správné heslo", "", "Správné  heslo 1"}) {
        EXPECT_EQ(verify_user_password(wrong, hash), PasswordVerdict::refused) << wrong;
    }
    EXPECT_EQ(verify_user_password("", hash_user_password("")), PasswordVerdict::accepted);
}

TEST(Passwords, ClearTextOfAnOlderDatabaseIsAcceptedOnlyExactly) {
    EXPECT_EQ(verify_user_password("Heslo", "Heslo"), PasswordVerdict::accepted_from_clear_text);
    EXPECT_EQ(verify_user_password("heslo", "Heslo"), PasswordVerdict::refused);
    EXPECT_EQ(verify_user_password("Hesl", "Heslo"), PasswordVerdict::refused);
    EXPECT_EQ(verify_user_password(" Heslo ", "Heslo"), PasswordVerdict::accepted_from_clear_text);
    EXPECT_EQ(verify_user_password("Heslo", " Heslo"), PasswordVerdict::refused);
}

TEST(Passwords, EmptyOrDamagedStoredValuesAdmitNobody) {
    EXPECT_EQ(verify_user_password("", ""), PasswordVerdict::refused);
    EXPECT_EQ(verify_user_password("cokoli", ""), PasswordVerdict::refused);
    // A hash that does not parse is never compared as clear text, not even with itself.
    const std::string cut = hash_user_password("heslo").substr(0, 40);
    for (const std::string& damaged : {cut, std::string("$argon2id$v=19$m=19456,t=2,p=1$"), std::string("$argon2")}) {
        EXPECT_EQ(verify_user_password(damaged, damaged), PasswordVerdict::refused) << damaged;
        EXPECT_EQ(verify_user_password("heslo", damaged), PasswordVerdict::refused) << damaged;
    }
}

}  // namespace
}  // namespace talvoran
