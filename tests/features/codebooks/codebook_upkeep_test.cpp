#include <gmock/gmock.h>

#include "codebook_files.h"
#include "features/codebooks/table_upkeep.h"
#include "platform/files.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class CodebookUpkeepTest : public CommandTest {
protected:
    CodebookUpkeepTest() { sandbox.set_variable("TALVORAN_CODEBOOK_DIR", folder.string()); }
    const fs::path folder = sandbox.home() / "ciselniky";
};

TEST_F(CodebookUpkeepTest, TheHomeVisitCodesAreCompletedAndTheirPointsReachTheInsurers) {
    db.execute("UPDATE cis_doprava SET body = 12.00, pvkm = NULL WHERE kod = '10'");
    db.execute("UPDATE cis_doprava SET nazev = '' WHERE kod = '06'");
    db.execute("UPDATE pojistovny SET kod_dopravy = '10', body_od = 0 WHERE kod = '111'");
    db.execute("UPDATE pojistovny SET kod_dopravy = '10', body_od = 8.5 WHERE kod = '211'");
    db.execute("DELETE FROM cis_verze WHERE ciselnik_kod = 'doprava'");

    codebooks::ensure_transport_codebook(db);
    EXPECT_THAT(rows("SELECT kod, nazev <> '', body, pvkm FROM cis_doprava WHERE kod IN ('06', '10') ORDER BY kod"),
                ElementsAre("06|1|0.00|N", "10|1|16.49|A"));
    EXPECT_THAT(rows("SELECT kod, body_od FROM pojistovny WHERE kod IN ('111', '211') ORDER BY kod"),
                ElementsAre("111|16.49", "211|8.50"));
    EXPECT_THAT(rows("SELECT verze FROM cis_verze WHERE ciselnik_kod = 'doprava'"), ElementsAre("991"));
}

TEST_F(CodebookUpkeepTest, TheTransportCodebookTakesTheNewestFileOnlyWhileItsHomeVisitCodesAreIncomplete) {
    db.execute("UPDATE cis_doprava SET pvkm = NULL WHERE kod = '08'");
    sandbox.write(folder / "DOPRAVA.990", in_code_page("20,Stará doprava,,,,,,,,1", CodePage::cp852));
    sandbox.write(folder / "doprava.1001", in_code_page("20,Doprava sanitou,,,,,,,,2,34", CodePage::cp852));
    sandbox.write(folder / "DOPRAVA.1002.csv", "30,Cizí");

    codebooks::ensure_transport_codebook(db);
    EXPECT_THAT(rows("SELECT kod, nazev, body FROM cis_doprava WHERE kod IN ('20', '30')"),
                ElementsAre("20|Doprava sanitou|2.00"));
    EXPECT_THAT(rows("SELECT verze FROM cis_verze WHERE ciselnik_kod = 'doprava'"), ElementsAre("1001"));
    EXPECT_THAT(rows("SELECT pvkm FROM cis_doprava WHERE kod = '08'"), ElementsAre("Z"));

    // Complete now: a newer file is not looked at.
    sandbox.write(folder / "DOPRAVA.2000", "20,Novější");
    codebooks::ensure_transport_codebook(db);
    EXPECT_THAT(rows("SELECT nazev FROM cis_doprava WHERE kod = '20'"), ElementsAre("Doprava sanitou"));
}

