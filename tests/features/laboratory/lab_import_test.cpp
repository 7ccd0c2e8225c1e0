/*
 * Tests the import of laboratory files from a folder into the database, along with results entered
 * by hand. The fixture points the folder setting at a sandbox directory, put() drops files there
 * and import() runs the command. Each test then compares three things that have to agree: the
 * counts and errors in the reply, the rows in laborator_vysledky, and which files stayed in the
 * folder or moved to "archiv". Later imports in a test see the rows and archived files of earlier
 * ones. Two workstations are used where imports overlap or one result is edited twice.
 */
#include <fmt/core.h>
#include "db/error.h"

#include <fstream>
#include <future>

#include "db/parameters.h"
#include "features/laboratory/sample_files.h"
#include "platform/files.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

/// A DASTA 3 file of one patient with one test.
std::string lab_file(const std::string& birth_number, const std::string& value = "5,1",
                     const std::string& day = "2024-03-01T08:15:00", const std::string& name = "Jan Novák") {
    // The name is cut at the first blank, "Jan Novák" into jmeno and prijmeni. Without a blank,
    // find() gives npos and npos + 1 wraps to 0, so the whole name lands in both elements.
    const auto blank = name.find(' ');
    // The day is used twice, as the time of the file and as the time of the test, so both always
    // agree.
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE dasta SYSTEM \"ds_v03.dtd\">\n"
        "<dasta verze_ds=\"03.01\" dat_vb=\"{0}\"><is><a><jmeno>Laboratoř Sever</jmeno></a>"
        "<ip rodcis=\"{1}\"><jmeno>{2}</jmeno><prijmeni>{3}</prijmeni><v><vr><klic_nclp>01</klic_nclp>"
        "<nazev_lclp>Glukóza</nazev_lclp><dat_du>{0}</dat_du><vrn><hodnota>{4}</hodnota><jednotka>mmol/l</jednotka>"
        "<skala><s4>3,9</s4><s5>5,6</s5></skala></vrn></vr></v></ip></is></dasta>",
        day, birth_number, name.substr(0, blank), name.substr(blank + 1), value);
}

// Differs from lab_file() in structure as well as version: the test sits in ku_z_lab under ku and
// ku_z, the sender is an attribute, and the patient has a number but no name.
std::string dasta_4_file(const std::string& birth_number) {
    return fmt::format(
        "<dasta verze_ds=\"04.01\" dat_vb=\"2024-04-01\"><is><a jmeno=\"Lab4\"/><ip rodcis=\"{}\"><ku><ku_z>"
        "<ku_z_lab><klic_nclp>02</klic_nclp><dat_du>2024-04-01</dat_du><vrx><hodnota_nt>neg</hodnota_nt></vrx>"
        "</ku_z_lab></ku_z></ku></ip></is></dasta>",
        birth_number);
}

class LabImportTest : public CommandTest {
protected:
    // The base class is built first, then the folder member from its sandbox, and only then this
    // body, so both are ready here. The setting is written to the database because the commands
    // look the folder up there when they get no path.
    LabImportTest() {
        set_parameter(db, "cesta_import_lab_xml", folder.string(), "VARCHAR", "");
        platform::create_folders(folder);
    }

    fs::path put(const std::string& name, const std::string& content) const {
        platform::write_file(folder / name, content);
        return folder / name;
    }
    // A directory is read in no fixed order, hence the sort, which goes by bytes: "a.xml" comes
    // before "a_1.xml". The "archiv" directory is no regular file and is left out, so an emptied
    // folder gives an empty list. A link to a regular file does count.
    std::vector<std::string> names_in(const fs::path& where) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(where)) {
            if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Without arguments the import takes both versions and uses the folder from the setting.
    json import(const json& arguments = json::object()) { return call("import_lab_results_dasta", arguments); }

    const fs::path folder = sandbox.home() / "lab";
};

