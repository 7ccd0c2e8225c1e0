#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "commands/app_state.h"
#include "core/text.h"
#include "features/backup/backup.h"
#include "features/backup/zip_archive.h"
#include "features/connection/connect.h"
#include "features/connection/database_url.h"
#include "platform/files.h"
#include "platform/process.h"
#include "schema/schema.h"
#include "support/command_test.h"
#include "support/side_databases.h"

namespace talvoran::test {
namespace {

const std::string newest_version = std::to_string(newest_schema_version);

using backup::ZipReader;

std::string all_bytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes + bytes;
}

/// A row for a table of the practice that the dump does not create.
const std::string workplace_row =
    "INSERT INTO `pracoviste` (`id`, `icz`, `icp`, `odbornost_kod`, `nazev`) VALUES (9999, '1', '1', '001', 'Žďár');\n";

class BackupTest : public CommandTest {
protected:
    void add_practice_data() {
        const auto patient = add_patient("Žluťoučký kůň", "780121/1234");
        db.insert("dokumenty", {{"pacient_id", patient}, {"nazev", "Zpráva – příjem"}, {"obsah_binarni", all_bytes()}});
    }

    json backup_to(const fs::path& target) { return call("create_database_backup_zip", {{"targetZipPath", target}}); }
    fs::path make_backup() {
        const fs::path archive = sandbox.home() / "praxe.zip";
        backup_to(archive);
        return archive;
    }
    std::string restore_error(const fs::path& archive) {
        const Reply reply = workstation.run("restore_database_backup_zip", {{"zipPath", archive}});
        EXPECT_FALSE(reply.ok);
        // A refusal that says the data stayed as they were tells it as data too, so that the page says so.
        const bool unchanged = std::ranges::any_of(
            reply.refusal.fields, [](const RefusedField& field) { return field.key == "dataUnchanged"; });
        EXPECT_EQ(unchanged, contains(reply.text, "Databáze zůstala beze změny.")) << reply.text;
        return reply.text;
    }
    /// A damaged archive is refused for its reason both when inspected and when restored, and changes nothing.
    void expect_damaged(const fs::path& archive, const std::string& reason) {
        EXPECT_EQ(error_of("inspect_database_backup_zip", {{"zipPath", archive}}),
                  "Nelze otevřít ZIP soubor zálohy: " + reason);
        const auto before = checksums();
        EXPECT_EQ(restore_error(archive),
                  "Nelze rozbalit ZIP soubor zálohy: " + reason + ". Databáze zůstala beze změny.");
        EXPECT_EQ(checksums(), before);
    }
    fs::path zip_with_dump(const std::string& dump, const std::string& name = "talvoranais_dump.sql") const {
        const fs::path source = sandbox.write("dump-source.sql", dump);
        const fs::path archive = sandbox.home() / "vyrobena.zip";
        platform::remove_quietly(archive);
        backup::write_zip(archive, {{name, source}}, {});
        return archive;
    }
};

TEST_F(BackupTest, ARestoreGivesBackEveryByteOfTheBackup) {
    add_practice_data();
    const auto before = checksums();
    const json made = backup_to(sandbox.home() / "zalohy" / "nove" / "praxe");
    const fs::path archive = sandbox.home() / "zalohy/nove/praxe.zip";
    EXPECT_EQ(made["zipPath"], archive.string());
    EXPECT_EQ(made["fileSizeBytes"], fs::file_size(archive));
    EXPECT_EQ(made["patientsCount"], 1);
    EXPECT_EQ(made["databaseName"], database);
    EXPECT_THAT(made["summaryMessage"].get<std::string>(),
                AllOf(StartsWith(fmt::format("Záloha databáze '{}' byla úspěšně uložena do souboru {} (", database,
                                             archive.string())),
                      EndsWith(" MB • 1 pacient, 0 návštěv, 0 výkonů, 0 receptů, 1 dokument).")));
    const ZipReader reader(archive);
    EXPECT_THAT(reader.names(), testing::UnorderedElementsAre("talvoranais_dump.sql", "backup_info.json"));

    db.execute("UPDATE pacienti SET prijmeni = 'Jiný'");
    db.execute("DELETE FROM dokumenty");
    add_patient("Nový", "800101/0006");
    const json restored = call("restore_database_backup_zip", {{"zipPath", "  " + archive.string() + " "}});
    EXPECT_EQ(restored["zipPath"], archive.string());
    EXPECT_EQ(restored["patientsCount"], 1);
    EXPECT_EQ(restored["documentsCount"], 1);
    EXPECT_EQ(restored["summaryMessage"],
              fmt::format("Obnova dat ze zálohy ({}) do databáze '{}' byla úspěšně dokončena: načteno 1 pacient, 0 "
                          "návštěv, 0 výkonů, 0 receptů a 1 dokument.",
                          archive.string(), database));
    // The journal is the program's own, written anew as the restore built the database.
    auto after = checksums();
    auto backed_up = before;
    for (auto* sums : {&after, &backed_up})
        std::erase_if(*sums, [](const auto& sum) { return sum.first.ends_with(".db_migrace"); });
    EXPECT_EQ(after, backed_up);
    EXPECT_THAT(rows("SELECT prijmeni, nazev FROM pacienti JOIN dokumenty ON dokumenty.pacient_id = pacienti.id"),
                ElementsAre("Žluťoučký kůň|Zpráva – příjem"));
    EXPECT_EQ(db.one<std::string>("SELECT obsah_binarni FROM dokumenty"), all_bytes());
    EXPECT_EQ(count("information_schema.referential_constraints WHERE constraint_schema = DATABASE() AND "
                    "unique_constraint_schema <> DATABASE()"),
              0)
        << "the restored tables' keys point at the practice's tables";
    EXPECT_GT(count("information_schema.referential_constraints WHERE constraint_schema = DATABASE()"), 0);
    EXPECT_EQ(call("get_system_status")["dbConnected"], true) << "the program connected anew";
}

TEST_F(BackupTest, TheArchiveRestoresByHandWithUnzipAndTheClient) {
    add_practice_data();
    const fs::path archive = make_backup();
    const std::string copy = server.create_empty_database();
    const auto restored = platform::run_process(
        {.path = "sh",
         .arguments = {"-c",
                       R"(unzip -p "$1" talvoranais_dump.sql | mariadb --no-defaults -h127.0.0.1 -P"$2" -uroot "$3")",
                       "sh", archive.string(), std::to_string(server.port()), copy},
         .environment = {{"MYSQL_PWD", DatabaseServer::root_password}}});
    ASSERT_TRUE(restored.succeeded()) << restored.errors;
    EXPECT_EQ(server.connect(copy).one<std::string>("SELECT prijmeni FROM pacienti"), "Žluťoučký kůň");
    EXPECT_EQ(server.connect(copy).one<std::string>("SELECT obsah_binarni FROM dokumenty"), all_bytes());
}

TEST_F(BackupTest, TheClientLoadsWithoutThePasswordOnItsCommandLineAndUpkeepRunsAgain) {
    const auto has_index = [&] {
        return count(
                   "information_schema.statistics WHERE table_schema = DATABASE() AND index_name = "
                   "'idx_navstevy_pacient_datum_prac'") > 0;
    };
    call("get_patients");
    db.execute("DROP INDEX idx_navstevy_pacient_datum_prac ON navstevy");
    const fs::path archive = make_backup();
    sandbox.stand_in("mariadb", R"(exec /usr/bin/mariadb "$@")");
    call("restore_database_backup_zip", {{"zipPath", archive}});
    const auto arguments = sandbox.arguments_of("mariadb");
    EXPECT_EQ(arguments.front(), "--no-defaults");
    EXPECT_THAT(arguments,
                testing::IsSupersetOf(std::vector<std::string>{"--sandbox", "--binary-mode", "--local-infile=0"}));
    EXPECT_EQ(arguments.end()[-2], "--");
    EXPECT_THAT(arguments.back(), testing::MatchesRegex(database + "__obnova_[0-9a-f]{8}"))
        << "the dump is loaded beside the practice's tables, in a database of this restore's own";
    for (const auto& argument : arguments) EXPECT_THAT(argument, Not(HasSubstr(DatabaseServer::root_password)));
    EXPECT_TRUE(has_index()) << "the connect after the restore ran the upkeep of the restored database again";
}

TEST_F(BackupTest, TheManifestDescribesTheBackup) {
    add_practice_data();
    const fs::path archive = make_backup();
    const json inspected = call("inspect_database_backup_zip", {{"zipPath", archive}});
    EXPECT_THAT(inspected, Has({{"zipPath", archive.string()},
                                {"fileSizeBytes", fs::file_size(archive)},
                                {"hasManifest", true},
                                {"sqlEntryName", "talvoranais_dump.sql"},
                                {"activeDatabaseName", database},
                                {"manifest",
                                 {{"appName", "Talvoran AIS"},
                                  {"appVersion", "4.0.33"},
                                  {"databaseName", database},
                                  {"patientsCount", 1},
                                  {"documentsCount", 1},
                                  {"sqlFileName", "talvoranais_dump.sql"}}}}));
    const std::string manifest = *ZipReader(archive).read_small("backup_info.json", 10000);
    EXPECT_THAT(manifest, StartsWith("{\n  \"appName\": \"Talvoran AIS\",\n  \"appVersion\""));
    EXPECT_THAT(manifest, EndsWith("\"sqlFileName\": \"talvoranais_dump.sql\"\n}"));
}

TEST_F(BackupTest, AnArchiveMadeElsewhereIsInspectedByWhatItHolds) {
    const fs::path source = sandbox.write("d.sql", workplace_row);
    const fs::path archive = sandbox.home() / "jina.zip";
    const auto inspect = [&] { return call("inspect_database_backup_zip", {{"zipPath", archive}}); };
    backup::write_zip(archive, {{"Praxe.SQL", source}}, {{"backup_info.json", R"({"appName": "x"})"}});
    EXPECT_THAT(inspect(), Has({{"sqlEntryName", "Praxe.SQL"}, {"hasManifest", false}, {"manifest", nullptr}}));

    platform::remove_quietly(archive);
    backup::write_zip(archive, {{"readme.txt", source}}, {});
    EXPECT_EQ(error_of("inspect_database_backup_zip", {{"zipPath", archive}}),
              "Nelze otevřít ZIP soubor zálohy: Vybraný ZIP archiv neobsahuje žádný databázový soubor (.sql).");
    EXPECT_EQ(error_of("inspect_database_backup_zip", {{"zipPath", source}}),
              "Nelze otevřít ZIP soubor zálohy: soubor není archiv ZIP");
    const std::string whole = platform::read_file(archive);
    EXPECT_EQ(error_of("inspect_database_backup_zip", {{"zipPath", sandbox.write("pul.zip", whole.substr(0, 40))}}),
              "Nelze otevřít ZIP soubor zálohy: archiv ZIP je neúplný, chybí jeho konec (soubor byl zřejmě uložen "
              "nebo zkopírován jen zčásti)");
    EXPECT_EQ(error_of("inspect_database_backup_zip", {{"zipPath", sandbox.home()}}),
              "Zadaný soubor zálohy neexistuje: " + sandbox.home().string());
}

TEST_F(BackupTest, ACutCorruptedOrHostileArchiveLeavesTheDataAsItWas) {
    add_practice_data();
    const std::string good = platform::read_file(make_backup());
    const std::string header = "-- MariaDB dump 10.19\n";
    const fs::path touched = sandbox.home() / "spusteno";
    struct Case {
        std::string name;
        std::function<fs::path()> archive;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"cut archive", [&] { return sandbox.write("cut.zip", good.substr(0, good.size() / 2)); },
         "Nelze rozbalit ZIP soubor zálohy: archiv ZIP je neúplný, chybí jeho konec (soubor byl zřejmě uložen nebo "
         "zkopírován jen zčásti)"},
        {"corrupted dump",
         [&] {
             std::string bad = good;
             bad[200] = static_cast<char>(bad[200] ^ 0x55);
             return sandbox.write("bad.zip", bad);
         },
         "Nelze rozbalit ZIP soubor zálohy: soubor v archivu je poškozený"},
        {"not a zip", [&] { return sandbox.write("text.zip", "dobrý den"); },
         "Nelze rozbalit ZIP soubor zálohy: soubor není archiv ZIP"},
        {"no dump", [&] { return zip_with_dump("SELECT 1;", "sub/talvoranais_dump.txt"); },
         "Rozbalený ZIP soubor neobsahuje žádný databázový soubor (.sql). Databáze zůstala beze změny."},
        {"dump without its end",
         [&] {
             return zip_with_dump(header + "DROP TABLE IF EXISTS `pacienti`;\nCREATE TABLE `pacienti` (id INT);\n");
         },
         "Chyba při obnově databáze ze zálohy: soubor SQL v záloze je neúplný"},
        {"failing statement",
         [&] {
             return zip_with_dump(header +
                                  "DROP TABLE IF EXISTS `pacienti`;\nCREATE TABLE `pacienti` (id INT);\n"
                                  "DELETE FROM dokumenty;\nTOHLE NENI SQL;\n-- Dump completed on 2026\n");
         },
         "Chyba při obnově databáze ze zálohy: "},
        {"shell command",
         [&] { return zip_with_dump("DELETE FROM dokumenty;\n\\! touch " + touched.string() + "\nSELECT 1;\n"); },
         "Chyba při obnově databáze ze zálohy: "},
    };
    const auto before = checksums();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(restore_error(c.archive()), AllOf(StartsWith(c.error), Not(HasSubstr("Původní data"))));
        EXPECT_EQ(checksums(), before);
    }
    // An archive cut short or no zip at all is told by its kind to the restore and the inspection alike, so that the
    // page says in Czech what is wrong with the file; the restore's says too that the data stayed.
    for (const auto& c : {cases[0], cases[2]}) {
        SCOPED_TRACE(c.name);
        for (const char* command : {"restore_database_backup_zip", "inspect_database_backup_zip"}) {
            const Reply reply = workstation.run(command, {{"zipPath", c.archive()}});
            ASSERT_FALSE(reply.ok) << command;
            EXPECT_EQ(reply.refusal.kind, RefusalKind::damaged_archive) << command << ": " << reply.text;
        }
        const Reply restored = workstation.run("restore_database_backup_zip", {{"zipPath", c.archive()}});
        EXPECT_TRUE(std::ranges::any_of(restored.refusal.fields,
                                        [](const RefusedField& field) { return field.key == "dataUnchanged"; }));
    }
    EXPECT_FALSE(platform::path_exists(touched));
    EXPECT_EQ(error_of("restore_database_backup_zip", {{"zipPath", sandbox.home().string()}}),
              "Vybraný soubor zálohy neexistuje: " + sandbox.home().string());
}

