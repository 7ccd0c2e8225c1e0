/*
 * Runs the whole take-over through the workstation's command, as the window would, and checks its
 * answer, its progress lines and the state of the database. The tests cover refusals before the
 * load, replacement of data with consent, failures that must leave every table unchanged, the list
 * of omissions, passwords, and large documents. The last ones deal with other stations: one logged
 * in earlier must not write onto renumbered patients, and one that writes during the load must be
 * refused without waiting. Server-wide settings that a test changes are put back within it.
 */
#include <thread>

#include "crypto/passwords.h"
#include "db/data_generation.h"
#include "db/named_lock.h"
#include "db/stored_secrets.h"
#include "features/legacy_import/export_file.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// Each test builds its export under the sandbox's home and starts the command through run or
// failure_of_run. The folder itself does not exist until a test writes into it, which the first
// test relies on.
class ImportRun : public CommandTest {
protected:
    fs::path folder = sandbox.home() / "export";

    // For a take-over that should succeed. Consent is off by default, so a test whose database
    // already holds patients has to pass true.
    json run(bool allow_overwrite = false) {
        return call("run_fm_export_import", {{"folderPath", folder.string()}, {"allowOverwrite", allow_overwrite}});
    }
    // The counterpart of run for refusals: it returns the error text and takes the path as given,
    // so that blanks around it can be tried.
    std::string failure_of_run(const std::string& path, bool allow_overwrite = false) {
        return error_of("run_fm_export_import", {{"folderPath", path}, {"allowOverwrite", allow_overwrite}});
    }
    /// The load's progress lines sent to the window so far.
    std::vector<std::string> progress() {
        std::vector<std::string> lines;
        // Other events go to the same window, so they are filtered out by name. The lines keep the
        // order in which they were sent.
        for (const auto& event : workstation.window().events.get()) {
            if (event.name == "fm-import-progress") lines.push_back(event.payload.get<std::string>());
        }
        return lines;
    }
    /// A small export: two devices, a set of two procedures, a day care price and a diagnosis to harvest.
    void write_export() {
        // A patients file without rows is enough for the folder to be accepted. With consent it
        // also means that the patients already stored are replaced by none.
        sandbox.write("export/Pacienti.xml", export_xml({"Id"}, {}));
        sandbox.write("export/Pristroje.xml", export_xml({"Název", "Cesta"}, {{"EKG", "ekg"}, {"Spirometr", "spiro"}}));
        sandbox.write("export/Soubory_vykonu.xml", export_xml({"Id", "Název"}, {{"S1", "Prohlídka"}}));
        sandbox.write("export/Soubory_vykonu_polozky.xml",
                      export_xml({"Id souboru", "Kód"}, {{"S1", "01021"}, {"S1", "09513"}}));
        sandbox.write("export/Jednodenni_pece.xml",
                      export_xml({"Pojišťovna", "Výkon", "Cena"}, {{"111", "51851", "1200"}}));
        // The code X99.9 comes only from this prescription item, so it can reach the diagnosis
        // codebook only by the harvest.
        sandbox.write("export/Rcp_polozky.xml", export_xml({"Kód", "Diagnóza"}, {{"0012345", "X99.9"}}));
    }
};

