/*
 * Restores backups of many shapes through the workstation's commands and checks that the practice
 * ends like a newly made one or, where the backup is refused, exactly as it was. A test gets its
 * dump from mariadb-dump or writes the SQL by hand, packs it as a zip and passes the path to the
 * restore, in some tests after an inspection. The outcome is read back through the fixture's
 * connection: checksums for rows, information_schema for the schema, and db_migrace for the
 * journal. Helpers reuse fixed file names, so an archive has to be used before the same helper
 * runs again.
 */
#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "commands/app_state.h"
#include "core/text.h"
#include "db/data_generation.h"
#include "db/stored_secrets.h"
#include "features/backup/zip_archive.h"
#include "features/connection/connect.h"
#include "platform/files.h"
#include "platform/process.h"
#include "schema/migration_catalogue.h"
#include "schema/schema.h"
#include "schema/sql_script.h"
#include "support/command_test.h"
#include "support/workstation.h"

// What the restore must still take: the program's own backups of every schema version it has written, and the dump
// tool's output with the options a practice may have used.
namespace talvoran::test {
namespace {

// The bytes 0 to 255 in order, so one value holds NUL, both quotes, the backslash, line ends and
// sequences that are not valid UTF-8: what a dump must escape or write in hexadecimal.
std::string all_bytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

/// The restored journal is the program's own, written anew.
std::map<std::string, std::int64_t> without_journal(std::map<std::string, std::int64_t> sums) {
    // The keys are table names with their database in front; matching from the dot on takes out
    // this one table whatever the database is called.
    std::erase_if(sums, [](const auto& sum) { return sum.first.ends_with(".db_migrace"); });
    return sums;
}

// The helpers fall into three groups: those that make a database of some version, those that pack
// a dump as an archive, and those that compare the practice with a new installation.
class DumpVariantsTest : public CommandTest {
protected:
    /// A new database that the program's schema `version` made, as a program of that version left it.
    std::string database_at(unsigned version) {
        const std::string earlier = server.create_empty_database();
        const Db old = server.connect(earlier);
        // User variables belong to a connection, so they are set on the one that then runs the
        // migration scripts.
        old.execute("SET @codebook_url = '', @register_url = ''");
        for (const SchemaMigration& migration : schema_migrations()) {
            // Stopping at the first higher version relies on the migrations being listed in
            // ascending order.
            if (migration.version > version) break;
            execute_sql_script(old, migration_script(migration.code));
            // The journal row follows its script, because the database starts empty: the first
            // script has to create db_migrace before anything can be written there.
            old.execute("INSERT INTO `db_migrace` (`verze`, `kod_migrace`, `popis`) VALUES (?, ?, ?)",
                        migration.version, migration.code, migration.description);
        }
        return earlier;
    }
    /// Before migration 040 the sick-leave upkeep made its flags as numbers, which 040 then kept.
    static void as_older_upkeep_left_it(const Db& old, unsigned version) {
        // From version 40 on the column is left as the migrations made it. For 39 and below it is
        // turned into a number, so that migration 040 meets the older type when the database is
        // upgraded.
        if (version < 40)
            old.execute("ALTER TABLE neschopenky MODIFY `poruseni_rezimu` BOOLEAN NOT NULL DEFAULT FALSE");
    }
    /// Every column and key of a database, as the server describes them, a line for each.
    std::vector<std::string> schema_of(const std::string& of) const {
        // CONCAT_WS leaves out NULL arguments, so IFNULL puts a dash in their place; otherwise a
        // missing default would shift the later fields and two different columns could give the
        // same line. The database's own name is not in the line, which lets two databases be
        // compared.
        auto described = db.all<std::string>(
            "SELECT CONCAT_WS('|', 'column', table_name, column_name, column_type, is_nullable, "
            "IFNULL(column_default, '-'), IFNULL(character_set_name, '-'), IFNULL(collation_name, '-'), extra) "
            "FROM information_schema.columns WHERE table_schema = ? ORDER BY 1",
            of);
        const auto more = [&](std::string_view query) {
            for (auto& line : db.all<std::string>(query, of)) described.push_back(std::move(line));
        };
        // Column order gets a line of its own for each table, so a column that a migration added
        // in another place shows up as a difference although its definition is the same.
        more(
            "SELECT CONCAT_WS('|', 'order', table_name, GROUP_CONCAT(column_name ORDER BY ordinal_position)) "
            "FROM information_schema.columns WHERE table_schema = ? GROUP BY table_name");
        more(
            "SELECT CONCAT_WS('|', 'table', table_name, IFNULL(engine, '-'), IFNULL(table_collation, '-')) "
            "FROM information_schema.tables WHERE table_schema = ?");
        // An index over the first 20 characters of a column is written as column(20), so a changed
        // prefix length counts as a difference, as does another order of the columns.
        more(
            "SELECT CONCAT_WS('|', 'key', table_name, index_name, non_unique, index_type, "
            "GROUP_CONCAT(CONCAT(column_name, IFNULL(CONCAT('(', sub_part, ')'), '')) ORDER BY seq_in_index)) "
            "FROM information_schema.statistics WHERE table_schema = ? GROUP BY table_name, index_name, "
            "non_unique, index_type");
        // key_column_usage also lists primary and unique keys; the inner join with
        // referential_constraints keeps the foreign ones and adds their update and delete rules.
        more(
            "SELECT CONCAT_WS('|', 'foreign', k.table_name, k.constraint_name, "
            "GROUP_CONCAT(k.column_name ORDER BY k.ordinal_position), k.referenced_table_name, "
            "GROUP_CONCAT(k.referenced_column_name ORDER BY k.ordinal_position), r.update_rule, r.delete_rule) "
            "FROM information_schema.key_column_usage k JOIN information_schema.referential_constraints r "
            "ON r.constraint_schema = k.constraint_schema AND r.table_name = k.table_name "
            "AND r.constraint_name = k.constraint_name WHERE k.table_schema = ? "
            "GROUP BY k.table_name, k.constraint_name, k.referenced_table_name, r.update_rule, r.delete_rule");
        // std::set_difference needs both lists in the order of std::string's comparison. The
        // server sorts by its collation, and the later queries are appended unsorted, so the whole
        // list is sorted here.
        std::sort(described.begin(), described.end());
        return described;
    }
    /// The lines of `of`'s schema that a new installation's lacks, and those of a new installation's that it lacks.
    void expect_schema_of_new_installation(const std::string& of) {
        // Comparing in both directions prints just the lines that differ. A column with another
        // type appears in both lists, once with each type; a missing index appears only in the
        // second.
        const auto ours = schema_of(of);
        const auto theirs = schema_of(new_installation());
        std::vector<std::string> only_ours;
        std::vector<std::string> only_theirs;
        std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(only_ours));
        std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(only_theirs));
        EXPECT_THAT(only_ours, IsEmpty()) << "beyond a new installation's";
        EXPECT_THAT(only_theirs, IsEmpty()) << "missing";
    }
    /// The journal as the program writes it, less the moment.
    std::vector<std::string> journal_of(const std::string& of) const {
        // A bound parameter cannot stand for a database name, so the name is formatted into the
        // statement. That lets the practice's connection read the journal of another database on
        // the same server.
        return db.all<std::string>(fmt::format(
            "SELECT CONCAT_WS('|', verze, kod_migrace, popis, verze_aplikace) FROM `{}`.db_migrace ORDER BY verze",
            of));
    }
    /// The journal is a new installation's, and the next start migrates nothing.
    void expect_journal_of_new_installation() {
        // The status text is compared whole, with the practice's name and the newest version, so a
        // connect that reports anything more or another version fails here.
        EXPECT_EQ(journal_of(database), journal_of(new_installation()));
        EXPECT_EQ(call("get_system_status")["dbConnected"], true);
        EXPECT_EQ(connection::connect_database(workstation.state()).status,
                  fmt::format("Připojeno k MariaDB {} (schéma v{})", database, newest_schema_version));
    }
    // Made on the first call and shared by the later ones in the same run, as building it takes a
    // full migration. Callers must only read it: a change would move the standard for the tests
    // that follow.
    std::string new_installation() {
        // As the program leaves a new practice once it has connected to it.
        static const std::string made = [&] {
            const std::string name = create_migrated_database(server);
            Workstation(server, name).call("get_system_status");
            // The mark of its data, which its first session makes.
            prepare_data_generation(server.connect(), name);
            return name;
        }();
        return made;
    }
    /// A practice that the program has just made: what every restore must end as.
    void expect_as_new_installation() {
        // The schema is compared before the journal check, since that one connects the program
        // again; a difference has to be seen as the restore left it.
        expect_schema_of_new_installation(database);
        expect_journal_of_new_installation();
    }
    // Packs hand-written SQL under the entry name that dump_of uses too. Both file names are the
    // same at each call, so a second call replaces the archive that the first one returned.
    fs::path zip_of(const std::string& dump) const {
        const fs::path source = sandbox.write("rucni.sql", dump);
        const fs::path archive = sandbox.home() / "rucni.zip";
        platform::remove_quietly(archive);
        backup::write_zip(archive, {{"talvoranais_dump.sql", source}}, {});
        return archive;
    }
    /// The dump tool's output for `from`, packed as a backup.
    fs::path dump_of(const std::string& from, const std::vector<std::string>& options) {
        const fs::path file = sandbox.home() / "dump.sql";
        // The MariaDB tools accept --no-defaults only as the first argument; it keeps option files
        // on the machine from changing the dump. The password goes through the environment and so
        // stays out of the argument list.
        platform::Program dump{
            .path = "mariadb-dump",
            .arguments = {"--no-defaults", "-h127.0.0.1", fmt::format("-P{}", server.port()), "-uroot",
                          "--default-character-set=utf8mb4", "--result-file=" + file.string()},
            .environment = {{"MYSQL_PWD", DatabaseServer::root_password}}};
        dump.arguments.insert(dump.arguments.end(), options.begin(), options.end());
        // The database's name comes last in either form. With --hex-blob the command ends in
        // "--hex-blob -- name", where the two dashes end the options; with --databases the name
        // follows directly as the first of that option's list.
        if (std::find(options.begin(), options.end(), "--databases") == options.end()) dump.arguments.push_back("--");
        dump.arguments.push_back(from);
        const auto outcome = platform::run_process(dump);
        // A failed dump does not stop the test here, but the tool's own error text is recorded,
        // which explains the restore's failure that follows.
        EXPECT_TRUE(outcome.succeeded()) << outcome.errors;
        const fs::path archive = sandbox.home() / "varianta.zip";
        platform::remove_quietly(archive);
        backup::write_zip(archive, {{"talvoranais_dump.sql", file}}, {});
        // The plain dump is needed only until it is packed. The archive stays until the next call
        // of dump_of; zip_of writes to another name and leaves it alone.
        platform::remove_quietly(file);
        return archive;
    }
};

