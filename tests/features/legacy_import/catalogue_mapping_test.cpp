/*
 * Imports catalogues, insurers, drug templates and program settings from small XML exports and
 * checks what is stored, including how rows already in the database fare. Most tests go through
 * import_all, while the settings test runs its own list of mappings directly. Tables differ in
 * what an import does to old rows: devices are emptied even without a file, insurers are merged by
 * code, and workplace procedures are replaced only when the export holds usable rows.
 */
#include "db/transaction.h"
#include "features/legacy_import/export_file.h"
#include "features/legacy_import/mapping.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using legacy_import::catalogue_mappings;
using legacy_import::ImportContext;

class CatalogueMapping : public CommandTest {
protected:
    // The fixture only names the folder; each test creates it before writing or importing.
    fs::path folder = sandbox.home() / "export";

    // Each call starts with a new context, so a test that imports twice carries nothing from the
    // first run into the second except what the database holds.
    std::map<std::string, std::int64_t> import_all() {
        const auto mappings = catalogue_mappings();
        legacy_import::prepare_schema(db, mappings);
        ImportContext context;
        std::map<std::string, std::int64_t> counts;
        Transaction transaction(db);
        // The count is assigned, not added: if two mappings named one table, only the later count
        // would remain.
        for (const auto& mapping : mappings)
            counts[std::string(mapping.table)] = legacy_import::import_table(db, folder, mapping, context);
        transaction.commit();
        return counts;
    }
};

TEST_F(CatalogueMapping, SetsAreNumberedAndTheirItemsFollowThem) {
    fs::create_directories(folder);
    // "s2" has a blank name and gives no row, so "S1" is written second and gets id 2, not 3. The
    // extension is in upper case here and in lower case elsewhere, and both are found.
    sandbox.write(
        "export/soubory_vykonu.XML",
        export_xml({"Id", "Název", "XXXT1"}, {{"s1", "Prohlídka", "Z00"}, {"s2", " ", ""}, {"S1", "Kontrola", "?"}}));
    // An item finds its set by the identifier as exported: "S1#2" is the stored, suffixed form and
    // matches nothing, so that item is dropped. The group is kept for type Z and stored as NULL
    // for type V. Unreadable numbers fall back, the quantity "x" to 1 and the price "?" to NULL,
    // and the order "2,5" becomes 2.
    sandbox.write("export/Soubory_vykonu_polozky.xml",
                  export_xml({"Id souboru", "Typ", "Skupina", "Kód", "Množství", "Cena", "Pč"},
                             {{"s1", "z", "A1", "01021", "2,5", "1 234,5", "3"},
                              {"S1#2", "V", "B", "09543", "", "", ""},
                              {"s2", "V", "", "09111", "1", "1", "1"},
                              {"S1", "v", "B", "09513", "x", "?", "2,5"}}));
    const auto counts = import_all();
    EXPECT_EQ(counts.at("soubory_vykonu"), 2);
    EXPECT_EQ(counts.at("soubory_vykonu_polozky"), 2);
    // The second set's id is its number among the rows written; its repeated identifier gets a suffix.
    EXPECT_THAT(rows("SELECT id, legacy_id, nazev, diagnoza_vychozi, poradi FROM soubory_vykonu ORDER BY id"),
                ElementsAre("1|s1|Prohlídka|Z00|1", "2|S1#2|Kontrola|NULL|2"));
    // "s1" and "S1" are one identifier; the later set holds it. The set "s2" gave no row, so its item gives none.
    EXPECT_THAT(rows("SELECT soubor_id, typ, skupina, kod, nazev, mnozstvi, cena_mj, poradi FROM "
                     "soubory_vykonu_polozky ORDER BY kod"),
                ElementsAre("2|Z|A1|01021|NULL|2.500|1234.50|3", "2|V|NULL|09513|NULL|1.000|NULL|2"));
}

