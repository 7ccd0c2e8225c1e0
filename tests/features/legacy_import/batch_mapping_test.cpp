/*
 * Runs the batch mappings over small XML exports written into a sandbox folder and compares the
 * stored rows with exact text, one string per row with its columns joined by "|". A test writes
 * its files, calls import_all once and then queries the tables. One ImportContext goes through
 * every mapping of a run, and the mappings run in the order batch_mappings gives them. The
 * expected ids therefore depend on both the order of the mappings and the order of rows within
 * each file.
 */
#include "db/transaction.h"
#include "features/legacy_import/export_file.h"
#include "features/legacy_import/mapping.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using legacy_import::batch_mappings;
using legacy_import::ImportContext;

class BatchMapping : public CommandTest {
protected:
    // The folder is made here because one test imports without writing a single file; the member
    // initializers have already run, so the path is set.
    BatchMapping() { fs::create_directories(folder); }

    void write(const std::string& file, const std::vector<std::string>& fields,
               const std::vector<std::vector<std::string>>& rows) {
        sandbox.write("export/" + file, export_xml(fields, rows));
    }

    // The schema is prepared before the transaction opens, since a schema statement in MySQL
    // commits an open transaction implicitly. Counts are added up because several mappings can
    // feed one table: the documents of D98A, D90E and D98Z give 2 + 2 + 1 = 5 for davka_doklady.
    std::map<std::string, std::int64_t> import_all() {
        const auto mappings = batch_mappings();
        legacy_import::prepare_schema(db, mappings);
        std::map<std::string, std::int64_t> counts;
        Transaction transaction(db);
        // This is a setting of the session and not of the transaction, so a rollback would not
        // restore it. Turning it on again does not check the rows written meanwhile; wrong
        // references show up only in the expected rows of the tests.
        db.execute("SET FOREIGN_KEY_CHECKS = 0");
        for (const auto& mapping : mappings)
            counts[std::string(mapping.table)] += legacy_import::import_table(db, folder, mapping, context);
        db.execute("SET FOREIGN_KEY_CHECKS = 1");
        transaction.commit();
        return counts;
    }

    fs::path folder = sandbox.home() / "export";
    // A member and not a local of import_all, so that a test can put entries into it before the
    // import, as the one with the diagnosis J06.9 does.
    ImportContext context;
};

// The second invoice shows the fallbacks: number "?" gives 0, no insurer gives 111, and the
// impossible date 31.2.2019 gives 2017-01-01. The due date is 2017-01-31 in both rows, so the 14
// days of the first do not enter into it.
TEST_F(BatchMapping, InvoicesAndBatchesTakeTheirDefaultsAndReferences) {
    write("Faktury.xml", {"Id", "Číslo", "Pojišťovna", "Datum vystavení", "Částka", "Splatnost ve dnech", "Podpis"},
          {{"f1", "2019001", "201", "5.3.2019", "1 234,50", "14", "MUDr. O'Brien"},
           {"", "?", "", "31.2.2019", "", "", ""}});
    // "F1" finds the invoice "f1", so references ignore case. The batch d2 has hardly a usable
    // value and shows the defaults: insurer 111, year 1996, month 1, and 0 points for "x".
    write("Davky.xml",
          {"ID", "ID Faktury", "C_Poj", "PojišťovnaZčíselníku", "DTYP", "DROK", "DBODY", "DFIN", "Hodnota bodu"},
          {{"d1", "F1", " ", "205", "", "2019", "1200", "1 000,10", "1,1"},
           {"d2", "f9", "", "", "80", "", "x", "", ""},
           {"d3", "", "211", "205", " 98 ", "2020", "5", "", ""}});
    const auto counts = import_all();
    EXPECT_EQ(counts.at("faktury"), 2);
    EXPECT_THAT(rows("SELECT id, legacy_id, cislo_faktury, pojistovna_kod, icz, datum_vystaveni, datum_splatnosti, "
                     "castka_celkem, splatnost_dnu, podpis FROM faktury ORDER BY id"),
                ElementsAre("1|f1|2019001|201|00000000|2019-03-05|2017-01-31|1234.50|14|MUDr. O'Brien",
                            "2|NULL|0|111|00000000|2017-01-01|2017-01-31|0.00|NULL|NULL"));
    // The insurer is the first code given, trimmed; an invoice that the export lacks is no invoice.
    EXPECT_THAT(rows("SELECT id, faktura_id, pojistovna_kod, typ_davky, rok, mesic, celkem_bodu, celkem_fin_kc, "
                     "hodnota_bodu FROM davky ORDER BY id"),
                ElementsAre("1|1|205|98|2019|1|1200|1000.10|1.1000", "2|NULL|111|80|1996|1|0|0.00|NULL",
                            "3|NULL|211|98|2020|1|5|0.00|NULL"));
}