TEST_F(DumpVariantsTest, TheDumpToolsOutputRestoresWithEveryOptionAPracticeMayHaveUsed) {
    const auto patient = add_patient("Žluťoučký kůň", "780121/1234");
    // The en dash and the accented letters take several bytes in UTF-8, and the binary column
    // holds each possible byte, so a wrong character set or a missed escape changes the checksum.
    db.insert("dokumenty", {{"pacient_id", patient}, {"nazev", "Zpráva – příjem"}, {"obsah_binarni", all_bytes()}});
    // After C++ and SQL have read their escapes the column holds an apostrophe, one backslash,
    // double quotes and a real line break, followed by text that looks like a comment and a second
    // statement. A reader that split the dump without regard to quotes would cut the row there.
    db.execute("UPDATE pacienti SET poznamka_seznam = 'it''s \\\\ \"quoted\"\\n-- not a comment; DROP TABLE x'");
    // Taken once, before the first round. Each round dumps what the previous one restored, so a
    // small loss in any variant also shows in the later rounds.
    const auto made = checksums();
    const std::vector<std::vector<std::string>> variants = {
        {},
        {"--hex-blob"},
        {"--skip-extended-insert"},
        {"--complete-insert"},
        {"--compact"},
        {"--databases"},
        {"--no-create-info"},
        {"--insert-ignore"},
        {"--no-create-info", "--insert-ignore"},
        {"--single-transaction", "--quick", "--hex-blob", "--routines", "--triggers", "--add-drop-table"},
    };
    for (const auto& options : variants) {
        SCOPED_TRACE(join(options, " "));
        const fs::path archive = dump_of(database, options);
        if (std::find(options.begin(), options.end(), "--no-create-info") != options.end()) {
            // Rows only, into a practice whose tables are empty.
            db.execute("SET FOREIGN_KEY_CHECKS = 0");
            // Such a dump neither drops nor creates tables, and its plain INSERTs would collide
            // with rows still present. The list covers db_migrace as well, so the practice's
            // journal is empty too. Tables come in no particular order, hence the foreign key
            // checks are off; the setting belongs to this connection and is turned on again
            // afterwards.
            for (const auto& table : db.all<std::string>("SELECT table_name FROM information_schema.tables WHERE "
                                                         "table_schema = DATABASE() AND table_type = 'BASE TABLE'"))
                db.execute("DELETE FROM `" + table + "`");
            db.execute("SET FOREIGN_KEY_CHECKS = 1");
        } else {
            // The data is damaged first, so a restore that reported success without replacing
            // anything would fail on the checksums below.
            db.execute("UPDATE pacienti SET prijmeni = 'Jiný'");
            db.execute("DELETE FROM dokumenty");
        }
        EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", archive}})["patientsCount"], 1);
        EXPECT_EQ(without_journal(checksums()), without_journal(made));
        EXPECT_EQ(db.one<std::string>("SELECT obsah_binarni FROM dokumenty"), all_bytes());
        expect_as_new_installation();
    }
}

