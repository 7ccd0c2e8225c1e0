/*
 * Checks the insurer's batch text record by record: filled structs go into build_kdavka_text, and
 * the text that comes back is compared with hand-written fixed-width lines. Two builders supply a
 * batch and a document with common values, and the tests override the fields whose rule they want
 * to see. The text is split into records before comparing, so a failure points at one line and not
 * at the whole output. The last test covers the step that follows, turning UTF-8 text into one
 * byte per character for two code pages.
 */
#include "features/billing/kdavka.h"
#include "features/billing/export_encoding.h"
#include "features/billing/fixed_width_fields.h"

#include <gmock/gmock.h>

#include "core/text.h"

namespace talvoran::test {
namespace {

using namespace billing;

// The stored amount of 0.00 differs from what the documents add up to, so a header that printed it
// would be noticed. The stored 370 points differ from the 360 on the documents too, but there the
// header does take the stored figure.
BillingBatch march_batch() {
    return {.insurance_code = "111",
            .batch_character = "P",
            .batch_type = "98",
            .icz = "12345678",
            .year = 2026,
            .month = 3,
            .batch_number = 12,
            .document_count = 2,
            .total_points = 370,
            .total_amount_kc = "0.00",
            .insurance_kind = "1",
            .vzp_dr_version = "6.2.48"};
}

// The slash in the insured number must not reach the output, which shows 7801211234. Price, points
// and rows are left unset; a caller adds what its record type needs, and an unset price or points
// field is expected as blanks.
BillingBatchDocument document(std::string kind, std::int64_t number, std::int32_t order) {
    return {.sentence_type = std::move(kind),
            .document_number = number,
            .order_in_batch = order,
            .insurance_code = "111",
            .icp = "21345001",
            .variable_symbol = "765432",
            .specialty_code = "001",
            .insured_number = "780121/1234",
            .primary_diagnosis = "I10"};
}

// Records end in CR LF. Splitting at LF leaves the CR on each line, and the last character is cut
// without looking at it, so a record ending in LF alone would lose a real character and fail its
// comparison. The empty piece after the final LF is skipped.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (const auto line : split(text, '\n')) {
        if (!line.empty()) lines.emplace_back(line.substr(0, line.size() - 1));
    }
    return lines;
}

// Each field on its own, as the insurer's layout lists them.
TEST(Kdavka, AnOrdinaryBatchLineByLine) {
    auto care = document("A", 12001, 1);
    // The third decimal makes the rounding visible: the document prints 403.20, and the header
    // prints 415.70 for 403.195 and 12.50 together.
    care.total_price_kc = "403.195";
    care.total_points = 360;
    // Both date forms must print day first. A count of 12 is held to one digit and prints as 9.
    // Specialty 001 and diagnosis I10 equal the document's and go blank, while 002 and E11.9
    // differ and stay, the latter without its dot.
    care.procedures = {
        {.date = "02.03.2026", .code = "09543", .count = 9, .specialty = "001", .points = 270, .diagnosis = "I10"},
        {.date = "2026-03-03", .code = "09543", .count = 12, .specialty = "002", .points = 90, .diagnosis = "E11.9"}};
    // An empty secondary diagnosis is not dropped: it still yields a G record, with five blanks
    // for the code.
    care.secondary_diagnoses = {"E11", ""};
    auto items = document("Z", 12002, 2);
    items.insurance_code = "";
    items.total_price_kc = "12.50";
    // The lower-case z must come out as Z, and the quantity keeps its three decimals.
    items.zulp_items = {{.date = "02.03.2026",
                         .group_code = "3",
                         .item_code = "0012345",
                         .quantity = "1.500",
                         .reimbursement_kc = "12.50",
                         .increased_reimbursement = "z"}};

    const std::string text = build_kdavka_text(march_batch(), {care, items});
    EXPECT_TRUE(text.ends_with("\r\n"));
    // Adjacent string literals join, so each literal is one field and a comma ends the record. The
    // order counts as well: the header, then each document followed directly by its own rows, with
    // V before G.
    const std::vector<std::string> expected = {
        // D P 98 DICO DPOB DROK DMES DCID DPOC DBODY DFIN DDPP DVDR1 DVDR2
        "D"
        "P"
        "98"
        "12345678"
        "1200"
        "2026"
        "03"
        "    12"
        "  2"
        "        370"
        "            415.70"
        "1"
        "01:6.2.48    "
        "03:6.2.48    "
        " ",
        // A HCID HSTR HPOC HPOR HCPO HTPP HICO HVAR HODB HROD HZDG - HCCEL HCBOD
        "A"
        "  12001"
        " "
        " "
        "  1"
        "111"
        "1"
        "21345001"
        "765432"
        "001"
        "7801211234"
        "I10  "
        "                          "
        "    403.20"
        "    360"
        " ",
        // V VDAT VKOD VPOC VODB VDIA VBOD: the document's own specialty and diagnosis stay blank
        "V"
        "02032026"
        "09543"
        "9"
        "   "
        "     "
        "    270"
        " ",
        "V"
        "03032026"
        "09543"
        "9"
        "002"
        "E119 "
        "     90"
        " ",
        "G"
        "E11  "
        " ",
        "G"
        "     "
        " ",
        // Z: no insurer; the price is not rounded first
        "Z"
        "  12002"
        " "
        " "
        "  2"
        "21345001"
        "765432"
        "001"
        "7801211234"
        "               "
        "      12.50"
        " ",
        // L LDAT LTPR LZVL LKOD LMNO LFIN LVDG: the document's diagnosis for an item without its own
        "L"
        "02032026"
        "3"
        "Z"
        "0012345"
        "      1.500"
        "     12.50"
        "I10  "
        " ",
    };
    EXPECT_THAT(lines_of(text), testing::ElementsAreArray(expected));
    // The widths are held against the expected lines themselves, which catches a miscounted blank
    // or a missing comma above. The text here is plain ASCII, so size() in bytes equals the number
    // of columns. The array needs an entry for each expected line, or the loop would read past its
    // end.
    const std::size_t widths[] = {88, 93, 31, 31, 7, 7, 67, 45};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i].size(), widths[i]) << i;
}