TEST_F(ImportRun, RefusesAFolderWithoutPatientsAndAFullDatabaseWithoutConsent) {
    // Nothing has created the folder yet. The blanks around the path are missing from the message,
    // so the path is trimmed before it is looked up.
    EXPECT_EQ(failure_of_run(" " + folder.string() + " "), "Zadaná složka s exportem neexistuje: " + folder.string());
    fs::create_directories(folder);
    EXPECT_EQ(failure_of_run(folder.string()),
              "Ve vybrané složce (" + folder.string() +
                  ") nebyl nalezen soubor Pacienti.xml. Zkontrolujte prosím, že jste vybrali správnou složku s XML "
                  "exportem z programu Talvoran 3.");
    // Written in lower case on purpose. The refusal then moves on to the stored patients, which
    // shows that the file was found in any letter case.
    sandbox.write("export/pacienti.xml", export_xml({"Id"}, {}));
    add_patient();
    const std::string consent =
        " Pro přepsání databáze novým importem zaškrtněte prosím souhlas s přepsáním "
        "stávajících dat.";
    EXPECT_EQ(failure_of_run(folder.string()), "V databázi je již evidován 1 pacient." + consent);
    // A second patient changes the Czech sentence from singular to plural, so both forms are
    // checked.
    add_patient("Svoboda", "800101/0006");
    EXPECT_EQ(failure_of_run(folder.string()), "V databázi jsou již evidováni 2 pacienti." + consent);
    // A refusal for want of consent must not have removed anybody.
    EXPECT_EQ(count("pacienti"), 2);
    // Leaving the consent out is an error of its own that names the argument; it is not read as
    // false.
    EXPECT_THAT(error_of("run_fm_export_import", {{"folderPath", folder.string()}}), HasSubstr("allowOverwrite"));
    // Consent is given this time, so the missing connection is what stops the run.
    workstation.disconnect();
    EXPECT_EQ(failure_of_run(folder.string(), true), "MariaDB databáze není připojena.");
}

TEST_F(ImportRun, WithConsentReplacesTheCataloguesTellsItsProgressAndSumsUp) {
    write_export();
    // Replaces the empty patients file of write_export, so that the summary has two patients and a
    // visit to count.
    sandbox.write("export/Pacienti.xml", export_xml({"Id", "Příjmení"}, {{"p1", "Novák"}, {"p2", "Svoboda"}}));
    sandbox.write("export/Navstevy.xml", export_xml({"Id", "Id pacienta", "Datum"}, {{"n1", "p1", "5.3.2024"}}));
    add_patient();
    // This device is not in the export and has to be gone afterwards, as the catalogue is replaced
    // and not added to.
    db.execute("INSERT INTO pristroje (nazev, cesta) VALUES ('Starý', 'stary')");
    const json result = run(true);
    EXPECT_THAT(rows("SELECT nazev FROM pristroje ORDER BY nazev"), ElementsAre("EKG", "Spirometr"));
    // The items refer to their set by the export's id S1. The join shows that they were tied to
    // the new row's own id.
    EXPECT_THAT(rows("SELECT s.nazev, p.kod FROM soubory_vykonu_polozky p JOIN soubory_vykonu s ON s.id = p.soubor_id "
                     "ORDER BY p.kod"),
                ElementsAre("Prohlídka|01021", "Prohlídka|09513"));
    EXPECT_EQ(result["folderPath"], folder.string());
    EXPECT_EQ(result["patientsCount"], count("pacienti"));
    EXPECT_THAT(result["summaryMessage"].get<std::string>(),
                StartsWith(fmt::format(
                    "Import dat z FileMakeru ({}) byl úspěšně dokončen: 2 pacienti, 1 návštěva, 0 "
                    "výkonů, 0 receptů, 0 dokumentů (0 se souborem v DB), 0 dávek a 0 faktur. Správce talvoran nemá "
                    "heslo a nelze se jím přihlásit: přihlaste se účtem převzatým ze staršího programu. Veřejné "
                    "číselníky: ",
                    folder.string())));

    const auto lines = progress();
    ASSERT_THAT(lines, Not(IsEmpty()));
    EXPECT_EQ(lines.front(), "Veřejné číselníky VZP/SÚKL/ÚZIS přeskočeny (budou staženy čerstvé z webu po importu).");
    EXPECT_THAT(lines, Contains("soubory_vykonu: 1, polozky: 2"));
    EXPECT_THAT(lines, Contains("jednodenni_pece: 1"));
    EXPECT_THAT(lines, Contains("adresy_posouzeni_zs: 0")) << "a table without rows is still told";
    EXPECT_THAT(lines, Contains("cis_mkn10 (harvested INSERT IGNORE): 1"));
    // A table must be told once, with no repeated line.
    EXPECT_EQ(std::ranges::count_if(lines, [](const auto& line) { return line.starts_with("pacienti: "); }), 1);
    EXPECT_THAT(lines, Not(Contains(StartsWith("stom_znacky")))) << "these are told only with rows";
}

