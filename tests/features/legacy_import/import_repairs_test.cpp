/*
 * Checks what a take-over does once its rows are loaded: the default administrator, slashes in
 * birth numbers, document contents, billing markers and diagnosis names. Most tests put rows into
 * the database and files into the sandbox's export folder, call repair(), and read the rows back.
 * One test goes through the whole import instead, to see that failing codebooks do not fail it.
 * Documents get the most attention, since a wrong match would put one patient's file into
 * another's record.
 */
#include "crypto/passwords.h"
#include "db/parameters.h"
#include "features/legacy_import/export_file.h"
#include "features/legacy_import/repairs.h"
#include "features/legacy_import/run.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class ImportRepairs : public CommandTest {
protected:
    // The members are initialized before this body runs, so folder is already set here although it
    // is declared at the end of the class. The codebook directory is pointed into the sandbox,
    // where a test can place codebook files of its own.
    ImportRepairs() {
        fs::create_directories(folder / "dokumenty");
        sandbox.set_variable("TALVORAN_CODEBOOK_DIR", (sandbox.home() / "ciselniky").string());
        // The registers refuse at once, on this computer.
        set_parameter(db, "isin_url_test", "https://127.0.0.1:1", "VARCHAR", "");
        set_parameter(db, "sarze_url_test", "https://127.0.0.1:1", "VARCHAR", "");
    }

    /// What the take-over does after its rows, in its transaction and after it.
    std::string repair() {
        Call call(workstation.state(), workstation.window());
        // As the load's own: opened now, in the station's pool.
        legacy_import::complete_load(call.db().pool().acquire_new(), folder, std::nullopt);
        // Runs after complete_load has returned. Its result is the piece of the summary about the
        // public codebooks.
        return legacy_import::refresh_codebooks(call);
    }

    std::int64_t add_document(const std::string& path, const std::optional<std::string>& content = {}) {
        db.execute("INSERT INTO dokumenty (nazev, cesta_k_souboru, obsah_binarni) VALUES ('x', ?, ?)", path, content);
        // LAST_INSERT_ID belongs to the connection, so it has to be asked on the same db that made
        // the insert.
        return db.one<std::int64_t>("SELECT CAST(LAST_INSERT_ID() AS SIGNED)");
    }
    std::string document(std::int64_t id) const {
        // A missing content reads as the word NULL, which keeps it apart from an empty one. The
        // row must exist, as front() on an empty list is undefined.
        return rows("SELECT cesta_k_souboru, COALESCE(obsah_binarni, 'NULL') FROM dokumenty WHERE id = " +
                    std::to_string(id))
            .front();
    }

    const fs::path folder = sandbox.home() / "export";
};

TEST_F(ImportRepairs, TheDefaultAdministratorComesOnceAndAnExportedOneStays) {
    sandbox.set_variable("TALVORAN_ADMIN_PASSWORD", "Zacatek-2025");
    db.execute("DELETE FROM uzivatele");
    repair();
    // The second call finds the account that the first one made and must neither add another nor
    // fail.
    repair();
    const auto stored = db.one<std::string>("SELECT password_hash FROM uzivatele WHERE username = 'talvoran'");
    EXPECT_EQ(verify_user_password("Zacatek-2025", stored), PasswordVerdict::accepted);
    EXPECT_THAT(rows("SELECT username, cele_jmeno, kategorie_role, pracoviste_id FROM uzivatele"),
                ElementsAre("talvoran|Správce systému (výchozí účet)|Správce|1"));

    db.execute("DELETE FROM uzivatele");
    // The name differs from "talvoran" only in letter case and still counts as the administrator,
    // so no second account appears and the exported hash and role stay as they are.
    db.execute(
        "INSERT INTO uzivatele (username, password_hash, cele_jmeno, kategorie_role) VALUES "
        "('TalVoran', 'z exportu', 'Převzatý', 'Lékař')");
    repair();
    EXPECT_THAT(rows("SELECT username, password_hash, kategorie_role FROM uzivatele"),
                ElementsAre("TalVoran|z exportu|Lékař"));

    // Without an initial password the account admits nobody.
    sandbox.set_variable("TALVORAN_ADMIN_PASSWORD", std::nullopt);
    db.execute("DELETE FROM uzivatele");
    repair();
    // The account is made all the same, with an empty hash.
    EXPECT_THAT(rows("SELECT username, password_hash FROM uzivatele"), ElementsAre("talvoran|"));
}