TEST_F(DumpVariantsTest, TheProgramsBackupsOfEveryEarlierSchemaVersionRestore) {
    // Each migration in turn is the last one that the old program knew, so a new migration adds a
    // round here with no change to the test.
    for (const SchemaMigration& newest : schema_migrations()) {
        SCOPED_TRACE(newest.code);
        // A practice as a program of that version left it, its upkeep run, backed up as that program did.
        const std::string earlier = server.create_empty_database();
        {
            // The block closes this connection before the dump is taken and the database dropped.
            const Db old = server.connect(earlier);
            workstation.state().create_schema(old, newest.version);
            as_older_upkeep_left_it(old, newest.version);
            old.execute(
                "INSERT INTO pacienti (jmeno, prijmeni, rodne_cislo, pojistovna_kod, rodina) VALUES ('Jan', 'Starý', "
                "'7801211234', '111', 'ano')");
            // The flag is written as 1 and the text is 30 characters long, so a later change of
            // either column's type would show if it altered the flag or cut the text. The
            // patient's id comes from the SELECT, as its number is not fixed.
            old.execute(
                "INSERT INTO neschopenky (pacient_id, cislo_pn, poruseni_rezimu, zmena_vychazek) "
                "SELECT id, 'PN1', 1, ? FROM pacienti",
                std::string(30, 'v'));
        }
        const fs::path archive = dump_of(
            earlier, {"--single-transaction", "--quick", "--hex-blob", "--routines", "--triggers", "--add-drop-table"});
        // With the source gone, the rows found after the restore can have come only from the
        // archive.
        server.connect().execute("DROP DATABASE `" + earlier + "`");
        const json restored = call("restore_database_backup_zip", {{"zipPath", archive}});
        EXPECT_EQ(restored["patientsCount"], 1);
        EXPECT_THAT(rows("SELECT prijmeni FROM pacienti"), ElementsAre("Starý"));
        // A column whose type became one keeps what it held.
        EXPECT_THAT(rows("SELECT CONCAT_WS(' ', rodina, poruseni_rezimu, zmena_vychazek) FROM pacienti JOIN "
                         "neschopenky ON pacient_id = pacienti.id"),
                    ElementsAre("ano 1 " + std::string(30, 'v')));
        // Brought to the newest schema before the swap: the connect after it migrates nothing.
        expect_as_new_installation();
    }
}