TEST_F(ImportRun, AFailureMidLoadLeavesEveryTableAsItWas) {
    write_export();
    add_patient();
    db.execute("INSERT INTO pristroje (nazev, cesta) VALUES ('Starý', 'stary')");
    run(true);  // the schema's additions are made once, and are no part of what must stay
    // The export does not have this device. If the failed run left the tables emptied or loaded,
    // the checksums would differ.
    db.execute("INSERT INTO pristroje (nazev, cesta) VALUES ('Další', 'dalsi')");
    // A practice without a sealing key gets none from a take-over that fails.
    db.execute("DELETE FROM sifrovaci_klic");
    const auto before = checksums();

    // The refusal comes in the middle of the load, after other tables have been emptied and
    // filled, so only undoing the whole transaction can bring the earlier state back.
    fail_on("INSERT ON jednodenni_pece");
    EXPECT_EQ(failure_of_run(folder.string(), true),
              "Převzetí dat staršího programu se nezdařilo (zápis tabulky jednodenni_pece ze souboru "
              "Jednodenni_pece.xml): databázový server příkaz převzetí odmítl. Nic nebylo převzato: data v databázi "
              "zůstala, jak byla. Podrobnosti: error returned from database: 1644 (45000): forced failure");
    EXPECT_EQ(checksums(), before);

    stop_failing();
    // The second failure comes from the file and not from the server: the text breaks off inside a
    // COL. The forced failure is lifted first, so that it cannot be the cause.
    sandbox.write("export/Jednodenni_pece.xml", "<R><METADATA><FIELD NAME='Id'/></METADATA><ROW><COL>");
    EXPECT_THAT(
        failure_of_run(folder.string(), true),
        StartsWith("Chyba při zpracování XML souborů z FileMakeru: Soubor Jednodenni_pece.xml není platné XML"));
    EXPECT_EQ(checksums(), before);
}

TEST_F(ImportRun, APatientHeldPastTheLockWaitIsToldInCzechBeforeTheServersWords) {
    write_export();
    add_patient();
    const auto before = checksums();
    const Db root = server.connect();
    // The setting belongs to the whole server and is shared with whatever runs after this test,
    // hence the value is kept for putting back.
    const auto wait = root.one<std::int64_t>("SELECT @@GLOBAL.innodb_lock_wait_timeout");
    // One second keeps the test short. A global value reaches only connections opened after it, so
    // it is set before the take-over starts.
    root.execute("SET GLOBAL innodb_lock_wait_timeout = 1");
    const Db holder = server.connect(database);
    holder.execute("START TRANSACTION");
    // FOR UPDATE keeps the patient's row locked until the ROLLBACK below, so the load's very first
    // clearing of that table has to wait and run out of time.
    holder.all<std::string>("SELECT prijmeni FROM pacienti FOR UPDATE");
    const std::string refusal = failure_of_run(folder.string(), true);
    // The lock and the setting are both released before the answer is judged, so the checksums are
    // read with nothing held.
    holder.execute("ROLLBACK");
    root.execute(fmt::format("SET GLOBAL innodb_lock_wait_timeout = {}", wait));
    // The message gives the step, the likely cause and what to do, and only then the server's own
    // text with its code 1205.
    EXPECT_EQ(refusal,
              "Převzetí dat staršího programu se nezdařilo (čištění tabulky pacienti): záznamy praxe drží jiné spojení "
              "s databází (neukončená práce či otevřená transakce jiné stanice nebo dlouho běžící sestava) a "
              "převzetí se k nim nedostalo včas. Nic nebylo převzato: data v databázi zůstala, jak byla. Počkejte, až "
              "ostatní stanice dokončí rozpracovanou práci a sestavy doběhnou, a převzetí spusťte znovu. Podrobnosti: "
              "error returned from database: 1205 (HY000): Lock wait timeout exceeded; try restarting transaction");
    EXPECT_EQ(checksums(), before);
}