TEST_F(ImportRepairs, BirthNumbersOfNineOrTenDigitsGetTheirSlash) {
    // The slash goes after the sixth digit: 7801211234 becomes 780121/1234, and blanks around the
    // number are dropped. Eleven digits, or a letter among them, leave the text untouched.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"7801211234", "780121/1234"},  {"780121123", "780121/123"},    {" 7801211234 ", "780121/1234"},
        {"780121/1234", "780121/1234"}, {"78012112345", "78012112345"}, {"78012A1234", "78012A1234"}};
    std::vector<std::int64_t> ids;
    for (const auto& [before, after] : cases) ids.push_back(add_patient("Novák", before));
    repair();
    // ids and cases run in parallel: the patient at ids[i] was stored with the text of cases[i].
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(db.one<std::string>("SELECT rodne_cislo FROM pacienti WHERE id = ?", ids[i]), cases[i].second)
            << cases[i].first;
}

TEST_F(ImportRepairs, DocumentsFindTheirFilesOnlyWhereTheyCannotBeAnotherPatients) {
    sandbox.write("export/dokumenty/zprava.pdf", "ZPRAVA");
    sandbox.write("export/dokumenty/S7_nalez.pdf", "NALEZ 7");
    sandbox.write("export/dokumenty/S3_lab.pdf", "LAB 3");
    sandbox.write("export/dokumenty/S4_lab.pdf", "LAB 4");
    sandbox.write("export/dokumenty/12345", "BEZ PRIPONY");
    sandbox.write("export/dokumenty/prazdny.pdf", "");
    sandbox.write("export/dokumenty/Velke.PDF", "VELKE");
    sandbox.write("export/dokumenty/sken/rtg.jpg", "RTG");
    // This file lies beside the export folder, not in it. It exists, so the two rows that point to
    // it stay empty because of where it is and not because it is missing.
    sandbox.write("tajne.txt", "TAJNE");

    // No file has this very name, so the leading "S12_" is dropped and zprava.pdf is found.
    const auto prefixed = add_document("C:\\Stara\\dokumenty\\S12_zprava.pdf");
    const auto moved = add_document("D:\\zruseno\\zprava.pdf");
    const auto in_any_case = add_document("velke.pdf");
    const auto by_path = add_document("dokumenty\\sken\\rtg.jpg");
    const auto outside = add_document("..\\tajne.txt");
    const auto absolute = add_document((sandbox.home() / "tajne.txt").string());
    // The folder has S7_nalez.pdf, but a different number may mean a different patient, so the row
    // must stay without content.
    const auto other_patient = add_document("C:\\x\\S9_nalez.pdf");
    // Neither S3_lab.pdf nor S4_lab.pdf carries the number 5, and nothing tells which of them
    // would be meant.
    const auto two_candidates = add_document("C:\\x\\S5_lab.pdf");
    const auto without_extension = add_document("C:\\x\\12345");
    const auto empty_file = add_document("C:\\x\\prazdny.pdf");
    // This row already has its content. The folder does hold a zprava.pdf, which must not replace
    // it.
    const auto filled = add_document("C:\\x\\zprava.pdf", "UZ MA");
    const auto own_name = add_document("chybi.pdf");
    repair();

    // The stored path is replaced too: the row now carries the name of the file found, without
    // "S12_".
    EXPECT_EQ(document(prefixed), "zprava.pdf|ZPRAVA");
    EXPECT_EQ(document(moved), "zprava.pdf|ZPRAVA");
    // The content comes from Velke.PDF, while the row keeps its own spelling of the name.
    EXPECT_EQ(document(in_any_case), "velke.pdf|VELKE");
    EXPECT_EQ(document(by_path), "rtg.jpg|RTG");
    // Nothing outside the export is read; a row without its file keeps its name, number and all.
    EXPECT_EQ(document(outside), "tajne.txt|NULL");
    EXPECT_EQ(document(absolute), "tajne.txt|NULL");
    EXPECT_EQ(document(other_patient), "S9_nalez.pdf|NULL");
    EXPECT_EQ(document(two_candidates), "S5_lab.pdf|NULL");
    // These two rows keep the whole stored path, unlike the missing documents above, which are cut
    // down to the file name. A file 12345 is there, but a name without an extension is not
    // matched; an empty file does not count as content.
    EXPECT_EQ(document(without_extension), "C:\\x\\12345|NULL");
    EXPECT_EQ(document(empty_file), "C:\\x\\prazdny.pdf|NULL");
    EXPECT_EQ(document(filled), "C:\\x\\zprava.pdf|UZ MA");
    EXPECT_EQ(document(own_name), "chybi.pdf|NULL");
}

