/*
 * These tests cover how a user's saved choices for batch runs are read back from free text and
 * what replaces them when they are missing or unusable. The first test feeds the parsing functions
 * directly; the fixture then goes through the command, where the account lookup and its fallbacks
 * come into play.
 */
#include "features/billing/batch_preferences.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using namespace billing;

TEST(BatchPreferences, StoredListsAreReadAsTyped) {
    // Text after a code is ignored, but a longer number is not cut down to a code: 2011 does not
    // give 201. When nothing is recognised, as with 7600, the list falls back to 111.
    EXPECT_THAT(read_insurer_codes("111 VZP\n201\n6000"), ElementsAre("111", "201"));
    EXPECT_THAT(read_insurer_codes("7600"), ElementsAre("111"));
    EXPECT_THAT(read_insurer_codes("1111;20;2011,205abc"), ElementsAre("111", "205"));
    // Names and numbers may be mixed. A single 5 is padded to 05, while the 9 adds nothing.
    EXPECT_THAT(read_batch_types("Ambulantní\r\n5\njednodenní péče\n81 stomatologie\n9"),
                ElementsAre("98", "05", "JP", "81"));
    EXPECT_THAT(read_batch_types("doprava ambulantní; kapitace"), ElementsAre("98", "80"));
    EXPECT_THAT(read_batch_types("x\ny"), ElementsAre("98"));
    EXPECT_THAT(read_insurance_kinds("1\n2\n5\n2 DDPP"), ElementsAre("1", "2"));
    // The order of first appearance is kept, the repeated 3 is dropped, and zero, negative and
    // non-numeric entries are ignored.
    EXPECT_THAT(read_workplace_ids("3, 1, 3;0;-2;abc"), ElementsAre(3, 1));
}

class BatchPreferencesTest : public CommandTest {};

TEST_F(BatchPreferencesTest, AnUnknownUserGetsTheFirstAccountsChoice) {
    db.execute(
        "UPDATE uzivatele SET vyber_pojistoven_davky = '', vyber_typu_davek = NULL, "
        "vyber_pracovist_davky = 'abc' WHERE id = 1");
    // The reply carries the name of the account that was used, not the unknown one that was asked
    // for. Batch types that were never stored give 80, whereas stored text with no known type is
    // read as 98.
    EXPECT_EQ(call("get_user_billing_batch_prefs", {{"username", "nikdo"}}), json({{"username", "talvoran"},
                                                                                   {"insurerCodes", {"111"}},
                                                                                   {"batchTypes", {"80"}},
                                                                                   {"insuranceKinds", {"1"}},
                                                                                   {"workplaceIds", {1}},
                                                                                   {"vzpDrVersion", "6.2.48"}}));
    db.execute("UPDATE uzivatele SET vyber_typu_davek = '90\n98' WHERE id = 1");
    EXPECT_THAT(call("get_user_billing_batch_prefs", {{"username", "TALVORAN"}}), Has({{"batchTypes", {"90", "98"}}}));
}

}  // namespace
}  // namespace talvoran::test