/// Each omission of the summary as "file|field|reason|count|examples".
std::vector<std::string> omissions(const json& result) {
    std::vector<std::string> lines;
    for (const auto& item : result["omissions"]) {
        // Several examples of one omission are joined with "; ", as in the line for n2 and n5
        // below.
        std::string examples;
        for (const auto& example : item["examples"])
            examples += (examples.empty() ? "" : "; ") + example.get<std::string>();
        lines.push_back(fmt::format("{}|{}|{}|{}|{}", item["file"].get<std::string>(), item["field"].get<std::string>(),
                                    item["reason"].get<std::string>(), item["count"].get<int>(), examples));
    }
    return lines;
}

TEST_F(ImportRun, TheSummaryNamesWhatWasNotTakenOrLeftEmptyKindByKind) {
    sandbox.write("export/Pacienti.xml", export_xml({"Id", "Příjmení"}, {{"p1", "Novák"}}));
    // n1 has a day and a time that do not exist, n2 names a patient who is not in the export, n3
    // has a two-digit year, n4 is in order, and n5 has no patient.
    sandbox.write("export/Navstevy.xml",
                  export_xml({"Id", "Id pacienta", "Datum", "Čas"}, {{"n1", "p1", "31.2.2024", "25:70"},
                                                                     {"n2", "p9", "5.3.2024", ""},
                                                                     {"n3", "p1", "3.4.24", "8:00"},
                                                                     {"n4", "p1", "4.4.2024", "9:00"},
                                                                     {"n5", "", "6.4.2024", ""}}));
    // The procedure points to n2, which is not taken over, and to the unknown p9. It is kept
    // itself, with both links empty, so it gives two omissions.
    sandbox.write("export/Ambulantni_vykony.xml",
                  export_xml({"Id", "Id návštěvy", "Id pacienta", "Kód výkonu"}, {{"v1", "n2", "p9", "01021"}}));
    sandbox.write("export/Diagnozy.xml", export_xml({"Id", "Id pacienta", "Kód", "Do"},
                                                    {{"d1", "p1", "J06", "1.1.2020"}, {"d2", "p1", "I10", ""}}));
    // Only the name without an extension drops its row. nalez.pdf counts as taken over although
    // the export has no such file.
    sandbox.write("export/Dokumenty.xml",
                  export_xml({"Id", "Id pacienta", "C_Soubor"},
                             {{"k1", "p1", "C:\\Stara\\zprava"}, {"k2", "p1", "C:\\Stara\\nalez.pdf"}}));
    const json result = run();

    // Five visits less n2 and n5. A bad date or time costs only that value, so n1 and n3 are among
    // the three.
    EXPECT_EQ(result["visitsCount"], 3) << "the visits of nobody are not counted as taken over";
    EXPECT_EQ(count("navstevy"), 3);
    EXPECT_EQ(count("navstevy WHERE pacient_id IS NULL"), 0);
    EXPECT_EQ(result["diagnosesCount"], 1);
    EXPECT_EQ(result["documentsCount"], 1);
    // The order of the omissions is left open. One record may appear in several lines, as n1 does
    // for its date and its time, while records with the same trouble share a line, as n2 and n5 do
    // with the count 2.
    EXPECT_THAT(
        omissions(result),
        testing::UnorderedElementsAre(
            "Diagnozy.xml||ukončená diagnóza (vyplněné „Do“): seznam trvalých diagnóz vede jen platné, "
            "nepřevzata|1|J06, Do 1.1.2020, Id pacienta p1",
            "Dokumenty.xml||dokument, jehož soubor nemá příponu: nepřevzat|1|C_Soubor C:\\Stara\\zprava, Id k1",
            "Navstevy.xml|Datum|den, který v kalendáři není: datum ponecháno prázdné|1|„31.2.2024“ (Id n1)",
            "Navstevy.xml|Čas|čas mimo 0:00 až 23:59 nebo nečitelný: čas ponechán prázdný|1|„25:70“ (Id n1)",
            "Navstevy.xml||návštěva bez pacienta nebo pacienta, kterého export nemá: nepřevzata|2|n2, Id pacienta "
            "p9, Datum 5.3.2024; n5, Datum 6.4.2024",
            "Navstevy.xml|Datum|rok zapsaný dvěma číslicemi, u něhož nelze poznat století: datum ponecháno "
            "prázdné|1|„3.4.24“ (Id n3)",
            "Ambulantni_vykony.xml|Id návštěvy|odkazuje na záznam, který export nemá: odkaz ponechán prázdný|1|„n2“ "
            "(Id v1)",
            "Ambulantni_vykony.xml|Id pacienta|odkazuje na záznam, který export nemá: odkaz ponechán prázdný|1|„p9“ "
            "(Id v1)"));
    EXPECT_THAT(result["summaryMessage"].get<std::string>(),
                HasSubstr(" faktur. Správce talvoran nemá heslo a nelze se jím přihlásit: přihlaste se účtem převzatým "
                          "ze staršího programu. Co nebylo převzato nebo zůstalo prázdné, uvádí přehled. Veřejné "
                          "číselníky"));
}