TEST_F(ImportRepairs, ALinkIsTakenForAMissingDocumentWhereverItLeads) {
    sandbox.write(".ssh/id_ed25519", "SOUKROMY KLIC");
    sandbox.write("export/dokumenty/zprava.pdf", "ZPRAVA");
    sandbox.write("export/jinde/nalez.pdf", "NALEZ");
    const fs::path documents = folder / "dokumenty";
    // Each link leads to a file or folder that exists, so following it would succeed and show up
    // as content in the row.
    fs::create_symlink(sandbox.home() / ".ssh" / "id_ed25519", documents / "S1_tajne.pdf");
    fs::create_symlink(sandbox.home() / ".ssh" / "id_ed25519", documents / "klic.pdf");
    fs::create_symlink("zprava.pdf", documents / "kopie.pdf");
    fs::create_symlink(sandbox.home() / ".ssh", documents / "sken");
    fs::create_symlink(folder / "jinde", documents / "uvnitr");
    fs::create_symlink(sandbox.home() / ".ssh" / "id_ed25519", documents / "S4_dopis.pdf");

    // By its name, by its path, in another letter case, without its number; to a file outside or inside the export. A
    // folder's link that stays within the export is no link of the document's.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\Stara\\S1_tajne.pdf", "S1_tajne.pdf|NULL"},
        {"klic.pdf", "klic.pdf|NULL"},
        {"KLIC.PDF", "KLIC.PDF|NULL"},
        {"kopie.pdf", "kopie.pdf|NULL"},
        {"dokumenty\\sken\\id_ed25519.pdf", "id_ed25519.pdf|NULL"},
        {"dokumenty/uvnitr/nalez.pdf", "nalez.pdf|NALEZ"},
        {"C:\\x\\S4_dopis.pdf", "S4_dopis.pdf|NULL"},
        {"C:\\Stara\\zprava.pdf", "zprava.pdf|ZPRAVA"},
    };
    // Gives the path through the linked folder "sken" a real target with the same name. Without it
    // that row would stay empty merely because nothing was there.
    sandbox.write(".ssh/id_ed25519.pdf", "SOUKROMY KLIC");
    std::vector<std::int64_t> ids;
    for (const auto& [stored, expected] : cases) ids.push_back(add_document(stored));
    repair();
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(document(ids[i]), cases[i].second) << cases[i].first;
}

TEST_F(ImportRepairs, ADocumentThatCannotBeStoredTakesNoOtherWithIt) {
    sandbox.write("export/dokumenty/a.pdf", "A");
    sandbox.write("export/dokumenty/b.pdf", "B");
    sandbox.write("export/dokumenty/c.pdf", "C");
    const auto a = add_document("a.pdf");
    const auto b = add_document("b.pdf");
    const auto c = add_document("c.pdf");
    // Makes the server refuse the update of the middle row only. The rows on both sides of it show
    // that the work goes on after the failure and that what was stored before it is kept.
    fail_on("UPDATE ON dokumenty", "NEW.id = " + std::to_string(b));
    repair();
    EXPECT_EQ(document(a), "a.pdf|A");
    EXPECT_EQ(document(b), "b.pdf|NULL");
    EXPECT_EQ(document(c), "c.pdf|C");
}

TEST_F(ImportRepairs, TheBillingRepairsAndEveryUpkeepRunAgain) {
    for (const auto* key :
         {"sys_billing_composite_keys_ver", "sys_billing_batches_repaired_ver", "sys_billing_invoices_repaired_ver"})
        set_parameter(db, key, "2026-12-14", "VARCHAR", "");
    set_parameter(db, "sys_jine_ver", "1", "VARCHAR", "");
    Call call(workstation.state(), workstation.window());
    int runs = 0;
    // The first call runs the upkeep and notes it as done. The one after repair() can raise runs
    // to 2 only if that note was removed in between.
    call.db().run_once("zkusebni_udrzba", [&] { ++runs; });
    repair();
    call.db().run_once("zkusebni_udrzba", [&] { ++runs; });
    EXPECT_EQ(runs, 2);
    // The backslash makes LIKE take the underscore literally; a bare one would match any
    // character. Only the billing markers are gone, while another key of the same shape stays.
    EXPECT_THAT(rows("SELECT klic FROM parametry WHERE klic LIKE 'sys\\_%ver'"), ElementsAre("sys_jine_ver"));
}

