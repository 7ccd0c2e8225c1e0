/*
 * Feeds hand-written SQL dumps to a DumpReader and checks what comes out of it: the text meant for
 * the server, the reports made through the sink's callbacks, the tables it collected, or the
 * refusal. A dump goes in through feed() in pieces of whatever size and is closed by finish(), so
 * both calls run wherever a refusal is awaited at the end of the input. Most tests go through
 * read(), which takes the dump once whole and once byte by byte, so that the place of a cut must
 * not matter. The remaining tests drive a reader directly, because they need other callbacks or
 * sizes. Refusals are compared by their Czech message with its line number, so a changed wording
 * or line count fails here.
 */
#include "features/backup/dump_reader.h"

#include <fmt/format.h>

#include <gmock/gmock.h>
#include <functional>

#include "core/failure.h"
#include "core/text.h"

namespace talvoran::test {
namespace {

using backup::DumpReader;
using testing::HasSubstr;
using testing::StartsWith;

// Every reader in these tests is given this version, against which the numbers of conditional
// comments are weighed. The header below uses both sides of it: 100616 lies under 101100, and
// 999999 lies above.
constexpr unsigned long server_version = 101100;

// What one pass over a dump left behind. The text holds whatever was written before a refusal too,
// so it means something only when the refusal is empty.
struct Read {
    std::string text;
    // Tables reported through meets_table, in the order of the calls and with repeats kept, so a
    // table reported twice would show.
    std::vector<std::string> met;
    std::optional<std::string> refusal;
    // Size of the largest single part handed to the write callback, not of the whole text.
    std::size_t largest_piece = 0;
};

// Runs one reader over the dump cut into parts of the given size. The piece must be at least 1, or
// the loop would not move on. The callbacks hold references to the local result, which is declared
// before the reader and so outlives it.
Read read_in_pieces(const std::string& dump, std::size_t piece) {
    Read read;
    DumpReader reader({.write =
                           [&](std::string_view part) {
                               // The part is only a view, so its bytes are copied here, during the
                               // call.
                               read.text += part;
                               read.largest_piece = std::max(read.largest_piece, part.size());
                           },
                       .meets_table = [&](const std::string& table) { read.met.push_back(table); }},
                      server_version);
    // Feeding and finishing share one guarded call: some refusals come while the bytes arrive,
    // others only when the end shows that something is missing.
    read.refusal = failure_of([&] {
        // substr shortens the last piece to what is left: 10 bytes in pieces of 4 go in as 4, 4
        // and 2. An empty dump is never fed and goes straight to finish().
        for (std::size_t at = 0; at < dump.size(); at += piece) reader.feed(std::string_view(dump).substr(at, piece));
        reader.finish();
    });
    return read;
}

/// Whole, and again byte by byte, which must read the same.
Read read(const std::string& dump) {
    // The floor of 1 keeps the step positive for an empty dump too.
    Read whole = read_in_pieces(dump, std::max<std::size_t>(dump.size(), 1));
    const Read bytes = read_in_pieces(dump, 1);
    // A refusal must agree in its whole message, the line number and the quoted word included,
    // even when that word came in byte by byte.
    EXPECT_EQ(bytes.refusal, whole.refusal) << dump;
    // After a refusal the texts are not compared: how much was already written by then may depend
    // on the size of the pieces.
    if (!whole.refusal) {
        EXPECT_EQ(bytes.text, whole.text) << dump;
    }
    return whole;
}

// What the dump tools write around the tables, today's and those of older servers.
const std::string header = R"(/*M!999999\- enable the sandbox mode */ 
-- MariaDB dump 10.19  Distrib 10.11.19-MariaDB, for debian-linux-gnu (x86_64)
/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET NAMES utf8mb4 */;
/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;
/*!40103 SET TIME_ZONE='+00:00' */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;
/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;
/*M!100616 SET @OLD_NOTE_VERBOSITY=@@NOTE_VERBOSITY, NOTE_VERBOSITY=0 */;
)";
// Puts back the settings that the header saved and ends with the completion comment. A dump that
// has the header but not this ending is expected to be refused as incomplete further down.
const std::string footer = R"(/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;
/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;
/*M!100616 SET NOTE_VERBOSITY=@OLD_NOTE_VERBOSITY */;

-- Dump completed on 2026-01-02 10:00:00
)";