TEST_F(CatalogueMapping, MissingFilesStillEmptyTheirTables) {
    fs::create_directories(folder);
    db.execute("INSERT INTO pristroje (nazev, cesta) VALUES ('EKG', '/usr/bin/ekg')");
    // Row c has no insurer and is left out, so only row a remains.
    sandbox.write(
        "export/Jednodenni_pece.xml",
        export_xml({"Id", "Pojišťovna", "Výkon", "Odb", "Cena"},
                   {{"a", "111", "51", "001", "100,5"}, {"b", "111", "51", "", "1"}, {"c", "", "52", "", ""}}));
    // One filled field is enough for a row, and only the fully empty one is dropped. The order
    // counts the rows written, which makes "Úřad" the second and not the third. Line ends become a
    // single "\n".
    sandbox.write("export/Adresy_posouzeni_zs.xml",
                  export_xml({"Popis", "Adresa"}, {{"", "Nádražní 1\r\nPraha"}, {"", ""}, {"Úřad", ""}}));
    sandbox.write("export/Pristroje.xml", "");
    fs::remove(folder / "Pristroje.xml");
    import_all();
    EXPECT_EQ(count("pristroje"), 0);
    // The second price of the same insurer and procedure is passed over.
    EXPECT_THAT(rows("SELECT legacy_id, pojistovna_kod, kod_vykonu, cena_kc FROM jednodenni_pece"),
                ElementsAre("a|111|51|100.50"));
    EXPECT_THAT(rows("SELECT popis, adresa, poradi FROM adresy_posouzeni_zs ORDER BY poradi"),
                ElementsAre("|Nádražní 1\nPraha|1", "Úřad||2"));
}

// " cp852 " is trimmed and put in upper case, "latin2" falls back to UTF-8, and a device without a
// path is not stored.
TEST_F(CatalogueMapping, DevicesKeepOnlyTheKnownEncodings) {
    fs::create_directories(folder);
    sandbox.write("export/Pristroje.xml",
                  export_xml({"Název", "Cesta", "Kódování", "Poznámky"}, {{"EKG", "C:\\ekg.exe", " cp852 ", "O'Brien"},
                                                                          {"Spiro", "spiro", "latin2", ""},
                                                                          {"Bez cesty", "", "", ""}}));
    import_all();
    EXPECT_THAT(rows("SELECT nazev, cesta, kodovani, poznamky FROM pristroje ORDER BY id"),
                ElementsAre("EKG|C:\\ekg.exe|CP852|O'Brien", "Spiro|spiro|UTF-8|NULL"));
}

}  // namespace
}  // namespace talvoran::test

namespace talvoran::test {
namespace {

// A single export row is spread over many rows of parametry, each with its own data type.
TEST_F(CatalogueMapping, SettingsBecomeOneRowPerKey) {
    fs::create_directories(folder);
    sandbox.write("export/Parametry.xml",
                  export_xml({"Titulek programu", "XXXT10", "Název pole3", "Název pole 2 sekundární", "Zálohovat",
                              "Adresná hlavička"},
                             {{"Ordinace O'Brien", "ano", "Alergie", "Tlak", "ne", "MUDr. X\r\nPraha"}}));
    ImportContext context;
    for (const auto& mapping : legacy_import::settings_mappings())
        legacy_import::import_table(db, folder, mapping, context);
    // Returns value and type joined by "|". "(none)" means that the key has no row, which differs
    // from a row whose value is NULL.
    const auto value_of = [&](const std::string& key) {
        const auto found = rows("SELECT hodnota, datovy_typ FROM parametry WHERE klic = '" + key + "'");
        return found.empty() ? std::string("(none)") : found.front();
    };
    EXPECT_EQ(value_of("titulek_programu"), "Ordinace O'Brien|VARCHAR");
    EXPECT_EQ(value_of("adresna_hlavicka"), "MUDr. X\nPraha|TEXT");
    EXPECT_EQ(value_of("cekarna_podle_pracoviste"), "1|BOOL");
    EXPECT_EQ(value_of("archivovat_xml_po_importu"), "1|BOOL");
    EXPECT_EQ(value_of("zalohovat"), "0|BOOL");
    EXPECT_EQ(value_of("nazev_pole_3"), "Alergie|VARCHAR");
    // The export has no field for any of the next keys but the second, and they differ in the
    // result: the first field name gets a default, its secondary name gets no row at all, and ico
    // gets a row with NULL.
    EXPECT_EQ(value_of("nazev_pole_1"), "Pole 1|VARCHAR");
    EXPECT_EQ(value_of("nazev_pole_2_sekundarni"), "Tlak|VARCHAR");
    EXPECT_EQ(value_of("nazev_pole_1_sekundarni"), "(none)");
    EXPECT_EQ(value_of("ico"), "NULL|VARCHAR");
}

}  // namespace
}  // namespace talvoran::test