// The batch type selects the variant of a record, so V and L have other columns here than in the
// type 98 batch above.
TEST(Kdavka, TheOtherRecordsAndVariants) {
    struct Case {
        std::string batch_type;
        BillingBatchDocument document;
        std::vector<std::string> lines;  // after the header
    };
    // In a type 90 batch the V record ends after the count, so the 30 points of the row are not
    // written.
    auto requested = document("E", 1001, 1);
    requested.requester_icp = "99887766";
    requested.request_date = "2026-02-27";
    requested.requester_specialty = "002";
    requested.requester_vs = "112233";
    requested.procedures = {{.date = "05.03.2026", .code = "09543", .count = 1, .points = 30}};
    // In a type 05 batch the row names its own insured person, and 6001011234 is printed on the V
    // record. The diagnosis I10 is written out although the document has the same one; in the type
    // 98 batch it would go blank.
    auto individual = document("P", 1001, 1);
    individual.total_price_kc = "33.60";
    individual.total_points = 30;
    individual.procedures = {{.date = "05.03.2026",
                              .code = "09543",
                              .count = 1,
                              .points = 30,
                              .diagnosis = "I10",
                              .insured_number = "600101/1234"}};
    auto dental = document("A", 1001, 1);
    dental.procedures = {{.date = "05.03.2026",
                          .code = "00901",
                          .count = 1,
                          .specialty = "014",
                          .points = 30,
                          .quadrant = "1",
                          .tooth = "6"}};
    // An empty group code prints as 1, and a reimbursement of 0.00 as ten blanks rather than as a
    // number. The dental L record has quadrant and tooth where the other variant has the
    // diagnosis.
    dental.zulp_items = {{.date = "05.03.2026",
                          .group_code = "",
                          .item_code = "0001",
                          .quantity = "1.000",
                          .reimbursement_kc = "0.00",
                          .quadrant = "1",
                          .tooth = "6"}};
    // With code 08 the price appears twice, in the price field and again in the last nine columns.
    auto transport = document("J", 1001, 1);
    transport.transport_code = "08";
    transport.total_price_kc = "150.00";
    // An empty date, zero kilometres and an empty insured number become blanks of full width, so
    // that the fields after them keep their columns. The postcode loses its inner space, from 602
    // 00 to 60200.
    transport.transport_rows = {{.date = "",
                                 .km = 0,
                                 .insured_number = "",
                                 .other_insurance_code = "201",
                                 .from_city = "Brno",
                                 .from_zip = "602 00"}};
    // The document's month 7 is printed, not the batch's 3. Row order 0 comes out as 1. The date
    // 5/3/24 is neither reordered nor filled with zeros: its digits are kept as 5324 and padded to
    // eight columns.
    auto capitation = document("H", 1001, 1);
    capitation.registration_month = 7;
    capitation.registration_rows = {{.row_order = 0,
                                     .insured_number = "780121/1234",
                                     .last_name = "Dvořák",
                                     .first_name = "Jan",
                                     .registration_date = "5/3/24"}};

    const Case cases[] = {
        {"90",
         requested,
         {"E"
          "   1001"
          " "
          " "
          "  1"
          "111"
          "1"
          "21345001"
          "765432"
          "001"
          "7801211234"
          "I10  "
          " "
          "99887766"
          "       "
          "27022026"
          "          "
          "       "
          "002"
          "112233"
          " ",
          "V"
          "05032026"
          "09543"
          "1"
          " "}},
        {"05",
         individual,
         {"P"
          "   1001"
          "111"
          "21345001"
          "765432"
          "001"
          "     33.60"
          "     30"
          "  1"
          " ",
          "V"
          "05032026"
          "6001011234"
          "09543"
          "I10  "
          " "}},
        {"81",
         dental,
         {"A"
          "   1001"
          " "
          " "
          "  1"
          "111"
          "1"
          "21345001"
          "765432"
          "001"
          "7801211234"
          "I10  "
          "                          "
          "          "
          "       "
          " ",
          "V"
          "05032026"
          "00901"
          "1"
          "014"
          "     "
          "     30"
          "1"
          "6"
          "   ",
          "L"
          "05032026"
          "1"
          " "
          "0001   "
          "      1.000"
          "          "
          "1"
          "6"
          "   "}},
        {"36",
         transport,
         {"J"
          "   1001"
          "111"
          "21345001"
          "765432"
          "001"
          "    150.00"
          "       "
          "  1"
          "08"
          "         "
          "   150.00",
          "V"
          "        "
          "          "
          "    "
          " "
          "        "
          "0" +
              text_field("Brno", 30) + std::string(30, ' ') +
              "60200"
              "        "
              "0" +
              std::string(60, ' ') +
              "     "
              " "
              "201"}},
        {"80",
         capitation,
         {"H"
          "111"
          "21345001"
          "   1001"
          "2026"
          "07"
          "001"
          " ",
          "I"
          "   1" +
              text_field("Dvořák", 30) + text_field("Jan", 24) +
              "7801211234"
              "5324    "
              " "}},
    };
    // lines[0] is the header, hence the offset by one. The number of lines is asserted first,
    // since a shorter result would be indexed past its end.
    for (const Case& c : cases) {
        BillingBatch batch = march_batch();
        batch.batch_type = c.batch_type;
        const auto lines = lines_of(build_kdavka_text(batch, {c.document}));
        ASSERT_EQ(lines.size(), c.lines.size() + 1) << c.batch_type;
        for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(lines[i + 1], c.lines[i]) << c.batch_type;
    }
    // Counted in characters, because ř and á take two bytes each in UTF-8 and size() would give
    // more than 78. The indexes 3 and 4 rely on transport and capitation keeping their places in
    // the array.
    EXPECT_EQ(char_count(cases[3].lines[1]), 176u);
    EXPECT_EQ(char_count(cases[4].lines[1]), 78u);

    // Type 81 puts an s after the record number, and each version field stays 13 wide: 01s:6.2.48
    // gets three blanks where 01:6.2.48 gets four.
    BillingBatch dental_batch = march_batch();
    dental_batch.batch_type = "81";
    EXPECT_THAT(lines_of(build_kdavka_text(dental_batch, {}))[0], testing::EndsWith("01s:6.2.48   03s:6.2.48    "));
}

