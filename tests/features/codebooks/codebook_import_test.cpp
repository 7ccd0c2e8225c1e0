/*
 * Drives the codebook import with small hand-written files and compares what ends up in the
 * database. The first test calls the line splitter and field readers directly. The others write a
 * file into the sandbox, hand its manifest entry to `import_external_codebook_files`, and read the
 * tables back through SQL. Text for the database passes through `in_code_page` where its accents
 * matter, because the importer decodes by the encoding named in the entry. The returned number
 * counts records accepted from the file, which can be higher than the number of rows left in the
 * table.
 */
#include <gmock/gmock.h>

#include "codebook_files.h"
#include "features/codebooks/codebook_import.h"
#include "features/codebooks/codebook_lines.h"
#include "platform/files.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using codebooks::CodebookManifestEntry;
using codebooks::import_external_codebook_files;

// Fixes the rules that the import formats rest on: how a line falls into fields, and when a field
// counts as a number. A reader returns `nullopt` for text it can't take as a whole, so the caller
// decides on the default.
TEST(CodebookLines, SplitsQuotedFieldsAndReadsNumbers) {
    using codebooks::split_codebook_line;
    // Quotes may open in the middle of a field. The delimiter between them is then plain text, and
    // the quotes themselves are dropped.
    EXPECT_THAT(split_codebook_line("a\"b;c\"d", ';'), ElementsAre("ab;cd"));
    EXPECT_THAT(split_codebook_line("\"x\"\"y\"", ','), ElementsAre("x\"y"));
    // Two delimiters make three fields, so empty ones keep their place and the later columns don't
    // shift.
    EXPECT_THAT(split_codebook_line(";;", ';'), ElementsAre("", "", ""));
    // Blanks are trimmed even when they stood inside quotes, and a delimiter at the end of the
    // line still opens one more, empty field.
    EXPECT_THAT(split_codebook_line(" a , \" b \",", ','), ElementsAre("a", "b", ""));
    EXPECT_THAT(split_codebook_line("", ','), ElementsAre(""));

    // The numbers use a decimal comma and a blank between thousands. `2147483648` is one above the
    // largest 32-bit signed value.
    const std::vector<std::string> fields = {" 12,5 ", "1 234,50", "12.5.2020", "+7", "2147483648", "-3", "1e3", ""};
    EXPECT_EQ(codebooks::codebook_field_decimal(fields, 0), 12.5);
    EXPECT_EQ(codebooks::codebook_field_decimal(fields, 1), 1234.5);
    // A date must not pass as 12.5 merely because it starts like a number: the whole field has to
    // be numeric.
    EXPECT_EQ(codebooks::codebook_field_decimal(fields, 2), std::nullopt);
    EXPECT_EQ(codebooks::codebook_field_decimal(fields, 6), 1000.0);
    EXPECT_EQ(codebooks::codebook_field_decimal(fields, 7), std::nullopt);
    // An index past the last field reads like an empty field, which lets short lines be imported
    // without a length check for each column.
    EXPECT_EQ(codebooks::codebook_field_decimal(fields, 99), std::nullopt);
    EXPECT_EQ(codebooks::codebook_field_int(fields, 3), 7);
    EXPECT_EQ(codebooks::codebook_field_int(fields, 4), std::nullopt);
    EXPECT_EQ(codebooks::codebook_field_int(fields, 5), -3);
    // The limit counts characters, not bytes: the four letters of `Žluť` take six bytes in UTF-8.
    // Trimming comes first, otherwise the two leading blanks would use up half of the limit.
    EXPECT_EQ(codebooks::codebook_field_text({"  Žluťoučký kůň "}, 0, 4), "Žluť");
}

