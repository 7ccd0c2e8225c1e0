#include "features/backup/dump_screening.h"

#include <gmock/gmock.h>

namespace talvoran::test {
namespace {

using backup::DumpScreening;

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

}  // namespace
}  // namespace talvoran::test