// The slash in a birth number makes no difference for the match: 7801211234 finds the patient
// stored as 780121/1234. A number held by two patients, by none, or made of zeros matches nobody,
// yet its result is still stored, without a patient. Hence four results and three unmatched.
TEST_F(LabImportTest, AResultLandsOnTheOnePatientWithItsNumber) {
    const auto novak = add_patient("Novák", "780121/1234");
    add_patient("Dvořák", "800101/0001");
    add_patient("Dvořák", "800101/0001");
    put("a.xml", lab_file("7801211234"));
    put("b.xml", lab_file("800101/0001", "6,0", "2024-03-01T08:15:00", "Petr Dvořák"));
    put("c.xml", lab_file("999999/9999", "4,0", "2024-03-01T08:15:00", "Eva Cizí"));
    put("d.xml", lab_file("000000/0000", "4,0", "2024-03-01T08:15:00", "Eva Cizí"));

    const auto reply = import();
    EXPECT_THAT(reply, Has({{"mode", "DASTA 3 + DASTA 4"},
                            {"filesScanned", 4},
                            {"filesImported", 4},
                            {"filesArchived", 4},
                            {"filesSkippedDuplicate", 0},
                            {"resultsImported", 4},
                            {"unmatchedPatientsCount", 3},
                            {"errors", json::array()}}));
    EXPECT_EQ(reply["summaryMessage"],
              "Importovány 4 výsledky z 4 souborů (duplicitních souborů: 0, nespárovaných pacientů: 3, chyb: 0).");
    // Files are taken in the order of their names, so item 0 belongs to a.xml and item 3 to d.xml.
    // The checks below rely on that.
    ASSERT_EQ(reply["importedItems"].size(), 4U);
    // The reply writes the date the Czech way, while the table below holds it as 2024-03-01. The
    // birth number stays as the file wrote it, without a slash.
    EXPECT_THAT(reply["importedItems"][0], Has({{"patientId", novak},
                                                {"patientName", "Novák Jan"},
                                                {"birthNumber", "7801211234"},
                                                {"date", "01.03.2024"},
                                                {"dastaVersion", "DS3"},
                                                {"senderName", "Laboratoř Sever"},
                                                {"fileName", "a.xml"}}));
    EXPECT_TRUE(reply["importedItems"][1]["patientId"].is_null()) << "two patients share the number";
    // With no patient to name, the label is put together from the name and number in the file, so
    // staff can still tell whose result it is.
    EXPECT_EQ(reply["importedItems"][1]["patientName"], "Nespárovaný pacient (Dvořák Petr, 800101/0001)");
    EXPECT_TRUE(reply["importedItems"][3]["patientId"].is_null()) << "a filler number names nobody";

    EXPECT_THAT(rows("SELECT COALESCE(pacient_id, 'NULL'), kategorie, datum, cas, dasta_verze, soubor_nazev, "
                     "rodne_cislo, jmeno_pacienta, odesilatel, COALESCE(preneseno, 'NULL'), LEFT(legacy_id, 6) "
                     "FROM laborator_vysledky ORDER BY id LIMIT 1"),
                ElementsAre(fmt::format("{}|OBECNE|2024-03-01|08:15:00|DS3|a.xml|7801211234|Novák Jan|"
                                        "Laboratoř Sever|NULL|dasta:",
                                        novak)));
    EXPECT_THAT(rows("SELECT vysledek_text FROM laborator_vysledky ORDER BY id LIMIT 1"),
                ElementsAre("Glukóza: 5,1 mmol/l (3,9 – 5,6) [-*-]"));
    // Has() compares just the keys listed here; the stored items have more, such as the name and
    // the unit.
    const auto values = json::parse(rows("SELECT hodnoty_json FROM laborator_vysledky ORDER BY id LIMIT 1").at(0));
    EXPECT_THAT(values, Has(json::array({{{"code", "01"}, {"value", "5,1"}, {"flag", 0}, {"scaleBar", "[-*-]"}}})));
    EXPECT_EQ(count("pacienti"), 3) << "no patient is made up";
    EXPECT_THAT(names_in(folder / "archiv"), ElementsAre("a.xml", "b.xml", "c.xml", "d.xml"));
    EXPECT_THAT(names_in(folder), IsEmpty());
}