TEST_F(BackupTest, ADumpThatReachesBeyondThePracticeIsRefusedBeforeAnythingChanges) {
    add_practice_data();
    const fs::path outside = sandbox.home() / ".bashrc_x";
    const std::string other = database + "_jina";
    const std::string dump =
        "-- MariaDB dump 10.19\n"
        "DROP TABLE IF EXISTS `dokumenty`;\n"
        "CREATE TABLE `dokumenty` (id INT);\n"
        "SELECT 'echo pwned' INTO OUTFILE '" +
        outside.string() +
        "';\n"
        "CREATE USER 'intruder'@'%' IDENTIFIED BY 'x';\n"
        "GRANT ALL PRIVILEGES ON *.* TO 'intruder'@'%';\n"
        "CREATE DATABASE `" +
        other + "`;\n-- Dump completed on 2026-01-02\n";
    const auto before = checksums();
    EXPECT_EQ(restore_error(zip_with_dump(dump)),
              "Chyba při obnově databáze ze zálohy: soubor SQL v záloze obsahuje na řádku 4 příkaz, který do zálohy "
              "tabulek nepatří: „SELECT“. Databáze zůstala beze změny.");
    EXPECT_EQ(checksums(), before);
    EXPECT_FALSE(platform::path_exists(outside));
    EXPECT_EQ(count("mysql.global_priv WHERE User = 'intruder'"), 0);
    EXPECT_EQ(count(fmt::format("information_schema.schemata WHERE schema_name LIKE '{}\\_%'", database)), 0)
        << "no other database, and no database of the restore's own";
}

TEST_F(BackupTest, WhatGotPastTheEarlierScreeningIsRefusedBeforeAnythingChanges) {
    add_practice_data();
    // Another practice on the same server.
    const std::string other = server.create_empty_database();
    const Db other_db = server.connect(other);
    other_db.execute("CREATE TABLE pacienti (id INT PRIMARY KEY, prijmeni VARCHAR(40))");
    other_db.execute("INSERT INTO pacienti VALUES (1, 'Cizí')");
    const fs::path outside = sandbox.home() / "ven";
    const std::string begun =
        "-- MariaDB dump 10.19\nDROP TABLE IF EXISTS `dokumenty`;\nCREATE TABLE `dokumenty` (id INT);\n";
    const std::string escaped = fmt::format(
        "SELECT '\\';\nCREATE USER vetrelec@\"%\" IDENTIFIED BY \"heslo\";\nGRANT ALL PRIVILEGES ON *.* TO "
        "vetrelec@\"%\" WITH GRANT OPTION;\nDELETE FROM `{0}`.pacienti;\nSELECT 'x'; -- '\n-- Dump completed on 2026\n",
        other);
    const std::string hidden = fmt::format(
        "DELETE FROM `{0}`.pacienti;\nDROP TABLE `{1}`.navstevy;\nSELECT * FROM neexistuje;\n-- Dump completed on "
        "2026\n",
        other, database);
    const std::string refused = "Chyba při obnově databáze ze zálohy: soubor SQL v záloze obsahuje na řádku ";
    struct Case {
        std::string dump;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {begun + "SET @š = @@sql_mode; SET @ß = 'NO_BACKSLASH_ESCAPES'; SET sql_mode = @š;\n" + escaped,
         "5 příkaz, který do zálohy tabulek nepatří: „SELECT“"},
        {begun + "SET @ś = @@character_set_client; SET @ş = 'gbk'; SET character_set_client = @Ś;\n" + escaped,
         "5 příkaz, který do zálohy tabulek nepatří: „SELECT“"},
        {begun + "SET @s='NO_BACKSLASH_ESCAPES'; /*!50701 SET @s=@@sql_mode */; SET sql_mode=@s;\n" + escaped,
         "5 příkaz, který do zálohy tabulek nepatří: „SELECT“"},
        {begun + "/*M!110000 SET @s=@@sql_mode */; SET sql_mode=@s;\n" + escaped,
         "5 příkaz, který do zálohy tabulek nepatří: „SELECT“"},
        {begun + "DELIMITER \";\"\nSET @q = 0x44454C4554452046524F4D2070616369656E7469;\nPREPARE s FROM @q;\n",
         "4 příkaz, který do zálohy tabulek nepatří: „DELIMITER“"},
        {begun + hidden, "4 příkaz, který do zálohy tabulek nepatří: „DELETE“"},
        {begun + "CREATE TABLE t (a INT) ENGINE=MyISAM DATA DIRECTORY=\"" + outside.string() + "\";\n",
         "4 volbu tabulky, kterou záloha tabulek nepíše: „DATA“"},
        {begun + "CREATE SEQUENCE sq;\nCREATE TABLE dn (id INT DEFAULT NEXTVAL(sq));\n",
         "4 příkaz, který do zálohy tabulek nepatří: „SEQUENCE“"},
        {begun + "CREATE TABLE dn (id INT DEFAULT NEXTVAL(sq));\n",
         "4 funkci, kterou záloha tabulek nepoužívá: „NEXTVAL“"},
        {begun + "INSERT INTO dokumenty SELECT * FROM dokumenty;\n",
         "4 příkaz, který do zálohy tabulek nepatří: „SELECT“"},
        {begun + "DO SLEEP(30);\n", "4 příkaz, který do zálohy tabulek nepatří: „DO“"},
        {begun + "SELECT 1 /*!110000 ' */; CREATE TABLE ukradeno AS SELECT * FROM `" + other +
             "`.pacienti; SELECT ' */;\n",
         "4 příkaz, který do zálohy tabulek nepatří: „SELECT“"},
        {begun + "INSERT INTO dokumenty VALUES (1) --\x01 '\n; DELETE FROM `" + other + "`.pacienti; SELECT '\n;\n",
         "5 příkaz, který do zálohy tabulek nepatří: „DELETE“"},
    };
    const auto before = checksums();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dump.substr(begun.size(), 70));
        EXPECT_EQ(restore_error(zip_with_dump(c.dump)), refused + c.refusal + ". Databáze zůstala beze změny.");
        EXPECT_EQ(checksums(), before);
        EXPECT_EQ(count("mysql.global_priv WHERE User = 'vetrelec'"), 0);
        EXPECT_FALSE(platform::path_exists(outside));
        EXPECT_EQ(other_db.one<std::string>("SELECT GROUP_CONCAT(prijmeni) FROM pacienti"), "Cizí");
        EXPECT_EQ(count(fmt::format("information_schema.schemata WHERE schema_name LIKE '{}\\_\\_%'", database)), 0);
    }
}

TEST_F(BackupTest, ADamagedArchiveIsCalledDamagedBeforeItsStatementsAreJudged) {
    add_practice_data();
    // Stored without packing, so that one flipped bit reaches the dump as it is and only the checksum tells.
    const fs::path folder = sandbox.home() / "poskozena";
    fs::create_directories(folder);
    const std::string dump =
        "-- MariaDB dump 10.19\nDROP TABLE IF EXISTS `dokumenty`;\nCREATE TABLE `dokumenty` "
        "(`id` INT);\n-- Dump completed on 2026-01-02\n";
    platform::write_file(folder / "talvoranais_dump.sql", dump);
    const fs::path archive = sandbox.home() / "poskozena.zip";
    ASSERT_TRUE(platform::run_process(
                    {.path = "zip",
                     .arguments = {"-q", "-0", "-j", archive.string(), (folder / "talvoranais_dump.sql").string()}})
                    .succeeded());
    std::string bytes = platform::read_file(archive);
    const std::size_t drop = bytes.find("DROP TABLE");
    ASSERT_NE(drop, std::string::npos);
    bytes[drop] = static_cast<char>(bytes[drop] ^ 0x01);  // "EROP TABLE", which the reader would refuse
    platform::write_file(archive, bytes);

    expect_damaged(archive, "soubor v archivu je poškozený (nesouhlasí kontrolní součet)");
    EXPECT_EQ(count(fmt::format("information_schema.schemata WHERE schema_name LIKE '{}\\_\\_%'", database)), 0);
}

