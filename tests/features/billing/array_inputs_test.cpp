/*
 * Sends command inputs as arrays instead of objects: one that leaves off only optional trailing
 * fields must not be refused for its length, and one that ends before a required field must be.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using testing::HasSubstr;
using testing::Not;

class ArrayInputsTest : public CommandTest {};

// By position, a record may end before the fields that may be absent.
TEST_F(ArrayInputsTest, AnArrayMayLeaveOffItsTrailingFieldsThatMayBeAbsent) {
    struct Case {
        std::string_view command;
        json input;
    };
    const std::vector<Case> cases = {
        {"get_billing_batches_page", json::array()},
        {"update_billing_batch_status", json::array({999999, "", "", "", ""})},
        {"sync_stomag_prices_for_billing", json::array({2026, 3})},
        {"generate_bulk_billing_batches", json::array({nullptr, {"111"}, {"98"}, {"1"}, {1}, 2026, 3, "P"})},
        {"check_billing_batch_vzp_kontrol", json::array({"KDAVKA.001", "D"})},
    };
    for (const auto& [command, input] : cases) {
        const Reply reply = workstation.run(command, {{"input", input}});
        // Only the complaint about length is ruled out. A command may still refuse its input for
        // another reason, so the reply's text is searched and its success isn't asked for.
        EXPECT_THAT(reply.text, Not(HasSubstr("invalid length"))) << command;
    }
    // Two of the five fields were enough above, so the second is the last required one; the
    // message still counts all five.
    EXPECT_THAT(error_of("sync_stomag_prices_for_billing", {{"input", json::array({2026})}}),
                HasSubstr("invalid length 1, expected struct SyncStomagPricesInput with 5 elements"));
}

}  // namespace
}  // namespace talvoran::test