// A repeat is recognised by what it holds and not by its file name: znovu.XML is a new name with
// old content and is skipped, while 5,2 in place of 5,1 makes a new result. The extension may be
// in capitals.
TEST_F(LabImportTest, AResultSentAgainIsStoredOnce) {
    add_patient("Novák", "780121/1234");
    put("a.xml", lab_file("780121/1234"));
    import();
    put("a.xml", lab_file("780121/1234"));
    put("znovu.XML", lab_file("780121/1234"));
    put("oprava.xml", lab_file("780121/1234", "5,2"));
    const auto reply = import();
    EXPECT_THAT(reply, Has({{"filesScanned", 3},
                            {"filesImported", 1},
                            {"filesSkippedDuplicate", 2},
                            {"resultsImported", 1},
                            {"filesArchived", 3}}));
    EXPECT_EQ(count("laborator_vysledky"), 2) << "a corrected result is a new one";
    // Skipped files are archived as well, or they would come up at every import. The second a.xml
    // is kept as a_1.xml, so it does not overwrite the one archived before.
    EXPECT_THAT(names_in(folder / "archiv"), ElementsAre("a.xml", "a_1.xml", "oprava.xml", "znovu.XML"));
}

TEST_F(LabImportTest, TwoWorkstationsImportingAtOnceStoreEachResultOnce) {
    add_patient("Novák", "780121/1234");
    // The values 0 to 29 make thirty different results. Equal ones would be skipped as repeats,
    // and the totals could no longer show whether both stations had stored the same file.
    for (int i = 0; i < 30; ++i) put(fmt::format("f{:02}.xml", i), lab_file("780121/1234", std::to_string(i)));
    auto other = another_workstation();
    // std::launch::async is needed for the overlap: a deferred call would start only at get(),
    // after the import here had ended. The lambda uses `other` by reference, which works because
    // get() waits for the thread while `other` still exists.
    auto there =
        std::async(std::launch::async, [&] { return other->call("import_lab_results_dasta", json::object()); });
    const auto here = import();
    const auto elsewhere = there.get();
    EXPECT_EQ(count("laborator_vysledky"), 30);
    // How the files divide between the stations is left to chance, so only the sum is fixed.
    // Finding a file already taken by the other station must not count as an error, which is why
    // both lists have to be empty.
    EXPECT_EQ(here["resultsImported"].get<int>() + elsewhere["resultsImported"].get<int>(), 30);
    EXPECT_EQ(here["errors"], json::array());
    EXPECT_EQ(elsewhere["errors"], json::array());
    EXPECT_THAT(names_in(folder), IsEmpty());
    // The count would be above 30 if a file had been archived by both stations, the second time
    // under a numbered name.
    EXPECT_EQ(names_in(folder / "archiv").size(), 30U) << "each file archived once";
}

// Three kinds of failure, each with its own message: broken XML, another root element, and a
// proper DASTA file without any result. These files stay where they are, so someone can look at
// them. 5.txt is not even scanned, which makes the total four.
TEST_F(LabImportTest, ADamagedFileStaysAndStopsNoOther) {
    add_patient("Novák", "780121/1234");
    put("1.xml", "<dasta><is>");
    put("2.xml", lab_file("780121/1234"));
    put("3.xml", "<html/>");
    put("4.xml", "<dasta verze_ds=\"03\"><is><a><jmeno>L</jmeno></a></is></dasta>");
    put("5.txt", "nic");
    const auto reply = import();
    EXPECT_THAT(reply, Has({{"filesScanned", 4}, {"filesImported", 1}, {"resultsImported", 1}, {"filesArchived", 1}}));
    EXPECT_THAT(reply["errors"],
                ElementsAre("Soubor 1.xml: soubor není platné XML", "Soubor 3.xml: soubor není ve formátu DASTA",
                            "Soubor 4.xml: soubor neobsahuje žádný výsledek"));
    EXPECT_THAT(names_in(folder), ElementsAre("1.xml", "3.xml", "4.xml", "5.txt"));
    // Czech changes the words with the number: one result and one file use the singular here, four
    // use the plural in the earlier test.
    EXPECT_EQ(reply["summaryMessage"],
              "Importován 1 výsledek z 1 souboru (duplicitních souborů: 0, nespárovaných pacientů: 0, chyb: 3).");
}