TEST_F(BackupTest, AnArchiveThatUnpacksBeyondAnyBackupIsRefusedWithoutTouchingTheDisk) {
    // 300 MB of line breaks packed by bzip2 into a few hundred bytes: the reader would take them all.
    const fs::path archive = sandbox.home() / "bomba.zip";
    ASSERT_TRUE(platform::run_process({.path = "sh",
                                       .arguments = {"-c",
                                                     "head -c 300000000 /dev/zero | tr '\\0' '\\n' > \"$1.sql\" && zip "
                                                     "-q -j -Z bzip2 \"$1\" \"$1.sql\" && rm \"$1.sql\"",
                                                     "sh", archive.string()}})
                    .succeeded());
    ASSERT_LT(fs::file_size(archive), 64u * 1024);
    const auto before = checksums();
    const auto space = [] { return fs::space(fs::temp_directory_path()).available; };
    const auto free_before = space();
    EXPECT_THAT(restore_error(archive),
                StartsWith("Nelze rozbalit ZIP soubor zálohy: soubor v archivu se rozbaluje do velikosti, jakou žádná "
                           "záloha nemá (více než 64 MB)"));
    EXPECT_EQ(checksums(), before);
    EXPECT_GT(space() + (100u << 20), free_before) << "nothing of it was written to disk";
}

TEST_F(BackupTest, SideDatabasesOfPracticesWhoseNamesAgreeFarBelongToEachOne) {
    // Two practices whose names agree in their first 50 characters.
    const std::string common(50, 'p');
    const std::string ours = common + "_prvni";
    const std::string theirs = common + "_druha";
    const Db root = server.connect();
    root.execute("CREATE DATABASE `" + ours + "`");
    for (const auto& [table, columns] : db.all<std::tuple<std::string, std::string>>(
             "SELECT table_name, GROUP_CONCAT('`', column_name, '`') FROM information_schema.columns WHERE "
             "table_schema = DATABASE() AND is_generated = 'NEVER' GROUP BY table_name")) {
        root.execute(fmt::format("CREATE TABLE `{}`.`{}` LIKE `{}`.`{}`", ours, table, database, table));
        root.execute(
            fmt::format("INSERT INTO `{0}`.`{2}` ({3}) SELECT {3} FROM `{1}`.`{2}`", ours, database, table, columns));
    }
    // A restore of the other practice is under way in a side database named by the characters that the two share.
    const std::string their_side = common.substr(0, 44) + "__obnova";
    root.execute("CREATE DATABASE `" + their_side + "`");
    root.execute("CREATE TABLE `" + their_side + "`.pacienti (id INT)");
    Workstation ours_station(server, ours);
    ours_station.call("restore_database_backup_zip",
                      {{"zipPath", zip_with_dump("CREATE TABLE `texty` (`id` INT);\nINSERT INTO `texty` (`id`, "
                                                 "`nazev`, `obsah`) VALUES (1, 'Náš', '');\n")}});
    EXPECT_EQ(server.connect(ours).one<std::string>("SELECT GROUP_CONCAT(nazev) FROM texty"), "Náš");
    EXPECT_EQ(server.connect().one<std::int64_t>(
                  "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = ?", their_side),
              1)
        << "the other practice's side database is its own";
    root.execute("DROP DATABASE `" + their_side + "`");
    root.execute("DROP DATABASE `" + ours + "`");
}

TEST_F(BackupTest, TheAdministratorsViewsRoutinesAndEventsStayAndATriggerOnAProgramsTableIsRefusedByName) {
    add_practice_data();
    const fs::path archive = make_backup();
    // What the server's administrator made in the practice's database: no dump brings any, the reader refuses them.
    // A sequence and a default that names a database gone, a function and a view over it, a procedure, an event,
    // and a trigger on a table of the administrator's own.
    const std::string side = database + "__obnova";
    const Db root = server.connect(database);
    root.execute("CREATE DATABASE `" + side + "`");
    root.execute("CREATE SEQUENCE `" + side + "`.sq");
    root.execute("CREATE TABLE dn (id INT DEFAULT NEXTVAL(`" + side + "`.sq))");
    root.execute("DROP DATABASE `" + side + "`");
    root.execute("CREATE SEQUENCE sq");
    root.execute("CREATE TABLE spravce_log (kdy DATETIME, kolik INT)");
    root.execute(
        "CREATE FUNCTION pocet_pacientu() RETURNS INT SQL SECURITY INVOKER RETURN (SELECT COUNT(*) FROM pacienti)");
    root.execute(
        "CREATE SQL SECURITY INVOKER VIEW prehled AS SELECT prijmeni, pocet_pacientu() AS vsech FROM pacienti");
    root.execute(
        "CREATE PROCEDURE zapis() SQL SECURITY INVOKER INSERT INTO spravce_log VALUES (NOW(), pocet_pacientu())");
    root.execute("CREATE EVENT kazdou_noc ON SCHEDULE EVERY 1 DAY DISABLE DO CALL zapis()");
    root.execute("CREATE TRIGGER spravce_kdy BEFORE INSERT ON spravce_log FOR EACH ROW SET NEW.kdy = NEW.kdy");
    const auto stored_code = [&] {
        return rows(fmt::format(
            "SELECT CONCAT('view ', table_name) FROM information_schema.views WHERE table_schema = '{0}' UNION ALL "
            "SELECT CONCAT(LOWER(routine_type), ' ', routine_name) FROM information_schema.routines WHERE "
            "routine_schema = '{0}' UNION ALL SELECT CONCAT('event ', event_name) FROM information_schema.events WHERE "
            "event_schema = '{0}' UNION ALL SELECT CONCAT('trigger ', trigger_name) FROM information_schema.triggers "
            "WHERE trigger_schema = '{0}' ORDER BY 1",
            database));
    };
    const std::vector<std::string> made = {"event kazdou_noc", "function pocet_pacientu", "procedure zapis",
                                           "trigger spravce_kdy", "view prehled"};
    ASSERT_EQ(stored_code(), made);

    add_patient("Nový", "800101/0006");
    EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", archive}})["patientsCount"], 1);
    EXPECT_EQ(stored_code(), made);
    // They work on the restored tables.
    EXPECT_THAT(rows("SELECT CONCAT(prijmeni, ' ', vsech) FROM prehled"), ElementsAre("Žluťoučký kůň 1"));
    db.execute("CALL zapis()");
    EXPECT_THAT(rows("SELECT kolik FROM spravce_log"), ElementsAre("1"));
    // Tables that the program does not make are the administrator's: they stay where they are.
    EXPECT_EQ(count(fmt::format("information_schema.tables WHERE table_schema = '{}' AND table_name IN ('dn', 'sq')",
                                database)),
              2);

    // A trigger on a table of the program's cannot stay with a table that the restore replaces: it is named, and
    // nothing changes.
    root.execute("CREATE TRIGGER hlidej BEFORE INSERT ON pacienti FOR EACH ROW SET NEW.prijmeni = NEW.prijmeni");
    add_patient("Druhý", "800101/0017");
    const auto before = checksums();
    EXPECT_EQ(restore_error(archive),
              "Chyba při obnově databáze ze zálohy: tabulka programu `pacienti` má spouštěč `hlidej`, který program "
              "nezakládá; obnova tabulku nahrazuje a spouštěč by s ní nezůstal. Spouštěč uschovejte a odstraňte (DROP "
              "TRIGGER `hlidej`) a obnovu spusťte znovu. Databáze zůstala beze změny.");
    EXPECT_EQ(checksums(), before);
    EXPECT_EQ(count(fmt::format("information_schema.schemata WHERE schema_name LIKE '{}\\_\\_%'", database)), 0);
    root.execute("DROP TRIGGER hlidej");

    // What a restore leaves, the program's next backup restores.
    db.execute("DROP TABLE dn");
    db.execute("DROP SEQUENCE sq");
    EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", make_backup()}})["patientsCount"], 2);
    EXPECT_EQ(db.one<std::string>("SELECT obsah_binarni FROM dokumenty"), all_bytes());
    EXPECT_EQ(stored_code(), made);
}

TEST_F(BackupTest, ADumpThatBringsNoTableOfTheProgramsIsRefusedAndTheInspectionNamesWhatARestoreWouldEmpty) {
    add_practice_data();
    const std::string no_table =
        "soubor SQL v záloze neobsahuje žádnou tabulku; obnova by z databáze praxe odstranila všechna data.";
    const std::string journal_only =
        "soubor SQL v záloze neobsahuje žádnou tabulku programu, jen záznam migrací `db_migrace`; obnova by z "
        "databáze praxe odstranila všechna data.";
    struct Case {
        std::string name;
        std::string dump;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"an empty file", "", no_table},
        {"comments and settings", "-- Záloha ordinace\n/*!40101 SET NAMES utf8mb4 */;\nSET time_zone = '+00:00';\n",
         no_table},
        {"the journal dropped", "DROP TABLE IF EXISTS `db_migrace`;\n", journal_only},
        {"the journal made anew and empty",
         "DROP TABLE IF EXISTS `db_migrace`;\nCREATE TABLE `db_migrace` (`verze` int(10) unsigned NOT NULL, "
         "`kod_migrace` varchar(80) NOT NULL, PRIMARY KEY (`verze`));\nLOCK TABLES `db_migrace` WRITE;\nUNLOCK "
         "TABLES;\n",
         journal_only},
        // Judged alike too: a table that no version of the program made.
        {"a table of no version", "CREATE TABLE `cizi` (`a` int);\nINSERT INTO `cizi` VALUES (1);\n",
         "soubor SQL v záloze obsahuje na řádku 1 tabulku, kterou program nezakládá: „cizi“."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path archive = zip_with_dump(c.dump);
        const auto before = checksums();
        EXPECT_EQ(error_of("inspect_database_backup_zip", {{"zipPath", archive}}),
                  "Ze zálohy nelze obnovit: " + c.cause + " Databáze zůstala beze změny.");
        EXPECT_EQ(restore_error(archive),
                  "Chyba při obnově databáze ze zálohy: " + c.cause + " Databáze zůstala beze změny.");
        EXPECT_EQ(checksums(), before);
        EXPECT_EQ(count("pacienti"), 1);
    }

    // A dump of the patients alone: the inspection names the tables that the practice has data in and the restore
    // would leave as the program makes them, and no table that the dump brings or that is empty.
    const std::string patients_only =
        "DROP TABLE IF EXISTS `pacienti`;\nCREATE TABLE `pacienti` (`id` int, `jmeno` varchar(80), `prijmeni` "
        "varchar(80), `rodne_cislo` varchar(20));\nINSERT INTO `pacienti` VALUES (1,'Jan','Záložní','7801211234');\n";
    const fs::path archive = zip_with_dump(patients_only);
    const auto lacking = call("inspect_database_backup_zip", {{"zipPath", archive}})["tablesNotInBackup"];
    EXPECT_THAT(lacking, testing::Contains("dokumenty"));
    for (const char* absent : {"pacienti", "recepty", "navstevy", "db_migrace", "stav_dat"})
        EXPECT_THAT(lacking, Not(testing::Contains(absent))) << absent;
    // The summary of the restore names them too.
    const std::string summary = call("restore_database_backup_zip", {{"zipPath", archive}})["summaryMessage"];
    for (const auto& table : lacking) EXPECT_THAT(summary, HasSubstr(table.get<std::string>())) << table;
    EXPECT_THAT(summary, HasSubstr(" Záloha neobsahovala tabulky "));
    // Now that the practice holds no documents, the same dump empties none.
    EXPECT_THAT(call("inspect_database_backup_zip", {{"zipPath", archive}})["tablesNotInBackup"],
                Not(testing::Contains("dokumenty")));
}

