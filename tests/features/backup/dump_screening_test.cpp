#include "features/backup/dump_screening.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace talvoran::test {
namespace {

using backup::DumpScreening;
using testing::StartsWith;

/// Whole, and again byte by byte, which must read the same.
std::optional<std::string> screened(const std::string& dump) {
    DumpScreening whole;
    whole.feed(dump);
    DumpScreening in_bytes;
    for (const char c : dump) in_bytes.feed(std::string_view(&c, 1));
    const auto refusal = whole.refusal();
    EXPECT_EQ(in_bytes.refusal(), refusal) << dump;
    return refusal;
}

// What the dump tools write, today's and those of older servers.
const std::string header = R"(/*M!999999\- enable the sandbox mode */ 
-- MariaDB dump 10.19  Distrib 10.11.19-MariaDB, for debian-linux-gnu (x86_64)
/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET NAMES utf8mb4 */;
/*!40103 SET TIME_ZONE='+00:00' */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;
/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;
/*M!100616 SET @OLD_NOTE_VERBOSITY=@@NOTE_VERBOSITY, NOTE_VERBOSITY=0 */;
)";

TEST(DumpScreeningTest, TheStatementsOfDumpsOfTablesPass) {
    const std::vector<std::string> dumps = {
        header + R"(
--
-- Table structure for table `navstevy`
--

DROP TABLE IF EXISTS `navstevy`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
CREATE TABLE `navstevy` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `pacient_id` int(10) unsigned DEFAULT NULL,
  `vaha_kg` decimal(5,1) DEFAULT 72.5,
  `vytvoreno` datetime NOT NULL DEFAULT current_timestamp(),
  PRIMARY KEY (`id`),
  CONSTRAINT `fk_navstevy_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB AUTO_INCREMENT=5 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;
LOCK TABLES `navstevy` WRITE;
/*!40000 ALTER TABLE `navstevy` DISABLE KEYS */;
INSERT INTO `navstevy` VALUES (1,2,-1.5e3,'2026-01-02 10:00:00'),(2,NULL,0.5,'GRANT ALL ON *.* TO x; USE mysql'),
(3,1,NULL,'it\'s `jina`.`tabulka` -- not a comment'),(4,1,NULL,_binary 0x4142),(5,1,NULL,"INTO OUTFILE '/x'");
/*!40000 ALTER TABLE `navstevy` ENABLE KEYS */;
UNLOCK TABLES;
/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;
-- Dump completed on 2026-01-02 10:00:00
)",
        // An older server's dump tool, and a byte-order mark of an editor.
        "\xEF\xBB\xBF"
        R"(-- MySQL dump 10.16  Distrib 10.1.48-MariaDB, for Win64 (AMD64)
/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;
DROP TABLE IF EXISTS `pacienti`;
CREATE TABLE `pacienti` (`id` int(10) unsigned NOT NULL) ENGINE=InnoDB DEFAULT CHARSET=utf8;
LOCK TABLES `pacienti` WRITE;
INSERT INTO `pacienti` VALUES (1);
UNLOCK TABLES;
CREATE SEQUENCE `cisla` start with 1 minvalue 1 maxvalue 9223372036854775806 increment by 1 cache 1000 nocycle ENGINE=InnoDB;
SELECT SETVAL(`cisla`, 1, 0);
# a comment of the older kind: GRANT ALL
/* and a plain one: CREATE USER x */
DELIMITER ;;
SET @a = 1;;
DELIMITER ;
SELECT 1\g
-- Dump completed on 2020-05-01 10:00:00
)",
    };
    for (const auto& dump : dumps) EXPECT_EQ(screened(dump), std::nullopt);
}

TEST(DumpScreeningTest, WhatReachesBeyondThePracticesTablesIsRefusedWhereItBegins) {
    struct Case {
        std::string statement;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"SELECT 'echo' INTO OUTFILE '/home/a/.bashrc_x'", "SELECT 'echo' INTO OUTFILE '/home/a/.bashrc_x'"},
        {"SELECT 1 INTO DUMPFILE '/tmp/x'", "SELECT 1 INTO DUMPFILE '/tmp/x'"},
        {"LOAD DATA INFILE '/etc/passwd' INTO TABLE pacienti", "LOAD DATA INFILE '/etc/passwd' INTO TABLE pacienti"},
        {"SELECT LOAD_FILE('/etc/passwd')", "SELECT LOAD_FILE('/etc/passwd')"},
        {"CREATE USER 'intruder'@'%' IDENTIFIED BY 'x'", "CREATE USER 'intruder'@'%' IDENTIFIED BY 'x'"},
        {"GRANT ALL PRIVILEGES ON *.* TO 'intruder'@'%'", "GRANT ALL PRIVILEGES ON *.* TO 'intruder'@'%'"},
        {"REVOKE ALL ON *.* FROM talvoran", "REVOKE ALL ON *.* FROM talvoran"},
        {"SET PASSWORD FOR root = PASSWORD('x')", "SET PASSWORD FOR root = PASSWORD('x')"},
        {"drop user talvoran", "drop user talvoran"},
        {"CREATE DATABASE other", "CREATE DATABASE other"},
        {"CREATE SCHEMA IF NOT EXISTS other", "CREATE SCHEMA IF NOT EXISTS other"},
        {"DROP DATABASE mysql", "DROP DATABASE mysql"},
        {"USE mysql", "USE mysql"},
        {"INSERT INTO mysql.global_priv VALUES ('%', 'x', '{}')",
         "INSERT INTO mysql.global_priv VALUES ('%', 'x', '{}')"},
        {"DELETE FROM `mysql` . `db`", "DELETE FROM `mysql` . `db`"},
        {"SET GLOBAL general_log_file = '/tmp/x'", "SET GLOBAL general_log_file = '/tmp/x'"},
        {"SET @@global.general_log = 1", "SET @@global.general_log = 1"},
        {"/*!50003 CREATE*/ /*!50020 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER t BEFORE INSERT ON x FOR EACH "
         "ROW SET NEW.a = 1 */",
         "CREATE DEFINER=`root`@`localhost` TRIGGER t BEFORE INSERT ON x FOR EACH ROW SE…"},
        {"CREATE TABLE t (id INT) ENGINE=CONNECT TABLE_TYPE=CSV FILE_NAME='/etc/passwd'",
         "CREATE TABLE t (id INT) ENGINE=CONNECT TABLE_TYPE=CSV FILE_NAME='/etc/passwd'"},
        {"CREATE TABLE t (id INT) DATA DIRECTORY='/tmp'", "CREATE TABLE t (id INT) DATA DIRECTORY='/tmp'"},
        {"PREPARE s FROM 'SELECT 1'", "PREPARE s FROM 'SELECT 1'"},
        {"INSTALL SONAME 'ha_connect'", "INSTALL SONAME 'ha_connect'"},
        {"source /etc/passwd", "source /etc/passwd"},
        {"\\r other", "\\r other"},
        {"/*!999999 \\r other */", "\\r"},
        {"SELECT 'x' /*!99999 INTO OUTFILE '/tmp/x' */", "SELECT 'x' INTO OUTFILE '/tmp/x'"},
        {"CREATE USER '" + std::string(200, 'a') + "'", "CREATE USER '" + std::string(66, 'a') + "…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(screened(header + "DROP TABLE IF EXISTS `t`;\n" + c.statement + ";\nSELECT 1;\n"),
                  "řádek 10: " + c.shown);
    }
    EXPECT_EQ(screened("SELECT 1;\nDELIMITER\nSELECT 2;\n"), "řádek 2: DELIMITER");
}

TEST(DumpScreeningTest, KnowsTheTablesThatTheDumpMakesAnew) {
    const std::string dump = header + R"(
DROP TABLE IF EXISTS `pacienti`;
CREATE TABLE `pacienti` (`id` int, `nazev` varchar(20) DEFAULT 'x;y');
create or replace table Navstevy (id INT);
CREATE TABLE IF NOT EXISTS `pracoviste` (id INT);
CREATE TEMPORARY TABLE `pomocna` (id INT);
CREATE TABLE `divné``jméno ` (id INT);
UPDATE `uzivatele` SET cele_jmeno = 'CREATE TABLE x';
INSERT INTO `pacienti` VALUES (1, 'CREATE TABLE y (id INT)');
-- CREATE TABLE v_komentari (id INT);
)";
    for (const std::size_t piece : {dump.size(), std::size_t{1}, std::size_t{7}}) {
        SCOPED_TRACE(piece);
        DumpScreening screening;
        for (std::size_t at = 0; at < dump.size(); at += piece)
            screening.feed(std::string_view(dump).substr(at, piece));
        EXPECT_EQ(screening.refusal(), std::nullopt);
        EXPECT_THAT(screening.created_tables(), testing::ElementsAre("pacienti", "Navstevy", "divné`jméno "));
    }
}