TEST_F(LabImportTest, AFileLargerThanAnyResultOrALinkOutIsSetAsideAndTheOthersImport) {
    add_patient("Novák", "780121/1234");
    put("a.xml", lab_file("780121/1234"));
    // Sparse, so that it costs the disk nothing.
    std::ofstream(folder / "velky.xml").put('<');
    // 1 << 30 bytes is 1 GiB, far over the limit of 32 MB named in the error. The stream on the
    // line before is a temporary that closes at the end of its statement, so the size is changed
    // on a closed file.
    fs::resize_file(folder / "velky.xml", std::uintmax_t{1} << 30);
    // The link's target is a complete result with the value 9,9, which appears nowhere else, so
    // any row with that text would mean that the link had been followed.
    sandbox.write("cizi/klic.xml", lab_file("780121/1234", "9,9"));
    fs::create_symlink(sandbox.home() / "cizi/klic.xml", folder / "odkaz.xml");

    // The large file counts as pending but under neither version, so the total is 2 and the DS3
    // count is 1. The link is not counted at all.
    EXPECT_THAT(call("check_lab_import_folder"),
                Has({{"pendingFilesCount", 2}, {"pendingDs3Count", 1}, {"pendingFileNames", {"a.xml", "velky.xml"}}}));
    const auto reply = import();
    EXPECT_THAT(reply, Has({{"filesScanned", 2}, {"filesImported", 1}, {"resultsImported", 1}}));
    EXPECT_THAT(reply["errors"], ElementsAre("Soubor velky.xml: soubor je větší než 32 MB, jaký laboratoř neposílá; "
                                             "nebyl načten a zůstává ve složce"));
    // The link is listed because names_in() follows links. Its presence shows that the import
    // neither moved nor removed it.
    EXPECT_THAT(names_in(folder), ElementsAre("odkaz.xml", "velky.xml"));
    EXPECT_EQ(count("laborator_vysledky WHERE vysledek_text LIKE '%9,9%'"), 0);
}

TEST_F(LabImportTest, AFileThatCannotBeStoredWritesNothingAndStays) {
    add_patient("Novák", "780121/1234");
    add_patient("Nová", "785121/1234");
    // Two patients in one file give two inserts. Having no name, the tests are written under their
    // codes, so the stored texts begin with "A:" and "B:".
    const std::string two_patients =
        "<dasta verze_ds=\"03\" dat_vb=\"2024-03-01\"><is><a><jmeno>L</jmeno></a>"
        "<ip rodcis=\"780121/1234\"><v><vr><klic_nclp>A</klic_nclp><vrx><hodnota_nt>1</hodnota_nt></vrx></vr></v></ip>"
        "<ip rodcis=\"785121/1234\"><v><vr><klic_nclp>B</klic_nclp><vrx><hodnota_nt>2</hodnota_nt></vrx></vr></v></ip>"
        "</is></dasta>";
    put("a.xml", two_patients);
    put("b.xml", lab_file("780121/1234"));
    // Only the second insert of a.xml is made to fail. The first has gone through by then, so the
    // test proves that it is taken back; a failure on the first insert would show nothing of the
    // kind.
    fail_on("INSERT ON laborator_vysledky", "NEW.soubor_nazev = 'a.xml' AND NEW.vysledek_text LIKE 'B:%'");
    const auto reply = import();
    ASSERT_EQ(reply["errors"].size(), 1U);
    EXPECT_THAT(reply["errors"][0].get<std::string>(), StartsWith("Soubor a.xml: výsledky nelze uložit: "));
    EXPECT_THAT(reply["errors"][0].get<std::string>(), HasSubstr("forced failure"));
    EXPECT_EQ(count("laborator_vysledky WHERE soubor_nazev = 'a.xml'"), 0) << "all of a file or none";
    EXPECT_EQ(count("laborator_vysledky WHERE soubor_nazev = 'b.xml'"), 1);
    EXPECT_THAT(names_in(folder), ElementsAre("a.xml"));
    stop_failing();
    // The retry must store both results. Had the failed attempt left a trace of the first one,
    // that result would be taken for a repeat and the count would be lower.
    EXPECT_THAT(import(), Has({{"resultsImported", 2}, {"unmatchedPatientsCount", 0}}));
}