TEST_F(BackupTest, AnArchiveFromACzechWindowsComputerIsReadAlikeByTheInspectionAndTheRestore) {
    add_practice_data();
    const std::string dump = *ZipReader(make_backup()).read_small("talvoranais_dump.sql", 1 << 24);
    const std::string manifest = *ZipReader(make_backup()).read_small("backup_info.json", 1 << 20);
    // Names in CP852 without the UTF-8 flag, as a Czech computer's own zip tool writes them: "záloha.sql",
    // "poznámka.txt" and "Přehled.txt".
    const auto czech_archive = [&](std::vector<std::pair<std::string, std::string>> entries) {
        const fs::path archive = sandbox.home() / "z_windows.zip";
        platform::remove_quietly(archive);
        int code = 0;
        zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        for (const auto& [name, content] : entries) {
            zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
            EXPECT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_CP437), 0);
        }
        EXPECT_EQ(zip_close(zip), 0);
        return archive;
    };
    const fs::path archive = czech_archive({{"z\xA0loha.sql", dump},
                                            {"pozn\xA0mka.txt", "Záloha z ordinace."},
                                            {"P\xFD"
                                             "ehled.txt",
                                             "Přehled."},
                                            {"backup_info.json", manifest}});
    for (const std::string& name : ZipReader(archive).names()) EXPECT_TRUE(is_valid_utf8(name)) << name;
    EXPECT_THAT(ZipReader(archive).names(),
                ElementsAre("záloha.sql", "poznámka.txt", "Přehled.txt", "backup_info.json"));
    EXPECT_THAT(call("inspect_database_backup_zip", {{"zipPath", archive}}),
                Has({{"sqlEntryName", "záloha.sql"}, {"hasManifest", true}, {"tablesNotInBackup", json::array()}}));
    db.execute("UPDATE pacienti SET prijmeni = 'Jiný'");
    EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", archive}})["patientsCount"], 1);
    EXPECT_EQ(db.one<std::string>("SELECT prijmeni FROM pacienti"), "Žluťoučký kůň");
}

TEST_F(BackupTest, ADumpDefinesNoTableAndLeavesNothingThatALaterRestoreTripsOn) {
    add_practice_data();
    std::string forty_texts = "INSERT INTO `texty` (`id`, `nazev`) VALUES ";
    for (int i = 1; i <= 40; ++i) forty_texts += fmt::format("{}({}, 't{}')", i > 1 ? "," : "", i, i);
    forty_texts += ";\n";
    const std::string header = "-- MariaDB dump 10.19\n";
    const std::string footer = "-- Dump completed on 2026-01-02\n";
    struct Case {
        std::string name;
        std::string dump;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"a table of no program, with a key that the server cannot make again",
         header +
             "DROP TABLE IF EXISTS `y`;\nCREATE TABLE y (a int, KEY (a), CONSTRAINT f2 FOREIGN KEY (a) REFERENCES "
             "pacienti (id) ON DELETE CASCADE);\nINSERT INTO y VALUES (1);\n" +
             footer,
         "na řádku 2 tabulku, kterou program nezakládá: „y“"},
        {"a table of no program", header + "CREATE TABLE `cizi_tabulka` (`id` INT);\n" + footer,
         "na řádku 2 tabulku, kterou program nezakládá: „cizi_tabulka“"},
        {"one filled only", header + "INSERT INTO `cizi_tabulka` VALUES (1);\n" + footer,
         "na řádku 2 tabulku, kterou program nezakládá: „cizi_tabulka“"},
        {"a column of no program, computed",
         header +
             "CREATE TABLE `texty` (`id` INT, `nazev` VARCHAR(100),\n`x` LONGTEXT AS (REPEAT(CONCAT('a', id), "
             "7000000)) PERSISTENT);\n" +
             forty_texts + footer,
         "na řádku 3 sloupec, který tabulka `texty` programu nemá: „x“"},
        {"a column of no program, filled",
         header + "INSERT INTO `texty` (`id`, `nazev`, `navic`) VALUES (1, 'a', 'b');\n" + footer,
         "na řádku 2 sloupec, který tabulka `texty` programu nemá: „navic“"},
        {"the program's table with a key that the server cannot make again",
         header +
             "CREATE TABLE texty (id int, nazev VARCHAR(100), KEY (id), CONSTRAINT f2 FOREIGN KEY (id) "
             "REFERENCES pacienti (id) ON DELETE CASCADE);\n" +
             forty_texts + footer,
         ""},
        {"a default that makes data",
         header +
             "CREATE TABLE `texty` (`id` INT, `nazev` VARCHAR(100), `obsah` LONGTEXT DEFAULT (REPEAT('a', "
             "15000000)));\n" +
             forty_texts + footer,
         ""},
        {"a generated column that makes data",
         header +
             "CREATE TABLE `texty` (`id` INT, `nazev` VARCHAR(100), `obsah` LONGTEXT AS (REPEAT(CONCAT('a', "
             "id), 7000000)) PERSISTENT, CHECK (LENGTH(REPEAT(obsah, 1000)) > 0));\n" +
             forty_texts + footer,
         ""},
    };
    const std::string refused = "Chyba při obnově databáze ze zálohy: soubor SQL v záloze obsahuje ";
    const fs::path practice = sandbox.home() / "praxe-pred.zip";
    backup_to(practice);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = checksums();
        if (!c.refusal.empty()) {
            EXPECT_EQ(restore_error(zip_with_dump(c.dump)), refused + c.refusal + ". Databáze zůstala beze změny.");
            EXPECT_EQ(checksums(), before);
            continue;
        }
        // The texts alone: the practice's patients are not in it.
        EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", zip_with_dump(c.dump)}})["patientsCount"], 0);
        EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM texty"), 40);
        EXPECT_EQ(db.one<std::int64_t>("SELECT SUM(LENGTH(obsah)) FROM texty"), 0) << "the program's default";
        EXPECT_EQ(count("information_schema.columns WHERE table_schema = DATABASE() AND (column_default LIKE "
                        "'%repeat%' OR generation_expression LIKE '%repeat%')"),
                  0);
        EXPECT_EQ(count("information_schema.check_constraints WHERE constraint_schema = DATABASE() AND "
                        "check_clause LIKE '%repeat%'"),
                  0);
        EXPECT_EQ(count("information_schema.referential_constraints WHERE constraint_schema = DATABASE() AND "
                        "constraint_name = 'f2'"),
                  0);
        // What the restore left, the program's own backups restore.
        EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", make_backup()}})["patientsCount"], 0);
        EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", practice}})["documentsCount"], 1);
        EXPECT_EQ(db.one<std::string>("SELECT obsah_binarni FROM dokumenty"), all_bytes());
    }

    // The administrator's own tables stay, and one whose key would point at nothing after the restore stops it.
    db.execute(
        "CREATE TABLE y (a BIGINT UNSIGNED, KEY (a), CONSTRAINT f2 FOREIGN KEY (a) REFERENCES pacienti (id) ON "
        "DELETE CASCADE)");
    db.execute("INSERT INTO y SELECT id FROM pacienti");
    db.execute("CREATE TABLE cizi_tabulka (a LONGTEXT DEFAULT (REPEAT('a', 1000)))");
    db.execute("INSERT INTO cizi_tabulka VALUES (DEFAULT)");
    const auto before = checksums();
    EXPECT_EQ(restore_error(practice),
              "Chyba při obnově databáze ze zálohy: tabulka `y`, kterou program nezakládá, odkazuje cizím klíčem `f2` "
              "na tabulku programu `pacienti`; obnova by tabulku programu nahradila a klíč by odkazoval do prázdna. "
              "Klíč odstraňte (ALTER TABLE `y` DROP FOREIGN KEY `f2`) a obnovu spusťte znovu. Databáze zůstala beze "
              "změny.");
    EXPECT_EQ(checksums(), before);
    db.execute("ALTER TABLE y DROP FOREIGN KEY f2");
    EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", practice}})["documentsCount"], 1);
    EXPECT_EQ(count("y"), 1);
    EXPECT_EQ(db.one<std::int64_t>("SELECT LENGTH(a) FROM cizi_tabulka"), 1000);
}

TEST_F(BackupTest, EachStatementReachesTheClientOnALineOfItsOwnWithinWhatTheServerTakes) {
    add_practice_data();
    // The client as it starts keeps what it is given.
    const auto client = platform::find_program("mariadb");
    ASSERT_TRUE(client);
    sandbox.stand_in("mariadb", fmt::format("tee \"$0.input\" | {} \"$@\"", client->string()));
    const std::string texts =
        "LOCK TABLES `texty` WRITE; INSERT INTO `texty` (`id`, `nazev`, `obsah`) VALUES (1, 'a', 'první\nřádek'),"
        "(2, 'b', 'druhý\\\n\r\nřádek'); UNLOCK TABLES;\n";
    call("restore_database_backup_zip",
         {{"zipPath", zip_with_dump("DROP TABLE IF EXISTS `texty`;\nCREATE TABLE `texty` (\n`id` INT, `nazev` TEXT, "
                                    "`obsah` TEXT\n) AUTO_INCREMENT=500;\n" +
                                    texts)}});
    EXPECT_THAT(rows("SELECT obsah FROM texty ORDER BY id"), ElementsAre("první\nřádek", "druhý\n\r\nřádek"));
    EXPECT_EQ(db.one<std::int64_t>("SELECT auto_increment FROM information_schema.tables WHERE table_schema = "
                                   "DATABASE() AND table_name = 'texty'"),
              500)
        << "the dump's counter, so that no number given before comes again";
    const std::string given = platform::read_file(sandbox.home() / "bin" / "mariadb.input");
    std::vector<std::string> statements;
    const auto lines = split(given, '\n');
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty()) continue;
        EXPECT_EQ(line.find(';'), line.size() - 1) << line;
        statements.push_back(fmt::format("{} {}", i + 1, line.substr(0, line.find(' ', 7))));
    }
    // Each on the line where the dump has it, or else on the next; the load's own commit after the last.
    EXPECT_THAT(statements, ElementsAre("1 DELETE FROM", "2 DELETE FROM", "5 LOCK TABLES", "6 INSERT INTO",
                                        "8 UNLOCK TABLES;", "10 COMMIT;"));

    // A statement longer than the server takes is refused before anything changes.
    const Db root = server.connect();
    const auto packet = root.one<std::int64_t>("SELECT @@GLOBAL.max_allowed_packet");
    root.execute("SET GLOBAL max_allowed_packet = 1048576");
    const auto before = checksums();
    const std::string error =
        restore_error(zip_with_dump("-- dlouhý řádek\nINSERT INTO `texty` (`id`, `nazev`, `obsah`) VALUES (3, 'c', '" +
                                    std::string(1100000, 'x') + "');\n"));
    root.execute(fmt::format("SET GLOBAL max_allowed_packet = {}", packet));
    EXPECT_THAT(error, AllOf(StartsWith("Chyba při obnově databáze ze zálohy: soubor SQL v záloze obsahuje na řádku 2 "
                                        "příkaz o 11000"),
                             EndsWith(" bajtech, delší, než databázový server přijme (nejvýše 1047552 bajtů, "
                                      "max_allowed_packet). Databáze zůstala beze změny.")));
    EXPECT_EQ(checksums(), before);
}