// Follows one complete table through the reader. The strings in its rows hold words such as GRANT,
// INTO OUTFILE and a dotted table name, which must pass as plain data, while the SET statements
// and comments around the table must not appear in the text at all.
TEST(DumpReaderTest, TheStatementsOfADumpOfTablesReachTheServerAsTheProgramsOwnText) {
    const std::string dump = header + R"(
--
-- Table structure for table `navstevy`
--

DROP TABLE IF EXISTS `navstevy`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `navstevy` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `pacient_id` int(10) unsigned DEFAULT NULL,
  `vaha_kg` decimal(5,1) DEFAULT -72.5,
  `zprava` text CHARACTER SET utf8mb4 COLLATE utf8mb4_czech_ci DEFAULT 'it''s',
  `vytvoreno` datetime NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(),
  `rc` varchar(12) GENERATED ALWAYS AS (replace(`zprava`,'/','')) STORED,
  `data` longtext DEFAULT NULL CHECK (json_valid(`data`)),
  PRIMARY KEY (`id`),
  KEY `idx_pacient` (`pacient_id`),
  CONSTRAINT `fk_navstevy_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB AUTO_INCREMENT=5 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci COMMENT='Návštěvy';
/*!40101 SET character_set_client = @saved_cs_client */;
LOCK TABLES `navstevy` WRITE;
/*!40000 ALTER TABLE `navstevy` DISABLE KEYS */;
INSERT INTO `navstevy` VALUES (1,2,-1.5e3,'GRANT ALL ON *.* TO x; -- it\'s `jina`.`tabulka`',_binary 0x4142,X'00ff',NULL),
(2,NULL,0.5,"INTO OUTFILE '/x'",b'101',0b11,'a
b');
/*!40000 ALTER TABLE `navstevy` ENABLE KEYS */;
UNLOCK TABLES;
)" + footer;
    const Read result = read(dump);
    ASSERT_EQ(result.refusal, std::nullopt);
    std::string statements;
    // Blank lines are dropped for this comparison only. They stand in the text for dump lines that
    // send nothing, and the line check further down relies on them.
    for (const std::string_view line : split(result.text, '\n')) {
        if (!line.empty()) statements += std::string(line) + '\n';
    }
    // The definition is read for its columns, and the table emptied of the program's rows in its place.
    EXPECT_EQ(statements,
              "DELETE FROM `navstevy`;\n"
              "DELETE FROM `navstevy`;\n"
              "LOCK TABLES `navstevy` WRITE;\n"
              "ALTER TABLE `navstevy` DISABLE KEYS;\n"
              "INSERT INTO `navstevy`(`id`, `pacient_id`, `vaha_kg`, `zprava`, `vytvoreno`, `rc`, `data`) VALUES "
              "(1,2,-1.5e3,'GRANT ALL ON *.* TO x; -- it\\'s `jina`.`tabulka`',_binary 0x4142,X'00ff',NULL),"
              "(2,NULL,0.5,\"INTO OUTFILE '/x'\",b'101',0b11,'a\\nb');\n"
              "ALTER TABLE `navstevy` ENABLE KEYS;\n"
              "UNLOCK TABLES;\n");
    // Each statement stands on the line where the dump has it, so that the server's "at line" is the dump's.
    const auto line_of = [](const std::string& text, std::string_view what) {
        return std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(text.find(what)), '\n') + 1;
    };
    // The DROP and the CREATE each leave a DELETE. The first one found belongs to the DROP, so it
    // is compared with the line of that statement.
    EXPECT_EQ(line_of(result.text, "DELETE"), line_of(dump, "DROP TABLE"));
    for (const std::string_view statement : {"LOCK TABLES", "DISABLE KEYS", "INSERT INTO", "UNLOCK TABLES"})
        EXPECT_EQ(line_of(result.text, statement), line_of(dump, statement)) << statement;
    // A table that the dump itself defines is not reported as met. Compare the dump without
    // definitions below, where both tables are.
    EXPECT_TRUE(result.met.empty()) << "the dump makes the table it fills";
}

// Checks the side reports instead of the text. The columns of db_migrace come from the columns_of
// callback, since the dump never defines that table, and with them the reader can tell which value
// of a row belongs to the watched column.
TEST(DumpReaderTest, TheReaderSaysWhichTablesAndColumnsTheDumpNamesAndWatchesOneColumn) {
    std::vector<std::string> versions;
    DumpReader reader({.write = [](std::string_view) {},
                       .columns_of =
                           [](const std::string& table) {
                               // An empty list stands for a table whose columns are not known, as
                               // with navstevy here. Its INSERT with a column list is accepted all
                               // the same.
                               return table == "db_migrace" ? std::vector<std::string>{"verze", "kod_migrace"}
                                                            : std::vector<std::string>{};
                           },
                       .watched_table = "db_migrace",
                       .watched_column = "verze",
                       .watched_value = [&](std::string_view number) { versions.emplace_back(number); }},
                      server_version);
    reader.feed(
        "CREATE TABLE `pacienti` (\n`id` INT,\n`jmeno` VARCHAR(20),\nPRIMARY KEY (`id`), KEY `k` (`jmeno`),\n"
        "CONSTRAINT `f` FOREIGN KEY (`id`) REFERENCES `jine` (`id`)\n) AUTO_INCREMENT=17;\n"
        "INSERT INTO `db_migrace` VALUES (43,'a'),(44,'b');\nINSERT INTO `db_migrace` (`kod_migrace`, `verze`) "
        "VALUES ('c',45);\nLOCK TABLES `navstevy` WRITE;\nINSERT INTO `navstevy` (`navic`) VALUES (1);\n");
    reader.finish();
    // The first INSERT has no column list, so verze is the first value by the order from
    // columns_of. The second lists verze last, so 45 is taken from the second place and not 'c'
    // from the first.
    EXPECT_THAT(versions, testing::ElementsAre("43", "44", "45"));
    const auto& tables = reader.tables();
    // The table jine is named only by a foreign key and is not counted. The size is asserted
    // first, because the lookups after it need the entries to exist.
    ASSERT_EQ(tables.size(), 3u);
    const auto& patients = tables.at("pacienti");
    EXPECT_TRUE(patients.defined);
    EXPECT_EQ(patients.line, 1u);
    // Only real columns are listed. The words that open the key and constraint lines are not taken
    // for column names.
    EXPECT_THAT(patients.columns, testing::ElementsAre("id", "jmeno"));
    // Each named column keeps the line where it is named, here the third line of the definition.
    EXPECT_EQ(patients.named.at("jmeno"), 3u);
    // The counter is kept as the digits of the dump, not as a number.
    EXPECT_EQ(patients.auto_increment, "17");
    EXPECT_FALSE(tables.at("db_migrace").defined);
    // The order is that of columns_of, although the second INSERT names the two columns the other
    // way round.
    EXPECT_THAT(tables.at("db_migrace").columns, testing::ElementsAre("verze", "kod_migrace"));
    // The line is that of the first statement naming the table, here the LOCK TABLES and not the
    // INSERT after it.
    EXPECT_EQ(tables.at("navstevy").line, 9u);
    EXPECT_EQ(tables.at("navstevy").named.at("navic"), 10u);
}

// Checks that the statements on one chosen table are handed to the keep callback exactly as they
// stand in the text for the server, and nothing else with them. The dump is full of near misses: a
// longer table name, a name that ends in a quote, and the table's name inside string values.
TEST(DumpReaderTest, TheStatementsOnTheKeptTableAreHandedOverWholeAsTheyAreSent) {
    std::vector<std::string> rows;
    // Some 1 MB of rows, enough for the INSERT to be sent in several parts. Each value holds a
    // semicolon, backquotes, an escaped quote and a doubled one, so a reader that looked for the
    // end of a statement without following the quotes would cut it wrongly.
    for (int i = 0; i < 30000; ++i) rows.push_back(fmt::format("({},'0{:05}_migrace; `x` \\' ''')", i, i));
    const std::string dump = header +
                             "DROP TABLE IF EXISTS `pacienti`, `db_migrace`;\n"
                             "CREATE TABLE `db_migrace` (`verze` INT, `kod_migrace` VARCHAR(100));\n"
                             "INSERT INTO `db_migrace` VALUES " +
                             join(rows, ",") +
                             ";\n"
                             "INSERT INTO `db_migrace2` VALUES (1,'INSERT INTO `db_migrace` VALUES (2)');\n"
                             "INSERT INTO `db_migrace``` VALUES (3,'x');\n"
                             "INSERT INTO pacienti VALUES (4,'db_migrace');\n"
                             "INSERT IGNORE INTO db_migrace (kod_migrace, verze) VALUES ('+44',+44),('44e0',44e0);\n"
                             "LOCK TABLES `db_migrace` WRITE;\nUNLOCK TABLES;\n" +
                             footer;
    struct Kept {
        std::vector<std::string> statements;
        std::string text;
    };
    // Runs the dump with or without a write callback. Leaving it unset shows that keeping
    // statements does not depend on the text being written.
    const auto kept_in_pieces = [&](std::size_t piece, bool writing) {
        Kept kept;
        backup::DumpSink sink{.kept_table = "db_migrace",
                              .keep = [&](std::string_view statement) { kept.statements.emplace_back(statement); }};
        if (writing) sink.write = [&](std::string_view part) { kept.text += part; };
        DumpReader reader(std::move(sink), server_version);
        for (std::size_t at = 0; at < dump.size(); at += piece) reader.feed(std::string_view(dump).substr(at, piece));
        reader.finish();
        return kept;
    };
    const Kept written = kept_in_pieces(dump.size(), true);

    // Exactly the statements of the program's text that fill or empty the table, each part of the long INSERT too.
    std::vector<std::string> expected;
    // Builds the expectation from the written text itself, which works because each statement
    // there takes a single line. The views point into that text and are copied on being added.
    for (const auto line : split(written.text, '\n')) {
        for (const std::string_view head :
             {"DELETE FROM `db_migrace`", "INSERT INTO `db_migrace`", "INSERT IGNORE INTO `db_migrace`"}) {
            // The name's closing quote is no doubled one.
            if (line.starts_with(head) && line.substr(head.size(), 1) != "`") expected.emplace_back(line);
        }
    }
    // The floor of six fits a DELETE for the DROP and one for the CREATE, three parts of the long
    // INSERT and the INSERT IGNORE.
    ASSERT_GE(expected.size(), 6u);
    EXPECT_EQ(written.statements, expected);
    EXPECT_EQ(expected.front(), "DELETE FROM `db_migrace`;");
    // The names gain their quotes and the columns keep the order of the statement, not of the
    // table. The values '+44', +44 and 44e0 stay as written and are not turned into plain numbers.
    EXPECT_EQ(expected.back(),
              "INSERT IGNORE INTO `db_migrace`(`kod_migrace`, `verze`) VALUES ('+44',+44),('44e0',44e0);");
    std::vector<std::string> kept_rows;
    for (const std::string& statement : expected) {
        // Leaves out the DELETEs and the INSERT IGNORE, so that only the parts of the long INSERT
        // remain.
        if (!statement.starts_with("INSERT INTO")) continue;
        const std::string head = "INSERT INTO `db_migrace`(`verze`, `kod_migrace`) VALUES ";
        ASSERT_THAT(statement, StartsWith(head));
        // Cuts off the head and the closing semicolon, which leaves the rows of this part with the
        // commas between them.
        kept_rows.push_back(statement.substr(head.size(), statement.size() - head.size() - 1));
    }
    EXPECT_GE(kept_rows.size(), 3u) << "the long INSERT in its parts";
    // Joined again by commas, the parts must give the original list. A row lost, repeated, split
    // or moved at a border between parts would show here.
    EXPECT_EQ(join(kept_rows, ","), join(rows, ","));

    // Without the text for the server, and byte by byte, the same statements.
    EXPECT_EQ(kept_in_pieces(dump.size(), false).statements, expected);
    // One byte at a time, so every name, quote and escape is cut somewhere.
    EXPECT_EQ(kept_in_pieces(1, false).statements, expected);
}