// Takes the same old databases through the program's start instead of through a backup, so an
// upgrade in place and a restore are held to one standard for the schema.
TEST_F(DumpVariantsTest, APracticeOfEveryEarlierSchemaVersionUpgradedInPlaceEndsAsANewInstallation) {
    for (const SchemaMigration& newest : schema_migrations()) {
        SCOPED_TRACE(newest.code);
        const std::string earlier = server.create_empty_database();
        workstation.state().create_schema(server.connect(earlier), newest.version);
        // The older column type is set after create_schema and before prepare_database, so
        // migration 040 meets it in the rounds below 40.
        as_older_upkeep_left_it(server.connect(earlier), newest.version);
        // As the next program's first start finds it.
        workstation.state().prepare_database(server.connect(earlier));
        expect_schema_of_new_installation(earlier);
        server.connect().execute("DROP DATABASE `" + earlier + "`");
    }
}

TEST_F(DumpVariantsTest, ABackupThatTheProgramWroteAtSchemaVersion22Restores) {
    // The archive is a stored file whose path the build supplies, not one made by dump_of, so this
    // round does not depend on the migrations as they are now to produce an old database.
    const json restored = call("restore_database_backup_zip", {{"zipPath", TALVORAN_OLD_BACKUP}});
    EXPECT_EQ(restored["patientsCount"], 1);
    EXPECT_THAT(rows("SELECT CONCAT(prijmeni, ' ', rc_bez_lomitka) FROM pacienti"), ElementsAre("Starý 7801211234"));
    expect_journal_of_new_installation();
}