TEST_F(BackupTest, TheInspectionAndTheRestoreJudgeTheSameDump) {
    add_practice_data();
    const std::string ours = *ZipReader(make_backup()).read_small("talvoranais_dump.sql", 1 << 24);
    const fs::path dump = sandbox.write("dump.sql", ours);
    const fs::path other = sandbox.write("jiny.sql", "DROP DATABASE praxe;\n");
    const fs::path archive = sandbox.home() / "dve.zip";
    backup::write_zip(archive, {{"talvoranais_dump.sql", dump}, {"Jiny.SQL", other}}, {});
    expect_damaged(archive,
                   "archiv je poškozený: obsahuje více databázových souborů (.sql), "
                   "„talvoranais_dump.sql“ a „Jiny.SQL“, a nelze určit, který je záloha");

    // A zipped folder holds the dump one level down: both find it, and beside it the manifest; what another
    // computer's zip tool adds is no second dump.
    platform::remove_quietly(archive);
    const fs::path manifest =
        sandbox.write("info.json", *ZipReader(make_backup()).read_small("backup_info.json", 1 << 20));
    backup::write_zip(archive,
                      {{"zaloha/talvoranais_dump.sql", dump},
                       {"zaloha/backup_info.json", manifest},
                       {"__MACOSX/zaloha/._talvoranais_dump.sql", other}},
                      {});
    EXPECT_THAT(call("inspect_database_backup_zip", {{"zipPath", archive}}),
                Has({{"sqlEntryName", "zaloha/talvoranais_dump.sql"}, {"hasManifest", true}}));
    db.execute("UPDATE pacienti SET prijmeni = 'Jiný'");
    EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", archive}})["patientsCount"], 1);
    EXPECT_EQ(db.one<std::string>("SELECT prijmeni FROM pacienti"), "Žluťoučký kůň");

    // Several in folders, and none at the top, cannot be told apart.
    platform::remove_quietly(archive);
    backup::write_zip(archive,
                      {{"zaloha/talvoranais_dump.sql", dump}, {"stara/praxe.sql", dump}, {"stara/b/x.SQL", other}}, {});
    expect_damaged(archive,
                   "archiv je poškozený: obsahuje více databázových souborů (.sql), „zaloha/talvoranais_dump.sql“, "
                   "„stara/praxe.sql“ a „stara/b/x.SQL“, a nelze určit, který je záloha");
}

TEST_F(BackupTest, ABackupTakenWhileAStationSavesCountsInItsSummaryAndManifestWhatItsArchiveHolds) {
    const std::int64_t patient = add_patient("Žluťoučký kůň", "780121/1234");
    // Long enough to dump that the station's saves meet it; a text with quotes and parentheses in its values.
    db.execute(
        "INSERT INTO navstevy (pacient_id, datum, zaznam_dekurz) SELECT ?, '2025-01-01' + INTERVAL seq % 365 DAY, "
        "CONCAT('Kontrola (', seq, ') – \\'tlak\\' v normě; (', REPEAT('x', seq % 50), '\n') FROM seq_1_to_40000",
        patient);
    db.execute(
        "INSERT INTO ambulantni_vykony (pacient_id, datum, kod_vykonu) SELECT ?, '2025-01-01', '09513' FROM "
        "seq_1_to_20000",
        patient);
    std::atomic<bool> backed_up = false;
    std::atomic<std::int64_t> saved = 0;
    std::thread saving([&] {
        const Db station = server.connect(database);
        while (!backed_up) {
            station.execute("INSERT INTO navstevy (pacient_id, datum) VALUES (?, '2026-01-05')", patient);
            station.execute(
                "INSERT INTO ambulantni_vykony (pacient_id, datum, kod_vykonu) VALUES (?, '2026-01-05', "
                "'09513')",
                patient);
            ++saved;
        }
    });
    wait_until("the station saves", [&] { return saved > 0; });
    const std::int64_t saved_before = saved;
    const fs::path archive = sandbox.home() / "praxe.zip";
    const json made = backup_to(archive);
    const std::int64_t saved_during = saved - saved_before;
    backed_up = true;
    saving.join();
    ASSERT_GT(saved_during, 0) << "the station saved while the backup ran";
    const json manifest = json::parse(*ZipReader(archive).read_small("backup_info.json", 1 << 20));

    // What the archive holds, as its restore finds it.
    log_in(workstation);
    const json restored = call("restore_database_backup_zip", {{"zipPath", archive}});
    const std::int64_t visits = count("navstevy");
    const std::int64_t procedures = count("ambulantni_vykony");
    EXPECT_EQ(restored["visitsCount"], visits);
    EXPECT_EQ(made["visitsCount"], visits);
    EXPECT_EQ(made["patientsCount"], 1);
    EXPECT_EQ(manifest["visitsCount"], visits);
    EXPECT_EQ(manifest["proceduresCount"], procedures);
    EXPECT_EQ(manifest["patientsCount"], 1);
    EXPECT_EQ(manifest["documentsCount"], 0);
    EXPECT_THAT(made["summaryMessage"].get<std::string>(),
                HasSubstr(fmt::format("{} návštěv, {} výkonů", visits, procedures)));
}

TEST_F(BackupTest, ARestoreThatAnotherConnectionHoldsBackSaysInCzechWhatHappenedAndWhatToDoBeforeTheServersWords) {
    add_practice_data();
    const fs::path archive = make_backup();
    db.execute("UPDATE pacienti SET prijmeni = 'Jiný'");
    db.execute("INSERT IGNORE INTO stav_dat (id, generace) VALUES (1, UUID())");
    const auto before = checksums();
    // Another station's write, left open, holds the data mark that the restore marks first; the server waits a second.
    const Db root = server.connect();
    const auto wait = root.one<std::int64_t>("SELECT @@GLOBAL.innodb_lock_wait_timeout");
    root.execute("SET GLOBAL innodb_lock_wait_timeout = 1");
    const Db writer = server.connect(database);
    writer.execute("START TRANSACTION");
    writer.all<std::string>("SELECT generace FROM stav_dat WHERE id = 1 LOCK IN SHARE MODE");
    const std::string error = restore_error(archive);
    writer.execute("ROLLBACK");
    root.execute(fmt::format("SET GLOBAL innodb_lock_wait_timeout = {}", wait));
    EXPECT_EQ(error,
              "Chyba při obnově databáze ze zálohy: tabulky praxe drží jiné spojení s databází (dlouho běžící sestava "
              "nebo neukončená práce či otevřená transakce jiné stanice) a obnova se k nim nedostala včas. Databáze "
              "zůstala beze změny. Počkejte, až sestava doběhne a ostatní stanice dokončí rozpracovanou práci, a "
              "obnovu spusťte znovu. Podrobnosti: error returned from database: 1205 (HY000): Lock wait timeout "
              "exceeded; try restarting transaction");
    EXPECT_EQ(checksums(), before);
    EXPECT_EQ(count(fmt::format("information_schema.schemata WHERE schema_name LIKE '{}\\_\\_%'", database)), 0);
    // Once the other station is done, the same backup restores.
    EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", archive}})["patientsCount"], 1);
}

TEST_F(BackupTest, AnArchiveThatHoldsTheDumpTwiceIsRefusedNamingIt) {
    add_practice_data();
    const std::string ours = *ZipReader(make_backup()).read_small("talvoranais_dump.sql", 1 << 24);
    // Two entries of one name, as an archive added to twice holds them: the second name is the first's once its
    // last letter is changed in the local header and in the directory alike.
    const fs::path archive = sandbox.home() / "dvakrat.zip";
    backup::write_zip(archive,
                      {{"talvoranais_dump.sql", sandbox.write("a.sql", ours)},
                       {"talvoranais_dump.sqX", sandbox.write("b.sql", "DELETE FROM pacienti;\n")}},
                      {});
    platform::write_file(archive,
                         replace_all(platform::read_file(archive), "talvoranais_dump.sqX", "talvoranais_dump.sql"));
    expect_damaged(archive,
                   "archiv obsahuje databázový soubor „talvoranais_dump.sql“ dvakrát a nelze určit, který z nich je "
                   "záloha");
}

TEST_F(BackupTest, AnArchiveWithADamagedEntryBesideASoundDumpIsDamagedForTheRestoreToo) {
    add_practice_data();
    const std::string ours = *ZipReader(make_backup()).read_small("talvoranais_dump.sql", 1 << 24);
    const fs::path folder = sandbox.home() / "dve-casti";
    fs::create_directories(folder);
    platform::write_file(folder / "talvoranais_dump.sql", ours);
    platform::write_file(folder / "poznamka.txt", "Záloha před koncem roku, jinak nic.");
    const fs::path archive = sandbox.home() / "dve-casti.zip";
    ASSERT_TRUE(platform::run_process(
                    {.path = "zip",
                     .arguments = {"-q", "-0", "-j", archive.string(), (folder / "talvoranais_dump.sql").string(),
                                   (folder / "poznamka.txt").string()}})
                    .succeeded());
    std::string bytes = platform::read_file(archive);
    const std::size_t note = bytes.find("jinak nic");
    ASSERT_NE(note, std::string::npos);
    bytes[note] = 'J';
    platform::write_file(archive, bytes);
    db.execute("DELETE FROM dokumenty");
    expect_damaged(archive, "soubor v archivu je poškozený (nesouhlasí kontrolní součet)");
}

TEST_F(BackupTest, ADatabaseOfARestoresNamesThatNoRestoreMadeStaysAndOneThatARestoreLeftGoes) {
    add_practice_data();
    const fs::path archive = make_backup();
    db.execute("UPDATE pacienti SET prijmeni = 'Jiný'");
    const Db root = server.connect();
    // Another practice's, named as an earlier version named every restore's databases, or as this one names them.
    const std::vector<std::string> others = {database + "__obnova", database + "__pred_obnovou",
                                             database + "__obnova_0123abcd", database + "__pred_obnovou_0123abcd"};
    for (const std::string& other : others) {
        root.execute(fmt::format("CREATE DATABASE `{}`", other));
        root.execute(fmt::format("CREATE TABLE `{}`.pacienti (id INT)", other));
        root.execute(fmt::format("INSERT INTO `{}`.pacienti VALUES (7)", other));
    }
    // One that a restore of this practice made and left, by the comment that it carries from its first moment, goes.
    root.execute(fmt::format("CREATE DATABASE `{}__obnova_5e5e0000` COMMENT 'talvoran obnova 5e5e'", database));
    EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", archive}})["documentsCount"], 1);
    EXPECT_THAT(rows("SELECT prijmeni FROM pacienti"), ElementsAre("Žluťoučký kůň"));
    for (const std::string& other : others) {
        EXPECT_EQ(root.one<std::int64_t>(fmt::format("SELECT id FROM `{}`.pacienti", other)), 7) << other;
        root.execute(fmt::format("DROP DATABASE `{}`", other));
    }
    EXPECT_EQ(count(fmt::format("information_schema.schemata WHERE schema_name LIKE '{}\\_\\_%'", database)), 0);
}