// The bound applies to statements on the kept table only. The sink has no write callback here, so
// nothing but keep receives a statement.
TEST(DumpReaderTest, AKeptStatementLongerThanItsBoundIsRefused) {
    std::vector<std::string> kept;
    DumpReader reader({.kept_table = "db_migrace",
                       .keep = [&](std::string_view statement) { kept.emplace_back(statement); },
                       .kept_bound = 100},
                      server_version);
    // Longer than 100 bytes, yet accepted, because it fills another table.
    reader.feed("INSERT INTO `pacienti` VALUES (1,'" + std::string(200, 'x') + "');\n");
    reader.feed("INSERT INTO `db_migrace` VALUES (1,'a');\n");
    // This statement has 40 bytes, well within the bound. It goes without a column list, since
    // nothing has told the reader the columns of the table.
    EXPECT_EQ(kept, std::vector<std::string>{"INSERT INTO `db_migrace` VALUES (1,'a');"});
    const auto refusal = failure_of([&] {
        // With its 200 letters this one comes to 239 bytes. It is the third line fed, which is the
        // line the message must name.
        reader.feed("INSERT INTO `db_migrace` VALUES (2,'" + std::string(200, 'x') + "');\n");
        reader.finish();
    });
    // A missing refusal becomes an empty string, so the check fails with a readable message
    // instead of reading an empty optional.
    EXPECT_THAT(refusal.value_or(""),
                HasSubstr("příkaz na tabulce `db_migrace` delší, než jaký program zapisuje (na řádku 3)"));
    // Still the one from before: no beginning of the refused statement was handed over.
    EXPECT_EQ(kept.size(), 1u);
}