class CodebookImportTest : public CommandTest {
protected:
    // Writes the content byte for byte and imports it under version 1. Nothing is converted here,
    // so the caller must supply bytes that fit `encoding`, which is CP852 unless stated otherwise.
    std::uint64_t import(const std::string& code, const std::string& content, const std::string& encoding = "CP852",
                         const std::string& delimiter = ",") {
        const std::string file_name = code + ".txt";
        sandbox.write(file_name, content);
        return import_external_codebook_files(db, sandbox.home(), {code, file_name, {}, "1", encoding, delimiter, ""});
    }
    // Turns a missing failure into a readable text, so that a matcher on the message fails and
    // shows why.
    std::string import_error(const std::string& code, const std::string& content) {
        return failure_of([&] { import(code, content); }).value_or("(no failure)");
    }
};

TEST_F(CodebookImportTest, ProceduresComeFromTheirCodePageWithTheirDefaults) {
    // The first line has a six-character code, stored as its first five. The second has `x` where
    // the duration belongs, which becomes NULL. The last one ends after two fields and has no line
    // end. Where no name is given the code stands in for it, and missing points become 0. The
    // blank line isn't counted.
    const std::string file = in_code_page(
        "123456,001,,,Vyšetření ženy,Poznámka,,10,12,100,\"1 234,50\",,25,,,\r\n"
        "\r\n"
        "09513,002,,,,,,x,,,,,,,,\r\n"
        "09514,002",
        CodePage::cp852);
    EXPECT_EQ(import("vykony", file), 3u);
    EXPECT_THAT(rows("SELECT kod, nazev, vysvetlivky, trvani_vykonu_min, pma_kc, body FROM cis_vykony "
                     "WHERE kod IN ('12345', '09513', '09514') ORDER BY kod"),
                ElementsAre("09513|09513|NULL|NULL|NULL|0", "09514|09514|NULL|NULL|NULL|0",
                            "12345|Vyšetření ženy|Poznámka|10|1234.50|25"));
}