// With no documents to add up, the header uses the batch's own amount, and 12345.675 rounds to
// 12345.68. Batch number 1234567 keeps its last six digits, a count of zero documents prints as 1,
// zero points print as eleven blanks, and a blank version is replaced by 6.2.48.
TEST(Kdavka, HeaderOfAnEmptyBatchTakesItsStoredTotal) {
    BillingBatch batch = march_batch();
    batch.batch_type = "36";
    batch.batch_number = 1234567;
    batch.document_count = 0;
    batch.total_points = 0;
    batch.total_amount_kc = "12345.675";
    batch.branch_code = "A700";
    batch.icz = "X";
    batch.vzp_dr_version = " ";
    EXPECT_EQ(lines_of(build_kdavka_text(batch, {}))[0],
              "D"
              "P"
              "36"
              "X       "
              "7600"
              "2026"
              "03"
              "234567"
              "  1"
              "           "
              "          12345.68"
              "1"
              "36:6.2.48    "
              "             "
              " ");
}

TEST(ExportEncoding, OneBytePerCharacter) {
    // Fourteen letters of two bytes each in UTF-8 must give fourteen bytes.
    EXPECT_EQ(encode_cp852("ěščřžýáíéůúňťď"), "\xD8\xE7\x9F\xFD\xA7\xEC\xA0\xA1\x82\x85\xA3\xE5\x9C\xD4");
    // Typographic characters turn into plain ones: the no-break space into a space, both quotes
    // into a straight one, the en dash into a hyphen, the ellipsis into a single dot. What has no
    // mapping becomes one question mark, even the emoji with its four UTF-8 bytes, since a second
    // one would shift the columns after it.
    EXPECT_EQ(encode_cp852("MUDr.\u00a0Nov\u00e1k \u201eA\u201c 1.\u20132. \u2026 \u0142 \u20ac \U0001F600 \u2500"),
              "MUDr. Nov\xA0k \"A\" 1.-2. . \x88 ? ? ?");
    // The two encoders do not share one mapping: here the ellipsis and ł both give a question
    // mark, where CP852 gives a dot and a byte of its own.
    EXPECT_EQ(encode_cp1250("Žluťoučký\u00a0kůň \u2026 \u0142 \u20ac"), "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2 ? ? ?");
}

}  // namespace
}  // namespace talvoran::test