// Follows references through several files. Ids run on from file to file: D98A takes 1 and 2, D90E
// takes 3 and 4, D98Z takes 5.
TEST_F(BatchMapping, DocumentsAreNumberedAcrossTheirFilesAndRecordsFindTheirBatch) {
    write("Davky.xml", {"ID"}, {{"b1"}, {"b2"}});
    write("D98A.xml", {"ID", "ID dávky", "HCID", "HICO", "HZDG", "HCBOD", "PCBOD"},
          {{"a1", "b1", "17", "12345678", "j06.9", "120", "7"}, {"a2", "", "", "", "", "", ""}});
    // The second document names no batch but a parent that has one; the first of several fields that is not empty
    // counts even when it holds only blanks.
    write("D90E.xml", {"ID", "ID dávky", "ID dokladu", "ECID", "EICO", "EODB", "ECCEL"},
          {{"e1", "", "A1", "5", " ", "", "12,5"}, {"e2", "b2", "", "", "", "", ""}});
    // The document "nope" does not exist, yet z1 is still stored, with neither a parent nor a
    // batch.
    write("D98Z.xml", {"ID", "ID dokladu", "HCID"}, {{"z1", "nope", "9"}});
    // v1 reaches its batch in two steps: its document e1 names none, but e1's parent a1 belongs to
    // b1, so v1 gets batch 1. Its empty count becomes 1.
    write("D98V.xml", {"ID", "ID dokladu", "ID dávky", "VKOD", "VDIA", "VPOC"},
          {{"v1", "e1", "", "09513", " i10 ", ""},
           {"v2", "a1", "b2", " 01021 ", "", "3"},
           {"v3", "a1", "", " ", "", ""}});
    write("D81V.xml", {"ID", "ID dokladu", "VKOD"}, {{"v1", "a2", "09543"}});
    write("D98G.xml", {"ID", "ID dokladu", "GCIS"}, {{"g1", "a1", " e11 "}});
    // The record names no batch itself and takes batch 2 from its document e2; the empty distance
    // is stored as 0.
    write("D36V.xml", {"ID", "ID dokladu", "VKM", "Kč"}, {{"t1", "e2", "", "150,5"}});
    write("D80I.xml", {"ID", "ID dokladu", "ICIP", "IDAT"}, {{"i1", "a1", "", "1.2.2019"}});
    // I10 is known to the table and J06.9 only to the context, while E11 is known to neither. The
    // three together cover a kept name, a name from the context and a made-up one.
    db.execute("INSERT INTO cis_mkn10 (kod, nazev) VALUES ('I10', 'Esenciální hypertenze')");
    context.diagnoses.add("J06.9", "Akutní infekce");

    const auto counts = import_all();
    EXPECT_EQ(counts.at("davka_doklady"), 5);
    EXPECT_THAT(rows("SELECT id, legacy_id, COALESCE(davka_id, 'NULL'), COALESCE(nadrazeny_doklad_id, 'NULL'), "
                     "zdrojova_tabulka_fm, typ_vety, cislo_dokladu, icp, odbornost_kod, celkem_cena_kc, celkem_body "
                     "FROM davka_doklady ORDER BY id"),
                ElementsAre("1|a1|1|NULL|D98A|A|17|12345678||0.00|120", "2|a2|NULL|NULL|D98A|A|0|||0.00|0",
                            "3|e1|1|1|D90E|E|5|||12.50|0", "4|e2|2|NULL|D90E|E|0|||0.00|0",
                            "5|z1|NULL|NULL|D98Z|Z|9|||0.00|0"));
    // A record's own batch wins over its document's; one without a procedure code is left out; the same
    // identifier in another file of the table gets a suffix.
    EXPECT_THAT(rows("SELECT legacy_id, doklad_id, COALESCE(davka_id, 'NULL'), kod_vykonu, pocet, "
                     "COALESCE(diagnoza, 'NULL') FROM davka_vykony ORDER BY id"),
                ElementsAre("v1|3|1|09513|1|i10", "v2|1|2|01021|3|NULL", "v1#2|2|NULL|09543|1|NULL"));
    // The record keeps the code as exported, trimmed but in lower case; only the codebook entry
    // checked below is in upper case.
    EXPECT_THAT(rows("SELECT doklad_id, davka_id, typ_vety, kod_diagnozy FROM davka_diagnozy"),
                ElementsAre("1|1|G|e11"));
    EXPECT_THAT(rows("SELECT doklad_id, davka_id, km, cena_kc FROM davka_doprava"), ElementsAre("4|2|0|150.50"));
    EXPECT_THAT(rows("SELECT davka_id, cislo_pojistence, datum_registrace, typ_vety FROM davka_registrace"),
                ElementsAre("1||2019-02-01|I"));
    // Codes met on the way join the codebook; a code it holds keeps its name.
    EXPECT_THAT(rows("SELECT kod, nazev FROM cis_mkn10 WHERE kod IN ('E11', 'I10', 'J06.9') ORDER BY kod"),
                ElementsAre("E11|Diagnóza E11", "I10|Esenciální hypertenze", "J06.9|Akutní infekce"));
}

