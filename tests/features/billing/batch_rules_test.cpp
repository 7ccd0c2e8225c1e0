/*
 * Checks the billing rules that need no database, as inputs with the results they must give. The
 * second half follows care through form_documents, which groups it into documents, and
 * split_into_batches, which cuts that list to a size limit. Both express the tie between an items
 * document and its parent as an index into the list they return, so the index changes when the
 * list is cut.
 */
#include "features/billing/batch_rules.h"
#include "core/failure.h"
#include "features/billing/batch_forming.h"

#include <gmock/gmock.h>

namespace talvoran::test {
namespace {

using namespace billing;

Decimal decimal(const char* text) {
    return *Decimal::parse(text);
}

TEST(BatchRules, PointValueOfARequest) {
    struct Case {
        const char* given;
        std::optional<const char*> insurer;
        const char* expected;
    };
    // A given 1.12 counts as no choice and yields to the insurer's 1.05, while 1.15 is kept. Blank
    // or unreadable text also takes the insurer's value, and a comma is read as a decimal point.
    // An insurer's zero is as good as none: "1.12" with "0" ends at 1.02.
    const Case cases[] = {
        {"1.12", "1.05", "1.05"},   {"1,12", "1.12", "1.12"},       {"1.15", "1.05", "1.15"},
        {"", std::nullopt, "1.02"}, {"1,05", std::nullopt, "1.05"}, {"", "1.05", "1.05"},
        {"", "0", "1.02"},          {"1.12", "0", "1.02"},          {"x", "1.10", "1.10"},
    };
    for (const Case& c : cases) {
        const auto insurer = c.insurer ? std::optional(decimal(*c.insurer)) : std::nullopt;
        EXPECT_EQ(settle_point_value(c.given, insurer).to_string(2), c.expected) << c.given;
    }
}

TEST(BatchRules, IczAndBranchCode) {
    const WorkplaceCodes workplace{.icz = "12345678", .icp = "12345001"};
    // The first text, once trimmed, wins over the second. The word ICP, in either case, picks the
    // workplace's icp, or its icz when that is empty; with nothing at all the result is eight
    // zeros.
    EXPECT_EQ(settle_icz(" 87654321 ", "11111111", workplace), "87654321");
    EXPECT_EQ(settle_icz("", " 11111111 ", workplace), "11111111");
    EXPECT_EQ(settle_icz("ICP", "", workplace), "12345001");
    EXPECT_EQ(settle_icz("icp", "", {.icz = "12345678", .icp = ""}), "12345678");
    EXPECT_EQ(settle_icz("", "", {}), "00000000");
    EXPECT_EQ(settle_branch_code("2100", "87654321"), "2100");
    // A code that is not kept is rebuilt from the first two digits of the ICZ: 87654321 gives
    // 8700. "A1" has no such digits and ends at 7600.
    EXPECT_EQ(settle_branch_code("2101", "87654321"), "8700");
    EXPECT_EQ(settle_branch_code("", "A1"), "7600");
}

TEST(BatchRules, KindsAndNotes) {
    EXPECT_EQ(requested_insurance_kind(std::nullopt), std::nullopt);
    EXPECT_EQ(requested_insurance_kind(" all "), std::nullopt);
    EXPECT_EQ(requested_insurance_kind("2"), "2");
    EXPECT_EQ(requested_insurance_kind("x"), "1");
    for (const char* self_payer : {"9", " samoplátce "}) {
        EXPECT_THROW(requested_insurance_kind(std::string(self_payer)), talvoran::Failure) << self_payer;
    }
    // Blank notes are composed from the batch type and the kind, with the kind in brackets when
    // both speak; kind 1 adds nothing. Written notes stay as they are.
    EXPECT_EQ(settle_notes(" ", "81", false, "1"), "Stomatologická péče (dávka 81)");
    EXPECT_EQ(settle_notes("", "98", false, "2"), "Druh pojištění 2 – Smluvní pojištění / připojištění");
    EXPECT_EQ(settle_notes("", "05", false, "4"),
              "Nepravidelná péče (dávka 05) (Druh pojištění 4 – Pojištěnci EU / mezinár. smlouvy)");
    EXPECT_EQ(settle_notes("Druh pojištění 3 ručně", "98", false, "3"), "Druh pojištění 3 ručně");
}

TEST(BatchRules, DiagnosisCodesAndLabels) {
    const std::pair<const char*, const char*> codes[] = {
        {" j06.9 akutní ", "J069"}, {"I10;E11", "I10"}, {"M54.16-x", "M5416"}, {"K35.80", "K3580"}, {"–", ""},
    };
    for (const auto& [text, expected] : codes) EXPECT_EQ(normalize_batch_diagnosis_code(text), expected) << text;

    BillingBatch batch{.insurance_code = "111",
                       .batch_character = "P",
                       .batch_type = "98",
                       .batch_number = 12,
                       .document_count = 25,
                       .insurance_kind = "1"};
    EXPECT_EQ(format_bulk_batch_label(batch), "#12 (ZP 111, typ P98, DDPP 1, 25 dokl.)");
    // The match ignores case for accented letters too, but the stem "jednodenn" alone adds no -JP.
    batch.notes = "JEDNODENNÍ péče";
    EXPECT_EQ(format_bulk_batch_label(batch), "#12 (ZP 111, typ P98-JP, DDPP 1, 25 dokl.)");
    batch.notes = "jednodenn";
    EXPECT_EQ(format_bulk_batch_label(batch), "#12 (ZP 111, typ P98, DDPP 1, 25 dokl.)");
}

TEST(BatchRules, WorkplaceFilterCountsNoWorkplaceAsTheFirst) {
    struct Row {
        std::optional<std::int64_t> workplace_id;
    };
    // Asking for 1 finds the first row and the one without a workplace. An empty request keeps all
    // four rows, and {3, 2, 2} gives two: a repeat adds nothing and the rows keep their own order.
    const std::vector<Row> rows{{1}, {2}, {std::nullopt}, {3}};
    EXPECT_EQ(filter_rows_by_workplaces(rows, {}).size(), 4u);
    const auto some = filter_rows_by_workplaces(rows, {3, 2, 2});
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0].workplace_id, 2);
    EXPECT_EQ(some[1].workplace_id, 3);
    EXPECT_EQ(filter_rows_by_workplaces(rows, {1}).size(), 2u);
}