TEST_F(LabImportTest, AModeTakesOnlyItsVersion) {
    put("a.xml", lab_file("780121/1234"));
    put("b.xml", dasta_4_file("780121/1234"));
    put("c.xml", "nic");
    // c.xml is pending although it belongs to no version, so the two version counts need not add
    // up to the total.
    EXPECT_THAT(call("check_lab_import_folder"), Has({{"folderPath", folder.string()},
                                                      {"archiveAfterImport", true},
                                                      {"folderExists", true},
                                                      {"pendingFilesCount", 3},
                                                      {"pendingDs3Count", 1},
                                                      {"pendingDs4Count", 1},
                                                      {"pendingFileNames", {"a.xml", "b.xml", "c.xml"}}}));
    // The mode is trimmed and read without regard to case. A file of the other version is scanned
    // but neither imported nor archived, so a.xml is still there for the DS3 run below.
    const auto reply = import({{"mode", " ds4 "}});
    EXPECT_THAT(reply, Has({{"mode", "DASTA 4 (DS4)"}, {"filesScanned", 3}, {"filesImported", 1}}));
    EXPECT_EQ(reply["importedItems"][0]["dastaVersion"], "DS4");
    EXPECT_THAT(names_in(folder), ElementsAre("a.xml", "c.xml"));
    EXPECT_THAT(import({{"mode", "DS3"}}), Has({{"mode", "DASTA 3 (DS3)"}, {"filesImported", 1}}));
    EXPECT_THAT(names_in(folder), ElementsAre("c.xml"));
}

TEST_F(LabImportTest, TheFolderComesFromTheArgumentOrTheSetting) {
    const auto other = sandbox.home() / "jinde";
    platform::create_folders(other);
    platform::write_file(other / "x.xml", lab_file("1"));
    // The two commands name the path differently: customPath for the check, customFolderPath for
    // the import. Blanks around the path are dropped, and a blank path counts as none, which
    // brings back the setting.
    EXPECT_THAT(call("check_lab_import_folder", {{"customPath", " " + other.string() + " "}}),
                Has({{"folderPath", other.string()}, {"pendingFilesCount", 1}}));
    EXPECT_THAT(call("check_lab_import_folder", {{"customPath", "  "}}), Has({{"folderPath", folder.string()}}));
    EXPECT_THAT(import({{"customFolderPath", other.string()}}),
                Has({{"folderPath", other.string()}, {"filesImported", 1}}));

    // Set only after the import above, which needed no particular value. The check then reports
    // the setting even for a folder that does not exist.
    set_parameter(db, "archivovat_xml_po_importu", "false", "BOOL", "");
    EXPECT_THAT(call("check_lab_import_folder", {{"customPath", (other / "chybi").string()}}),
                Has({{"folderExists", false}, {"pendingFilesCount", 0}, {"archiveAfterImport", false}}));
    // A missing folder is an ordinary answer for the check but an error for the import, and the
    // error names the path.
    EXPECT_EQ(error_of("import_lab_results_dasta", {{"customFolderPath", (other / "chybi").string()}}),
              "Složka pro import laboratorních výsledků neexistuje: " + (other / "chybi").string());
    // A setting of blanks is the same as no setting. Import and sample files then refuse, while
    // the check answers with an empty path, so a page can still open.
    set_parameter(db, "cesta_import_lab_xml", " ", "VARCHAR", "");
    EXPECT_EQ(error_of("import_lab_results_dasta"), "Není nastavena složka pro import laboratorních výsledků.");
    EXPECT_EQ(error_of("generate_sample_dasta_files"), "Není nastavena složka pro import laboratorních výsledků.");
    EXPECT_THAT(call("check_lab_import_folder"), Has({{"folderPath", ""}, {"folderExists", false}}));
}