// Worked through: batch 010 expects 114 - 10 = 104. Group 103 is 1 away and group 101 is 3 away,
// but the points of 101 are 100 + 200 = 300, just what the batch states. Documents with the same
// batch name move together, so a1 and a2 both get batch 1.
TEST_F(BatchMapping, HistoricalBatchesArePairedWithTheDocumentsThatNameThemOtherwise) {
    // Each batch expects the documents of 114 less its number, within 6, of its type, with its points first.
    write("Davky.xml", {"ID", "DTYP", "DBODY"},
          {{"20150622-010", "98", "300"},
           {"20150622-11", "98", "999"},
           {"20150622-20", "80", ""},
           {"20150622-x", "", ""}});
    write("D98A.xml", {"ID", "ID dávky", "HCBOD"},
          {{"a1", "20150622-101", "100"},
           {"a2", "20150622-101", "200"},
           {"a3", "20150622-103", "7"},
           {"a4", "20150622-109", "5"},
           {"a5", "20150622-0106", "1"}});
    // Points cannot decide here, as both groups sum to 0. Batch 20 expects 114 - 20 = 94, so 91 at
    // a distance of 3 wins over 98 at 4.
    write("D80H.xml", {"ID", "ID dávky", "HCBOD"}, {{"h1", "20150622-98", "0"}, {"h2", "20150622-91", "0"}});
    // This procedure names no document, only the batch 103, and must end up in the same batch as
    // the document a3.
    write("D98V.xml", {"ID", "ID dávky", "VKOD"}, {{"v1", "20150622-103", "09513"}});
    import_all();
    // The first batch takes 101, whose points add up to its own, over the nearer 103; the second the nearest one
    // left; 109 lies beyond 108; the third, of another type, the nearer of its two.
    EXPECT_THAT(rows("SELECT legacy_id, COALESCE(davka_id, 'NULL') FROM davka_doklady ORDER BY id"),
                ElementsAre("a1|1", "a2|1", "a3|2", "a4|NULL", "a5|NULL", "h1|NULL", "h2|3"));
    EXPECT_THAT(rows("SELECT legacy_id, davka_id FROM davka_vykony"), ElementsAre("v1|2"));
}

// Old rows must go even when the export has no file for their table.
TEST_F(BatchMapping, MissingFilesStillEmptyEveryBatchTable) {
    db.execute(
        "INSERT INTO faktury (cislo_faktury, pojistovna_kod, icz, datum_vystaveni, datum_splatnosti) VALUES "
        "(1, '111', '1', '2020-01-01', '2020-01-01')");
    db.execute(
        "INSERT INTO davky (pojistovna_kod, typ_davky, icz, rok, mesic, cislo_davky) VALUES "
        "('111', '98', '1', 2020, 1, 1)");
    // LAST_INSERT_ID() is the id from the statement just before on the same connection, here the
    // batch and in the next insert the document, so these statements must keep their order.
    db.execute("INSERT INTO davka_doklady (davka_id, typ_vety) VALUES (LAST_INSERT_ID(), 'A')");
    db.execute("INSERT INTO davka_vykony (doklad_id, kod_vykonu) VALUES (LAST_INSERT_ID(), '09513')");
    import_all();
    for (const auto* table : {"faktury", "davky", "davka_doklady", "davka_vykony"}) EXPECT_EQ(count(table), 0) << table;
}

}  // namespace
}  // namespace talvoran::test