TEST_F(CodebookUpkeepTest, AnEmptyWorkplaceIdentifierListIsFilledOnceFromTheLegacyExport) {
    std::string long_name(300, 'x');
    sandbox.write(
        "work/export/Platna_icp.xml",
        "<FMPXMLRESULT><RESULTSET>"
        "<ROW><COL><DATA>11111111</DATA></COL><COL><DATA>001</DATA></COL><COL></COL><COL></COL><COL><DATA>" +
            long_name +
            "</DATA></COL><COL><DATA>Ordinace</DATA></COL><COL></COL><COL><DATA>Brno</DATA></COL>"
            "<COL><DATA>60200</DATA></COL><COL><DATA>A</DATA></COL></ROW>"
            "<ROW><COL><DATA> </DATA></COL><COL><DATA>x</DATA></COL></ROW>"
            "<ROW>" +
            [] {
                std::string cols;
                for (int i = 0; i < 12; ++i) cols += "<COL><DATA>" + std::to_string(22222220 + i) + "</DATA></COL>";
                return cols;
            }() +
            "</ROW></RESULTSET></FMPXMLRESULT>");
    codebooks::ensure_valid_icp_codebook(db);
    EXPECT_THAT(rows("SELECT icp, odb, COALESCE(platnost_od, 'NULL'), CHAR_LENGTH(nazev_zarizeni), obec, priznak "
                     "FROM cis_platna_icp ORDER BY icp"),
                ElementsAre("11111111|001|NULL|255|Brno|A", "22222220|22222|22222222|8|22222227|22222"));
    EXPECT_EQ(count("cis_verze WHERE ciselnik_kod = 'plp'"), 1);

    db.execute("DELETE FROM cis_platna_icp WHERE icp = '22222220'");
    codebooks::ensure_valid_icp_codebook(db);
    EXPECT_EQ(count("cis_platna_icp"), 1);
}

TEST_F(CodebookUpkeepTest, TheVaccineSeedComesBackWhenRowsAreMissingAndOwnNamesStay) {
    EXPECT_EQ(count("cis_uzis_ockovaci_latka"), 112);
    EXPECT_THAT(rows("SELECT kod_dg, nemoci_nazev, platnost_od, platnost_do FROM cis_uzis_ockovaci_latka "
                     "WHERE kod = 'ADACEL' AND kod_sukl = '0157626'"),
                ElementsAre("Z271|Záškrt, Tetanus, Dávivý kašel|2015-02-20|2023-03-29"));
    EXPECT_EQ(count("cis_uzis_ockovaci_latka WHERE kod_dg IS NOT NULL"), 44);
    EXPECT_EQ(count("cis_uzis_ockovaci_latka WHERE platnost_do IS NOT NULL"), 25);

    db.execute("DELETE FROM cis_uzis_ockovaci_latka WHERE kod = 'ZOSTAVAX'");
    db.execute("UPDATE cis_uzis_ockovaci_latka SET nazev = 'Změněno' WHERE kod = 'ABRYSVO'");
    db.execute("UPDATE cis_uzis_misto_aplikace SET nazev = 'Levá paže' WHERE kod = 'LUA'");
    db.execute("DELETE FROM cis_uzis_typ_vakcinace WHERE kod = 'PRIMO'");
    codebooks::ensure_vaccination_codebooks(db);
    EXPECT_EQ(count("cis_uzis_ockovaci_latka"), 112);
    EXPECT_THAT(rows("SELECT nazev FROM cis_uzis_ockovaci_latka WHERE kod = 'ABRYSVO'"), ElementsAre("ABRYSVO"));
    EXPECT_THAT(rows("SELECT nazev FROM cis_uzis_misto_aplikace WHERE kod = 'LUA'"), ElementsAre("Levá paže"));
    EXPECT_EQ(count("cis_uzis_typ_vakcinace"), 3);
    EXPECT_EQ(count("cis_verze WHERE ciselnik_kod IN ('ockolatka', 'suklsarze')"), 2);
}