TEST_F(ImportRun, TheAdministratorKeepsThePasswordOfThisInstallation) {
    sandbox.write("export/Pacienti.xml", export_xml({"Id"}, {}));
    // The administrator is spelled with a capital here, while the local account is "talvoran". The
    // two must still be taken for the same account.
    sandbox.write("export/Uzivatele.xml",
                  export_xml({"Uživatel", "Heslo", "Role"},
                             {{"Talvoran", "z-puvodniho", "Správce"}, {"novak", "jeho", "Lékař"}}));
    // Passwords are tried by a real login, so the test does not depend on how a hash is stored. A
    // login that raises no failure counts as admitted.
    const auto admits = [&](const std::string& username, const std::string& password) {
        return !failure_of([&] { call("login_user", {{"username", username}, {"password", password}}); });
    };
    db.execute("UPDATE uzivatele SET password_hash = ? WHERE username = 'talvoran'",
               hash_user_password("zdejsi heslo"));
    // The summary has to say which password will work after the take-over, since the users' own
    // accounts change to those of the export.
    EXPECT_THAT(run(true)["summaryMessage"].get<std::string>(),
                HasSubstr(" faktur. Správce talvoran se přihlašuje dál svým dosavadním heslem; ostatní účty mají hesla "
                          "ze staršího programu. Veřejné číselníky"));
    EXPECT_TRUE(admits("talvoran", "zdejsi heslo"));
    // The exported password must be refused, not merely accepted beside the local one.
    EXPECT_FALSE(admits("talvoran", "z-puvodniho"));
    EXPECT_TRUE(admits("novak", "jeho"));

    // Without a password of its own here, the administrator has the older program's.
    db.execute("UPDATE uzivatele SET password_hash = '' WHERE username = 'talvoran'");
    EXPECT_THAT(
        run(true)["summaryMessage"].get<std::string>(),
        HasSubstr(" faktur. Správce talvoran má heslo ze staršího programu, stejně jako ostatní převzaté účty."));
    // The same export as before now gives the opposite result, because the local hash was empty
    // when the run began.
    EXPECT_TRUE(admits("talvoran", "z-puvodniho"));
}

TEST_F(ImportRun, AFailedTakeOverOfALoggedInStationLeavesNoNoteForTheNextStartAndEveryStationWrites) {
    write_export();
    const std::int64_t patient = add_patient();
    // The station has a session of its own when the take-over fails, which is the case in which
    // something could be left behind for it.
    log_in(workstation);
    fail_on("INSERT ON jednodenni_pece");
    EXPECT_THAT(failure_of_run(folder.string(), true), HasSubstr("Nic nebylo převzato"));
    stop_failing();
    // Told by its answer: nothing is left for a later start to tell again.
    EXPECT_EQ(count("parametry WHERE klic LIKE 'sys\\_prevzeti\\_%'"), 0);
    EXPECT_EQ(count("stav_dat WHERE id = 3"), 0);
    const auto other = another_workstation();
    // The first letter is left out so that the check catches the word both with a capital and
    // without.
    EXPECT_THAT(other->call("get_system_status")["dbMessage"].get<std::string>(), Not(HasSubstr("řevzetí")));
    log_in(*other);
    // A write by a second station shows that the failed run has not left the database closed to
    // the others.
    EXPECT_TRUE(other->run("update_patient_list_note", {{"patientId", patient}, {"note", "Po převzetí"}}).ok);
}