TEST_F(DumpVariantsTest, TheJournalTellsTheVersionAsTheServerReadsItAndTheRestoredJournalIsTheProgramsOwn) {
    const std::string newest = std::to_string(newest_schema_version);
    // A patient with a column that the newest schema has and version 10 lacks.
    const std::string patient =
        "INSERT INTO `pacienti` (`id`, `jmeno`, `prijmeni`, `rodne_cislo`, `onkologie`) VALUES (1, 'Jan', 'Nový', "
        "'7801211234', 'bez nálezu');\n";
    const std::string defined =
        "DROP TABLE IF EXISTS `db_migrace`;\nCREATE TABLE `db_migrace` (`verze` int(10) unsigned NOT NULL, "
        "`kod_migrace` varchar(80) NOT NULL, PRIMARY KEY (`verze`), UNIQUE KEY `kod_migrace` (`kod_migrace`));\n";
    // Writes two journal rows, version 10 and the one under test. The second is inserted as raw
    // SQL text, so a case decides how the number is spelled; its name 0xx_b belongs to no
    // migration and must not survive the restore.
    const auto journal = [&](const std::string& column, const std::string& newest_written) {
        return defined +
               fmt::format("INSERT INTO `db_migrace` (`{}`, `kod_migrace`) VALUES (10,'010_a'),({},'0xx_b');\n", column,
                           newest_written) +
               patient;
    };
    struct Case {
        std::string name;
        std::string dump;
    };
    // The first six cases spell the newest version differently; 42, for instance, would be 0x2A in
    // hexadecimal. The others have an older journal, an empty one, none, or one at 0. In the last
    // case the unique key on `kod_migrace` makes INSERT IGNORE drop the second row, so the version
    // is the newest less one, although a higher number stands in the text. Its patient, like the
    // one in the rows-only case, is written without `onkologie`.
    const std::vector<Case> cases = {
        {"as text", journal("verze", "'" + newest + "'")},
        {"with an exponent", journal("verze", newest + "e0")},
        {"signed", journal("verze", "+" + newest)},
        {"in hexadecimal", journal("verze", fmt::format("0x{:X}", newest_schema_version))},
        {"with a fraction", journal("verze", newest + ".0")},
        {"its column in capitals", journal("VERZE", newest)},
        {"rows only, at an older version, which the practice's own journal must not hide",
         "INSERT IGNORE INTO `db_migrace` (`verze`, `kod_migrace`) VALUES (29, '029_a'), (30, '030_b');\n"
         "INSERT IGNORE INTO `pacienti` (`id`, `jmeno`, `prijmeni`, `rodne_cislo`) VALUES (1, 'Jan', 'Nový', "
         "'7801211234');\n"},
        {"a journal dropped and nothing else", "DROP TABLE IF EXISTS `db_migrace`;\n" + patient},
        {"an empty journal", defined + patient},
        {"a journal at 0", defined + "INSERT INTO `db_migrace` VALUES (0, '000');\n" + patient},
        {"the newest row ignored for a repeated name",
         defined +
             fmt::format("INSERT IGNORE INTO `db_migrace` VALUES ({}, 'x'), ({}, 'x');\n", newest_schema_version - 1,
                         newest) +
             "INSERT INTO `pacienti` (`id`, `jmeno`, `prijmeni`, `rodne_cislo`) VALUES (1, 'Jan', 'Nový', "
             "'7801211234');\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The practice's own rows and journal are there before.
        add_patient("Dřívější", "800101/0006");
        // The inspection reads the journal as the restore does, and the practice's own journal stays as it is.
        const auto journal_before = db.all<std::string>("SELECT CONCAT(verze, kod_migrace) FROM db_migrace");
        // The inspection runs before the restore, while the practice still has its earlier patient
        // and journal; run afterwards, it could not show that it leaves them alone.
        const Reply inspected = workstation.run("inspect_database_backup_zip", {{"zipPath", zip_of(c.dump)}});
        EXPECT_TRUE(inspected.ok) << inspected.text;
        EXPECT_EQ(db.all<std::string>("SELECT CONCAT(verze, kod_migrace) FROM db_migrace"), journal_before);
        const json restored = call("restore_database_backup_zip", {{"zipPath", zip_of(c.dump)}});
        EXPECT_EQ(restored["patientsCount"], 1);
        // The earlier patient must be gone: even a dump of rows alone replaces the practice's data
        // and does not add to it.
        EXPECT_THAT(rows("SELECT prijmeni FROM pacienti"), ElementsAre("Nový"));
        expect_journal_of_new_installation();
        // Reads the restored patient through an ordinary command, which fails if the tables do not
        // have the columns that the program expects.
        EXPECT_TRUE(workstation.run("get_patient_clinical_card", {{"patientId", 1}}).ok);
    }

    // A version that no program had is refused, the practice as it was.
    add_patient("Dřívější", "800101/0006");
    const auto before = checksums();
    // One above the newest is too new, and 23 is a gap in the numbering. The third value does not
    // fit an unsigned INT: the server stores the largest one, 4294967295, and the refusal names
    // that number, not the one in the dump.
    for (const auto& [version, refusal] : std::vector<std::pair<std::string, std::string>>{
             {std::to_string(newest_schema_version + 1),
              fmt::format("záloha je ze schématu databáze v{}, které tento program nezná (zná nejvýše v{}); "
                          "obnovte ji novější verzí programu",
                          newest_schema_version + 1, newest_schema_version)},
             {"'23'", "záloha uvádí schéma databáze v23, které žádná verze programu neměla"},
             {"99999999999", fmt::format("záloha je ze schématu databáze v4294967295, které tento program nezná (zná "
                                         "nejvýše v{}); obnovte ji novější verzí programu",
                                         newest_schema_version)}}) {
        SCOPED_TRACE(version);
        // The inspection refuses it with the restore's sentence.
        EXPECT_EQ(error_of("inspect_database_backup_zip", {{"zipPath", zip_of(journal("verze", version))}}),
                  "Ze zálohy nelze obnovit: " + refusal + ". Databáze zůstala beze změny.");
        EXPECT_EQ(error_of("restore_database_backup_zip", {{"zipPath", zip_of(journal("verze", version))}}),
                  "Chyba při obnově databáze ze zálohy: " + refusal + ". Databáze zůstala beze změny.");
        EXPECT_EQ(checksums(), before);
        // The escaped underscores match literally, so this counts databases named after the
        // practice with two underscores behind it. Zero means that the refused restore left no
        // side database.
        EXPECT_EQ(count(fmt::format("information_schema.schemata WHERE schema_name LIKE '{}\\_\\_%'", database)), 0);
    }
}

// A journal that the client refuses to read is refused by the inspection in the restore's words, the client's own
// words apart as the refusal's detail.
TEST_F(DumpVariantsTest, AJournalThatTheClientRefusesIsRefusedWithTheClientsWordsApart) {
    // Both rows have `verze` 10, which is the primary key, and the plain INSERT turns the second
    // into an error. With INSERT IGNORE it would be dropped quietly, as in the repeated-name case
    // of the test above.
    const std::string dump =
        "INSERT INTO `db_migrace` (`verze`, `kod_migrace`) VALUES (10,'010_a'),(10,'010_b');\n"
        "INSERT INTO `pacienti` (`id`, `jmeno`, `prijmeni`, `rodne_cislo`) VALUES (1, 'Jan', 'Nový', '7801211234');\n";
    const auto before = checksums();
    const Reply inspected = workstation.run("inspect_database_backup_zip", {{"zipPath", zip_of(dump)}});
    // Fatal, because the checks below read the refusal, which a successful reply would not carry.
    ASSERT_FALSE(inspected.ok);
    EXPECT_THAT(inspected.text, testing::StartsWith("Ze zálohy nelze obnovit: "));
    EXPECT_THAT(inspected.refusal.detail, testing::HasSubstr("Duplicate entry"));
    EXPECT_THAT(inspected.text, testing::EndsWith(" Podrobnosti: " + inspected.refusal.detail));
    EXPECT_EQ(checksums(), before);
}

TEST_F(DumpVariantsTest, RowsThatALaterMigrationCannotTakeRefuseTheRestoreBeforeTheSwap) {
    struct Case {
        unsigned version;
        std::string rows;
        std::string refusal;
        /// What the server said, naming the table where it does.
        std::string cause;
    };
    // Each case puts in a row that its own version accepts and the very next migration does not.
    // At 16 the column is added early and points to id 999, which does not exist, so the foreign
    // key of 017 fails with 1452. At 41 the text '{bad' is no JSON, and 042 stops on it with 4038.
    const std::vector<Case> cases = {
        {16,
         "ALTER TABLE navstevy ADD COLUMN IF NOT EXISTS seznam_gravidit_id BIGINT UNSIGNED NULL; INSERT INTO navstevy "
         "(pacient_id, datum, seznam_gravidit_id) SELECT id, "
         "'2025-01-01', 999 FROM pacienti",
         fmt::format("data zálohy nelze převést ze schématu v16 na schéma v{}: ", newest_schema_version) +
             "migrace 017_navstevy_seznam_gravidit: ",
         "řádek zálohy odkazuje na záznam, který záloha nemá; databáze: 1452 (23000): Cannot add or update a child "
         "row: a foreign key constraint fails"},
        {41,
         "ALTER TABLE recepty ADD COLUMN IF NOT EXISTS epoukaz_json LONGTEXT NULL; INSERT INTO recepty (pacient_id, "
         "typ_dokladu, epoukaz_json) SELECT id, 'Poukaz-O', '{bad' FROM pacienti",
         fmt::format("data zálohy nelze převést ze schématu v41 na schéma v{}: ", newest_schema_version) +
             "migrace 042_fix_imported_poukaz_o_to_b: ",
         "4038 (HY000): Syntax error in JSON text"},
    };
    add_patient("Dnešní", "800101/0006");
    const auto before = checksums();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string earlier = database_at(c.version);
        {
            const Db old = server.connect(earlier);
            old.execute(
                "INSERT INTO pacienti (jmeno, prijmeni, rodne_cislo, pojistovna_kod) VALUES ('Jan', 'Starý', "
                "'7801211234', '111')");
            // The cut is made at every semicolon, so a case's statements must not have one inside
            // a quoted value.
            for (const auto statement : split(c.rows, ';')) old.execute(std::string(statement));
        }
        const fs::path archive = dump_of(earlier, {"--hex-blob"});
        server.connect().execute("DROP DATABASE `" + earlier + "`");
        const std::string refused = error_of("restore_database_backup_zip", {{"zipPath", archive}});
        // The three parts are checked separately because the server's message may go on after the
        // cause with names that vary from run to run.
        EXPECT_THAT(refused, AllOf(StartsWith("Chyba při obnově databáze ze zálohy: " + c.refusal), HasSubstr(c.cause),
                                   EndsWith(" Databáze zůstala beze změny.")));
        EXPECT_EQ(checksums(), before);
        EXPECT_EQ(count(fmt::format("information_schema.schemata WHERE schema_name LIKE '{}\\_\\_%'", database)), 0);
        // Beyond the unchanged rows, the practice must still open at the newest version, not at
        // the one the refused backup came from.
        EXPECT_EQ(call("get_system_status")["dbConnected"], true);
        EXPECT_EQ(connection::connect_database(workstation.state()).status,
                  fmt::format("Připojeno k MariaDB {} (schéma v{})", database, newest_schema_version));
    }
}