// Runs one small file per case and looks for one expected row. `Contains` asks just for that row,
// so the table may hold others beside it.
TEST_F(CodebookImportTest, EachFormatTakesItsColumnsFromItsFields) {
    struct Case {
        std::string code;
        std::string line;
        std::string query;
        std::string stored;
    };
    // Builds a line of 42 fields with the ATC code in the last one, index 41. The shorter `leky`
    // line before it in the cases ends long before that field, so its `atc` is NULL.
    std::string long_leky = "12345,Lék";
    for (int i = 2; i <= 41; ++i) long_leky += i == 41 ? ",A01" : ",";
    // Several cases pin a conversion: `12345` is padded to `0012345`, `i10` is raised to `I10`,
    // and `007` loses its zeros. `X1,,A,001,,002` gathers the list `001,002` without the gap
    // between them. The two address fields of `ciselpob` are stored in swapped order. In `pzt` and
    // `stomag` a first line with `KOD` is data, not a heading.
    const std::vector<Case> cases = {
        {"leky", "KOD,NAZEV\n12345,Lék,,,,,,,,,,,\"1 234,56\"", "SELECT kod, nazev, uhrada_1, atc FROM cis_vzp_leky",
         "0012345|Lék|1234.56|NULL"},
        {"leky", long_leky, "SELECT kod, atc FROM cis_vzp_leky", "0012345|A01"},
        {"pzt", "KOD,P1", "SELECT kod, puvodni_kod, nazev, kategorie FROM cis_vzp_pzt", "KOD|P1|KOD|NULL"},
        {"jdg4", "i10,,,,,Esenciální hypertenze", "SELECT kod, nazev FROM cis_mkn10 WHERE kod = 'I10'",
         "I10|Esenciální hypertenze"},
        {"plp", "icp,a,b,c,d,e,f,g,h,i\n1,2,3,4,5,6,7,8,9\n0,0,12345678,001,od,do,zar,prac,ul,obec,x,x,x,x,11000,A",
         "SELECT icp, odb, psc, priznak FROM cis_platna_icp", "12345678|001|11000|A"},
        {"vykfrom", "09513,2,den\n\n09513,,rok,1",
         "SELECT id_fo, max_pocet, obdobi FROM cis_vykony_omezeni ORDER BY id_fo", "09513-1|2|den"},
        {"omeodb", "X1,,A,001,,002",
         "SELECT oznaceni, COALESCE(nazev, 'NULL'), odbornosti_seznam FROM cis_omezeni_odbornosti", "X1|NULL|001,002"},
        {"vekind", "KOD,OD,DO\n007", "SELECT kod, vek_od, vek_do, koeficient FROM cis_vekove_indexy", "7|0|999|1.0000"},
        {"ciselpob", "111,Pobočka,A,B,11000,Banka,123,0100", "SELECT cpo, adresa_1, adresa_2 FROM cis_pobocky_vzp",
         "111|B|A"},
        {"uhrady", "U1,Úhrada,,,x", "SELECT kod, nazev, COALESCE(priorita, 'NULL') FROM cis_uhrady WHERE kod = 'U1'",
         "U1|Úhrada|NULL"},
        {"sukllp", "kod_sukl;x\n123;A;Lék", "SELECT kod_sukl, nazev FROM cis_sukl_lp", "0000123|Lék"},
        {"stomag", "KOD", "SELECT kod, nazev FROM cis_vzp_stomag", "KOD|KOD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + ": " + c.line);
        // Cuts the table name out of the query. When nothing follows the name, `find(' ')` gives
        // `npos` and `substr` keeps the rest. The table is emptied first, so the row found must
        // come from this case, even where two cases store the same code.
        const auto table = c.query.substr(c.query.find("FROM ") + 5);
        db.execute("DELETE FROM " + table.substr(0, table.find(' ')));
        import(c.code, in_code_page(c.line, CodePage::cp1250), "CP1250", c.code == "sukllp" ? ";" : ",");
        EXPECT_THAT(rows(c.query), testing::Contains(c.stored));
    }
}

// 401 lines leave a remainder after any batch size that divides 400, so the rows left over at the
// end must be written too.
TEST_F(CodebookImportTest, FullBatchesAndTheRestAllArrive) {
    std::string file;
    for (int i = 0; i < 401; ++i) file += fmt::format("P{:05},,Prostředek {}\n", i, i);
    EXPECT_EQ(import("pzt", in_code_page(file, CodePage::cp852)), 401u);
    EXPECT_EQ(count("cis_vzp_pzt"), 401);
    // Both lines count as imported, yet they share one code: the later one wins and replaces the
    // row from the first import, so the table stays at 401.
    EXPECT_EQ(import("pzt", in_code_page("P00007,,Nový\nP00007,,Novější\n", CodePage::cp852)), 2u);
    EXPECT_THAT(rows("SELECT nazev FROM cis_vzp_pzt WHERE kod = 'P00007'"), ElementsAre("Novější"));
    EXPECT_EQ(count("cis_vzp_pzt"), 401);
}

TEST_F(CodebookImportTest, AFailingBatchLeavesTheCodebookAsItWas) {
    std::string file;
    for (int i = 0; i < 450; ++i) file += fmt::format("P{:05},,Prostředek {}\n", i, i);
    db.execute("INSERT INTO cis_vzp_pzt (kod, nazev) VALUES ('P00001', 'Starý')");
    // The refused row is number 421 of 450, so many rows come before it. The file also has a line
    // for `P00001`, so finding `Starý` afterwards shows that the earlier writes were undone too.
    fail_on("INSERT ON cis_vzp_pzt", "NEW.kod = 'P00420'");
    EXPECT_THAT(import_error("pzt", file), StartsWith("Chyba zápisu do cis_vzp_pzt: "));
    EXPECT_THAT(rows("SELECT kod, nazev FROM cis_vzp_pzt"), ElementsAre("P00001|Starý"));
}

TEST_F(CodebookImportTest, ALineThatIsNoTextRefusesTheFileAfterBatchesWereWritten) {
    std::string file;
    for (int i = 0; i < 900; ++i) file += fmt::format("P{:05},,Prostředek {}\n", i, i == 849 ? "\x01" : "");
    db.execute("INSERT INTO cis_vzp_pzt (kod, nazev) VALUES ('P00001', 'Starý')");
    EXPECT_THAT(import_error("pzt", in_code_page(file, CodePage::cp852)), HasSubstr("řádek 850 obsahuje řídicí znaky"));
    EXPECT_THAT(rows("SELECT kod, nazev FROM cis_vzp_pzt"), ElementsAre("P00001|Starý"));
}

TEST_F(CodebookImportTest, FilesThatCannotBeReadOrHaveNoFormat) {
    EXPECT_THAT(
        failure_of([&] {
            import_external_codebook_files(db, sandbox.home(), {"vykony", "VYKONY.1", {}, "1", "CP852", ",", ""});
        }).value_or(""),
        StartsWith("Nelze přečíst soubor " + (sandbox.home() / "VYKONY.1").string() + ": "));
    // Codes are matched by exact case. An unknown one gives 0 without failing, although the line
    // itself would suit `vykony`. A file of blank lines gives 0 as well.
    EXPECT_EQ(import("VYKONY", "12345,,,,Název"), 0u);
    EXPECT_EQ(import("vykony", " \n\n"), 0u);
    EXPECT_EQ(count("cis_vykony"), 0);
}

// Several lines may describe one transport code for different periods, and the choice between them
// must not depend on their order in the file.
TEST_F(CodebookImportTest, TheTransportRowInForceIsTheOneThatStays) {
    // Gives the insurer transport code 10 and a point value of 1.1 but no price. The import has to
    // fill that in: 1.50 points × 1.1 = 1.65.
    db.execute("UPDATE pojistovny SET kod_dopravy = '10', kc_dopravy = NULL, hodnota_bodu_ns = 1.1 WHERE kod = '111'");
    // For code 10 the line with an open end beats the one that ended in 2023, although it comes
    // first. For code 20 both are open, and the later start wins. Compared as text, `15.06.2023`
    // would sort after `01.01.2024`, so the dates must be compared as dates.
    const std::string file = in_code_page(
        "10,Doprava,,,,,,,,\"1,5\",36,A,,,,,,,,,,,,,,,,01.01.2024,\n"
        "10,Doprava stará,,,,,,,,1,36,A,,,,,,,,,,,,,,,,01.01.2023,31.12.2023\n"
        "20,Novější,,,,,,,,2,,,,,,,,,,,,,,,,,,01.01.2024,\n"
        "20,Pozdější v textu,,,,,,,,3,,,,,,,,,,,,,,,,,,15.06.2023,\n",
        CodePage::cp852);
    EXPECT_EQ(import("doprava", file), 4u);
    EXPECT_THAT(rows("SELECT kod, nazev, body, cislo_dokladu FROM cis_doprava WHERE kod IN ('10', '20') ORDER BY kod"),
                ElementsAre("10|Doprava|1.50|36", "20|Novější|2.00|NULL"));
    EXPECT_THAT(rows("SELECT body_od, kc_dopravy FROM pojistovny WHERE kod = '111'"), ElementsAre("1.50|1.65"));
}

TEST_F(CodebookImportTest, RegistersAreReadFromTheirXml) {
    // Values may come as attributes or as child elements, and `VETA` is read like `veta`.
    // `vetadalsi` merely starts with the same letters and is skipped, as is the record with a
    // blank code. That leaves three records: `1`, `2` and `A`, which takes its code as its
    // description.
    const std::string states = R"(<?xml version="1.0"?><ds verze_cis="DS4">
        <veta kod="1" popis="svobodný" />
        <VETA><KOD>2</KOD><POPIS>ženatý &amp; vdaná</POPIS><PORADI>5</PORADI></VETA>
        <vetadalsi kod="9"/><veta kod=" "/><veta kod="A"/></ds>)";
    EXPECT_EQ(import("stav", states, "UTF-8", "XML"), 3u);
    EXPECT_THAT(rows("SELECT kod, popis, poradi FROM cis_uzis_stav WHERE kod IN ('1', '2', 'A') ORDER BY kod"),
                ElementsAre("1|svobodný|1", "2|ženatý & vdaná|5", "A|A|2"));

    // `kraj1960` stands before `kraj`, so a search that matched the start of a tag name would
    // store X as the region.
    const std::string regions = R"(<r><veta><kod>CZ020</kod><nazev>Středočeský</nazev><kraj1960>X</kraj1960>
        <kraj>20</kraj></veta></r>)";
    EXPECT_EQ(import("krajokres", regions, "UTF-8", "XML"), 1u);
    EXPECT_THAT(rows("SELECT kod, kraj, kraj1960 FROM cis_kraj_okres"), ElementsAre("CZ020|20|X"));

    // The ended record comes later in the file but must not replace the valid one. The third has
    // just `cobuz`, which then also serves as the key and the name. Three records are counted, two
    // rows remain.
    const std::string towns = R"(<r><veta zujedn="500011" nazob="Nová" /><veta zujedn="500011" nazob="Stará"
        plati_do="2020-01-01"/><veta cobuz="600001"/></r>)";
    EXPECT_EQ(import("obce", towns, "UTF-8", "XML"), 3u);
    EXPECT_THAT(rows("SELECT zujedn, nazev_obce, cobuz FROM cis_obce WHERE zujedn IN ('500011', '600001') "
                     "ORDER BY zujedn"),
                ElementsAre("500011|Nová|NULL", "600001|600001|600001"));
}