/// Why and where the dump is refused, or "" when it may run.
std::string refused(const std::string& dump) {
    DumpScreening screening;
    screening.feed(dump);
    const auto refusal = screening.refusal();
    EXPECT_EQ(screened(dump), refusal) << "read the same byte by byte";
    return refusal ? fmt::format("{} ({})", screening.refused_because(), *refusal) : "";
}

const std::string changes_reading = "příkaz, který mění, jak server čte text příkazů";

TEST(DumpScreeningTest, WhatMakesTheServerReadQuotesOrBackslashesOtherwiseIsRefused) {
    const std::vector<std::string> statements = {
        // The settings that turn quotes into names or backslashes into plain characters, in all their spellings.
        "SET SESSION sql_mode='NO_BACKSLASH_ESCAPES'",
        "SET sql_mode = 'ANSI_QUOTES'",
        "set Sql_Mode=\"ansi_quotes\"",
        "SET @@sql_mode = 'STRICT_TRANS_TABLES,ANSI_QUOTES'",
        "SET @@session.sql_mode := 'ANSI'",
        "SET @@SESSION . sql_mode = 'ORACLE'",
        "SET LOCAL sql_mode='MSSQL'",
        "SET @@local.sql_mode='DB2'",
        "/*!40101 SET SQL_MODE='POSTGRESQL' */",
        "/*M!100000 SET SESSION sql_mode = 'MAXDB' */",
        "SET `sql_mode` = 'ANSI_QUOTES'",
        "SET @a = 1, sql_mode = 'NO_BACKSLASH_ESCAPES'",
        "SET STATEMENT sql_mode = 'ANSI_QUOTES' FOR SELECT \"a\".\"b\"",
        "SET sql_mode = ANSI_QUOTES",
        // Values built otherwise than of one plain literal.
        "SET sql_mode = CONCAT('ANSI', '_QUOTES')",
        "SET sql_mode = 'ANSI' '_QUOTES'",
        "SET sql_mode = ('ANSI_QUOTES')",
        "SET sql_mode = 4",
        "SET sql_mode = 0x414E53495F51554F544553",
        "SET sql_mode = X'414E53495F51554F544553'",
        "SET sql_mode = _latin1'ANSI_QUOTES'",
        "SET sql_mode = '\\ANSI_QUOTES'",
        "SET sql_mode = 'ANSI_QUOTES' COLLATE utf8mb4_bin",
        "SET sql_mode = DEFAULT",
        "SET sql_mode = @m",
        "SET sql_mode = IF(1, 'ANSI_QUOTES', '')",
        "SET sql_mode = (SELECT 'ANSI_QUOTES')",
        "SET sql_mode = 'ANSI_QUOTES' | 0",
        // The client's character set, in which a byte after a letter's first can be read as a backslash.
        "SET NAMES gbk",
        "SET NAMES 'big5' COLLATE 'big5_chinese_ci'",
        "SET CHARACTER SET sjis",
        "SET a = 1, CHARSET 'cp932'",
        "SET character_set_client = gbk",
        "SET @@session.character_set_client = 'sjis'",
        "SET character_set_client = @x",
        // A quoted text after "@@session." is the setting's name to the server.
        "SET @@session.'sql_mode' = 'ANSI_QUOTES'",
        "SET @@local . \"sql_mode\" = 'ANSI'",
        "SET @@SESSION/**/.'character_set_client' = gbk",
    };
    for (const auto& statement : statements) {
        SCOPED_TRACE(statement);
        EXPECT_THAT(refused(header + "SELECT 1;\n" + statement + ";\nSELECT 2;\n"),
                    StartsWith(changes_reading + " (řádek 10: "));
    }

    // A variable holds the session's own setting only until anything else is done with it.
    for (const std::string& change :
         {std::string("SET @OLD_SQL_MODE = 'ANSI_QUOTES'"), std::string("SELECT 'ANSI_QUOTES' INTO @old_sql_mode"),
          std::string("SELECT @OLD_SQL_MODE := 'ANSI_QUOTES'"), std::string("SET @OLD_SQL_MODE = @@sql_mode + 4"),
          std::string("SET @'OLD_SQL_MODE' = 'ANSI_QUOTES'"), std::string("SELECT 'ANSI' INTO @`old_sql_mode`")}) {
        SCOPED_TRACE(change);
        EXPECT_EQ(refused(header + change + ";\n/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n"),
                  changes_reading + " (řádek 10: SET SQL_MODE=@OLD_SQL_MODE)");
    }

    // The payloads of a review: the rest of the dump would have been read as one string, or "…" as no name.
    const std::string escapes =
        "SET SESSION sql_mode='NO_BACKSLASH_ESCAPES';\nSELECT '\\';\nCREATE USER vetrelec@\"%\" IDENTIFIED BY "
        "\"heslo\";\nGRANT ALL PRIVILEGES ON *.* TO vetrelec@\"%\" WITH GRANT OPTION;\nSELECT \"ven\" INTO OUTFILE "
        "\"/tmp/ven\";\nSELECT 'x'; -- '\n";
    EXPECT_EQ(refused(escapes), changes_reading + " (řádek 1: SET SESSION sql_mode='NO_BACKSLASH_ESCAPES')");
    const std::string quotes =
        "SET SESSION sql_mode='ANSI_QUOTES';\nCREATE TABLE \"ukradeno\" AS SELECT * FROM "
        "\"other_db\".\"pacienti\";\nDELETE FROM \"other_db\".\"pacienti\";\n";
    EXPECT_EQ(refused(quotes), changes_reading + " (řádek 1: SET SESSION sql_mode='ANSI_QUOTES')");
    EXPECT_EQ(refused("DELETE FROM 1jina.pacienti;\n"),
              "příkaz, který by zasáhl mimo databázi praxe (řádek 1: DELETE FROM 1jina.pacienti)");
}