TEST_F(BackupTest, TheDumpRunsWithRightsThatEndAtTheDatabaseItIsLoadedInto) {
    add_practice_data();
    const fs::path archive = make_backup();
    const std::string loaders = "mysql.global_priv WHERE User LIKE 'talvoran\\_obnova\\_%'";
    // The client, as it starts, says whose rights it has.
    const auto client = platform::find_program("mariadb");
    ASSERT_TRUE(client);
    sandbox.stand_in("mariadb",
                     fmt::format(R"(for a; do case "$a" in --user=*) u="${{a#--user=}}";; --host=*) h="${{a#--host=}}";;
  --port=*) p="${{a#--port=}}";; esac; done
{0} --no-defaults --host="$h" --port="$p" --user="$u" -N -r -e 'SELECT CURRENT_USER(); SHOW GRANTS' > "$0.grants"
exec {0} "$@")",
                                 client->string()));
    EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", archive}})["patientsCount"], 1);
    const std::string said = platform::read_file(sandbox.home() / "bin" / "mariadb.grants");
    const auto grants = split(said, '\n');
    ASSERT_GE(grants.size(), 2u);
    EXPECT_THAT(std::string(grants[0]), testing::MatchesRegex("talvoran_obnova_[0-9a-f]{8}@.*"));
    for (const std::string_view grant : grants) {
        if (grant.empty() || grant == grants[0]) continue;
        EXPECT_THAT(
            std::string(grant),
            testing::AnyOf(StartsWith("GRANT USAGE ON *.* TO "),
                           testing::MatchesRegex(fmt::format(".* ON `{}\\\\_\\\\_obnova\\\\_[0-9a-f]{{8}}`\\.\\* TO .*",
                                                             replace_all(database, "_", "\\\\_")))));
    }
    EXPECT_EQ(count(loaders), 0) << "the restore's own account goes with it";
}

TEST_F(BackupTest, TheAccountMadeForLoadingGoesWhenTheRestoreFailsBeforeTheLoad) {
    add_practice_data();
    const fs::path archive = make_backup();
    const auto before = checksums();
    // A key of the administrator's own table into a table of the program's: refused once the account is made.
    db.execute("CREATE TABLE spravce_odkazy (pacient BIGINT UNSIGNED, FOREIGN KEY (pacient) REFERENCES pacienti (id))");
    EXPECT_THAT(restore_error(archive),
                AllOf(StartsWith("Chyba při obnově databáze ze zálohy: "), EndsWith(" Databáze zůstala beze změny.")));
    db.execute("DROP TABLE spravce_odkazy");
    EXPECT_EQ(checksums(), before);
    EXPECT_EQ(count("mysql.global_priv WHERE User LIKE 'talvoran\\_obnova\\_%'"), 0);
    EXPECT_EQ(count(fmt::format("information_schema.schemata WHERE schema_name LIKE '{}\\_\\_%'", database)), 0);
}

TEST_F(BackupTest, APracticesOwnAccountRestoresOnceGrantedTheDatabasesBesideItsOwn) {
    add_practice_data();
    // Every right on the practice's database, none elsewhere.
    const std::string user = "u_" + database;
    const Db root = server.connect();
    root.execute(fmt::format("CREATE USER '{}'@'%' IDENTIFIED BY 'heslo-praxe'", user));
    root.execute(fmt::format("GRANT ALL PRIVILEGES ON `{}`.* TO '{}'@'%'", database, user));
    ServerLogin login = server.login(database);
    login.username = user;
    login.password = "heslo-praxe";
    const std::string url = fmt::format("mysql://{}:heslo-praxe@127.0.0.1:{}/{}", user, server.port(), database);
    workstation.state().database.change([&](DatabaseState& current) { current = {Pool::open(login), url}; });

    const fs::path archive = make_backup();
    const auto journal_codes = db.all<std::string>("SELECT kod_migrace FROM db_migrace ORDER BY verze");
    db.execute("UPDATE pacienti SET prijmeni = 'Jiný'");
    const auto before = checksums();
    const std::string refused = restore_error(archive);
    // Each restore names its databases anew: the rights are on every name that a restore of the practice gives.
    const std::string escaped = replace_all(database, "_", "\\_");
    const std::string grants = fmt::format(
        "GRANT ALL PRIVILEGES ON `{0}\\_\\_obnova\\_%`.* TO '{1}'@'%'; GRANT ALL PRIVILEGES ON "
        "`{0}\\_\\_pred\\_obnovou\\_%`.* TO '{1}'@'%';",
        escaped, user);
    EXPECT_EQ(refused, fmt::format("Chyba při obnově databáze ze zálohy: účet '{1}'@'%' nemá práva na databáze, do "
                                   "kterých obnova zálohu nejprve načte, aby se databáze praxe změnila celá, nebo "
                                   "vůbec: chybí mu všechna práva na `{0}\\_\\_obnova\\_%` a všechna práva na "
                                   "`{0}\\_\\_pred\\_obnovou\\_%`. Správce databázového serveru je přidá "
                                   "příkazy: {2} Databáze zůstala beze změny.",
                                   escaped, user, grants));
    EXPECT_EQ(checksums(), before);

    // Granted as the refusal says, the same account restores, all or nothing.
    const auto statements = split(grants, ';');
    root.execute(std::string(statements[0]));
    EXPECT_THAT(restore_error(archive),
                HasSubstr(fmt::format("vůbec: chybí mu všechna práva na `{}\\_\\_pred\\_obnovou\\_%`. Správce "
                                      "databázového serveru je přidá příkazy: GRANT ALL PRIVILEGES ON ",
                                      escaped)));
    root.execute(std::string(statements[1]));
    EXPECT_THAT(restore_error(zip_with_dump(workplace_row + workplace_row)),
                StartsWith("Chyba při obnově databáze ze zálohy: databázový server odmítl příkaz souboru SQL v záloze. "
                           "Databáze zůstala beze změny. Podrobnosti: ERROR 1062"));
    EXPECT_EQ(checksums(), before);
    // This account reaches the practice's database too: what it loads names no other.
    EXPECT_EQ(restore_error(zip_with_dump(fmt::format("DELETE FROM `{0}`.pacienti;\nDROP TABLE `{0}`.navstevy;\n"
                                                      "SELECT * FROM neexistuje;\n",
                                                      database))),
              "Chyba při obnově databáze ze zálohy: soubor SQL v záloze obsahuje na řádku 1 příkaz, který do zálohy "
              "tabulek nepatří: „DELETE“. Databáze zůstala beze změny.");
    EXPECT_EQ(restore_error(
                  zip_with_dump(fmt::format("INSERT INTO `pracoviste` SELECT * FROM `{}`.pracoviste;\n", database))),
              "Chyba při obnově databáze ze zálohy: soubor SQL v záloze obsahuje na řádku 1 příkaz, který do zálohy "
              "tabulek nepatří: „SELECT“. Databáze zůstala beze změny.");
    EXPECT_EQ(checksums(), before);
    const json restored = call("restore_database_backup_zip", {{"zipPath", archive}});
    EXPECT_EQ(restored["patientsCount"], 1);
    EXPECT_THAT(rows("SELECT prijmeni FROM pacienti"), ElementsAre("Žluťoučký kůň"));
    EXPECT_EQ(db.one<std::string>("SELECT obsah_binarni FROM dokumenty"), all_bytes());
    EXPECT_EQ(count(fmt::format("information_schema.schemata WHERE schema_name LIKE '{}\\_\\_%'", database)), 0);
    // An older version's backup and a data-only dump of one: the journal read and the migrations run under this
    // account too, and the journal is the program's.
    for (const fs::path& older :
         {fs::path(TALVORAN_OLD_BACKUP),
          zip_with_dump("INSERT IGNORE INTO `db_migrace` (`verze`, `kod_migrace`) VALUES (29, 'a'), (30, 'b');\n" +
                        workplace_row)}) {
        SCOPED_TRACE(older.string());
        call("restore_database_backup_zip", {{"zipPath", older}});
        EXPECT_EQ(db.all<std::string>("SELECT kod_migrace FROM db_migrace ORDER BY verze"), journal_codes);
        EXPECT_EQ(count(fmt::format("information_schema.schemata WHERE schema_name LIKE '{}\\_\\_%'", database)), 0);
    }

    // An account that holds rights beyond the practice, and may make no account, is refused too.
    root.execute(fmt::format("GRANT FILE ON *.* TO '{}'@'%'", user));
    EXPECT_THAT(restore_error(archive),
                AllOf(StartsWith(fmt::format("Chyba při obnově databáze ze zálohy: účet '{}'@'%' má práva i mimo "
                                             "databázi praxe (FILE ON *.*)",
                                             user)),
                      EndsWith(" Databáze zůstala beze změny.")));
    root.execute(fmt::format("DROP USER '{}'@'%'", user));
}

TEST_F(BackupTest, ADumpOfAnOlderDumpToolRestores) {
    add_practice_data();
    const std::string ours = *ZipReader(make_backup()).read_small("talvoranais_dump.sql", 1 << 24);
    // Older tools wrote no sandbox line and named themselves otherwise.
    std::string older = ours.substr(ours.find('\n') + 1);
    older.replace(0, older.find('\n'), "-- MySQL dump 10.16  Distrib 10.1.48-MariaDB, for Win64 (AMD64)");
    db.execute("DELETE FROM dokumenty");
    EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", zip_with_dump(older)}})["documentsCount"], 1);
}