TEST_F(CodebookUpkeepTest, TheLegacyDiagnosisExportFillsTheCodebookAndTheOwnNames) {
    EXPECT_EQ(error_of("import_jdg4_xml"), "Soubor export/Jdg4.xml nebyl nalezen.");
    sandbox.write("work/export/Jdg4.xml", "\xff\xfe");
    EXPECT_THAT(error_of("import_jdg4_xml"), StartsWith("Nelze přečíst Jdg4.xml: "));
    // The older generation's export folder comes first.
    sandbox.write("Export/Jdg4.xml", "<FMPXMLRESULT><RESULTSET></RESULTSET></FMPXMLRESULT>");
    EXPECT_THAT(call("import_jdg4_xml").get<std::string>(), StartsWith("Zpracován soubor Jdg4.xml (0 XML řádků"));
    fs::remove(sandbox.home() / "Export/Jdg4.xml");

    sandbox.write("work/export/Jdg4.xml",
                  R"(<FMPXMLRESULT><METADATA><FIELD NAME="Kod"/><FIELD NAME="Diag::Naz"/><FIELD NAME="Nazev"/>
        <FIELD NAME="zna"/></METADATA><RESULTSET>
        <ROW><COL><DATA> e11.9 </DATA><DATA>x1</DATA><DATA>x2</DATA></COL><COL><DATA>Diabetes &amp;lt; typ 2</DATA></COL>
             <COL><DATA>jiný</DATA></COL><COL><DATA>*</DATA></COL></ROW>
        <ROW><COL><DATA> </DATA></COL></ROW>
        <ROW><COL><DATA>ABCDEFGHIJKL</DATA></COL><COL></COL><COL/><COL><DATA>+</DATA></COL></ROW>
        </RESULTSET></FMPXMLRESULT>)");
    db.execute(
        "INSERT INTO pracoviste_diagnozy (pracoviste_id, kod_dg, vlastni_nazev) VALUES (1, 'E11.9', 'E11.9'), "
        "(1, 'X1', 'Vlastní')");
    const json summary = call("import_jdg4_xml");
    EXPECT_THAT(summary.get<std::string>(), StartsWith("Zpracován soubor Jdg4.xml (3 XML řádky, 4 vyplněné diagnózy). "
                                                       "Celkem v cis_mkn10: "));
    EXPECT_THAT(rows("SELECT kod, nazev, COALESCE(znak_hvezdicka, 'NULL') FROM cis_mkn10 "
                     "WHERE kod IN ('E11.9', 'X1', 'X2', 'ABCDEFGHIJ') ORDER BY kod"),
                ElementsAre("ABCDEFGHIJ|ABCDEFGHIJ|NULL", "E11.9|Diabetes &lt; typ 2|*", "X1|X1|NULL", "X2|X2|NULL"))
        << "<COL/> is no column: the + stands in the third one";
    EXPECT_THAT(rows("SELECT kod_dg, vlastni_nazev FROM pracoviste_diagnozy WHERE kod_dg IN ('E11.9', 'X1') "
                     "ORDER BY kod_dg"),
                ElementsAre("E11.9|Diabetes &lt; typ 2", "X1|Vlastní"));
}

TEST_F(CodebookUpkeepTest, TheLegacyDiagnosisExportIsReadAsWritten) {
    // Only NAME=" begins a field name, and tags count only in their own letter case.
    sandbox.write("work/export/Jdg4.xml",
                  R"(<FMPXMLRESULT><METADATA><FIELD NAME="Kod"/><FIELD name="Poh"/><FIELD NAME='Zna'/>
        <FIELD NAME="Naz"/></METADATA><RESULTSET>
        <ROW><COL><DATA>A01</DATA></COL><COL><DATA>M</DATA></COL><COL><DATA>*</DATA></COL><COL><DATA>Tyfus</DATA></COL></ROW>
        <row><COL><DATA>A02</DATA></COL></row>
        <ROW><col><DATA>A03</DATA></col><COL><data>A04</data></COL></ROW>
        </RESULTSET></FMPXMLRESULT>)");
    EXPECT_THAT(call("import_jdg4_xml").get<std::string>(),
                StartsWith("Zpracován soubor Jdg4.xml (2 XML řádky, 1 vyplněná diagnóza)."));
    EXPECT_THAT(rows("SELECT kod, nazev, COALESCE(znak_hvezdicka, 'NULL'), COALESCE(pohlavi_omezeni, 'NULL') "
                     "FROM cis_mkn10 WHERE kod LIKE 'A0_' ORDER BY kod"),
                ElementsAre("A01|M|NULL|NULL"));
}

}  // namespace
}  // namespace talvoran::test
