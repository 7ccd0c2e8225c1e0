/*M!999999\- enable the sandbox mode */ 
-- MariaDB dump 10.19  Distrib 10.11.19-MariaDB, for debian-linux-gnu (x86_64)
--
-- Host: 127.0.0.1    Database: praxe_2
-- ------------------------------------------------------
-- Server version	10.11.19-MariaDB-0+deb12u1

/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;
/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;
/*!40101 SET NAMES utf8mb4 */;
/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;
/*!40103 SET TIME_ZONE='+00:00' */;
/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;
/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;
/*!40111 SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0 */;

--
-- Table structure for table `adresy_posouzeni_zs`
--

DROP TABLE IF EXISTS `adresy_posouzeni_zs`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `adresy_posouzeni_zs` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `popis` varchar(150) NOT NULL,
  `adresa` text NOT NULL,
  `poradi` int(11) NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`),
  KEY `idx_adresy_posouzeni_zs_popis` (`popis`)
) ENGINE=InnoDB AUTO_INCREMENT=3 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `adresy_posouzeni_zs`
--

LOCK TABLES `adresy_posouzeni_zs` WRITE;
/*!40000 ALTER TABLE `adresy_posouzeni_zs` DISABLE KEYS */;
/*!40000 ALTER TABLE `adresy_posouzeni_zs` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `ambulantni_vykony`
--

DROP TABLE IF EXISTS `ambulantni_vykony`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `ambulantni_vykony` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `navsteva_id` bigint(20) unsigned DEFAULT NULL,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `pracoviste_id` int(10) unsigned NOT NULL DEFAULT 1,
  `pojistovna_kod` varchar(4) NOT NULL DEFAULT '111',
  `datum` date DEFAULT NULL,
  `kod_vykonu` varchar(5) NOT NULL,
  `pocet` int(11) NOT NULL DEFAULT 1,
  `vedlejsi_odbornost` varchar(3) DEFAULT NULL,
  `vedlejsi_diagnoza` varchar(10) DEFAULT NULL,
  `nahrada_kod` varchar(5) DEFAULT NULL,
  `kvadrant` varchar(5) DEFAULT NULL,
  `zub` varchar(5) DEFAULT NULL,
  `uctovat_pojistovne` tinyint(1) NOT NULL DEFAULT 1,
  `stav_vyuctovani` varchar(5) DEFAULT NULL,
  `davka_legacy_id` varchar(64) DEFAULT NULL,
  `davka_rok` int(11) DEFAULT NULL,
  `davka_cislo` bigint(20) DEFAULT NULL,
  `doklad_cislo` bigint(20) DEFAULT NULL,
  `cena_jednodenni_kc` decimal(12,2) DEFAULT NULL,
  `cas` time DEFAULT NULL,
  `body` int(11) DEFAULT NULL,
  `hodnota_bodu` decimal(8,4) DEFAULT NULL,
  `pma_kc` decimal(12,2) DEFAULT NULL,
  `cena_celkem_kc` decimal(12,2) DEFAULT NULL,
  `ctn_min` int(11) DEFAULT NULL,
  `doklad_legacy_id` varchar(64) DEFAULT NULL,
  `polozka_legacy_id` varchar(64) DEFAULT NULL,
  `davka_pobocka` varchar(10) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_amb_vyk_navsteva` (`navsteva_id`),
  KEY `idx_amb_vyk_pacient_datum` (`pacient_id`,`datum`),
  KEY `idx_amb_vyk_vyuctovani` (`pojistovna_kod`,`uctovat_pojistovne`,`stav_vyuctovani`,`datum`),
  KEY `idx_amb_vyk_davka` (`davka_rok`,`davka_cislo`,`doklad_cislo`),
  KEY `idx_amb_vyk_datum` (`datum`),
  CONSTRAINT `fk_amb_vyk_navsteva` FOREIGN KEY (`navsteva_id`) REFERENCES `navstevy` (`id`) ON DELETE CASCADE,
  CONSTRAINT `fk_amb_vyk_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `ambulantni_vykony`
--

LOCK TABLES `ambulantni_vykony` WRITE;
/*!40000 ALTER TABLE `ambulantni_vykony` DISABLE KEYS */;
/*!40000 ALTER TABLE `ambulantni_vykony` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `ambulantni_zulp_zum`
--

DROP TABLE IF EXISTS `ambulantni_zulp_zum`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `ambulantni_zulp_zum` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `navsteva_id` bigint(20) unsigned DEFAULT NULL,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `pracoviste_id` int(10) unsigned NOT NULL DEFAULT 1,
  `pojistovna_kod` varchar(4) NOT NULL DEFAULT '111',
  `datum` date DEFAULT NULL,
  `skupina` char(1) NOT NULL DEFAULT '3',
  `kod_polozky` varchar(10) NOT NULL,
  `mnozstvi` decimal(11,3) NOT NULL DEFAULT 1.000,
  `cena_uhrada` decimal(12,2) NOT NULL DEFAULT 0.00,
  `zvysena_uhrada_kod` char(1) DEFAULT NULL,
  `diagnoza_mkn10` varchar(10) DEFAULT NULL,
  `kvadrant` varchar(5) DEFAULT NULL,
  `zub` varchar(5) DEFAULT NULL,
  `uctovat_pojistovne` tinyint(1) NOT NULL DEFAULT 1,
  `stav_vyuctovani` varchar(5) DEFAULT NULL,
  `davka_legacy_id` varchar(64) DEFAULT NULL,
  `davka_rok` int(11) DEFAULT NULL,
  `davka_cislo` bigint(20) DEFAULT NULL,
  `doklad_cislo` bigint(20) DEFAULT NULL,
  `cas` time DEFAULT NULL,
  `cena_celkem_kc` decimal(12,2) DEFAULT NULL,
  `doklad_legacy_id` varchar(64) DEFAULT NULL,
  `polozka_legacy_id` varchar(64) DEFAULT NULL,
  `davka_pobocka` varchar(10) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_amb_zulp_navsteva` (`navsteva_id`),
  KEY `idx_amb_zulp_pacient` (`pacient_id`),
  KEY `idx_amb_zulp_davka` (`davka_rok`,`davka_cislo`,`doklad_cislo`),
  KEY `idx_amb_zulp_datum` (`datum`),
  CONSTRAINT `fk_amb_zulp_navsteva` FOREIGN KEY (`navsteva_id`) REFERENCES `navstevy` (`id`) ON DELETE CASCADE,
  CONSTRAINT `fk_amb_zulp_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `ambulantni_zulp_zum`
--

LOCK TABLES `ambulantni_zulp_zum` WRITE;
/*!40000 ALTER TABLE `ambulantni_zulp_zum` DISABLE KEYS */;
/*!40000 ALTER TABLE `ambulantni_zulp_zum` ENABLE KEYS */;
UNLOCK TABLES;

--
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cesty` DISABLE KEYS */;
/*!40000 ALTER TABLE `cesty` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_doprava` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_doprava` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_kody_ssz` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_kody_ssz` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_kraj_okres` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_kraj_okres` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_krevni_skupiny` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_krevni_skupiny` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_mkn10` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_mkn10` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_obce` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_obce` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_odbornosti` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_odbornosti` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_omezeni_odbornosti` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_omezeni_odbornosti` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_platna_icp` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_platna_icp` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_pobocky_vzp` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_pobocky_vzp` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_spravci_pojisteni` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_spravci_pojisteni` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_sukl_kraje` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_sukl_kraje` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_sukl_lp` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_sukl_lp` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_sukl_odbornosti` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_sukl_odbornosti` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_sukl_sarze` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_sukl_sarze` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_uhrady` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_uhrady` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_uzis_aplikacni_cesta` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_uzis_aplikacni_cesta` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_uzis_misto_aplikace` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_uzis_misto_aplikace` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_uzis_ockovaci_latka` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_uzis_ockovaci_latka` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_uzis_stav` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_uzis_stav` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_uzis_typ_vakcinace` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_uzis_typ_vakcinace` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_vekove_indexy` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vekove_indexy` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_verze` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_verze` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_vykony` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vykony` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_vykony_omezeni` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vykony_omezeni` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_vzp_ambuleky` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vzp_ambuleky` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_vzp_ivlp` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vzp_ivlp` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_vzp_leky` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vzp_leky` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_vzp_pzt` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vzp_pzt` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `cis_vzp_stomag` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vzp_stomag` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `davka_diagnozy` DISABLE KEYS */;
/*!40000 ALTER TABLE `davka_diagnozy` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `davka_doklady` DISABLE KEYS */;
/*!40000 ALTER TABLE `davka_doklady` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `davka_doprava` DISABLE KEYS */;
/*!40000 ALTER TABLE `davka_doprava` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `davka_nahrady` DISABLE KEYS */;
/*!40000 ALTER TABLE `davka_nahrady` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `davka_polozky_l` DISABLE KEYS */;
/*!40000 ALTER TABLE `davka_polozky_l` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `davka_registrace` DISABLE KEYS */;
/*!40000 ALTER TABLE `davka_registrace` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `davka_vykony` DISABLE KEYS */;
/*!40000 ALTER TABLE `davka_vykony` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `davky` DISABLE KEYS */;
/*!40000 ALTER TABLE `davky` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `db_migrace` DISABLE KEYS */;
/*!40000 ALTER TABLE `db_migrace` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `dokumenty` DISABLE KEYS */;
/*!40000 ALTER TABLE `dokumenty` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `faktury` DISABLE KEYS */;
/*!40000 ALTER TABLE `faktury` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `jednodenni_pece` DISABLE KEYS */;
/*!40000 ALTER TABLE `jednodenni_pece` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `kalendar_udalosti` DISABLE KEYS */;
/*!40000 ALTER TABLE `kalendar_udalosti` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `laborator_vysledky` DISABLE KEYS */;
/*!40000 ALTER TABLE `laborator_vysledky` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `limity_pojistoven` DISABLE KEYS */;
/*!40000 ALTER TABLE `limity_pojistoven` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `magistraliter_sablony` DISABLE KEYS */;
/*!40000 ALTER TABLE `magistraliter_sablony` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `navstevy` DISABLE KEYS */;
/*!40000 ALTER TABLE `navstevy` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `neschopenky` DISABLE KEYS */;
/*!40000 ALTER TABLE `neschopenky` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `npez_posudky_zadanky` DISABLE KEYS */;
/*!40000 ALTER TABLE `npez_posudky_zadanky` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `ockovani_isin` DISABLE KEYS */;
/*!40000 ALTER TABLE `ockovani_isin` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `osetrujici_lekari` DISABLE KEYS */;
/*!40000 ALTER TABLE `osetrujici_lekari` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `pacient_diagnozy` DISABLE KEYS */;
/*!40000 ALTER TABLE `pacient_diagnozy` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `pacient_kontakty` DISABLE KEYS */;
/*!40000 ALTER TABLE `pacient_kontakty` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `pacienti` DISABLE KEYS */;
/*!40000 ALTER TABLE `pacienti` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `pacienti_pocty` DISABLE KEYS */;
/*!40000 ALTER TABLE `pacienti_pocty` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `parametry` DISABLE KEYS */;
/*!40000 ALTER TABLE `parametry` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `pojistovny` DISABLE KEYS */;
/*!40000 ALTER TABLE `pojistovny` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `pokladni_cenik` DISABLE KEYS */;
/*!40000 ALTER TABLE `pokladni_cenik` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `pokladni_doklady` DISABLE KEYS */;
/*!40000 ALTER TABLE `pokladni_doklady` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `pracoviste` DISABLE KEYS */;
/*!40000 ALTER TABLE `pracoviste` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `pracoviste_diagnozy` DISABLE KEYS */;
/*!40000 ALTER TABLE `pracoviste_diagnozy` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `pracoviste_polozky_zulp` DISABLE KEYS */;
/*!40000 ALTER TABLE `pracoviste_polozky_zulp` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `pracoviste_vykony` DISABLE KEYS */;
/*!40000 ALTER TABLE `pracoviste_vykony` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `pristroje` DISABLE KEYS */;
/*!40000 ALTER TABLE `pristroje` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `recept_polozky` DISABLE KEYS */;
/*!40000 ALTER TABLE `recept_polozky` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `recepty` DISABLE KEYS */;
/*!40000 ALTER TABLE `recepty` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `registrace_kapitace` DISABLE KEYS */;
/*!40000 ALTER TABLE `registrace_kapitace` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `seznam_gravidit` DISABLE KEYS */;
/*!40000 ALTER TABLE `seznam_gravidit` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `soubory_vykonu` DISABLE KEYS */;
/*!40000 ALTER TABLE `soubory_vykonu` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `soubory_vykonu_polozky` DISABLE KEYS */;
/*!40000 ALTER TABLE `soubory_vykonu_polozky` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `stom_znacky` DISABLE KEYS */;
/*!40000 ALTER TABLE `stom_znacky` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `texty` DISABLE KEYS */;
/*!40000 ALTER TABLE `texty` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `uzivatele` DISABLE KEYS */;
/*!40000 ALTER TABLE `uzivatele` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `uzivatele_pracoviste` DISABLE KEYS */;
/*!40000 ALTER TABLE `uzivatele_pracoviste` ENABLE KEYS */;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
/*!40101 SET character_set_client = @saved_cs_client */;
/*!40000 ALTER TABLE `zubni_kriz` DISABLE KEYS */;
/*!40000 ALTER TABLE `zubni_kriz` ENABLE KEYS */;
/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;
/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;
/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;
/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;
/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;
/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;
/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;
/*!40111 SET SQL_NOTES=@OLD_SQL_NOTES */;
-- Dump completed on 2026-12-30 23:37:09