TEST_F(LabImportTest, SampleFilesImportAsTheirPatient) {
    const auto patient = add_patient("Šťastná", "785121/1234");
    const auto status = call("generate_sample_dasta_files", {{"patientId", patient}});
    EXPECT_THAT(status, Has({{"pendingFilesCount", 2},
                             {"pendingDs3Count", 1},
                             {"pendingDs4Count", 1},
                             {"pendingFileNames", {"ukazka_ds3.xml", "ukazka_ds4.xml"}}}));
    // The bytes are compared, not just the declaration: Š, ť and á are 8A, 9D and E1 in
    // windows-1250. The literal is broken before "astn" because the hex escape would otherwise
    // swallow the "a".
    EXPECT_THAT(platform::read_file(folder / "ukazka_ds3.xml"), HasSubstr("encoding=\"windows-1250\""));
    EXPECT_THAT(platform::read_file(folder / "ukazka_ds3.xml"), HasSubstr("\x8A\x9D"
                                                                          "astn\xE1"));
    const auto reply = import();
    EXPECT_THAT(reply, Has({{"resultsImported", 2}, {"unmatchedPatientsCount", 0}}));
    // DISTINCT folds the two rows into one, so a single line proves that both versions gave the
    // same patient, name and sender.
    EXPECT_THAT(rows("SELECT DISTINCT CAST(pacient_id AS CHAR), jmeno_pacienta, odesilatel FROM laborator_vysledky"),
                ElementsAre(fmt::format("{}|Šťastná Jan|Ukázková laboratoř (testovací data)", patient)));
    // One value of each kind: 5,1 is within its limits, 6,2 is over 5,0 and 118 is under 135, and
    // the star moves accordingly.
    EXPECT_THAT(rows("SELECT vysledek_text FROM laborator_vysledky WHERE dasta_verze = 'DS3'"),
                ElementsAre("Glukóza: 5,1 mmol/l (3,9 – 5,6) [-*-]\n"
                            "Cholesterol celkový: 6,2 mmol/l (2,9 – 5,0) [---]*\n"
                            "Hemoglobin: 118 g/l (135 – 175) *[---]"));

    // Without a patient the files are made out to someone who is not in the database. The results
    // count as new, not as repeats of the ones imported above, because the person is different.
    call("generate_sample_dasta_files");
    EXPECT_THAT(import(), Has({{"resultsImported", 2}, {"unmatchedPatientsCount", 2}})) << "the invented person";
    EXPECT_EQ(error_of("generate_sample_dasta_files", {{"patientId", 999}}),
              "Pacienta mezitím smazala jiná stanice; žádný soubor se nezapsal.");
}

TEST_F(LabImportTest, AResultEnteredByHandIsSavedAndDeleted) {
    const auto patient = add_patient();
    const auto other = add_patient("Jiný", "800101/0001");
    // The category is filled in when blank and trimmed otherwise, while the result text is kept
    // exactly as typed, with its blanks. Manual entries carry the version "RUCNI", which sets them
    // apart from imported ones.
    const auto saved = call("save_patient_lab_result", {{"input",
                                                         {{"patientId", patient},
                                                          {"category", "  "},
                                                          {"date", "1.2.2024"},
                                                          {"time", "8:05"},
                                                          {"resultText", " CRP 5 "}}}});
    EXPECT_THAT(saved, Has({{"category", "OBECNE"},
                            {"date", "01.02.2024"},
                            {"time", "08:05"},
                            {"resultText", " CRP 5 "},
                            {"dastaVersion", "RUCNI"},
                            {"senderName", "Ruční zápis"},
                            {"fileName", ""}}));
    const auto id = saved["id"].get<std::int64_t>();
    // Giving the id changes the row in place. A blank time stays blank, unlike a blank date, and a
    // sender given here replaces the default one.
    const auto changed = call("save_patient_lab_result", {{"input",
                                                           {{"id", id},
                                                            {"patientId", patient},
                                                            {"category", " KO "},
                                                            {"date", ""},
                                                            {"time", ""},
                                                            {"resultText", "CRP 7"},
                                                            {"senderName", " Lab "}}}});
    EXPECT_THAT(changed,
                Has({{"id", id}, {"category", "KO"}, {"time", ""}, {"senderName", "Lab"}, {"dastaVersion", "RUCNI"}}));
    EXPECT_EQ(changed["date"], local_today().czech()) << "a blank date is today";

    // The id is real but belongs to the first patient. Without this check a save could write over,
    // or move, the result of somebody else.
    const auto another_patients =
        json{{"id", id}, {"patientId", other}, {"category", "KO"}, {"date", ""}, {"time", ""}, {"resultText", "cizí"}};
    EXPECT_EQ(error_of("save_patient_lab_result", {{"input", another_patients}}),
              "Chyba při uložení laboratorního výsledku: laboratorní výsledek patří jinému pacientovi, proto se nic "
              "neuložilo");
    // The date helper's own text, as every command that reads a date this way answers it.
    for (const char* date : {"31.2.2024", "30.02.2025", "2025-02-30"}) {
        // These days don't exist in the calendar, in either way of writing them. They are refused,
        // not moved on to March, and the message repeats the date just as it was typed.
        EXPECT_EQ(
            error_of("save_patient_lab_result",
                     {{"input",
                       {{"patientId", patient}, {"category", ""}, {"date", date}, {"time", ""}, {"resultText", ""}}}}),
            fmt::format("Neplatné datum '{}'. Zadejte DD.MM.RRRR.", date));
    }
    // One row with the last good text shows that none of the refused saves changed the result or
    // added another.
    EXPECT_THAT(rows("SELECT vysledek_text FROM laborator_vysledky"), ElementsAre("CRP 7"));

    EXPECT_EQ(call("delete_patient_lab_result", {{"labResultId", id}}), true);
    EXPECT_EQ(error_of("delete_patient_lab_result", {{"labResultId", id}}), deleted_before);
    EXPECT_EQ(count("laborator_vysledky"), 0);
}