TEST_F(ImportRun, ABrokenExportNamesTheFileAndTheLineAndSaysThatNothingChanged) {
    write_export();
    add_patient();
    run(true);  // the schema's additions are made once, and are no part of what must stay
    const auto before = checksums();
    sandbox.write("export/Navstevy.xml",
                  "<FMPXMLRESULT><METADATA><FIELD NAME='Id'/></METADATA>\n<RESULTSET>\n<ROW><COL><DATA>n1</COL></ROW>");
    // The position within the line is left to the parser, so any number will do; the line and the
    // rest of the text are fixed.
    EXPECT_THAT(failure_of_run(folder.string(), true),
                testing::MatchesRegex("Chyba při zpracování XML souborů z FileMakeru: Soubor Navstevy.xml není platné "
                                      "XML: chyba na řádku 3, pozici [0-9]+\\. Nic nebylo převzato: data v databázi "
                                      "zůstala, jak byla\\. Podrobnosti: Opening and ending tag mismatch: DATA line 3 "
                                      "and COL"));
    EXPECT_EQ(checksums(), before);
}

TEST_F(ImportRun, ServicePasswordsAsLongAsTheOlderProgramKeptThemAreImportedSealed) {
    // The longest that the older program kept, in the widest characters that it counted as one.
    std::string longest;
    // "€" takes three bytes in UTF-8, so 255 of them make 765 bytes. A column measured for bytes,
    // or for the plain text alone, would be too short for the sealed form.
    for (int i = 0; i < 255; ++i) longest += "€";
    const std::string typical(158, 'x');
    sandbox.write("export/Pacienti.xml", export_xml({"Id"}, {}));
    // The second password is five characters over the limit. It has to come back as the first 255,
    // so the cut is made on the plain text before sealing; a sealed value cut short could not be
    // opened.
    sandbox.write("export/Uzivatele.xml",
                  export_xml({"Uživatel", "Heslo", "Erp Heslo účtu", "Erp Heslo CA", "Erp Heslo SSL"},
                             {{"novak", "x", longest, longest + "navíc", typical}}));
    run(true);
    const auto stored = db.one<std::tuple<std::string, std::string, std::string>>(
        "SELECT erp_heslo_uctu, erp_heslo_ca, erp_heslo_ssl FROM uzivatele WHERE username = 'novak'");
    // The stored values are sealed, so they are compared only after opening with this database's
    // key.
    EXPECT_EQ(open_secret(db, std::get<0>(stored)), longest);
    EXPECT_EQ(open_secret(db, std::get<1>(stored)), longest) << "cut to the older program's length";
    EXPECT_EQ(open_secret(db, std::get<2>(stored)), typical);
}

TEST_F(ImportRun, RaisesThePacketSizeButNeverLowersIt) {
    write_export();
    const auto packet = [&] { return db.one<std::int64_t>("SELECT @@GLOBAL.max_allowed_packet"); };
    const std::int64_t server_start = packet();
    // From 16 MiB the run raises the limit to 64 MiB, while a server already set to 128 MiB keeps
    // its value.
    for (const auto& [set, expected] : {std::pair{16 << 20, 64 << 20}, std::pair{128 << 20, 128 << 20}}) {
        db.execute("SET GLOBAL max_allowed_packet = ?", set);
        run(true);
        EXPECT_EQ(packet(), expected) << set;
    }
    db.execute("SET GLOBAL max_allowed_packet = ?", server_start);
}