// Items never share a document with procedures; each Z follows its parent, and a batch never splits the two.
TEST(BatchForming, DocumentsPerPatientWithTheirItemsBehind) {
    // Fills procedure and item fields alike, so form_documents has to go by is_item to tell which
    // of them count.
    const auto care = [](std::int64_t id, std::int64_t patient, std::string birth, std::string date,
                         bool item = false) {
        return DueCare{.id = id,
                       .is_item = item,
                       .patient_id = patient,
                       .visit_id = id,
                       .workplace_id = 1,
                       .date = std::move(date),
                       .birth_number = std::move(birth),
                       .workplace_found = true,
                       .workplace_specialty = "001",
                       .workplace_icp = "12345001",
                       .workplace_vs = "1234567",
                       .visit_diagnosis = "I10",
                       .visit_secondary_diagnoses = "E11, I10; J06.9",
                       .code = "09543",
                       .count = 12,
                       .unit_points = 30,
                       .quantity = "1.000",
                       .price_kc = "12.50"};
    };
    const std::vector<DueCare> due{care(1, 7, "780121/1234", "2026-03-02"), care(2, 5, "6001011234", "2026-03-05"),
                                   care(3, 7, "780121/1234", "2026-03-03", true),
                                   care(4, 9, "9901011234", "2026-03-04", true)};
    const auto documents = form_documents(due, "98", {});
    ASSERT_EQ(documents.size(), 4u);
    EXPECT_EQ(documents[0].insured_number, "6001011234");
    EXPECT_EQ(documents[1].insured_number, "7801211234");
    EXPECT_EQ(documents[2].sentence_type, "Z");
    // The parent is a position in this vector: the items of patient 7 point at documents[1].
    // Patient 9 has items only, so that document has no parent.
    EXPECT_EQ(documents[2].parent, 1u);
    EXPECT_EQ(documents[3].parent, std::nullopt);
    EXPECT_EQ(documents[3].insured_number, "9901011234");

    const FormedDocument& first = documents[1];
    EXPECT_EQ(first.sentence_type, "A");
    EXPECT_EQ(first.variable_symbol, "123456");
    EXPECT_EQ(first.primary_diagnosis, "I10");
    EXPECT_THAT(first.secondary_diagnoses, testing::ElementsAre("E11", "J069"));
    ASSERT_EQ(first.procedures.size(), 2u);
    // A count of 12 is split into lines of 9 and 3, while the points still cover the whole: 12 ×
    // 30 = 360.
    EXPECT_EQ(first.procedures[0].count, 9);
    EXPECT_EQ(first.procedures[1].count, 3);
    EXPECT_EQ(first.points, 360);
    EXPECT_EQ(documents[2].price.to_string(2), "12.50");

    const auto irregular = form_documents(due, "05", {});
    ASSERT_EQ(irregular.size(), 1u);
    EXPECT_EQ(irregular[0].sentence_type, "P");
    // Type 05 puts the care of both patients in one document with a line for each single
    // performance: 2 × 12 = 24. The items are left out.
    EXPECT_EQ(irregular[0].procedures.size(), 24u);

    // With room for 2, the second document would fit beside the first but its items would not, so
    // the first goes alone. The pair follows with its parent moved from 1 to 0, and the last items
    // document makes the third batch.
    const auto batches = split_into_batches(documents, 2);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].size(), 1u);
    EXPECT_EQ(batches[1].size(), 2u);
    EXPECT_EQ(batches[1][1].parent, 0u);
}

}  // namespace
}  // namespace talvoran::test