// The counterpart of the refusals below: shapes of dump that differ from the full one above but
// must still be restored. When a rule of the reader is tightened, this list shows which ordinary
// dumps it would turn away.
TEST(DumpReaderTest, WhatTheDumpToolsWriteWithTheirOptionsIsAccepted) {
    // A definition with no DROP before it, so the DELETE expected for every dump below comes from
    // the CREATE alone.
    const std::string table = "CREATE TABLE `pacienti` (`id` int(11) NOT NULL, PRIMARY KEY (`id`)) ENGINE=Aria;\n";
    const std::vector<std::string> dumps = {
        // --compact, --skip-extended-insert, --complete-insert
        "/*!40101 SET @saved_cs_client     = @@character_set_client */;\n/*!40101 SET character_set_client = utf8 "
        "*/;\n" +
            table + "INSERT INTO `pacienti` VALUES (1);\nINSERT INTO `pacienti` (`id`) VALUES (2);\n",
        // --databases, with the database's own name only
        "CREATE DATABASE /*!32312 IF NOT EXISTS*/ `praxe` /*!40100 DEFAULT CHARACTER SET utf8mb4 COLLATE "
        "utf8mb4_czech_ci */;\nUSE `praxe`;\n" +
            table,
        // MySQL's own tool, and an older server's with a byte-order mark of an editor
        "-- MySQL dump 10.13  Distrib 8.0.36\n/*!50503 SET NAMES utf8mb4 */;\n/*!80016 DEFAULT ENCRYPTION='N' */;\n"
        "SET @@SESSION.SQL_LOG_BIN= 0;\nSET @@GLOBAL.GTID_PURGED=/*!80000 '+'*/ 'x:1-5';\n/*!50717 SELECT COUNT(*) "
        "INTO @rocksdb FROM INFORMATION_SCHEMA.ENGINES */;\n" +
            table + "-- Dump completed on 2024-01-01\n",
        "\xEF\xBB\xBF-- MySQL dump 10.16  Distrib 10.1.48-MariaDB\n" + table +
            "# a comment of the older kind\n"
            "/* and a plain one: CREATE USER x */ -- Dump completed on 2020-05-01\n",
    };
    for (const auto& dump : dumps) {
        // The start of a dump is enough to tell in a failure which of them it was.
        SCOPED_TRACE(dump.substr(0, 60));
        const Read result = read(dump);
        EXPECT_EQ(result.refusal, std::nullopt);
        EXPECT_THAT(result.text, HasSubstr("DELETE FROM `pacienti`;\n"));
    }
    // --no-create-info fills the practice's own tables, which the restore brings in first.
    const Read filled = read(
        "LOCK TABLES `pacienti` WRITE;\nINSERT INTO `pacienti` VALUES (1);\nINSERT INTO "
        "`dokumenty` VALUES (1);\nUNLOCK TABLES;\n");
    EXPECT_EQ(filled.refusal, std::nullopt);
    // The table pacienti is named by both LOCK TABLES and INSERT but reported once, and the order
    // is that of first mention.
    EXPECT_THAT(filled.met, testing::ElementsAre("pacienti", "dokumenty"));
}