TEST_F(ImportRun, StoresADocumentLargerThanThePacketThatTheServerStartedWith) {
    const auto server_start = db.one<std::int64_t>("SELECT @@GLOBAL.max_allowed_packet");
    // 1 MiB, which is less than the document below. It is set before the pool opens the
    // connections that follow.
    db.execute("SET GLOBAL max_allowed_packet = 1048576");
    {
        // Connections opened meanwhile wait in the pool, as on a workstation in use.
        const auto pool = workstation.state().database.get().pool;
        // All four are held at once, so the pool cannot hand out the same one again. They go back
        // at the end of the block and keep the 1 MiB limit that they were opened with, because a
        // later global change does not reach them.
        std::vector<Db> held;
        for (int i = 0; i < 4; ++i) held.push_back(pool->acquire());
    }
    sandbox.write("export/Pacienti.xml", export_xml({"Id"}, {}));
    sandbox.write("export/Dokumenty.xml", export_xml({"Id", "C_Soubor"}, {{"k1", "C:\\Stara\\velky.pdf"}}));
    // 3 MiB, which can be stored only if the load raises the limit and then uses a connection
    // opened after that.
    sandbox.write("export/dokumenty/velky.pdf", std::string(3 << 20, 'x'));
    run(true);
    db.execute("SET GLOBAL max_allowed_packet = ?", server_start);
    // The length is counted in bytes: 3 << 20 is 3145728, so nothing of the document was cut off.
    EXPECT_THAT(rows("SELECT OCTET_LENGTH(obsah_binarni) FROM dokumenty"), ElementsAre(std::to_string(3 << 20)));
}

TEST_F(ImportRun, AStationLoggedInBeforeTheTakeOverWritesNothingOntoThePatientsNumberedAnew) {
    add_patient("Novák");
    const std::int64_t dvorak = add_patient("Dvořák", "");
    // The rest of the test speaks of patient 2, so it must stop if the numbering ever starts
    // elsewhere.
    ASSERT_EQ(dvorak, 2);
    sandbox.write("export/Pacienti.xml",
                  export_xml({"Id", "Příjmení", "Jméno"}, {{"p7", "Ondráček", "Čeněk"}, {"p8", "Adam", "Petr"}}));
    const auto other = another_workstation();
    log_in(*other);
    log_in(workstation);
    run(true);
    // Number 2 has to exist again and belong to somebody else. Otherwise a visit saved under the
    // old number could do no harm and the refusal below would prove little.
    ASSERT_THAT(rows("SELECT prijmeni FROM pacienti WHERE id = 2"), ElementsAre(Not("Dvořák")));

    // Uses the number that the other station learnt before the take-over, as a form left open
    // there would.
    const json visit = {{"input", {{"patientId", dvorak}, {"date", "2026-12-02"}, {"dekurz", "Kontrola"}}}};
    EXPECT_EQ(other->error_of("create_patient_visit", visit), data_replaced);
    EXPECT_EQ(count("navstevy"), 0);
    // A new login ties the session to the new data, after which the same number may be used again.
    log_in(*other);
    EXPECT_TRUE(other->run("get_patient_clinical_card", {{"patientId", dvorak}}).ok);
    EXPECT_TRUE(workstation.run("get_patients").ok) << "the station that took over logs in anew without a refusal";
}