TEST_F(ImportRepairs, TheSummaryTellsOfThePublicCodebooksAndDiagnosesTakeTheirNames) {
    // Lies in the directory that the constructor set, so exactly one codebook can be updated
    // although the registers refuse.
    sandbox.write("ciselniky/UHRADY.3", "U1,Uhrada\n");
    db.execute(
        "INSERT IGNORE INTO cis_mkn10 (kod, nazev) VALUES ('J06.9', 'Akutní infekce horních cest dýchacích'), "
        "('I10', 'Esenciální hypertenze')");
    const auto patient = add_patient();
    // "Diagnóza J06.9" only repeats the code and gives way to the codebook's name. "Vysoký tlak"
    // is a name that somebody wrote, so it stays even though the codebook calls I10 something
    // else.
    db.execute(
        "INSERT INTO pacient_diagnozy (pacient_id, kod_mkn10, nazev_diagnozy) VALUES (?, 'J06.9', "
        "'Diagnóza J06.9'), (?, 'I10', 'Vysoký tlak')",
        patient, patient);
    // A name that is nothing but the code, blanks included, counts as no name either.
    db.execute("INSERT INTO pracoviste_diagnozy (pracoviste_id, kod_dg, vlastni_nazev) VALUES (1, 'J06.9', ' J06.9 ')");
    EXPECT_THAT(repair(), StartsWith(" Veřejné číselníky: Aktualizován 1 číselník z "));
    EXPECT_THAT(rows("SELECT nazev_diagnozy FROM pacient_diagnozy ORDER BY kod_mkn10"),
                ElementsAre("Vysoký tlak", "Akutní infekce horních cest dýchacích"));
    EXPECT_THAT(rows("SELECT vlastni_nazev FROM pracoviste_diagnozy WHERE kod_dg = 'J06.9'"),
                ElementsAre("Akutní infekce horních cest dýchacích"));
    // The register refused, so the vaccine codebook is at least seeded.
    EXPECT_GT(count("cis_uzis_ockovaci_latka"), 0);
}

TEST_F(ImportRepairs, AnImportFillsItsDocumentsAndSucceedsWhenTheCodebooksFail) {
    sandbox.write("export/Pacienti.xml", export_xml({"Id"}, {}));
    sandbox.write("export/Davky.xml", export_xml({"ID", "DTYP"}, {{"d1", "98"}}));
    sandbox.write("export/Dokumenty.xml", export_xml({"Id", "C_Soubor"}, {{"k1", "C:\\Stara\\S1_zprava.pdf"}}));
    sandbox.write("export/dokumenty/zprava.pdf", "ZPRAVA");
    // Takes away a table that the codebook update needs. The server's "doesn't exist" then ends
    // the summary, while the import itself still returns a result.
    db.execute("RENAME TABLE cis_verze TO cis_verze_stranou");
    Call call(workstation.state(), workstation.window());
    const auto result = legacy_import::import_fm_export(call, folder.string(), false);
    EXPECT_EQ(result.batches_count, 1);
    EXPECT_THAT(
        result.summary_message,
        testing::AllOf(HasSubstr(" 1 dávka a 0 faktur. Správce talvoran nemá heslo a nelze se jím přihlásit: přihlaste "
                                 "se účtem převzatým ze staršího programu. Veřejné číselníky se nepodařilo "
                                 "automaticky stáhnout z webu ("),
                       EndsWith("doesn't exist) – spusťte prosím Číselníky → Aktualizace číselníků.")));
}

}  // namespace
}  // namespace talvoran::test

namespace talvoran::test {
namespace {

TEST_F(ImportRepairs, ADocumentTooLargeForTheServerCostsOnlyItself) {
    // The limit is the whole server's, so it is kept here and put back by Restore.
    const auto before = db.one<std::int64_t>("SELECT CAST(@@GLOBAL.max_allowed_packet AS SIGNED)");
    // A new global value reaches only connections opened after it. repair() opens its own, so that
    // one works with 1 MiB.
    db.execute("SET GLOBAL max_allowed_packet = 1048576");
    // The destructor puts the limit back however the test is left, an exception included. It uses
    // the fixture's db, which outlives this local object.
    struct Restore {
        const Db& db;
        std::int64_t value;
        ~Restore() { db.try_execute("SET GLOBAL max_allowed_packet = ?", value); }
    } restore{db, before};
    sandbox.write("export/dokumenty/a.pdf", "A");
    // Three times the limit, so the content cannot be sent in one packet. The small documents
    // before and after it must still be stored.
    sandbox.write("export/dokumenty/velky.pdf", std::string(3 * 1048576, 'x'));
    sandbox.write("export/dokumenty/c.pdf", "C");
    const auto a = add_document("a.pdf");
    const auto large = add_document("velky.pdf");
    const auto c = add_document("c.pdf");
    repair();
    EXPECT_EQ(document(a), "a.pdf|A");
    EXPECT_EQ(document(large), "velky.pdf|NULL");
    EXPECT_EQ(document(c), "c.pdf|C");
}

}  // namespace
}  // namespace talvoran::test