TEST(DumpScreeningTest, AVersionedCommentStandsAsAWholeStatementSinceAnotherServerSkipsIt) {
    // Each reads harmlessly where the comment runs, and otherwise where the server is older and skips it.
    const std::vector<std::string> statements = {
        "SELECT 1 /*!110000 ' */; CREATE TABLE ukradeno AS SELECT * FROM jina.pacienti; SELECT ' */",
        "CREATE TABLE ukradeno AS SELECT * FROM jina /*!110000 + */ . pacienti",
        "SET sql_mode = /*M!110000 '', @x = */ 'ANSI_QUOTES'",
        "SET @x = 1, /*!110000 @y = 2 */ NAMES gbk",
        "/*!40101 SELECT 1 /*!110000 , 2 */ */",
        "/*!999999 ' */ SELECT 1, '; GRANT ALL ON *.* TO x; SELECT '",
    };
    for (const auto& statement : statements) {
        SCOPED_TRACE(statement);
        EXPECT_THAT(refused(header + "SELECT 1;\n" + statement + ";\nSELECT 2;\n"),
                    StartsWith("podmíněný komentář /*!…*/ uprostřed příkazu, který servery různých verzí čtou různě "
                               "(řádek 10: "));
    }
    EXPECT_EQ(refused(header + "/*!40000 ALTER TABLE `t` DISABLE KEYS */ /* a comment */ -- and another\n;\n"), "");
}

