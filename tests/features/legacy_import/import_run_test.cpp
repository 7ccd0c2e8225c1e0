#include "features/legacy_import/export_file.h"
#include "features/legacy_import/run.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class ImportRun : public CommandTest {
protected:
    fs::path folder = sandbox.home() / "export";

    legacy_import::FmImportResult run(const std::string& path, bool allow_overwrite) {
        Call call(workstation.state(), workstation.window());
        return legacy_import::import_fm_export(call, path, allow_overwrite);
    }
    std::string failure_of_run(const std::string& path, bool allow_overwrite = false) {
        return failure_of([&] { run(path, allow_overwrite); }).value_or("(imported)");
    }
};

TEST_F(ImportRun, RefusesAFolderWithoutPatientsAndAFullDatabaseWithoutConsent) {
    EXPECT_EQ(failure_of_run(" " + folder.string() + " "), "Zadaná složka s exportem neexistuje: " + folder.string());
    fs::create_directories(folder);
    EXPECT_EQ(failure_of_run(folder.string()),
              "Ve vybrané složce (" + folder.string() +
                  ") nebyl nalezen soubor Pacienti.xml. Zkontrolujte prosím, že jste vybrali správnou složku s XML "
                  "exportem z programu Talvoran 3.");
    sandbox.write("export/pacienti.xml", export_xml({"Id"}, {}));
    add_patient();
    add_patient("Svoboda", "800101/0006");
    EXPECT_EQ(failure_of_run(folder.string()),
              "V databázi je již evidováno 2 pacientů. Pro přepsání databáze novým importem zaškrtněte prosím "
              "souhlas s přepsáním stávajících dat.");
    workstation.disconnect();
    EXPECT_EQ(failure_of_run(folder.string(), true), "MariaDB databáze není připojena.");
}

TEST_F(ImportRun, ReplacesTheCataloguesAndSumsUp) {
    sandbox.write("export/Pacienti.xml", export_xml({"Id"}, {}));
    sandbox.write("export/Pristroje.xml", export_xml({"Název", "Cesta"}, {{"EKG", "ekg"}}));
    db.execute("INSERT INTO pristroje (nazev, cesta) VALUES ('Starý', 'stary')");
    const auto result = run(folder.string(), false);
    EXPECT_THAT(rows("SELECT nazev FROM pristroje"), ElementsAre("EKG"));
    EXPECT_EQ(result.folder_path, folder.string());
    EXPECT_THAT(result.summary_message, StartsWith("Import dat z FileMakeru (" + folder.string() +
                                                   ") byl úspěšně dokončen: 0 pacientů, 0 návštěv, 0 výkonů, 0 "
                                                   "receptů, 0 dokumentů (0 se souborem v DB), 0 dávek a 0 faktur. "
                                                   "Veřejné číselníky: "));
}

TEST_F(ImportRun, ABrokenFileLeavesEveryTableAsItWas) {
    sandbox.write("export/Pacienti.xml", export_xml({"Id"}, {}));
    sandbox.write("export/Pristroje.xml", export_xml({"Název", "Cesta"}, {{"EKG", "ekg"}}));
    sandbox.write("export/Jednodenni_pece.xml", "<R><METADATA><FIELD NAME='Id'/></METADATA><ROW><COL>");
    db.execute("INSERT INTO pristroje (nazev, cesta) VALUES ('Starý', 'stary')");
    EXPECT_THAT(failure_of_run(folder.string()),
                StartsWith("Chyba při zpracování XML souborů z FileMakeru: Soubor Jednodenni_pece.xml: "));
    EXPECT_THAT(rows("SELECT nazev FROM pristroje"), ElementsAre("Starý"));
}

}  // namespace
}  // namespace talvoran::test