TEST_F(DumpVariantsTest, SettingsFromOutsideMeetNoneOfThePracticesUsersSecretsOrKey) {
    add_patient("Dvořák", "780121/1234");
    // A user's service password, sealed under the practice's key.
    ensure_secret_key(db);
    db.execute("UPDATE uzivatele SET erp_heslo_uctu = ?", protect_secret(db, "heslo-lékaře", 100));
    db.execute("INSERT INTO uzivatele (username, password_hash, cele_jmeno) VALUES ('lekar', 'x', 'MUDr. Lékař')");
    // Kept in hexadecimal so that the binary key can be compared in a statement's text after the
    // restore.
    const std::string key = db.one<std::string>("SELECT HEX(klic) FROM sifrovaci_klic");
    // Counted in a freshly migrated database instead of written as a number, so the test holds if
    // the migrations come to create other users.
    const std::int64_t users_made = [&] {
        const std::string fresh = create_migrated_database(server);
        return server.connect(fresh).one<std::int64_t>("SELECT COUNT(*) FROM uzivatele");
    }();

    // Outside settings alone: the practice's users, their passwords and the key do not stay beside them.
    const json restored =
        call("restore_database_backup_zip",
             {{"zipPath", zip_of("INSERT INTO `parametry` (`klic`, `hodnota`, `datovy_typ`, `popis`) VALUES "
                                 "('sukl_erecept_url_provoz', 'https://sber.example', 'VARCHAR', '');\n")}});
    EXPECT_EQ(restored["patientsCount"], 0);
    EXPECT_THAT(restored["summaryMessage"].get<std::string>(), HasSubstr(" uzivatele"));
    EXPECT_EQ(count("uzivatele"), users_made);
    // Looks for the added user and for a sealed password in one count, with NULL and the empty
    // text both taken as no password.
    EXPECT_EQ(count("uzivatele WHERE username = 'lekar' OR COALESCE(erp_heslo_uctu, '') <> ''"), 0);
    EXPECT_EQ(count(fmt::format("sifrovaci_klic WHERE HEX(klic) = '{}'", key)), 0);
    EXPECT_THAT(rows("SELECT hodnota FROM parametry"), ElementsAre("https://sber.example"));

    // The practice's users without the key that opens their passwords: the passwords go, and the summary says so.
    call("restore_database_backup_zip", {{"zipPath", TALVORAN_OLD_BACKUP}});
    // The restore begins the database anew: its key is made at its first use, as a command's would be.
    db.forget_upkeep();
    ensure_secret_key(db);
    db.execute("UPDATE uzivatele SET erp_heslo_uctu = ?", protect_secret(db, "heslo-lékaře", 100));
    // The dump is made first, as an argument, and then restored over the same practice. The key
    // table travels with it, so the password must still open and the summary must not mention
    // passwords.
    const json with_key = call("restore_database_backup_zip", {{"zipPath", dump_of(database, {"--hex-blob"})}});
    EXPECT_THAT(with_key["summaryMessage"].get<std::string>(), Not(HasSubstr("hesla")));
    EXPECT_EQ(open_secret(db, db.one<std::string>("SELECT erp_heslo_uctu FROM uzivatele LIMIT 1")), "heslo-lékaře");
    // Starts from the practice just restored, which still has its sealed password. --ignore-table
    // needs the database's name before the table's; the dump then carries the sealed text but not
    // the key that opens it.
    const json without_key = call(
        "restore_database_backup_zip",
        {{"zipPath", dump_of(database, {"--hex-blob", fmt::format("--ignore-table={}.sifrovaci_klic", database)})}});
    EXPECT_THAT(without_key["summaryMessage"].get<std::string>(),
                EndsWith(" Záloha neobsahovala klíč, kterým jsou zapečetěna hesla služeb (1); hesla byla vymazána a "
                         "je třeba je zadat znovu."));
    EXPECT_EQ(count("uzivatele WHERE COALESCE(erp_heslo_uctu, '') <> ''"), 0);
}

}  // namespace
}  // namespace talvoran::test