TEST(DumpScreeningTest, TwoDashesBeforeAControlCharacterAreRefusedSinceOnlyTheServerReadsThemAsAComment) {
    for (const char control : {'\x01', '\x1F', '\x7F'}) {
        SCOPED_TRACE(static_cast<int>(control));
        EXPECT_THAT(refused(header + "SELECT 1 --" + control +
                            " '\n; CREATE TABLE ukradeno AS SELECT * FROM jina.pacienti; SELECT '\n;\n"),
                    StartsWith("dvě pomlčky s řídicím znakem, které server čte jako začátek komentáře a klient ne "
                               "(řádek 9: SELECT 1 -"));
    }
    EXPECT_EQ(refused(header + "SELECT 1 --\t' a comment\n;\nSELECT 2 --\f'\n;\nSELECT 3 - -1;\n"), "");
}

TEST(DumpScreeningTest, SettingsThatKeepTheTextAsItIsReadPass) {
    const std::vector<std::string> statements = {
        "SET sql_mode = ''",
        "SET SESSION sql_mode = 'STRICT_TRANS_TABLES,no_zero_date, ERROR_FOR_DIVISION_BY_ZERO'",
        "SET @@sql_mode := \"TRADITIONAL\"",
        "SET @saved = @@sql_mode, sql_mode = 'NO_AUTO_VALUE_ON_ZERO'; SET sql_mode = @saved",
        "SET sql_mode = @@session.sql_mode",
        "SET NAMES utf8mb4 COLLATE utf8mb4_czech_ci",
        "SET NAMES 'latin2'",
        "SET CHARACTER SET cp1250",
        "SELECT @@sql_mode, @@character_set_client",
        "CREATE TABLE `nastaveni` (`sql_mode` varchar(100) CHARACTER SET utf8mb4, names INT) DEFAULT CHARSET=utf8mb4",
        "INSERT INTO `nastaveni` VALUES ('ANSI_QUOTES', 1)",
    };
    for (const auto& statement : statements) {
        SCOPED_TRACE(statement);
        EXPECT_EQ(refused(header + statement + ";\n/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n"), "");
    }
}

