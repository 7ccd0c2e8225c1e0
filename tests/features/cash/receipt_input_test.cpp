/*
 * Checks how the JSON input for saving a receipt is decoded. Accepted inputs are decoded straight
 * into the struct so that its fields can be compared. Refused ones go through the command on a
 * workstation without a database, which shows the error text a caller gets.
 */
#include "cash_fixture.h"
#include "features/cash/receipt_save.h"
#include "records/reader.h"

namespace talvoran::test {
namespace {

using cash::SavePatientCashReceiptInput;

SavePatientCashReceiptInput decode(const std::string& text) {
    return from_json_text<SavePatientCashReceiptInput>(text);
}

/// The command's error, before it would need the database.
std::string error_decoding(const std::string& text) {
    // Decoding has to fail before the missing connection is noticed, or the cases would see a
    // different error. The text must be valid JSON, since json::parse throws by itself on anything
    // else.
    Workstation offline;
    return offline.error_of("save_patient_cash_receipt", {{"input", json::parse(text)}});
}

TEST(ReceiptInput, TheLeastObjectDecodesWithItsDefaults) {
    // These three fields are the required ones; a null receiptNumber counts the same as one left
    // out.
    const auto input = decode(R"({"patientId": -5, "issueDate": "", "items": [], "receiptNumber": null})");
    EXPECT_EQ(input.patient_id, -5);
    EXPECT_EQ(input.workplace_id, 1);
    EXPECT_FALSE(input.id || input.receipt_number || input.issue_time || input.cancelled_receipt_id);
    EXPECT_FALSE(input.is_cancelled);
    // An empty string is kept as a value and does not become an absent number.
    EXPECT_EQ(decode(R"({"patientId": 1, "issueDate": "", "items": [], "receiptNumber": ""})").receipt_number, "");

    // An item may be an object, where a missing purpose becomes empty, or an array of purpose and
    // amount in that order. The keys totalAmount and PatientId are ignored whatever they hold, as
    // names are case-sensitive.
    const auto items = decode(R"({"patientId": 1, "issueDate": "", "items": [{"amount": 150}, ["A", 2.5]],
                                  "totalAmount": "x", "PatientId": null})")
                           .items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].purpose, "");
    EXPECT_EQ(items[0].amount, 150);
    EXPECT_EQ(items[1].purpose, "A");

    // The array form needs the fields up to the cancelled receipt.
    const auto array = decode(R"([null, "R-1", 7, 2, "", "2026-01-05", null, [], "", "", "", true, null])");
    EXPECT_EQ(array.patient_id, 7);
    EXPECT_EQ(array.workplace_id, 2);
    EXPECT_TRUE(array.is_cancelled);
}

TEST(ReceiptInput, RefusesWhatDoesNotFitWithTheExpectedKind) {
    struct Case {
        std::string input;
        std::string error;
    };
    // Has no braces, so that a case can append one more field to an otherwise valid object.
    const std::string base = R"("patientId": 1, "issueDate": "", "items": [])";
    // A wrong type is reported as soon as it is read, so payerCity 1 fails before the missing
    // patientId is noticed. A default replaces only a missing field, hence the null workplaceId is
    // refused, and 5.0 does not pass as an integer. The list type is spelled out because nested
    // braces give the loop nothing to deduce Case from.
    for (const auto& [input, error] : std::initializer_list<Case>{
             {"{}", "missing field `patientId`"},
             {R"({"patientId": 1})", "missing field `issueDate`"},
             {R"({"patientId": 1, "issueDate": ""})", "missing field `items`"},
             {R"({"PatientId": 1, "issueDate": "", "items": []})", "missing field `patientId`"},
             {R"({"patientId": "1", "issueDate": "", "items": []})", "expected i64"},
             {R"({"patientId": 5.0, "issueDate": "", "items": []})", "expected i64"},
             {"{" + base + R"(, "workplaceId": null})", "expected i64"},
             {"{" + base + R"(, "payerIco": 1})", "expected a string"},
             {"{" + base + R"(, "isCancelled": 1})", "expected a boolean"},
             {R"({"patientId": 1, "issueDate": "", "items": null})", "expected a sequence"},
             {R"({"patientId": 1, "issueDate": "", "items": [null]})", "expected struct CashReceiptLineItem"},
             {R"({"patientId": 1, "issueDate": "", "items": [{"amount": "100"}]})", "expected f64"},
             {R"({"patientId": 1, "issueDate": "", "items": [["A", 1, 2, 3]]})", "fewer elements in array"},
             {R"({"payerCity": 1})", "expected a string"},
             {R"([null, null, 1, 1, "", "", null, [], "", "", "", false])",
              "invalid length 12, expected struct SavePatientCashReceiptInput with 27 elements"},
             {R"(["1", null, 1, 1, "", "", null, [], "", "", "", false, null])", "expected i64"},
             {R"("text")", "expected struct SavePatientCashReceiptInput"},
         }) {
        EXPECT_THAT(error_decoding(input),
                    testing::AllOf(StartsWith("invalid args `input` for command `save_patient_cash_receipt`: "),
                                   HasSubstr(error)))
            << input;
    }
}

}  // namespace
}  // namespace talvoran::test