TEST_F(ImportRun, AStationThatWritesOrLogsInWhileTheTakeOverLoadsIsRefusedAtOnceInCzech) {
    write_export();
    const std::int64_t patient = add_patient();
    db.execute("INSERT INTO navstevy (pacient_id, datum) VALUES (?, '2026-01-05')", patient);
    const auto other = another_workstation();
    log_in(*other);
    // Saved before the take-over begins, so that one of the later saves can change an entry that
    // already exists.
    const auto event =
        other->call("save_calendar_event",
                    {{"input", {{"patientId", patient}, {"dateStart", "2026-03-02"}, {"summary", "Porada"}}}});
    // Another connection holds the load at the visits, once it has emptied the patients, their diagnoses,
    // registrations and diary.
    const Db holder = server.connect(database);
    holder.execute("START TRANSACTION");
    // Locks the visit's row, and the load stops there in the middle of its transaction until the
    // COMMIT below.
    holder.all<std::int64_t>("SELECT CAST(id AS SIGNED) FROM navstevy FOR UPDATE");
    // Filled in by the other thread, so it may be read only after the join.
    Reply taken;
    // The checks up to the join are EXPECTs, which do not leave the test early. That matters
    // because destroying a std::thread that has not been joined ends the program.
    std::thread taking_over([&] {
        taken = workstation.run("run_fm_export_import", {{"folderPath", folder.string()}, {"allowOverwrite", true}});
    });
    // Starting the thread does not mean that the load has got this far. The server's process list
    // is watched until the DELETE on the visits is seen there, so that the saves below surely fall
    // into the load.
    wait_until("the load waits", [&] {
        return server.connect().one<std::int64_t>(
                   "SELECT COUNT(*) FROM information_schema.processlist WHERE info = 'DELETE FROM `navstevy`'") > 0;
    });
    // The saves go to tables that the load has already emptied in its open transaction, where a
    // plain write would run into its locks.
    const std::vector<std::tuple<std::string, std::string, json>> saves{
        {"a new diary entry",
         "save_calendar_event",
         {{"patientId", patient}, {"dateStart", "2026-03-03"}, {"summary", "Kontrola"}}},
        {"a changed diary entry",
         "save_calendar_event",
         {{"id", event["id"]}, {"patientId", patient}, {"dateStart", "2026-03-02"}, {"summary", "Porada u pacienta"}}},
        {"a standing diagnosis",
         "add_patient_diagnosis",
         {{"patientId", patient}, {"codeMkn10", "I10"}, {"name", "Hypertenze"}, {"diagType", ""}, {"note", ""}}},
        {"a registration",
         "save_patient_registration",
         {{"patientId", patient},
          {"workplaceId", 1},
          {"registrationDate", "2026-01-05"},
          {"terminationDate", ""},
          {"dpob", ""},
          {"drok", ""},
          {"dcid", ""}}},
    };
    // At once: before the shortest wait that a write could meet, a record's lock or a row that the load holds.
    const auto at_once = std::min<std::chrono::seconds>(
        record_lock_wait,
        std::chrono::seconds(server.connect().one<std::int64_t>("SELECT @@GLOBAL.innodb_lock_wait_timeout")));
    for (const auto& [what, command, input] : saves) {
        SCOPED_TRACE(what);
        const auto began = std::chrono::steady_clock::now();
        const Reply reply = other->run(command, {{"input", input}});
        const auto took = std::chrono::steady_clock::now() - began;
        // The text alone is not enough: a write that waited for a lock and then failed might be
        // told in the same words, hence the time is measured as well.
        EXPECT_EQ(reply.text, being_taken_over);
        EXPECT_LT(took, at_once) << "not after a lock wait";
    }
    // A program that starts now begins no session on data that the take-over replaces.
    const auto started = another_workstation();
    const auto began = std::chrono::steady_clock::now();
    const Reply login = started->run("login_user", {{"username", "talvoran"}, {"password", "heslo"}});
    EXPECT_LT(std::chrono::steady_clock::now() - began, at_once);
    EXPECT_EQ(login.text,
              "Na jiné stanici právě probíhá převzetí dat staršího programu, které nahradí data databáze. Přihlaste se "
              "prosím, až převzetí skončí.");
    // Must come before the join. The load is waiting for this row, so joining first would block
    // until the load gave up on the lock.
    holder.execute("COMMIT");
    taking_over.join();
    EXPECT_TRUE(taken.ok) << taken.text;
    log_in(*started);
    EXPECT_TRUE(started->run("get_patients").ok) << "once the take-over is done, its session holds";
    // The entry saved before the take-over is gone as well, since the load replaced the diary with
    // the export's, which has none.
    EXPECT_EQ(count("kalendar_udalosti"), 0) << "nothing of the refused saves landed";
    EXPECT_EQ(count("pacient_diagnozy"), 0);
    EXPECT_EQ(count("registrace_kapitace"), 0);
}

}  // namespace
}  // namespace talvoran::test