TEST(DumpScreeningTest, AWordOrDelimiterLongerThanSqlAllowsIsRefusedWithoutBeingKept) {
    const std::string long_word = "slovo delší než 64 znaků, jaké SQL nepřipouští";
    const std::string many(1 << 20, 'x');
    EXPECT_EQ(refused("SELECT " + many + ";\n"), long_word + " (řádek 1: SELECT " + std::string(64, 'x') + "…)");
    EXPECT_THAT(refused("SELECT 1;\nSELECT @@" + many), StartsWith(long_word + " (řádek 2: SELECT @@xxx"));
    EXPECT_THAT(refused("SELECT " + std::string(1 << 20, '@')), StartsWith(long_word + " (řádek 1: SELECT @@@"));
    EXPECT_THAT(refused("SELECT 1" + many), StartsWith(long_word + " (řádek 1: SELECT 1xxx"));
    EXPECT_THAT(refused("SELECT " + std::string(65, 'a') + ";"), StartsWith(long_word));
    EXPECT_THAT(refused("SELECT č" + std::string(64, 'a') + ";"), StartsWith(long_word));
    EXPECT_EQ(refused("SELECT " + std::string(64, 'a') + ", `" + many + "`;"), "");
    EXPECT_EQ(refused("DELIMITER " + many + "\nSELECT 1\n"),
              "oddělovač příkazů (DELIMITER) delší než 16 znaků (řádek 1: DELIMITER xxxxxxxxxxxxxxxxx)");
    EXPECT_EQ(refused("DELIMITER ;;;;;;;;;;;;;;;; a\nSELECT 1;;;;;;;;;;;;;;;;\n"), "");

    // Numbers are read and not kept: a document's bytes in hex, written on one line.
    std::string hex = "INSERT INTO `dokumenty` VALUES (1,0x";
    for (int i = 0; i < (8 << 20); ++i) hex += "0123456789ABCDEF"[i % 16];
    EXPECT_EQ(refused(hex + ",-1.5e3,1e+5,0b101);\n"), "");
}

}  // namespace
}  // namespace talvoran::test