namespace talvoran::test {
namespace {

// Insurers already present stay, so their count grows by the two new ones, whereas the template
// "Stará" must disappear.
TEST_F(CatalogueMapping, InsurersAreMergedByCodeAndDrugTemplatesReplaced) {
    fs::create_directories(folder);
    db.execute("INSERT INTO magistraliter_sablony (nazev, rozpis) VALUES ('Stará', 'x')");
    // Counted beforehand because the migrated database may already hold insurers. The sum below
    // works only if 998 and 999 are not among them.
    const auto insurers_before = count("pojistovny");
    // An insurer without a name is stored under its code, "999". A missing point value becomes
    // 1.0000, and "ano" becomes 1.
    sandbox.write("export/Pojistovny.xml",
                  export_xml({"Kód", "Id", "Název", "Hodnota bodu", "BodyOD", "Jiné pojišťovny"},
                             {{"999", "p1", "", "1,05", "?", "ano"}, {"998", "p2", "Pojišťovna O'Neill", "", "", ""}}));
    sandbox.write("export/Osetrujici_lekari.xml",
                  export_xml({"Id", "Jméno", "Jiné"}, {{"l1", "MUDr. Dvořák", "po domluvě"}, {"l2", " ", ""}}));
    sandbox.write("export/Magistraliter.xml", export_xml({"Název", "Rozpis", "Množství"}, {{"Mast", "Rp. ...", ""}}));
    import_all();
    EXPECT_EQ(count("pojistovny"), insurers_before + 2);
    EXPECT_THAT(rows("SELECT kod, nazev, hodnota_bodu, body_od, jine_pojistovny_cesty FROM pojistovny WHERE kod IN "
                     "('998', '999') ORDER BY kod"),
                ElementsAre("998|Pojišťovna O'Neill|1.0000|0.00|0", "999|999|1.0500|0.00|1"));
    EXPECT_THAT(rows("SELECT jmeno, jine FROM osetrujici_lekari WHERE legacy_id = 'l1'"),
                ElementsAre("MUDr. Dvořák|po domluvě"));
    EXPECT_THAT(rows("SELECT nazev, typ_uhrady FROM magistraliter_sablony"), ElementsAre("Mast|Základní"));
}

}  // namespace
}  // namespace talvoran::test

namespace talvoran::test {
namespace {

// Neither row of the first export is usable, as "x" is no workplace number and the other lacks a
// code, so the existing row survives. This differs from the devices, whose table is emptied even
// without a file.
TEST_F(CatalogueMapping, WorkplaceProceduresAreReplacedOnlyByAnExportThatHasSome) {
    fs::create_directories(folder);
    db.execute("INSERT INTO pracoviste_vykony (pracoviste_id, kod_vykonu) VALUES (1, '09513')");
    sandbox.write("export/Vykony_pracoviste.xml",
                  export_xml({"Pracoviště", "Kód výkonu"}, {{"x", "01021"}, {"1", ""}}));
    import_all();
    EXPECT_THAT(rows("SELECT pracoviste_id, kod_vykonu FROM pracoviste_vykony"), ElementsAre("1|09513"));
    // Overwrites the first export. The same pair given twice must yield one row, and the old row
    // for workplace 1 must be gone.
    sandbox.write("export/Vykony_pracoviste.xml",
                  export_xml({"Pracoviště", "Kód výkonu"}, {{"2", "01021"}, {"2", "01021"}}));
    import_all();
    EXPECT_THAT(rows("SELECT pracoviste_id, kod_vykonu FROM pracoviste_vykony"), ElementsAre("2|01021"));
}

}  // namespace
}  // namespace talvoran::test