TEST_F(BackupTest, ADumpReplacesThePracticeWholeAndTheProgramsTablesThatItLacksAreAsTheProgramMakesThem) {
    add_practice_data();
    // The administrator's own table, with a key into it from nowhere.
    db.execute("CREATE TABLE spravce_prehled (id INT PRIMARY KEY, poznamka TEXT)");
    db.execute("INSERT INTO spravce_prehled VALUES (1, 'přehled správce')");
    struct Case {
        std::string name;
        std::string dump;
    };
    const std::vector<Case> cases = {
        {"made and filled",
         "DROP TABLE IF EXISTS `pracoviste`;\nCREATE TABLE `pracoviste` (`id` INT);\n" + workplace_row},
        {"filled only", "LOCK TABLES `pracoviste` WRITE;\n" + workplace_row + "UNLOCK TABLES;\n"},
        {"filled only, rows that meet the program's ignored", "INSERT IGNORE" + workplace_row.substr(6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const json restored = call("restore_database_backup_zip", {{"zipPath", zip_with_dump(c.dump)}});
        EXPECT_EQ(restored["patientsCount"], 0);
        EXPECT_EQ(restored["documentsCount"], 0);
        EXPECT_THAT(restored["summaryMessage"].get<std::string>(),
                    AllOf(HasSubstr(" Záloha neobsahovala tabulky "), HasSubstr(" dokumenty, "),
                          HasSubstr(" pacienti, "), EndsWith("; jsou nyní bez dat praxe, jak je program zakládá.")));
        EXPECT_THAT(restored["summaryMessage"].get<std::string>(), Not(testing::ContainsRegex("[ ,]pracoviste[,;]")));
        EXPECT_THAT(rows("SELECT CONCAT(id, ' ', nazev) FROM pracoviste"), ElementsAre("9999 Žďár"));
        EXPECT_THAT(rows("SELECT poznamka FROM spravce_prehled"), ElementsAre("přehled správce"));
        EXPECT_EQ(count(fmt::format("information_schema.schemata WHERE schema_name LIKE '{}\\_\\_%'", database)), 0);
    }

    // One that fails midway changes nothing.
    const auto before = checksums();
    EXPECT_THAT(restore_error(zip_with_dump("INSERT INTO `pracoviste` (`id`, `icz`, `icp`, `odbornost_kod`, "
                                            "`nazev`) VALUES (9998, '1', '1', '001', 'Jinde');\n" +
                                            workplace_row + workplace_row)),
                AllOf(StartsWith("Chyba při obnově databáze ze zálohy: databázový server odmítl příkaz souboru SQL v "
                                 "záloze. Databáze zůstala beze změny. Podrobnosti: ERROR 1062"),
                      HasSubstr("at line 3")));
    EXPECT_EQ(checksums(), before);
}

TEST_F(BackupTest, AFailedLoadSaysTheClientsErrorsInFewWords) {
    add_practice_data();
    const fs::path archive = make_backup();
    const auto before = checksums();
    // A failed statement's text can be echoed whole.
    sandbox.stand_in("mariadb", R"(head -c 1000000 /dev/zero | tr '\0' x >&2; echo >&2
echo "ERROR 1064 (42000) at line 3: near '$(head -c 100000 /dev/zero | tr '\0' y)'" >&2
echo "ERROR 2013 (HY000) at line 9: Lost connection" >&2; exit 1)");
    const std::string error = restore_error(archive);
    EXPECT_THAT(error, AllOf(StartsWith("Chyba při obnově databáze ze zálohy: databázový server odmítl příkaz souboru "
                                        "SQL v záloze. Databáze zůstala beze změny. Podrobnosti: ERROR 1064 (42000) "
                                        "at line 3: near 'yyy"),
                             EndsWith(" ERROR 2013 (HY000) at line 9: Lost connection")));
    EXPECT_LT(error.size(), 1000u);
    EXPECT_EQ(checksums(), before);
    EXPECT_EQ(count(fmt::format("information_schema.schemata WHERE schema_name LIKE '{}\\_\\_%'", database)), 0);
}

TEST_F(BackupTest, ASideDatabaseWhoseFolderTheServerCannotRemoveIsToldOnceAndHoldsUpNoRestore) {
    add_practice_data();
    const fs::path archive = make_backup();
    const Db root = server.connect();
    const std::string earlier = database + "__pred_obnovou_0a1b2c3d";
    root.execute(fmt::format("CREATE DATABASE `{}` COMMENT 'talvoran obnova 0a1b'", earlier));
    root.execute(fmt::format("CREATE TABLE `{}`.t0 (id INT)", earlier));
    // What a server killed while it dropped the tables left in the folder: a file that it does not know.
    platform::write_file(fs::path(root.one<std::string>("SELECT @@datadir")) / earlier / "zbytek.ibd~", "x");
    const auto start = [&] {
        connection::connect_database(workstation.state());
        return workstation.call("get_system_status")["dbMessage"].get<std::string>();
    };
    // Its tables go at once; its folder, which a swap may have moved files into and back out of, once the server's
    // checkpoint is past, and only then is it found that it cannot go.
    EXPECT_THAT(start(), HasSubstr("zanechala na serveru svou pracovní databázi; ta je nyní odstraněna"));
    checkpoint_the_server(root);
    EXPECT_THAT(start(), HasSubstr(fmt::format("Databázový server vyprázdnil pracovní databázi nedokončené obnovy "
                                               "`{}`, ale nemohl odstranit její složku",
                                               earlier)));
    EXPECT_THAT(start(), Not(HasSubstr("obnov"))) << "told once";
    EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", archive}})["patientsCount"], 1);
    EXPECT_THAT(start(), Not(HasSubstr("obnov")));
    platform::remove_quietly(fs::path(root.one<std::string>("SELECT @@datadir")) / earlier / "zbytek.ibd~");
    root.execute(fmt::format("DROP DATABASE `{}`", earlier));
}

TEST_F(BackupTest, ASideDatabaseWhereTheServerLeftTheMarksOwnFileIsToldOnceAndHoldsUpNoRestore) {
    add_practice_data();
    const fs::path archive = make_backup();
    const Db root = server.connect();
    const std::string earlier = database + "__pred_obnovou_0a1b2c3e";
    root.execute(fmt::format("CREATE DATABASE `{}` COMMENT 'talvoran obnova 0a1b'", earlier));
    root.execute(fmt::format("CREATE TABLE `{}`.t0 (id INT)", earlier));
    // What a server killed as it dropped the database, its mark last, left: the mark's file, which it no longer
    // knows, so that the mark cannot be made again there.
    const fs::path left_file = fs::path(root.one<std::string>("SELECT @@datadir")) / earlier / "znacka_obnovy.ibd";
    // Files of their own, as a practice's server keeps its tables; the tests' server keeps them in one.
    const auto per_table = root.one<std::int64_t>("SELECT @@GLOBAL.innodb_file_per_table");
    root.execute("SET GLOBAL innodb_file_per_table = 1");
    root.execute(fmt::format("CREATE TABLE `{}`.znacka_obnovy (id INT)", earlier));
    root.execute(fmt::format("FLUSH TABLES `{}`.znacka_obnovy FOR EXPORT", earlier));
    const std::string left_bytes = platform::read_file(left_file);
    root.execute("UNLOCK TABLES");
    root.execute(fmt::format("DROP TABLE `{}`.znacka_obnovy", earlier));
    platform::write_file(left_file, left_bytes);
    ASSERT_THROW(root.execute(fmt::format("CREATE TABLE `{}`.znacka_obnovy (id INT)", earlier)), DbError);
    const auto start = [&] {
        connection::connect_database(workstation.state());
        return workstation.call("get_system_status")["dbMessage"].get<std::string>();
    };
    // Its folder cannot go, whether the server's checkpoint is past or not: told once, then passed over.
    EXPECT_THAT(start(), HasSubstr(fmt::format("Databázový server vyprázdnil pracovní databázi nedokončené obnovy "
                                               "`{}`, ale nemohl odstranit její složku",
                                               earlier)));
    EXPECT_THAT(start(), Not(HasSubstr("obnov"))) << "told once";
    checkpoint_the_server(root);
    EXPECT_THAT(start(), Not(HasSubstr("obnov")));
    EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", archive}})["patientsCount"], 1);
    EXPECT_THAT(start(), Not(HasSubstr("obnov")));
    platform::remove_quietly(left_file);
    root.execute(fmt::format("DROP DATABASE `{}`", earlier));
    root.execute(fmt::format("SET GLOBAL innodb_file_per_table = {}", per_table));
}

TEST_F(BackupTest, TheNextConnectFinishesAKilledRestoreFromWhatTheServerHoldsAndSaysWhatThePracticeHas) {
    add_practice_data();
    log_in(workstation);
    const auto before = checksums();
    const Db root = server.connect();
    const std::string loaded = database + "__obnova";
    const std::string earlier = database + "__pred_obnovou";
    const std::string backup_data = "0b0b0b0b-0000-4000-8000-000000000001";
    // A side database as a restore makes it: its comment first, then its mark.
    const auto side = [&](const std::string& name, bool marked, std::string_view comment = "talvoran obnova 0a1b") {
        root.execute(fmt::format("CREATE DATABASE `{}` COMMENT '{}'", name, comment));
        if (!marked) return;
        root.execute(fmt::format(
            "CREATE TABLE `{}`.znacka_obnovy (id TINYINT UNSIGNED NOT NULL PRIMARY KEY, praxe VARCHAR(64) NOT NULL, "
            "token VARCHAR(64) NOT NULL, stanice VARCHAR(255) NOT NULL, soubor TEXT NOT NULL, zahajena VARCHAR(32) "
            "NOT NULL, generace CHAR(36) NOT NULL)",
            name));
        root.execute(fmt::format("INSERT INTO `{}`.znacka_obnovy VALUES (1, ?, '0a1b', 'RECEPCE', "
                                 "'/zalohy/praxe.zip', '02.01.2026 10:00:00', ?)",
                                 name),
                     database, backup_data);
    };
    const auto with_tables = [&](const std::string& name, int tables) {
        for (int i = 0; i < tables; ++i) root.execute(fmt::format("CREATE TABLE `{}`.t{} (id INT)", name, i));
    };
    // The status as the start screen is given it.
    const auto start = [&] {
        connection::connect_database(workstation.state());
        return workstation.call("get_system_status")["dbMessage"].get<std::string>();
    };
    const std::string connected = "Připojeno k MariaDB " + database + " (schéma v" + newest_version + ")";
    const std::string told =
        connected + ". Obnova dat ze zálohy (/zalohy/praxe.zip) spuštěná 02.01.2026 10:00:00 na počítači RECEPCE ";
    const std::string as_before = told + "nebyla dokončena: databáze zůstala ve stavu před obnovou.";
    const std::string as_restored = told + "byla přerušena až po načtení dat: databáze obsahuje data ze zálohy.";
    const std::string practice_mark = db.one<std::string>("SELECT generace FROM stav_dat");

    struct Case {
        std::string_view what;
        std::function<void()> left;
        std::string told;
    };
    for (const Case& round : std::initializer_list<Case>{
             {"killed while it loads",
              [&] {
                  side(loaded, true);
                  with_tables(loaded, 3);
              },
              as_before},
             {"killed before its mark was made", [&] { side(loaded, false); },
              connected + ". Obnova dat ze zálohy, která byla přerušena, zanechala na serveru svou pracovní "
                          "databázi; ta je nyní odstraněna a data databáze se tím nezměnila."},
             {"killed just before the swap",
              [&] {
                  side(loaded, true);
                  with_tables(loaded, 3);
                  side(earlier, true);
              },
              as_before},
             {"killed after the swap",
              [&] {
                  side(loaded, true);
                  side(earlier, true);
                  with_tables(earlier, 3);
                  db.execute("UPDATE stav_dat SET generace = ?", backup_data);
              },
              as_restored},
             // The server dies while it drops the copy of the earlier data: its comment is gone, its mark and some
             // of its tables stay.
             {"the server killed while it drops the old copy",
              [&] {
                  side(earlier, true, "");
                  with_tables(earlier, 2);
                  db.execute("UPDATE stav_dat SET generace = ?", backup_data);
              },
              as_restored},
             {"the server killed at the end of a drop", [&] { side(earlier, false, ""); },
              connected + ". Obnova dat ze zálohy, která byla přerušena, zanechala na serveru svou pracovní "
                          "databázi; ta je nyní odstraněna a data databáze se tím nezměnila."},
         }) {
        SCOPED_TRACE(round.what);
        round.left();
        // A start that dies before its status is given: the next one tells what it finished.
        connection::connect_database(workstation.state());
        const std::string beside = replace_all(database, "_", "\\_") + "\\_\\_%";
        EXPECT_EQ(side_databases_holding_anything(root, beside), 0);
        EXPECT_EQ(start(), round.told);
        EXPECT_EQ(side_databases_holding_anything(root, beside), 0);
        EXPECT_EQ(start(), connected) << "said once";
        // Where the swap may have begun, the databases' folders wait for the server's checkpoint, and go at the
        // first start after it.
        checkpoint_the_server(root);
        EXPECT_EQ(start(), connected);
        EXPECT_EQ(count(fmt::format("information_schema.schemata WHERE schema_name LIKE '{}\\_\\_%'", database)), 0);
        db.execute("UPDATE stav_dat SET generace = ?", practice_mark);
    }
    EXPECT_EQ(checksums(), before);

    // A database of that name that no restore made, such as another practice's, stays; so does one whose mark
    // names another practice, whose name is cut short to the same.
    for (const std::string& other : {loaded, earlier}) {
        root.execute(fmt::format("CREATE DATABASE `{}`", other));
        root.execute(fmt::format("CREATE TABLE `{}`.pacienti (id INT)", other));
        EXPECT_EQ(start(), connected);
        EXPECT_EQ(
            root.one<std::int64_t>("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = ?", other), 1)
            << other;
        root.execute(fmt::format("DROP DATABASE `{}`", other));
    }
    side(loaded, true);
    root.execute(fmt::format("UPDATE `{}`.znacka_obnovy SET praxe = 'jina praxe'", loaded));
    EXPECT_EQ(start(), connected);
    EXPECT_EQ(count(fmt::format("information_schema.schemata WHERE schema_name = '{}'", loaded)), 1);
    root.execute(fmt::format("DROP DATABASE `{}`", loaded));
}

TEST_F(BackupTest, ADumpOfAnotherNameAtTheTopIsRestored) {
    add_practice_data();
    const fs::path archive = make_backup();
    const std::string dump = *ZipReader(archive).read_small("talvoranais_dump.sql", 1 << 24);
    db.execute("DELETE FROM dokumenty");
    EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", zip_with_dump(dump, "Praxe.SQL")}})["documentsCount"],
              1);
}

TEST_F(BackupTest, TheNewArchiveReplacesTheOldOnlyWhenWhole) {
    const fs::path archive = sandbox.home() / "praxe.ZIP";
    sandbox.write("praxe.ZIP", "stará záloha");
    EXPECT_EQ(backup_to(archive)["zipPath"], archive.string());
    EXPECT_NO_THROW(ZipReader{archive});

    fs::create_directory(sandbox.home() / "slozka.zip");
    EXPECT_THAT(error_of("create_database_backup_zip", {{"targetZipPath", sandbox.home() / "slozka.zip"}}),
                StartsWith("Nelze přepsat existující ZIP soubor ("));
    sandbox.write("praxe.ZIP", "stará záloha");
    sandbox.stand_in("mariadb-dump", "echo 'Access denied' >&2; exit 2");
    EXPECT_EQ(error_of("create_database_backup_zip", {{"targetZipPath", archive}}),
              "Chyba při exportu databáze (mariadb-dump): Access denied");
    EXPECT_EQ(platform::read_file(archive), "stará záloha");
    const auto arguments = sandbox.arguments_of("mariadb-dump");
    EXPECT_EQ(arguments.front(), "--no-defaults");
    // The database, then its tables: the program's own.
    const auto end_of_options = std::find(arguments.begin(), arguments.end(), "--");
    ASSERT_NE(end_of_options, arguments.end());
    EXPECT_EQ(*std::next(end_of_options), database);
    EXPECT_EQ(std::vector<std::string>(std::next(end_of_options, 2), arguments.end()),
              db.all<std::string>("SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() "
                                  "ORDER BY table_name"));
    for (const auto& argument : arguments) EXPECT_THAT(argument, Not(HasSubstr(DatabaseServer::root_password)));

    EXPECT_EQ(error_of("create_database_backup_zip", {{"targetZipPath", "   "}}),
              "Není zadána cílová cesta pro uložení ZIP souboru zálohy.");
}

TEST_F(BackupTest, AFolderThatTakesNoFileIsSaidSoInCzechWithTheSystemsWordsApart) {
    // There even for root, and no file can be made in it.
    EXPECT_EQ(error_of("create_database_backup_zip", {{"targetZipPath", "/proc/vecer.zip"}}),
              "Do složky „/proc“ nelze zapisovat: záloha se nevytvořila, data v databázi zůstala beze změny a dřívější "
              "soubor zálohy na tomto místě zůstal, jak byl. Podrobnosti: No such file or directory");
    // A folder that cannot be made: the system's cause by its kind, with the folder.
    const Reply missing =
        workstation.run("create_database_backup_zip", {{"targetZipPath", "/proc/talvoran/vecer.zip"}});
    EXPECT_EQ(missing.text, "Nelze vytvořit cílovou složku pro uložení zálohy: No such file or directory");
    EXPECT_EQ(missing.refusal.kind, RefusalKind::file_missing);
    ASSERT_EQ(missing.refusal.fields.size(), 1u);
    EXPECT_EQ(missing.refusal.fields[0].stored, "/proc/talvoran");
}

TEST_F(BackupTest, ADumpThatDiesMidwayLeavesTheEarlierArchiveAndNothingElse) {
    const fs::path folder = sandbox.home() / "zalohy";
    const fs::path archive = folder / "praxe.zip";
    sandbox.write("zalohy/praxe.zip", "stará záloha");
    // More than a pipe holds, so that packing has begun when the dump gives up.
    sandbox.stand_in(
        "mariadb-dump",
        "echo '-- MariaDB dump'; head -c 4000000 /dev/urandom | od -x; echo 'Lost connection' >&2; exit 3");
    EXPECT_EQ(error_of("create_database_backup_zip", {{"targetZipPath", archive}}),
              "Chyba při exportu databáze (mariadb-dump): Lost connection");
    EXPECT_EQ(platform::read_file(archive), "stará záloha");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    EXPECT_THAT(left, ElementsAre("praxe.zip"));

    sandbox.stand_in("mariadb-dump", "echo '-- MariaDB dump'; kill -9 $$");
    EXPECT_THAT(error_of("create_database_backup_zip", {{"targetZipPath", archive}}),
                StartsWith("Chyba při exportu databáze (mariadb-dump): "));
    EXPECT_EQ(platform::read_file(archive), "stará záloha");
}

TEST_F(BackupTest, WhatAKilledBackupLeftIsNamedAfterItsArchiveAndGoesAtTheNextBackupThere) {
    const fs::path folder = sandbox.home() / "zalohy";
    platform::create_folders(folder);
    const platform::PendingFile still_written(folder / "jina_praxe.zip");
    EXPECT_THAT(still_written.path().filename().string(), StartsWith(".jina_praxe.zip.pending-"));
    const std::vector<std::string> abandoned = {".Zaloha_praxe_20260101_120000.zip.pending-a1B2c3",
                                                ".Zaloha_praxe_20260101_120000.zip.pending-a1B2c3.x9Y8z7",
                                                ".pending-Qw3rTy", ".pending-Qw3rTy.u7I8o9"};
    const std::vector<std::string> kept = {".poznamky.txt.pending-k3K3k3", "Zaloha_praxe_20251231_120000.zip"};
    for (const auto& name : abandoned) sandbox.write("zalohy/" + name, "data pacientů");
    for (const auto& name : kept) sandbox.write("zalohy/" + name, "jiné");

    backup_to(folder / "nova.zip");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    EXPECT_THAT(left,
                testing::UnorderedElementsAre(kept[0], kept[1], "nova.zip", still_written.path().filename().string()));
}

TEST_F(BackupTest, ATableThatCannotBeCountedCountsNothing) {
    add_practice_data();
    db.execute("SET FOREIGN_KEY_CHECKS = 0");
    db.execute("DROP TABLE dokumenty");
    const json made = backup_to(sandbox.home() / "bez.zip");
    EXPECT_EQ(made["patientsCount"], 1);
    EXPECT_THAT(made["summaryMessage"].get<std::string>(), EndsWith(" 0 dokumentů)."));
}

TEST_F(BackupTest, NoBackupWithoutADatabase) {
    workstation.disconnect();
    EXPECT_EQ(error_of("create_database_backup_zip", {{"targetZipPath", sandbox.home() / "a.zip"}}),
              "MariaDB databáze není připojena.");
    EXPECT_FALSE(sandbox.was_started("mariadb-dump"));
}

TEST_F(BackupTest, TheProposedNameIsMadeOfTheDatabaseAndTheTime) {
    AppState state;
    state.database.change([](DatabaseState& s) { s.url = "mysql://u:p@host:3306/praxe 2č"; });
    EXPECT_THAT(backup::default_backup_file_name(state),
                testing::MatchesRegex("Zaloha_praxe_2__[0-9]{8}_[0-9]{6}\\.zip"));
}

TEST_F(BackupTest, ABackupGoesWhereTheProposalSaysAndTellsTheWholePath) {
    const fs::path documents = sandbox.home() / "Dokumenty";
    const fs::path last = sandbox.home() / "zalohy";
    fs::create_directories(documents);
    fs::create_directories(last);
    sandbox.write(".config/user-dirs.dirs", "# the desktop's list\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n");
    sandbox.set_variable("XDG_CONFIG_HOME", (sandbox.home() / ".config").string());
    EXPECT_EQ(platform::documents_dir(), documents);

    const auto proposed = [&](const json& arguments) {
        return fs::path(call("get_default_backup_filename", arguments));
    };
    EXPECT_EQ(proposed(json::object()).parent_path(), documents);
    EXPECT_THAT(proposed(json::object()).filename().string(), StartsWith("Zaloha_" + database + "_"));
    EXPECT_EQ(proposed({{"defaultDir", last}}).parent_path(), last);
    EXPECT_EQ(proposed({{"defaultDir", last / "neni"}}).parent_path(), documents);

    // A bare name typed by hand goes there too, and the answer names the whole path.
    const json made = call("create_database_backup_zip", {{"targetZipPath", "vecerni"}});
    EXPECT_EQ(made["zipPath"], (documents / "vecerni.zip").string());
    EXPECT_TRUE(platform::is_file(documents / "vecerni.zip"));
    EXPECT_THAT(made["summaryMessage"].get<std::string>(),
                HasSubstr("do souboru " + (documents / "vecerni.zip").string()));
}

TEST_F(BackupTest, TheDialogsProposeTheNameAndGiveTheChoiceTrimmed) {
    std::vector<platform::FileDialog> asked;
    std::optional<fs::path> answer = fs::path("  /zalohy/a.zip ");
    workstation.window().on_dialog = [&](const platform::FileDialog& dialog) {
        asked.push_back(dialog);
        return answer;
    };
    EXPECT_EQ(call("pick_backup_save_path", {{"defaultDir", sandbox.home()}}), "/zalohy/a.zip");
    EXPECT_EQ(asked.back().kind, platform::FileDialog::save_file);
    EXPECT_EQ(asked.back().start.parent_path(), sandbox.home());
    EXPECT_THAT(asked.back().start.filename().string(), StartsWith("Zaloha_" + database + "_"));
    // Without a folder of its own the dialog opens in the user's documents, never where the program was started.
    EXPECT_EQ(call("pick_backup_save_path", {{"defaultDir", "/neni/takova"}}), "/zalohy/a.zip");
    EXPECT_EQ(asked.back().start.parent_path(), platform::documents_dir());

    answer.reset();
    EXPECT_EQ(call("pick_backup_open_path", {{"defaultDir", sandbox.home()}}), nullptr);
    EXPECT_EQ(asked.back().kind, platform::FileDialog::open_file);
    EXPECT_EQ(asked.back().start, sandbox.home());
    EXPECT_EQ(call("pick_backup_open_path"), nullptr);
}

}  // namespace
}  // namespace talvoran::test