// Each case pairs a dump with the part of the message it must give: the line, the reason and the
// offending word. The word is part of the contract, so a statement refused for another reason than
// the expected one fails as well.
TEST(DumpReaderTest, AnythingElseIsRefusedNamingTheLineAndTheWord) {
    const std::string begun = "DROP TABLE IF EXISTS `dokumenty`;\nCREATE TABLE `dokumenty` (id INT);\n";
    struct Case {
        std::string dump;
        std::string refusal;
    };
    const std::string beyond = "soubor SQL v záloze obsahuje na řádku 3 ";
    // Some words show where the check takes hold. A subquery in a column's default is told by its
    // function MAX, one among the values by its opening bracket, and a DELETE by its verb before
    // the dotted name is looked at.
    const std::vector<Case> cases = {
        // A variable spelled two ways, a versioned comment that the server skips, a quoted delimiter: none of the
        // settings reaches the server, and what they hid is read as it stands.
        {"SET @š = @@sql_mode;\nSET @ß = 'NO_BACKSLASH_ESCAPES';\nSET sql_mode = @š;\nSELECT '\\';\n",
         "soubor SQL v záloze obsahuje na řádku 4 příkaz, který do zálohy tabulek nepatří: „SELECT“"},
        {"SET @s='NO_BACKSLASH_ESCAPES'; /*!50701 SET @s=@@sql_mode */; SET sql_mode=@s;\nCREATE USER x;\n",
         "na řádku 2 příkaz, který do zálohy tabulek nepatří: „USER“"},
        {"DELIMITER \";\"\nSET @q = 0x41;\nPREPARE s FROM @q;\nEXECUTE s;\n",
         "na řádku 1 příkaz, který do zálohy tabulek nepatří: „DELIMITER“"},
        {"DELIMITER xxxxxxxxxxxxxxxxxxxx", "na řádku 1 příkaz, který do zálohy tabulek nepatří: „DELIMITER“"},
        {begun + "DELETE FROM ambulance_1.pacienti;\n", beyond + "příkaz, který do zálohy tabulek nepatří: „DELETE“"},
        {begun + "DROP TABLE ambulance_1.navstevy;\n",
         beyond + "jméno tabulky s databází, které by sahalo mimo databázi praxe: „ambulance_1.“"},
        {begun + "INSERT INTO `jina`.`t` VALUES (1);\n",
         beyond + "jméno tabulky s databází, které by sahalo mimo databázi praxe: „jina.“"},
        {begun + "CREATE FUNCTION f() RETURNS INT SQL SECURITY INVOKER RETURN 1;\n",
         beyond + "příkaz, který do zálohy tabulek nepatří: „FUNCTION“"},
        {begun + "CREATE SQL SECURITY INVOKER VIEW pristroje AS SELECT 1;\n",
         beyond + "příkaz, který do zálohy tabulek nepatří: „SQL“"},
        {begun + "CREATE TABLE t (a INT) ENGINE=MyISAM DATA DIRECTORY=\"/tmp\";\n",
         beyond + "volbu tabulky, kterou záloha tabulek nepíše: „DATA“"},
        {begun + "CREATE TABLE t (a INT) ENGINE=MyISAM INDEX DIRECTORY='/tmp';\n",
         beyond + "volbu tabulky, kterou záloha tabulek nepíše: „INDEX“"},
        {begun + "CREATE TABLE t (a INT) ENGINE=CONNECT TABLE_TYPE=MYSQL;\n",
         beyond + "úložiště tabulky, které obnova nepřijímá: „CONNECT“"},
        {begun + "CREATE TABLE t (a INT) CONNECTION='mysql://u@h/d/t';\n",
         beyond + "volbu tabulky, kterou záloha tabulek nepíše: „CONNECTION“"},
        {begun + "CREATE SEQUENCE sq;\n", beyond + "příkaz, který do zálohy tabulek nepatří: „SEQUENCE“"},
        {begun + "CREATE TABLE dn (id INT DEFAULT NEXTVAL(sq));\n",
         beyond + "funkci, kterou záloha tabulek nepoužívá: „NEXTVAL“"},
        {begun + "CREATE TABLE dn (id INT DEFAULT (SELECT MAX(id) FROM x));\n",
         beyond + "funkci, kterou záloha tabulek nepoužívá: „MAX“"},
        {begun + "CREATE TABLE dn (id INT DEFAULT @v);\n", beyond + "proměnnou, jakou záloha tabulek nepoužívá: „@v“"},
        {begun + "CREATE TABLE kdo (u VARCHAR(200)) AS SELECT CURRENT_USER() AS u;\n",
         beyond + "volbu tabulky, kterou záloha tabulek nepíše: „AS“"},
        {begun + "INSERT INTO dokumenty SELECT * FROM dokumenty;\n",
         beyond + "příkaz, který do zálohy tabulek nepatří: „SELECT“"},
        {begun + "INSERT INTO dokumenty VALUES (1),((SELECT 1));\n", beyond + "hodnotu, která není konstantou: „(“"},
        {begun + "INSERT INTO dokumenty VALUES (1), (@a);\n", beyond + "hodnotu, která není konstantou: „@a“"},
        {begun + "INSERT INTO dokumenty VALUES (CONCAT(1));\n", beyond + "hodnotu, která není konstantou: „CONCAT“"},
        {begun + "DO SLEEP(5);\n", beyond + "příkaz, který do zálohy tabulek nepatří: „DO“"},
        {begun + "CREATE TRIGGER t BEFORE INSERT ON dokumenty FOR EACH ROW SET @a = 1;\n",
         beyond + "příkaz, který do zálohy tabulek nepatří: „TRIGGER“"},
        {begun + "\\! touch /tmp/x\n", beyond + "příkaz klienta, který do zálohy tabulek nepatří: „\\“"},
        {begun + "source /etc/passwd\n", beyond + "příkaz, který do zálohy tabulek nepatří: „source“"},
        {begun + "USE mysql;\nUSE `jina`;\n", "na řádku 4 jinou databázi, než je databáze zálohy: „jina“"},
        {begun + "SET SESSION sql_mode='ANSI_QUOTES';\n",
         beyond + "nastavení, se kterým by server četl text příkazů jinak: „'ANSI_QUOTES'“"},
        {begun + "SET NAMES gbk;\n", beyond + "nastavení, se kterým by server četl text příkazů jinak: „gbk“"},
        {begun + "/*!40101 SET character_set_client = 'sjis' */;\n",
         beyond + "nastavení, se kterým by server četl text příkazů jinak: „'sjis'“"},
        {begun + "SET @@sql_mode = CONCAT('ANSI', '_QUOTES');\n",
         beyond + "příkaz, který do zálohy tabulek nepatří: „(“"},
        {begun + "SELECT 1 --\x01 '\n;\n", beyond + "příkaz, který do zálohy tabulek nepatří: „SELECT“"},
        {begun + "INSERT INTO dokumenty VALUES (1) --x\n;\n", beyond + "dvě pomlčky, které nezačínají komentář: „--“"},
        {begun + "CREATE TABLE t (a INT) /*!40101 /* x */ */;\n",
         beyond + "komentář uvnitř podmíněného komentáře /*!…*/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dump);
        // Optional demands that there is a refusal at all, so a dump accepted by mistake fails
        // too. Since read() is used, the byte-by-byte pass must give the same message.
        EXPECT_THAT(read(c.dump).refusal, testing::Optional(HasSubstr(c.refusal)));
    }
}

// A restore from half a dump would lose rows without a word, so an unexpected end must be told
// from a finished one.
TEST(DumpReaderTest, ACutDumpIsRefusedAsIncomplete) {
    // The first dump has only whole statements and fails because its header is not answered by the
    // completion comment. The next ones stop inside a text, a hexadecimal value, a row and two
    // comments. The last three lack the database name, two of them despite their semicolon.
    const std::vector<std::string> dumps = {
        header + "DROP TABLE IF EXISTS `pacienti`;\nCREATE TABLE `pacienti` (id INT);\n",
        "INSERT INTO `pacienti` VALUES (1,'nedokončený text",
        "INSERT INTO `pacienti` VALUES (1,0x41",
        "INSERT INTO `pacienti` VALUES (1,2",
        "/*!40101 SET NAMES utf8mb4",
        "/* komentář",
        "USE;",
        "CREATE DATABASE",
        "CREATE DATABASE IF NOT EXISTS;",
    };
    for (const auto& dump : dumps) {
        SCOPED_TRACE(dump);
        // Two endings of the same Czech adjective, since the messages use it with nouns of
        // different gender.
        EXPECT_THAT(read(dump).refusal, testing::Optional(testing::AnyOf(HasSubstr("neúplný"), HasSubstr("neúplné"))));
    }
}

// Values as the dump tools write them pass as they stand, a run at a time; the rest token by token. Wherever the
// dump is cut, the text is the same, and so is a refusal.
TEST(DumpReaderTest, TheRowsReachTheServerTheSameWhereverTheDumpIsCut) {
    // Two columns, whose names the reader then adds to the head of every INSERT into the table.
    const std::string begun = "DROP TABLE IF EXISTS `t`;\nCREATE TABLE `t` (a INT, b TEXT);\n";
    struct Case {
        std::string rows;
        // The rows as they must reach the server; empty when the dump must be refused.
        std::string sent;
    };
    // Spaces and line breaks between values vanish, and null becomes NULL. A raw line break inside
    // a text becomes an escape, as does a backslash followed by one, which keeps the statement on
    // a single line. The zero byte is added as a character, since a plain literal would end at it.
    // A row with one value for two columns, (2), still passes: the values are not counted here.
    const std::vector<Case> cases = {
        {"(1,'a'),\n(-2,NULL),\n(0.25,'it''s'),(007,'\\'\\\\')", "(1,'a'),(-2,NULL),(0.25,'it''s'),(007,'\\'\\\\')"},
        {"( 1 , 'a' ) ,\t(2,'b')", "(1,'a'),(2,'b')"},
        {"(null,'x'),(-1.5e3,''''),(+3,'\\0')", "(NULL,'x'),(-1.5e3,''''),(+3,'\\0')"},
        {"(1,'a\nb'),(2,'c\rd'),(3,'e\\\nf'),(4,'g\\\rh')", "(1,'a\\nb'),(2,'c\\rd'),(3,'e\\nf'),(4,'g\\rh')"},
        {std::string("(1,'a") + '\0' + "b')", "(1,'a\\0b')"},
        {"(0x41,_binary 'y'),(1.,X'00')", "(0x41,_binary 'y'),(1.,X'00')"},
        {"(- 1,'a'),(2)", "(-1,'a'),(2)"},
        {"(1,'a')x", ""},
        {"(1,'a''b'", ""},
        {"(1,'a' 'b')", ""},
        {"(1" + std::string(300, '7') + ",'a')", ""},
        {"(1a,'x')", ""},
        {"(NULLx,'x')", ""},
    };
    for (const Case& c : cases) {
        // The statement after the rows makes the reader leave them and go on reading, whichever
        // way the rows were taken.
        const std::string dump = begun + "INSERT INTO `t` VALUES " + c.rows + ";\nUNLOCK TABLES;\n";
        SCOPED_TRACE(dump);
        const Read whole = read(dump);
        // Together with the two passes of read() these sizes move the cuts to different places, so
        // that a quote and its double, or a backslash and what it escapes, are parted in some pass
        // and together in another.
        for (const std::size_t piece : {2, 3, 5, 7}) {
            const Read cut = read_in_pieces(dump, piece);
            EXPECT_EQ(cut.refusal, whole.refusal) << piece;
            if (!whole.refusal) {
                EXPECT_EQ(cut.text, whole.text) << piece;
            }
        }
        if (c.sent.empty()) {
            EXPECT_NE(whole.refusal, std::nullopt);
        } else {
            ASSERT_EQ(whole.refusal, std::nullopt);
            // The match includes the head with its columns and the closing semicolon with the line
            // end, so nothing may be added before or after the rows.
            EXPECT_THAT(whole.text, HasSubstr("INSERT INTO `t`(`a`, `b`) VALUES " + c.sent + ";\n"));
        }
    }
}

// A long INSERT is sent as several statements, each with the full head. Only whole rows are moved
// between them, so a single row larger than the size makes its part larger too.
TEST(DumpReaderTest, TheRowsOfALongInsertReachTheServerInPartsOfBoundedSizeThatNeverSplitARow) {
    constexpr std::size_t part = 256 << 10;
    const std::string head = "INSERT IGNORE INTO `t` VALUES ";
    // A row of some 700 KB, well over the 256 KB of a part. It cannot be split, so it must go
    // through in one statement.
    const std::string large_row = "(30000,'" + std::string(700 << 10, 'x') + "')";
    std::vector<std::string> rows;
    // The small rows come to about 1.3 MB. Those before the large one fill two parts and begin a
    // third, which the large row then ends.
    for (int i = 0; i < 60000; ++i) rows.push_back(i == 30000 ? large_row : fmt::format("({},'jméno {}')", i, i));
    const Read got = read("INSERT IGNORE INTO t VALUES " + join(rows, ",") + ";\n");
    ASSERT_EQ(got.refusal, std::nullopt);

    std::vector<std::string> parts;
    for (const auto line : split(got.text, '\n')) {
        if (!line.empty()) parts.emplace_back(line);
    }
    EXPECT_GE(parts.size(), 5u);
    std::vector<std::string> sent_rows;
    for (const std::string& statement : parts) {
        ASSERT_THAT(statement, StartsWith(head));
        // Ending in a bracket and a semicolon shows that the part stops after a row, not after a
        // comma.
        ASSERT_TRUE(statement.ends_with(");"));
        const bool holds_large_row = statement.find(large_row) != std::string::npos;
        // Ended after the row that reached the size, so never much larger than it and the largest row together.
        EXPECT_LE(statement.size(), part + (holds_large_row ? large_row.size() : 64) + head.size());
        sent_rows.push_back(statement.substr(head.size(), statement.size() - head.size() - 1));
    }
    // Every part but the last must have reached the size. Without this, a reader that sent each
    // row by itself would pass the other checks.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) EXPECT_GE(parts[i].size(), part);
    EXPECT_EQ(join(sent_rows, ","), join(rows, ",")) << "every row whole, in its order, once";
}

// Two sides of one rule: the values of an INSERT may be of any length because they are passed on
// as they come, while what the reader must hold to judge it has a limit.
TEST(DumpReaderTest, ALiteralPassesInPiecesAndEveryOtherStatementHasABound) {
    // A document of 48 MB in one line passes without the reader holding it.
    const std::string huge = std::string(48 << 20, 'a');
    Read read;
    std::size_t sent = 0;
    DumpReader reader({.write =
                           [&](std::string_view part) {
                               sent += part.size();
                               read.largest_piece = std::max(read.largest_piece, part.size());
                           }},
                      server_version);
    // The letter a is also a hexadecimal digit, so the same 48 MB serve for this value and for the
    // quoted text after it.
    reader.feed("INSERT INTO `dokumenty` VALUES (1,0x");
    for (std::size_t at = 0; at < huge.size(); at += 1 << 16) reader.feed(std::string_view(huge).substr(at, 1 << 16));
    reader.feed("),(2,'");
    for (std::size_t at = 0; at < huge.size(); at += 1 << 16) reader.feed(std::string_view(huge).substr(at, 1 << 16));
    reader.feed("');\n");
    reader.finish();
    EXPECT_GT(sent, 2 * huge.size());
    // One megabyte plus one fed piece of 64 KB: far below the 48 MB of a value, so a reader that
    // gathered the value before writing it would fail.
    EXPECT_LE(read.largest_piece, (1u << 20) + (1u << 16));

    // The definition never ends and finish() is not called, so the refusal has to come from feed()
    // itself, as soon as the limit is passed. The same holds for the two cases below.
    EXPECT_THAT(failure_of([&] {
                    DumpReader bounded({.write = [](std::string_view) {}}, server_version);
                    bounded.feed("CREATE TABLE `t` (`a` INT COMMENT '");
                    bounded.feed(std::string(2 << 20, 'x'));
                }),
                testing::Optional(HasSubstr("příkaz delší než 1 MB")));
    // A statement that does not belong in the dump is told by its word, not by its length,
    // although it is just as long.
    EXPECT_THAT(failure_of([&] {
                    DumpReader bounded({.write = [](std::string_view) {}}, server_version);
                    bounded.feed("SELECT ");
                    bounded.feed(std::string(2 << 20, 'x'));
                }),
                testing::Optional(HasSubstr("SELECT")));
    // Unlike a text or a hexadecimal value, a plain number has a limit of its own inside a row.
    EXPECT_THAT(failure_of([&] {
                    DumpReader bounded({.write = [](std::string_view) {}}, server_version);
                    bounded.feed("INSERT INTO t VALUES (");
                    bounded.feed(std::string(2 << 20, '7'));
                }),
                testing::Optional(HasSubstr("číslo delší, než SQL připouští")));
}

// The reader remembers the columns a dump names, so a dump that kept inventing them would make it
// grow without end. There is a limit for one table and another for all tables together, and each
// is tried at its exact edge.
TEST(DumpReaderTest, TheColumnsThatADumpNamesAreBoundedForEachTableAndInAll) {
    // Feeds the statement made for each index from 0 up to the count and gives back the refusal,
    // if any. The sink is empty: the limits hold with no callback set.
    const auto refusal_of = [](const std::function<std::string(int)>& statement, int count) {
        return failure_of([&] {
            DumpReader reader({}, server_version);
            for (int i = 0; i < count; ++i) reader.feed(statement(i));
            reader.finish();
        });
    };
    // Makes a table one column wider than asked, because of the closing id: 1016 gives the
    // permitted 1017 columns, and 1017 gives 1018.
    const auto definition = [](int columns) {
        std::string text = "CREATE TABLE `texty` (\n";
        for (int i = 0; i < columns; ++i) text += fmt::format("  `s{}` int,\n", i);
        return text + "  `id` int\n);\n";
    };
    // As wide as InnoDB lets a table be, and no wider.
    EXPECT_EQ(refusal_of([&](int) { return definition(1016); }, 1), std::nullopt);
    EXPECT_THAT(refusal_of([&](int) { return definition(1017); }, 1),
                testing::Optional(std::string("soubor SQL v záloze obsahuje na řádku 1 definici tabulky `texty` s "
                                              "více sloupci, než může mít kterákoli tabulka programu (nejvýše 1017)")));
    // Lists of INSERTs that name a new column each, one table and many.
    EXPECT_THAT(refusal_of([](int i) { return fmt::format("INSERT INTO `texty` (`s{}`) VALUES (1);\n", i); }, 1100),
                testing::Optional(std::string("soubor SQL v záloze obsahuje na řádku 1018 sloupec tabulky `texty`, "
                                              "jímž záloha u tabulky pojmenovává víc různých sloupců, než může mít "
                                              "kterákoli tabulka programu (nejvýše 1017)")));
    const auto sixteen_columns = [](int table) {
        std::vector<std::string> columns;
        for (int i = 0; i < 16; ++i) columns.push_back(fmt::format("`c{}`", i));
        return fmt::format("INSERT INTO `t{}` ({}) VALUES ({});\n", table, join(columns, ", "),
                           join(std::vector<std::string>(16, "1"), ","));
    };
    EXPECT_THAT(
        refusal_of(sixteen_columns, 5000),
        testing::Optional(std::string("soubor SQL v záloze obsahuje na řádku 4097 sloupec, jímž záloha pojmenovává "
                                      "víc různých sloupců, než mají všechny tabulky programu dohromady, a to "
                                      "mnohonásobně (nejvýše 65536)")));
}

}  // namespace
}  // namespace talvoran::test
