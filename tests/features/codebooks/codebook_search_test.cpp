/*
 * Calls the search command as the screen does and checks the rows it returns for the different
 * codebooks. The tests insert a few rows, search, and compare captions, columns, badges and order.
 * Lists share one row shape with numbered columns, so a value may stand in a different column for
 * each codebook. One search can also draw on another table: prescriptions use the insurers' drugs
 * while the drug register is empty, and an unknown key lists the insurer's branches.
 */
#include <gmock/gmock.h>

#include "support/command_test.h"

namespace talvoran::test {
namespace {

class CodebookSearchTest : public CommandTest {
protected:
    // The key is passed on unchanged, because its exact spelling decides which list is searched.
    json search(const std::string& key, const std::string& query, std::int64_t limit = 50) {
        return call("search_external_codebook", {{"codebookKey", key}, {"query", query}, {"limit", limit}});
    }
};

TEST_F(CodebookSearchTest, EveryListGivesSevenCaptionsAndTextRows) {
    // A row with every optional column empty shows whether some value would come out NULL.
    db.execute(R"(INSERT INTO cis_mkn10 (kod, nazev) VALUES ('J06.9', 'Akutní infekce'), ('I10', 'Hypertenze'))");
    db.execute("INSERT INTO cis_vykony (kod, nazev) VALUES ('01021', 'Komplexní vyšetření')");
    db.execute("INSERT INTO cis_vzp_leky (kod, nazev) VALUES ('0012345', 'Lék')");
    db.execute("INSERT INTO cis_vzp_ambuleky (kod, nazev) VALUES ('0012345', 'Lék')");
    db.execute("INSERT INTO cis_vzp_pzt (kod, nazev) VALUES ('P1', 'Prostředek')");
    db.execute("INSERT INTO cis_vzp_ivlp (kod, nazev) VALUES ('I1', 'Surovina')");
    db.execute("INSERT INTO cis_vzp_stomag (kod, nazev) VALUES ('S1', 'Výrobek')");
    db.execute("INSERT INTO cis_odbornosti (kod, nazev) VALUES ('001', 'Všeobecné praktické lékařství')");
    db.execute("INSERT INTO cis_kraj_okres (kod, nazev, kraj, okres) VALUES ('CZ0201', 'Benešov', '20', '1')");
    // The second town points to region 99 and district 9, which have no row in `cis_kraj_okres`.
    // It must still be listed, with the bare numbers where the names would stand.
    db.execute(
        "INSERT INTO cis_obce (zujedn, nazev_obce, krajn, okresn) VALUES ('529303', 'Benešov', '20', '1'), "
        "('999999', 'Bez okresu', '99', '9')");
    db.execute("INSERT INTO cis_sukl_sarze (kod_sukl, sarze) VALUES ('0157626', 'AB12')");
    db.execute("INSERT INTO cis_platna_icp (icp) VALUES ('12345678')");
    db.execute("INSERT INTO cis_kody_ssz (kod, nazev) VALUES ('1', 'OSSZ')");
    db.execute("INSERT INTO cis_spravci_pojisteni (kod, popis) VALUES ('1', 'Správce')");
    db.execute("INSERT INTO osetrujici_lekari (jmeno) VALUES ('')");
    db.execute(
        "INSERT INTO magistraliter_sablony (nazev, rozpis, mnozstvi, typ_uhrady) VALUES ('Mast', 'Rp.', NULL, NULL)");
    db.execute("INSERT INTO cis_pobocky_vzp (cpo, nazev) VALUES ('111', 'Praha')");

    // Some keys, such as `cis_uzis_stav` and `doprava`, get no row above and must still return
    // some, so these tables are filled beforehand. The prescription keys get theirs from the drug
    // inserted into `cis_vzp_leky`.
    for (const std::string key :
         {"cis_mkn10",    "cis_vykony",        "cis_vzp_leky",        "cis_vzp_ambuleky",  "cis_vzp_pzt",
          "cis_vzp_ivlp", "cis_vzp_stomag",    "cis_sukl_lp",         "cis_odbornosti",    "cis_kraj_okres",
          "cis_obce",     "cis_uzis_stav",     "ockolatka",           "suklsarze",         "plp",
          "doprava",      "kodyssz",           "spravcipojisteni",    "osetrujici_lekari", "magistraliter_sablony",
          "recept_leky",  "recept_modry_pruh", "recept_leky_hrazene", "cis_pobocky_vzp"}) {
        SCOPED_TRACE(key);
        const json result = search(key, "");
        EXPECT_EQ(result["codebookKey"], key);
        EXPECT_EQ(result["columns"].size(), 7u);
        // No row is inserted for the drug register, and the one insurers' drug has no payment set,
        // so these two lists may be empty.
        if (key != "cis_sukl_lp" && key != "recept_leky_hrazene") {
            EXPECT_FALSE(result["rows"].empty());
        }
    }

    const json towns = search("cis_obce", "");
    EXPECT_THAT(towns["rows"], ElementsAre(Has({{"name", "Benešov"}, {"col2", "Benešov"}, {"col4", "20/1"}}),
                                           Has({{"name", "Bez okresu"}, {"col2", "9"}, {"col3", "99"}})));
    // This batch was not inserted above, so it comes from data already there. The inserted `AB12`
    // doesn't match the query and must not appear.
    EXPECT_THAT(search("suklsarze", "ADACEL")["rows"],
                ElementsAre(Has({{"name", "ADACEL"}, {"col4", "Neuvedeno"}, {"col5", "ADACEL"}, {"badge", "ŠARŽE"}})));
    // The row has neither a start nor an end of validity. The column then shows an empty start
    // followed by the words for no limit.
    EXPECT_THAT(search("plp", "")["rows"], ElementsAre(Has({{"name", "12345678"}, {"col5", " – bez omezení"}})));
    EXPECT_THAT(search("doprava", "návštěvní")["rows"][0], Has({{"badge", "D36 NS"}}));
}

TEST_F(CodebookSearchTest, TheQueryFiltersTheRowsButNotTheCount) {
    // Makes the codes `A00.0` to `A31.9`: for 319, 319 / 10 = 31 and 319 % 10 = 9. With the row
    // after the loop there are 321, more than the highest limit of 300.
    for (int i = 0; i < 320; ++i)
        db.execute("INSERT INTO cis_mkn10 (kod, nazev) VALUES (?, ?)", fmt::format("A{:02}.{}", i / 10, i % 10),
                   fmt::format("Diagnóza {}", i));
    db.execute("INSERT INTO cis_mkn10 (kod, nazev) VALUES ('J06.9', 'Akutní infekce horních cest dýchacích')");

    // The limit is held between 10 and 300, so 0 and -5 both give 10 rows and 1000 gives 300.
    EXPECT_EQ(search("cis_mkn10", "", 0)["rows"].size(), 10u);
    EXPECT_EQ(search("cis_mkn10", "", -5)["rows"].size(), 10u);
    EXPECT_EQ(search("cis_mkn10", "", 1000)["rows"].size(), 300u);
    const json none = search("cis_mkn10", "nic takového");
    EXPECT_TRUE(none["rows"].empty());
    // The total covers the whole codebook, even when the query finds nothing.
    EXPECT_EQ(none["totalCount"], 321);
    // Blanks around the query are dropped, and a diagnosis code is found without its dot.
    EXPECT_THAT(search("cis_mkn10", " J069 ")["rows"], ElementsAre(Has({{"code", "J06.9"}})));
    EXPECT_THAT(search("cis_mkn10", "AKUTNÍ")["rows"], ElementsAre(Has({{"code", "J06.9"}})));
    // No code or name here contains an underscore. The full 300 rows show that it works as the SQL
    // wildcard for one character.
    EXPECT_EQ(search("cis_mkn10", "_", 300)["rows"].size(), 300u);
}

TEST_F(CodebookSearchTest, VaccinesStillValidComeBeforeTheExpiredOnes) {
    search("cis_uzis_ockovaci_latka", "");  // makes sure of the vaccination codebooks
    // The five rows share code and name, so just the end of validity can separate them. NULL, an
    // empty text and a day far ahead count as valid. The dates in 2023 and 2001 are past and go to
    // the end.
    db.execute(
        "INSERT INTO cis_uzis_ockovaci_latka (kod, nazev, kod_sukl, platnost_do) VALUES ('ZKVAK', 'Zkušební', "
        "'0000001', '2023-03-29'), ('ZKVAK', 'Zkušební', '0000002', '2001-01-01'), ('ZKVAK', 'Zkušební', '0000003', "
        "NULL), ('ZKVAK', 'Zkušební', '0000004', '2999-12-31'), ('ZKVAK', 'Zkušební', '0000005', '')");
    const json found = search("cis_uzis_ockovaci_latka", "zkvak", 10);
    std::vector<std::string> codes;
    for (const json& row : found["rows"]) codes.push_back(row["col1"]);
    EXPECT_THAT(codes, ElementsAre("0000003", "0000004", "0000005", "0000001", "0000002"));
}

TEST_F(CodebookSearchTest, PrescriptionsFallBackOnTheInsurersDrugsAndUnknownKeysListTheBranches) {
    // By name `Aaa nehrazený` would come first, so the expected order shows that paid drugs
    // precede unpaid ones. The payment 12.345 is shown as `12,35`.
    db.execute(
        "INSERT INTO cis_vzp_leky (kod, nazev, uhrada_1) VALUES ('0000001', 'Hrazený', 12.345), "
        "('0000002', 'Aaa nehrazený', NULL)");
    const json fallback = search("recept_leky", "");
    EXPECT_EQ(fallback["codebookKey"], "recept_leky");
    EXPECT_EQ(fallback["totalCount"], 2);
    EXPECT_THAT(fallback["rows"], ElementsAre(Has({{"name", "Hrazený"}, {"col2", "Úhr. 12,35 Kč"}, {"badge", "R"}}),
                                              Has({{"name", "Aaa nehrazený"}, {"col2", "Nehrazeno"}})));

    // Now that the register has rows, the insurers' drugs are no longer used. The drug with
    // dispensing type `H` is left out of the prescriptions, while `R` and `F` are offered.
    db.execute(
        "INSERT INTO cis_sukl_lp (kod_sukl, nazev, typ_vydeje, stav_registrace) VALUES "
        "('0000001', 'Hrazený', 'R', 'R'), ('0000003', 'Nemocniční', 'H', 'R'), ('0000004', 'Opiát', 'F', 'R')");
    EXPECT_THAT(search("recept_leky", "")["rows"],
                ElementsAre(Has({{"code", "0000001"}, {"col4", "I"}}), Has({{"code", "0000004"}})));
    const json blue = search("recept_modry_pruh", "");
    // Here the total counts just the drugs of type `F`, not the three rows of the register.
    EXPECT_EQ(blue["totalCount"], 1);
    EXPECT_THAT(blue["rows"], ElementsAre(Has({{"code", "0000004"}, {"badge", "F"}})));

    db.execute(
        "INSERT INTO cis_pobocky_vzp (cpo, nazev, cislo_uctu, smerovy_kod_banky) VALUES ('111', 'Praha', '1', '0100')");
    // `CIS_VYKONY` isn't recognised because of its capitals, and gets the branches like an unknown
    // key. The answer repeats the key as it was asked.
    for (const std::string key : {"CIS_VYKONY", "neznamy", "cis_pobocky_vzp"}) {
        const json branches = search(key, "");
        EXPECT_EQ(branches["codebookKey"], key);
        EXPECT_THAT(branches["rows"], ElementsAre(Has({{"code", "111"}, {"col5", "1/0100"}, {"badge", "VZP"}})));
    }

    // Provokes a database error, which must come back as a message naming the key. It stands last
    // because the table is gone afterwards.
    db.execute("DROP TABLE cis_kody_ssz");
    EXPECT_THAT(error_of("search_external_codebook", {{"codebookKey", "kodyssz"}, {"query", ""}, {"limit", 10}}),
                StartsWith("Chyba při vyhledávání v číselníku kodyssz: "));
}

}  // namespace
}  // namespace talvoran::test