TEST_F(LabImportTest, AManualResultChangedElsewhereSinceItWasReadIsRefusedAndOtherFieldsMerge) {
    const auto patient = add_patient();
    call("save_patient_lab_result", {{"input",
                                      {{"patientId", patient},
                                       {"category", "KO"},
                                       {"date", "1.2.2024"},
                                       {"time", "8:05"},
                                       {"resultText", "CRP 5"}}}});
    // The result is read back through the clinical card, where it is the patient's only one, hence
    // index 0. The patientId is added because the save takes it as part of its input.
    const auto read_result = [&](Workstation& station) {
        json row = station.call("get_patient_clinical_card", {{"patientId", patient}})["labResults"][0];
        row["patientId"] = patient;
        return row;
    };
    // Sends the changed row as the input and the row as it was read beside it. From the two the
    // command can tell which fields the user altered and which are merely old.
    const auto save_over = [&](Workstation& station, const json& read, const json& changes) {
        json input = read;
        input.update(changes);
        return station.run("save_patient_lab_result", {{"input", input}, {"read", read}});
    };
    const auto other = another_workstation();
    // Has to be read before the other station saves; that is what makes it out of date. It still
    // says "CRP 5" when the table already holds "CRP 12".
    const json seen_here = read_result(workstation);
    ASSERT_TRUE(save_over(*other, read_result(*other), {{"resultText", "CRP 12"}}).ok);

    // The text differs in all three places: read as 5, stored as 12, sent as 7. That is a
    // conflict, so the save is refused and the row keeps 12.
    const Reply refused = save_over(workstation, seen_here, {{"resultText", "CRP 7"}});
    EXPECT_THAT(refused.text, StartsWith("Pole „Výsledek“ mezitím změnila jiná stanice: nyní obsahuje „CRP 12“."));
    EXPECT_THAT(rows("SELECT CONCAT(kategorie, '|', vysledek_text) FROM laborator_vysledky"), ElementsAre("KO|CRP 12"));

    // The category alone, over the text as stored now, as the page sends it.
    json now = read_result(workstation);
    now["category"] = seen_here["category"];
    // Only the category differs from the read, and nobody else has changed it, so it goes in and
    // the other station's text survives.
    EXPECT_TRUE(save_over(workstation, now, {{"category", "BIOCHEMIE"}}).ok);
    EXPECT_THAT(rows("SELECT CONCAT(kategorie, '|', vysledek_text) FROM laborator_vysledky"),
                ElementsAre("BIOCHEMIE|CRP 12"));
}

TEST_F(LabImportTest, TheFolderDialogStoresNothing) {
    platform::FileDialog asked;
    // Stands in for the system's dialog: it notes what was asked for and answers with a folder.
    // The lambda writes to a local variable by reference and is replaced further down, before that
    // variable goes away.
    workstation.window().on_dialog = [&](const platform::FileDialog& dialog) {
        asked = dialog;
        return std::optional<fs::path>(folder);
    };
    EXPECT_EQ(call("pick_lab_import_folder", {{"initialPath", "/tmp"}}), folder.string());
    EXPECT_EQ(asked.kind, platform::FileDialog::choose_folder);
    EXPECT_EQ(asked.title, "Vyberte složku pro import laboratorních výsledků");
    EXPECT_EQ(asked.start, "/tmp");
    // An empty optional is a cancelled dialog, which the command answers with null and not with an
    // empty path or an error.
    workstation.window().on_dialog = [](const platform::FileDialog&) { return std::optional<fs::path>(); };
    EXPECT_TRUE(call("pick_lab_import_folder").is_null());
}

}  // namespace
}  // namespace talvoran::test
