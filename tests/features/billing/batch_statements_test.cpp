/*
 * Counts the SQL statements sent while batches are made, read and exported through the
 * application's commands. Each test builds one patient's care for March and a hundred patients'
 * for April, and the small batch is the yardstick for the large one, so no absolute number is
 * pinned. A first run is made outside the counting, because a connected database does upkeep that
 * would inflate the first figure.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

// Making, reading and exporting a batch cost the same few statements however many documents it holds.
class BatchStatementsTest : public CommandTest {
protected:
    BatchStatementsTest() { db.execute("INSERT INTO cis_vykony (kod, nazev, body) VALUES ('09543', 'Kontrola', 30)"); }

    /// A month's care of `patients` patients, each with a procedure and an item: an A and a Z document apiece, with
    /// procedure, diagnosis and item lines.
    void add_care(int patients, int month) {
        // i % 28 + 1 keeps the day valid in any month, and the four-digit ending keeps the numbers
        // apart: with i = 30, April gives 780403/0030.
        for (int i = 0; i < patients; ++i) {
            const auto patient =
                add_patient(fmt::format("Pacient{}", i), fmt::format("78{:02}{:02}/{:04}", month, i % 28 + 1, i));
            const std::string date = fmt::format("2026-{:02}-02", month);
            const auto visit = db.insert(
                "navstevy",
                {{"pacient_id", patient}, {"datum", date}, {"hlavni_diagnoza", "I10"}, {"vedlejsi_diagnozy", "E11"}});
            db.insert("ambulantni_vykony", {{"pacient_id", patient},
                                            {"navsteva_id", visit},
                                            {"datum", date},
                                            {"kod_vykonu", "09543"},
                                            {"pojistovna_kod", "111"}});
            db.insert("ambulantni_zulp_zum", {{"pacient_id", patient},
                                              {"navsteva_id", visit},
                                              {"datum", date},
                                              {"skupina", "3"},
                                              {"kod_polozky", "0012345"},
                                              {"cena_uhrada", 12.5}});
        }
    }

    json create(int month) {
        // The blank texts leave those values to the command; the care from add_care reaches the
        // batch through collectUnbilledProcedures.
        return call("create_billing_batch", {{"input",
                                              {{"insuranceCode", "111"},
                                               {"batchType", "98"},
                                               {"batchCharacter", "P"},
                                               {"pointValue", ""},
                                               {"icz", ""},
                                               {"branchCode", ""},
                                               {"notes", ""},
                                               {"year", 2026},
                                               {"month", month},
                                               {"collectUnbilledProcedures", true}}}});
    }

    struct Counted {
        std::int64_t detail = 0;
        std::int64_t export_file = 0;
        std::size_t documents = 0;
    };

    Counted counted(const json& batch) {
        // Filled inside the counted lambda but declared outside, because the export below sends
        // its kdavkaExportText as the content. The detail must therefore be read first, and the
        // two counts stay apart.
        json detail;
        Counted counts;
        counts.detail =
            server.count_statements([&] {
                      detail = call("get_billing_batch_detail", {{"batchId", batch["id"]}});
                  })
                .statements;
        counts.documents = detail["documents"].size();
        json saved;
        counts.export_file =
            server
                .count_statements([&] {
                    saved = call("save_billing_export_file",
                                 {{"input",
                                   {{"filename", fmt::format("KDAVKA.{}", batch["batchNumber"].get<int>())},
                                    {"content", detail["kdavkaExportText"]},
                                    {"targetDir", sandbox.home().string()}}}});
                })
                .statements;
        // A save that failed early could also send equally few statements, so the count means
        // something only when the file was written.
        EXPECT_TRUE(saved["saved"]);
        return counts;
    }
};

TEST_F(BatchStatementsTest, CreationSendsNoStatementPerDocument) {
    add_care(1, 3);
    add_care(100, 4);
    create(2);  // the first creation of a connected database does its upkeep
    json small, large;
    const auto one = server.count_statements([&] { small = create(3); }).statements;
    const auto many = server.count_statements([&] { large = create(4); }).statements;
    EXPECT_EQ(small["documentCount"], 2);
    EXPECT_EQ(large["documentCount"], 200);
    // Each Z document names the A document of its patient.
    EXPECT_EQ(count("davka_doklady z JOIN davka_doklady a ON a.id = z.nadrazeny_doklad_id WHERE z.typ_vety = 'Z' "
                    "AND a.typ_vety = 'A' AND a.davka_id = z.davka_id AND a.cislo_pojistence = z.cislo_pojistence"),
              101);
    // Equal, not merely close: a single statement per document would put the large batch 198 above
    // the small one.
    EXPECT_EQ(many, one);
}

TEST_F(BatchStatementsTest, DetailAndExportSendNoStatementPerDocument) {
    add_care(1, 3);
    add_care(100, 4);
    const json small = create(3);
    const json large = create(4);
    // The first detail of a connected database does its upkeep.
    call("get_billing_batch_detail", {{"batchId", small["id"]}});

    const Counted one = counted(small);
    const Counted many = counted(large);
    EXPECT_EQ(one.documents, 2u);
    EXPECT_EQ(many.documents, 200u);
    // Guards the equalities below: a counter that saw nothing would give 0 on both sides and pass.
    EXPECT_GT(one.detail, 0);
    EXPECT_EQ(many.detail, one.detail);
    EXPECT_EQ(many.export_file, one.export_file);
}

}  // namespace
}  // namespace talvoran::test