TEST_F(CodebookImportTest, TheCheckerIsInstalledFromItsArchiveOnly) {
    const fs::path archive = sandbox.home() / "vzpkontrol.zip";
    // The files lie in a folder of their own inside the archive. The installed path has no
    // `kontrola` in it: the folder that holds the jar becomes the top.
    write_zip(archive, {{"kontrola/sgkontrol-gui.jar", "jar"}, {"kontrola/lib/a.jar", "a"}, {"kontrola/b.txt", "b"}});
    const CodebookManifestEntry entry{"vzpkontrol", "vzpkontrol.zip", {}, "1", "ZIP", "ZIP", ""};
    EXPECT_EQ(import_external_codebook_files(db, sandbox.home(), entry), 3u);
    const fs::path installed = platform::program_data_dir() / "vzpkontrol";
    EXPECT_TRUE(platform::is_file(installed / "sgkontrol-gui.jar"));
    EXPECT_FALSE(platform::path_exists(platform::program_data_dir() / "vzpkontrol_stage_tmp"));

    // One entry climbs out of the target folder, so the whole archive is refused. The jar beside
    // it is not installed either, and the old content `jar` stays.
    write_zip(archive, {{"sgkontrol-gui.jar", "new"}, {"../../escaped.txt", "x"}});
    EXPECT_THAT(failure_of([&] { import_external_codebook_files(db, sandbox.home(), entry); }).value_or(""),
                StartsWith("Rozbalení vzpkontrol.zip selhalo: "));
    EXPECT_EQ(platform::read_file(installed / "sgkontrol-gui.jar"), "jar");
    EXPECT_FALSE(platform::path_exists(platform::program_data_dir() / "escaped.txt"));
    EXPECT_FALSE(platform::path_exists(platform::program_data_dir().parent_path() / "escaped.txt"));

    write_zip(archive, {{"readme.txt", "no checker"}});
    // Removes the earlier installation, so that its jar can't be taken for one from this archive.
    platform::remove_quietly(installed);
    EXPECT_EQ(failure_of([&] { import_external_codebook_files(db, sandbox.home(), entry); }),
              "Po rozbalení vzpkontrol.zip nebyl nalezen soubor sgkontrol-gui.jar.");
}

}  // namespace
}  // namespace talvoran::test
