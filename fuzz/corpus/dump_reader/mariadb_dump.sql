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
-- Table structure for table `cesty`
--

DROP TABLE IF EXISTS `cesty`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cesty` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `vykon_legacy_id` varchar(64) DEFAULT NULL,
  `pracoviste_id` int(10) unsigned NOT NULL DEFAULT 1,
  `pojistovna_kod` varchar(4) NOT NULL DEFAULT '111',
  `datum` date DEFAULT NULL,
  `cas` time DEFAULT NULL,
  `km` int(11) NOT NULL DEFAULT 0,
  `pracovnik` varchar(50) DEFAULT NULL,
  `odkud_obec` varchar(100) DEFAULT NULL,
  `odkud_adresa` varchar(150) DEFAULT NULL,
  `odkud_psc` varchar(10) DEFAULT NULL,
  `odkud_id_adresy_uir` varchar(20) DEFAULT NULL,
  `odkud_typ_adresy` char(1) DEFAULT '1',
  `kam_obec` varchar(100) DEFAULT NULL,
  `kam_adresa` varchar(150) DEFAULT NULL,
  `kam_psc` varchar(10) DEFAULT NULL,
  `kam_id_adresy_uir` varchar(20) DEFAULT NULL,
  `kam_typ_adresy` char(1) DEFAULT '1',
  `poznamka` text DEFAULT NULL,
  `uctovat_pojistovne` tinyint(1) NOT NULL DEFAULT 1,
  `stav_vyuctovani` varchar(5) DEFAULT NULL,
  `davka_rok` int(11) DEFAULT NULL,
  `davka_cislo` bigint(20) DEFAULT NULL,
  `doklad_cislo` bigint(20) DEFAULT NULL,
  `davka_legacy_id` varchar(64) DEFAULT NULL,
  `doklad_legacy_id` varchar(64) DEFAULT NULL,
  `polozka_legacy_id` varchar(64) DEFAULT NULL,
  `davka_pobocka` varchar(10) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_cesty_datum` (`datum`,`pracoviste_id`),
  KEY `idx_cesty_davka` (`davka_rok`,`davka_cislo`,`doklad_cislo`),
  KEY `fk_cesty_pacient` (`pacient_id`),
  CONSTRAINT `fk_cesty_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cesty`
--

LOCK TABLES `cesty` WRITE;
/*!40000 ALTER TABLE `cesty` DISABLE KEYS */;
/*!40000 ALTER TABLE `cesty` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_doprava`
--

DROP TABLE IF EXISTS `cis_doprava`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_doprava` (
  `kod` varchar(10) NOT NULL,
  `nazev` varchar(150) NOT NULL,
  `popis` text DEFAULT NULL,
  `cas_lekare` decimal(10,2) DEFAULT NULL,
  `cas_ostatni` decimal(10,2) DEFAULT NULL,
  `pmn` decimal(10,2) DEFAULT NULL,
  `pzn` decimal(10,2) DEFAULT NULL,
  `rezie` decimal(10,2) DEFAULT NULL,
  `body` decimal(10,2) DEFAULT NULL,
  `cena_kc` decimal(10,2) DEFAULT NULL,
  `cislo_dokladu` int(11) DEFAULT NULL,
  `pvkm` varchar(5) DEFAULT NULL,
  `pvkc` varchar(5) DEFAULT NULL,
  `vakm` varchar(5) DEFAULT NULL,
  `vakc` varchar(5) DEFAULT NULL,
  `smsaz` varchar(5) DEFAULT NULL,
  `smbod` varchar(5) DEFAULT NULL,
  `smpau` varchar(5) DEFAULT NULL,
  `smpmn` varchar(5) DEFAULT NULL,
  `minuh` int(11) DEFAULT NULL,
  `drun` int(11) DEFAULT NULL,
  `druk` int(11) DEFAULT NULL,
  `rez1` decimal(10,2) DEFAULT NULL,
  `rez2` decimal(10,2) DEFAULT NULL,
  `rez3` decimal(10,2) DEFAULT NULL,
  `rez4` decimal(10,2) DEFAULT NULL,
  `rez5` decimal(10,2) DEFAULT NULL,
  `platnost_od` varchar(20) DEFAULT NULL,
  `platnost_do` varchar(20) DEFAULT NULL,
  `max_km` int(11) DEFAULT NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_doprava`
--

LOCK TABLES `cis_doprava` WRITE;
/*!40000 ALTER TABLE `cis_doprava` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_doprava` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_kody_ssz`
--

DROP TABLE IF EXISTS `cis_kody_ssz`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_kody_ssz` (
  `kod` varchar(10) NOT NULL,
  `nazev` varchar(150) NOT NULL,
  `popis` varchar(255) DEFAULT NULL,
  `platnost_od` date DEFAULT NULL,
  `platnost_do` date DEFAULT NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_kody_ssz`
--

LOCK TABLES `cis_kody_ssz` WRITE;
/*!40000 ALTER TABLE `cis_kody_ssz` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_kody_ssz` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_kraj_okres`
--

DROP TABLE IF EXISTS `cis_kraj_okres`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_kraj_okres` (
  `kod` varchar(15) NOT NULL,
  `nazev` varchar(150) NOT NULL,
  `nazev_zkraceny` varchar(20) DEFAULT NULL,
  `oblast` varchar(10) DEFAULT NULL,
  `kraj_v_oblasti` varchar(10) DEFAULT NULL,
  `okres_v_kraji` varchar(10) DEFAULT NULL,
  `kraj` varchar(10) DEFAULT NULL,
  `kraj1960` varchar(10) DEFAULT NULL,
  `okres` varchar(10) DEFAULT NULL,
  `okres1960` varchar(10) DEFAULT NULL,
  `plati_od` varchar(30) DEFAULT NULL,
  `plati_do` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`kod`),
  KEY `idx_cis_kraj_okres_kraj_okres` (`kraj`,`okres`),
  KEY `idx_cis_kraj_okres_nazev` (`nazev`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_kraj_okres`
--

LOCK TABLES `cis_kraj_okres` WRITE;
/*!40000 ALTER TABLE `cis_kraj_okres` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_kraj_okres` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_krevni_skupiny`
--

DROP TABLE IF EXISTS `cis_krevni_skupiny`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_krevni_skupiny` (
  `kod` varchar(10) NOT NULL,
  `nazev` varchar(100) NOT NULL DEFAULT '',
  `poradi` int(11) NOT NULL DEFAULT 1,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_krevni_skupiny`
--

LOCK TABLES `cis_krevni_skupiny` WRITE;
/*!40000 ALTER TABLE `cis_krevni_skupiny` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_krevni_skupiny` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_mkn10`
--

DROP TABLE IF EXISTS `cis_mkn10`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_mkn10` (
  `kod` varchar(10) NOT NULL,
  `znak_hvezdicka` varchar(5) DEFAULT NULL,
  `pohlavi_omezeni` varchar(5) DEFAULT NULL,
  `vek_od` varchar(10) DEFAULT NULL,
  `vek_do` varchar(10) DEFAULT NULL,
  `nazev` varchar(255) NOT NULL,
  PRIMARY KEY (`kod`),
  KEY `idx_cis_mkn10_nazev` (`nazev`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_mkn10`
--

LOCK TABLES `cis_mkn10` WRITE;
/*!40000 ALTER TABLE `cis_mkn10` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_mkn10` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_obce`
--

DROP TABLE IF EXISTS `cis_obce`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_obce` (
  `zujedn` varchar(15) NOT NULL,
  `nazev_obce` varchar(150) NOT NULL,
  `psc` varchar(10) DEFAULT NULL,
  `orp` varchar(10) DEFAULT NULL,
  `pou` varchar(10) DEFAULT NULL,
  `cobuz` varchar(15) DEFAULT NULL,
  `krajn` varchar(10) DEFAULT NULL,
  `kraj` varchar(10) DEFAULT NULL,
  `okresn` varchar(10) DEFAULT NULL,
  `okres` varchar(10) DEFAULT NULL,
  `kodpr` varchar(10) DEFAULT NULL,
  `kampr` varchar(15) DEFAULT NULL,
  `kamzuj` varchar(15) DEFAULT NULL,
  `kdypr` varchar(30) DEFAULT NULL,
  `tuz` varchar(10) DEFAULT NULL,
  `skupla1` varchar(5) DEFAULT NULL,
  `skupla2` varchar(5) DEFAULT NULL,
  `plati_od` varchar(30) DEFAULT NULL,
  `plati_do` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`zujedn`),
  KEY `idx_cis_obce_psc` (`psc`),
  KEY `idx_cis_obce_nazev` (`nazev_obce`),
  KEY `idx_cis_obce_krajn_okresn` (`krajn`,`okresn`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_obce`
--

LOCK TABLES `cis_obce` WRITE;
/*!40000 ALTER TABLE `cis_obce` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_obce` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_odbornosti`
--

DROP TABLE IF EXISTS `cis_odbornosti`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_odbornosti` (
  `kod` varchar(3) NOT NULL,
  `nazev` varchar(150) NOT NULL,
  `pausal_hosp_1` decimal(10,2) DEFAULT NULL,
  `pausal_hosp_2` decimal(10,2) DEFAULT NULL,
  `pausal_amb_1` decimal(10,2) DEFAULT NULL,
  `pausal_amb_2` decimal(10,2) DEFAULT NULL,
  `obecnejsi_odbornost` varchar(3) DEFAULT NULL,
  `ph3` varchar(20) DEFAULT NULL,
  `ph4` varchar(20) DEFAULT NULL,
  `ph5` varchar(20) DEFAULT NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_odbornosti`
--

LOCK TABLES `cis_odbornosti` WRITE;
/*!40000 ALTER TABLE `cis_odbornosti` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_odbornosti` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_omezeni_odbornosti`
--

DROP TABLE IF EXISTS `cis_omezeni_odbornosti`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_omezeni_odbornosti` (
  `oznaceni` varchar(10) NOT NULL,
  `nazev` varchar(255) DEFAULT NULL,
  `kontrolovat` char(1) DEFAULT NULL,
  `odbornosti_seznam` varchar(150) DEFAULT NULL,
  PRIMARY KEY (`oznaceni`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_omezeni_odbornosti`
--

LOCK TABLES `cis_omezeni_odbornosti` WRITE;
/*!40000 ALTER TABLE `cis_omezeni_odbornosti` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_omezeni_odbornosti` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_platna_icp`
--

DROP TABLE IF EXISTS `cis_platna_icp`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_platna_icp` (
  `icp` varchar(10) NOT NULL,
  `odb` varchar(10) DEFAULT NULL,
  `platnost_od` varchar(20) DEFAULT NULL,
  `platnost_do` varchar(20) DEFAULT NULL,
  `nazev_zarizeni` varchar(255) DEFAULT NULL,
  `nazev_pracoviste` varchar(255) DEFAULT NULL,
  `ulice` varchar(150) DEFAULT NULL,
  `obec` varchar(150) DEFAULT NULL,
  `psc` varchar(10) DEFAULT NULL,
  `priznak` varchar(20) DEFAULT NULL,
  PRIMARY KEY (`icp`),
  KEY `idx_cis_platna_icp_odb` (`odb`),
  KEY `idx_cis_platna_icp_nazev_prac` (`nazev_pracoviste`),
  KEY `idx_cis_platna_icp_nazev_zar` (`nazev_zarizeni`),
  KEY `idx_cis_platna_icp_obec` (`obec`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_platna_icp`
--

LOCK TABLES `cis_platna_icp` WRITE;
/*!40000 ALTER TABLE `cis_platna_icp` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_platna_icp` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_pobocky_vzp`
--

DROP TABLE IF EXISTS `cis_pobocky_vzp`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_pobocky_vzp` (
  `cpo` varchar(10) NOT NULL,
  `nazev` varchar(150) NOT NULL,
  `adresa_1` varchar(150) DEFAULT NULL,
  `adresa_2` varchar(150) DEFAULT NULL,
  `psc` varchar(10) DEFAULT NULL,
  `banka_nazev` varchar(100) DEFAULT NULL,
  `cislo_uctu` varchar(50) DEFAULT NULL,
  `smerovy_kod_banky` varchar(10) DEFAULT NULL,
  `banka_adresa_1` varchar(150) DEFAULT NULL,
  `banka_adresa_2` varchar(150) DEFAULT NULL,
  `banka_psc` varchar(15) DEFAULT NULL,
  PRIMARY KEY (`cpo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_pobocky_vzp`
--

LOCK TABLES `cis_pobocky_vzp` WRITE;
/*!40000 ALTER TABLE `cis_pobocky_vzp` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_pobocky_vzp` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_spravci_pojisteni`
--

DROP TABLE IF EXISTS `cis_spravci_pojisteni`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_spravci_pojisteni` (
  `kod` varchar(10) NOT NULL,
  `popis` varchar(255) NOT NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_spravci_pojisteni`
--

LOCK TABLES `cis_spravci_pojisteni` WRITE;
/*!40000 ALTER TABLE `cis_spravci_pojisteni` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_spravci_pojisteni` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_sukl_kraje`
--

DROP TABLE IF EXISTS `cis_sukl_kraje`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_sukl_kraje` (
  `kod` varchar(10) NOT NULL,
  `nazev` varchar(100) NOT NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_sukl_kraje`
--

LOCK TABLES `cis_sukl_kraje` WRITE;
/*!40000 ALTER TABLE `cis_sukl_kraje` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_sukl_kraje` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_sukl_lp`
--

DROP TABLE IF EXISTS `cis_sukl_lp`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_sukl_lp` (
  `kod_sukl` varchar(7) NOT NULL,
  `hlasi_se` char(1) DEFAULT NULL,
  `nazev` varchar(255) NOT NULL,
  `sila` varchar(80) DEFAULT NULL,
  `forma` varchar(80) DEFAULT NULL,
  `baleni` varchar(60) DEFAULT NULL,
  `cesta` varchar(40) DEFAULT NULL,
  `doplnek` varchar(255) DEFAULT NULL,
  `obal` varchar(40) DEFAULT NULL,
  `drzitel` varchar(50) DEFAULT NULL,
  `zeme_drzitele` varchar(10) DEFAULT NULL,
  `stav_registrace` varchar(10) DEFAULT NULL,
  `indikacni_skupina` varchar(20) DEFAULT NULL,
  `atc_who` varchar(15) DEFAULT NULL,
  `registracni_cislo` varchar(50) DEFAULT NULL,
  `ddd_mnozstvi` varchar(30) DEFAULT NULL,
  `ddd_jednotka` varchar(20) DEFAULT NULL,
  `ddd_pocet_v_baleni` decimal(12,4) DEFAULT NULL,
  `typ_vydeje` varchar(10) DEFAULT NULL,
  `zavislost_skupina` varchar(10) DEFAULT NULL,
  `nazev_registrovany` varchar(255) DEFAULT NULL,
  `lecive_latky` text DEFAULT NULL,
  `dodavky_aktivni` varchar(5) DEFAULT NULL,
  `ean` varchar(255) DEFAULT NULL,
  `expirace` varchar(20) DEFAULT NULL,
  `expirace_typ` char(1) DEFAULT NULL,
  PRIMARY KEY (`kod_sukl`),
  KEY `idx_cis_sukl_lp_nazev` (`nazev`),
  KEY `idx_cis_sukl_lp_atc` (`atc_who`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_sukl_lp`
--

LOCK TABLES `cis_sukl_lp` WRITE;
/*!40000 ALTER TABLE `cis_sukl_lp` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_sukl_lp` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_sukl_odbornosti`
--

DROP TABLE IF EXISTS `cis_sukl_odbornosti`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_sukl_odbornosti` (
  `kod` varchar(10) NOT NULL,
  `popis` varchar(255) NOT NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_sukl_odbornosti`
--

LOCK TABLES `cis_sukl_odbornosti` WRITE;
/*!40000 ALTER TABLE `cis_sukl_odbornosti` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_sukl_odbornosti` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_sukl_sarze`
--

DROP TABLE IF EXISTS `cis_sukl_sarze`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_sukl_sarze` (
  `kod_sukl` varchar(20) NOT NULL,
  `sarze` varchar(64) NOT NULL,
  `nazev` varchar(255) DEFAULT NULL,
  `propusteno_dne` date DEFAULT NULL,
  `expirace` date DEFAULT NULL,
  PRIMARY KEY (`kod_sukl`,`sarze`),
  KEY `idx_sukl_sarze_kod` (`kod_sukl`),
  KEY `idx_sukl_sarze_exp` (`expirace`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_sukl_sarze`
--

LOCK TABLES `cis_sukl_sarze` WRITE;
/*!40000 ALTER TABLE `cis_sukl_sarze` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_sukl_sarze` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_uhrady`
--

DROP TABLE IF EXISTS `cis_uhrady`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_uhrady` (
  `kod` varchar(5) NOT NULL,
  `nazev` varchar(150) NOT NULL,
  `vysvetleni` text DEFAULT NULL,
  `subjekt_uhrady` varchar(100) DEFAULT NULL,
  `priorita` int(11) DEFAULT NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_uhrady`
--

LOCK TABLES `cis_uhrady` WRITE;
/*!40000 ALTER TABLE `cis_uhrady` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_uhrady` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_uzis_aplikacni_cesta`
--

DROP TABLE IF EXISTS `cis_uzis_aplikacni_cesta`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_uzis_aplikacni_cesta` (
  `kod` varchar(20) NOT NULL,
  `nazev` varchar(255) NOT NULL,
  `sukl_kod` varchar(20) DEFAULT NULL,
  `platnost_od` varchar(30) DEFAULT NULL,
  `platnost_do` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_uzis_aplikacni_cesta`
--

LOCK TABLES `cis_uzis_aplikacni_cesta` WRITE;
/*!40000 ALTER TABLE `cis_uzis_aplikacni_cesta` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_uzis_aplikacni_cesta` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_uzis_misto_aplikace`
--

DROP TABLE IF EXISTS `cis_uzis_misto_aplikace`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_uzis_misto_aplikace` (
  `kod` varchar(20) NOT NULL,
  `nazev` varchar(255) NOT NULL,
  `platnost_od` varchar(30) DEFAULT NULL,
  `platnost_do` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_uzis_misto_aplikace`
--

LOCK TABLES `cis_uzis_misto_aplikace` WRITE;
/*!40000 ALTER TABLE `cis_uzis_misto_aplikace` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_uzis_misto_aplikace` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_uzis_ockovaci_latka`
--

DROP TABLE IF EXISTS `cis_uzis_ockovaci_latka`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_uzis_ockovaci_latka` (
  `kod` varchar(20) NOT NULL,
  `nazev` varchar(255) NOT NULL,
  `kod_sukl` varchar(20) NOT NULL DEFAULT '',
  `kod_dg` varchar(100) DEFAULT NULL,
  `nemoci_nazev` varchar(255) DEFAULT NULL,
  `platnost_od` varchar(30) DEFAULT NULL,
  `platnost_do` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`kod`,`kod_sukl`),
  KEY `idx_uzis_ocko_sukl` (`kod_sukl`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_uzis_ockovaci_latka`
--

LOCK TABLES `cis_uzis_ockovaci_latka` WRITE;
/*!40000 ALTER TABLE `cis_uzis_ockovaci_latka` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_uzis_ockovaci_latka` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_uzis_stav`
--

DROP TABLE IF EXISTS `cis_uzis_stav`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_uzis_stav` (
  `kod` varchar(10) NOT NULL,
  `popis` varchar(150) NOT NULL,
  `zkraceny` varchar(60) DEFAULT NULL,
  `poradi` int(11) DEFAULT 0,
  `platnost_od` varchar(30) DEFAULT NULL,
  `platnost_do` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_uzis_stav`
--

LOCK TABLES `cis_uzis_stav` WRITE;
/*!40000 ALTER TABLE `cis_uzis_stav` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_uzis_stav` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_uzis_typ_vakcinace`
--

DROP TABLE IF EXISTS `cis_uzis_typ_vakcinace`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_uzis_typ_vakcinace` (
  `kod` varchar(20) NOT NULL,
  `nazev` varchar(255) NOT NULL,
  `platnost_od` varchar(30) DEFAULT NULL,
  `platnost_do` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_uzis_typ_vakcinace`
--

LOCK TABLES `cis_uzis_typ_vakcinace` WRITE;
/*!40000 ALTER TABLE `cis_uzis_typ_vakcinace` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_uzis_typ_vakcinace` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_vekove_indexy`
--

DROP TABLE IF EXISTS `cis_vekove_indexy`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_vekove_indexy` (
  `kod` int(11) NOT NULL,
  `vek_od` int(11) NOT NULL,
  `vek_do` int(11) NOT NULL,
  `koeficient` decimal(8,4) NOT NULL,
  `platnost_od` varchar(20) DEFAULT NULL,
  `platnost_do` varchar(20) DEFAULT NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_vekove_indexy`
--

LOCK TABLES `cis_vekove_indexy` WRITE;
/*!40000 ALTER TABLE `cis_vekove_indexy` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vekove_indexy` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_verze`
--

DROP TABLE IF EXISTS `cis_verze`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_verze` (
  `id` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `ciselnik_kod` varchar(40) NOT NULL,
  `verze` varchar(40) DEFAULT NULL,
  `datum_platnosti` date DEFAULT NULL,
  `zdroj_url` varchar(255) DEFAULT NULL,
  `aktualizovano` datetime NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(),
  PRIMARY KEY (`id`),
  UNIQUE KEY `ciselnik_kod` (`ciselnik_kod`)
) ENGINE=InnoDB AUTO_INCREMENT=32 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_verze`
--

LOCK TABLES `cis_verze` WRITE;
/*!40000 ALTER TABLE `cis_verze` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_verze` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_vykony`
--

DROP TABLE IF EXISTS `cis_vykony`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_vykony` (
  `kod` varchar(5) NOT NULL,
  `odbornost_autorska` varchar(3) DEFAULT NULL,
  `omezeni_mistem` varchar(10) DEFAULT NULL,
  `omezeni_odbornosti` varchar(100) DEFAULT NULL,
  `nazev` varchar(255) NOT NULL,
  `vysvetlivky` text DEFAULT NULL,
  `zum_zulp_indikace` varchar(5) DEFAULT NULL,
  `trvani_vykonu_min` int(11) DEFAULT NULL,
  `cas_nositele_min` int(11) DEFAULT NULL,
  `pmz_body` int(11) DEFAULT NULL,
  `pma_kc` decimal(10,2) DEFAULT NULL,
  `priznak_kapitace` varchar(5) DEFAULT NULL,
  `body` int(11) NOT NULL DEFAULT 0,
  `kategorie_uhrady` varchar(5) DEFAULT NULL,
  `castecna_uhrada_mat_proc` decimal(5,2) DEFAULT NULL,
  `castecna_uhrada_bod_proc` decimal(5,2) DEFAULT NULL,
  PRIMARY KEY (`kod`),
  KEY `idx_cis_vykony_nazev` (`nazev`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_vykony`
--

LOCK TABLES `cis_vykony` WRITE;
/*!40000 ALTER TABLE `cis_vykony` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vykony` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_vykony_omezeni`
--

DROP TABLE IF EXISTS `cis_vykony_omezeni`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_vykony_omezeni` (
  `id_fo` varchar(15) NOT NULL,
  `kod_vykonu` varchar(5) NOT NULL,
  `max_pocet` int(11) NOT NULL DEFAULT 1,
  `obdobi` varchar(30) DEFAULT NULL,
  `podminka_pocet` int(11) DEFAULT NULL,
  PRIMARY KEY (`id_fo`),
  KEY `idx_cis_vykfrom_kod` (`kod_vykonu`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_vykony_omezeni`
--

LOCK TABLES `cis_vykony_omezeni` WRITE;
/*!40000 ALTER TABLE `cis_vykony_omezeni` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vykony_omezeni` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_vzp_ambuleky`
--

DROP TABLE IF EXISTS `cis_vzp_ambuleky`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_vzp_ambuleky` (
  `kod` varchar(7) NOT NULL,
  `nazev` varchar(255) NOT NULL,
  `doplnek` varchar(255) DEFAULT NULL,
  `sila` varchar(40) DEFAULT NULL,
  `jednotka` varchar(20) DEFAULT NULL,
  `drzitel` varchar(30) DEFAULT NULL,
  `zeme_drzitele` varchar(10) DEFAULT NULL,
  `orientacni_cena` decimal(12,2) DEFAULT NULL,
  `limit_1` varchar(5) DEFAULT NULL,
  `omezeni_1` varchar(60) DEFAULT NULL,
  `indikace_1` varchar(5) DEFAULT NULL,
  `dnc` varchar(5) DEFAULT NULL,
  `atc` varchar(15) DEFAULT NULL,
  `zapocitatelny_doplatek_1` decimal(12,2) DEFAULT NULL,
  `uhrada_2` decimal(12,2) DEFAULT NULL,
  `zapocitatelny_doplatek_2` decimal(12,2) DEFAULT NULL,
  `limit_2` varchar(5) DEFAULT NULL,
  `omezeni_2` varchar(60) DEFAULT NULL,
  `indikace_2` varchar(5) DEFAULT NULL,
  `ekv_uhrada_2` decimal(12,2) DEFAULT NULL,
  `lekova_forma` varchar(20) DEFAULT NULL,
  `uhrada_vzp` decimal(12,2) DEFAULT NULL,
  `ekvivalent_t` decimal(12,2) DEFAULT NULL,
  `pozitivni_list` varchar(5) DEFAULT NULL,
  `kategorie` varchar(5) DEFAULT NULL,
  `kategorie_pocet` int(11) DEFAULT NULL,
  PRIMARY KEY (`kod`),
  KEY `idx_cis_vzp_ambuleky_nazev` (`nazev`),
  KEY `idx_cis_vzp_ambuleky_atc` (`atc`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_vzp_ambuleky`
--

LOCK TABLES `cis_vzp_ambuleky` WRITE;
/*!40000 ALTER TABLE `cis_vzp_ambuleky` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vzp_ambuleky` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_vzp_ivlp`
--

DROP TABLE IF EXISTS `cis_vzp_ivlp`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_vzp_ivlp` (
  `kod` varchar(7) NOT NULL,
  `nazev` varchar(255) NOT NULL,
  `doplnek` varchar(255) DEFAULT NULL,
  `typ_podskupiny` varchar(10) DEFAULT NULL,
  `merna_jednotka` varchar(20) DEFAULT NULL,
  `mnozstvi` varchar(30) DEFAULT NULL,
  `uhrada_1` decimal(12,2) DEFAULT NULL,
  `uhrada_proc` decimal(6,2) DEFAULT NULL,
  `taxa_laborum_ind` varchar(5) DEFAULT NULL,
  `taxa_laborum_kc` decimal(10,2) DEFAULT NULL,
  `limit_1` varchar(5) DEFAULT NULL,
  `omezeni_1` varchar(60) DEFAULT NULL,
  `atc` varchar(15) DEFAULT NULL,
  PRIMARY KEY (`kod`),
  KEY `idx_cis_vzp_ivlp_nazev` (`nazev`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_vzp_ivlp`
--

LOCK TABLES `cis_vzp_ivlp` WRITE;
/*!40000 ALTER TABLE `cis_vzp_ivlp` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vzp_ivlp` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_vzp_leky`
--

DROP TABLE IF EXISTS `cis_vzp_leky`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_vzp_leky` (
  `kod` varchar(7) NOT NULL,
  `nazev` varchar(255) NOT NULL,
  `doplnek` varchar(255) DEFAULT NULL,
  `cesta_podani` varchar(30) DEFAULT NULL,
  `forma` varchar(60) DEFAULT NULL,
  `baleni` varchar(40) DEFAULT NULL,
  `sila` varchar(60) DEFAULT NULL,
  `obal` varchar(30) DEFAULT NULL,
  `vyrobce` varchar(50) DEFAULT NULL,
  `zeme_vyrobce` varchar(10) DEFAULT NULL,
  `drzitel_registrace` varchar(50) DEFAULT NULL,
  `zeme_drzitele` varchar(10) DEFAULT NULL,
  `atc` varchar(15) DEFAULT NULL,
  `stav_registrace` varchar(10) DEFAULT NULL,
  `zpusob_vydani` varchar(10) DEFAULT NULL,
  `zvl_polozka` varchar(5) DEFAULT NULL,
  `max_cena_konecna` decimal(12,2) DEFAULT NULL,
  `orientacni_cena` decimal(12,2) DEFAULT NULL,
  `uhrada_1` decimal(12,2) DEFAULT NULL,
  `limit_1` varchar(5) DEFAULT NULL,
  `omezeni_1` varchar(60) DEFAULT NULL,
  `indikace_1` varchar(5) DEFAULT NULL,
  `zpusob_uhrady_1` varchar(5) DEFAULT NULL,
  `doplatek_zapocitatelny_1` decimal(12,2) DEFAULT NULL,
  `uhrada_2` decimal(12,2) DEFAULT NULL,
  `limit_2` varchar(5) DEFAULT NULL,
  `omezeni_2` varchar(60) DEFAULT NULL,
  `indikace_2` varchar(5) DEFAULT NULL,
  `zpusob_uhrady_2` varchar(5) DEFAULT NULL,
  `doplatek_zapocitatelny_2` decimal(12,2) DEFAULT NULL,
  `uhrada_3` decimal(12,2) DEFAULT NULL,
  `limit_3` varchar(5) DEFAULT NULL,
  `omezeni_3` varchar(60) DEFAULT NULL,
  `indikace_3` varchar(5) DEFAULT NULL,
  `zpusob_uhrady_3` varchar(5) DEFAULT NULL,
  `doplatek_zapocitatelny_3` decimal(12,2) DEFAULT NULL,
  `pocet_davek_ockovani` decimal(8,2) DEFAULT NULL,
  `datum_zmeny` varchar(20) DEFAULT NULL,
  PRIMARY KEY (`kod`),
  KEY `idx_cis_vzp_leky_nazev` (`nazev`),
  KEY `idx_cis_vzp_leky_atc` (`atc`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_vzp_leky`
--

LOCK TABLES `cis_vzp_leky` WRITE;
/*!40000 ALTER TABLE `cis_vzp_leky` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vzp_leky` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_vzp_pzt`
--

DROP TABLE IF EXISTS `cis_vzp_pzt`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_vzp_pzt` (
  `kod` varchar(7) NOT NULL,
  `puvodni_kod` varchar(15) DEFAULT NULL,
  `nazev` varchar(255) NOT NULL,
  `doplnek` varchar(255) DEFAULT NULL,
  `vyrobce` varchar(50) DEFAULT NULL,
  `zeme_vyrobce` varchar(10) DEFAULT NULL,
  `ohlasovatel` varchar(100) DEFAULT NULL,
  `merna_jednotka` varchar(20) DEFAULT NULL,
  `pocet_mj_v_baleni` varchar(20) DEFAULT NULL,
  `typ_baleni` varchar(20) DEFAULT NULL,
  `max_uhrada_vzp` decimal(12,2) DEFAULT NULL,
  `konecna_cena_mfc` decimal(12,2) DEFAULT NULL,
  `zpusob_uhrady` varchar(10) DEFAULT NULL,
  `uhrada_proc` decimal(6,2) DEFAULT NULL,
  `preskripcni_omezeni` varchar(100) DEFAULT NULL,
  `uzitna_doba` varchar(30) DEFAULT NULL,
  `pocet_mj_za_udo` decimal(10,2) DEFAULT NULL,
  `skupina_postizeni` varchar(20) DEFAULT NULL,
  `uhradova_skupina` varchar(20) DEFAULT NULL,
  `kategorie` varchar(10) DEFAULT NULL,
  `zvl_polozka` varchar(5) DEFAULT NULL,
  `datum_zmeny` varchar(20) DEFAULT NULL,
  PRIMARY KEY (`kod`),
  KEY `idx_cis_vzp_pzt_nazev` (`nazev`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_vzp_pzt`
--

LOCK TABLES `cis_vzp_pzt` WRITE;
/*!40000 ALTER TABLE `cis_vzp_pzt` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vzp_pzt` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cis_vzp_stomag`
--

DROP TABLE IF EXISTS `cis_vzp_stomag`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cis_vzp_stomag` (
  `kod` varchar(7) NOT NULL,
  `nazev` varchar(255) NOT NULL,
  `merna_jednotka` varchar(20) DEFAULT NULL,
  `max_uhrada_vzp` decimal(12,2) DEFAULT NULL,
  `orientacni_cena` decimal(12,2) DEFAULT NULL,
  `kalkulace_laborator` decimal(12,2) DEFAULT NULL,
  `kalkulace_ordinace` decimal(12,2) DEFAULT NULL,
  `zpusob_uhrady` varchar(10) DEFAULT NULL,
  `uhrada_proc` decimal(6,2) DEFAULT NULL,
  `zivotnost` varchar(20) DEFAULT NULL,
  `sledovani_zivotnosti` char(1) DEFAULT NULL,
  `povinny_kvadrant` char(1) DEFAULT NULL,
  `povinny_zub` char(1) DEFAULT NULL,
  `lokalizace` varchar(20) DEFAULT NULL,
  `datum_zmeny` varchar(20) DEFAULT NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cis_vzp_stomag`
--

LOCK TABLES `cis_vzp_stomag` WRITE;
/*!40000 ALTER TABLE `cis_vzp_stomag` DISABLE KEYS */;
/*!40000 ALTER TABLE `cis_vzp_stomag` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `davka_diagnozy`
--

DROP TABLE IF EXISTS `davka_diagnozy`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `davka_diagnozy` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `doklad_id` bigint(20) unsigned DEFAULT NULL,
  `davka_id` bigint(20) unsigned DEFAULT NULL,
  `typ_vety` char(1) NOT NULL DEFAULT 'G',
  `kod_diagnozy` varchar(10) NOT NULL DEFAULT '',
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_davka_dg_doklad` (`doklad_id`),
  KEY `idx_davka_dg_davka` (`davka_id`),
  CONSTRAINT `fk_davka_dg_doklad` FOREIGN KEY (`doklad_id`) REFERENCES `davka_doklady` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `davka_diagnozy`
--

LOCK TABLES `davka_diagnozy` WRITE;
/*!40000 ALTER TABLE `davka_diagnozy` DISABLE KEYS */;
/*!40000 ALTER TABLE `davka_diagnozy` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `davka_doklady`
--

DROP TABLE IF EXISTS `davka_doklady`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `davka_doklady` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `davka_id` bigint(20) unsigned DEFAULT NULL,
  `nadrazeny_doklad_id` bigint(20) unsigned DEFAULT NULL,
  `zdrojova_tabulka_fm` varchar(20) DEFAULT NULL,
  `typ_vety` char(1) NOT NULL,
  `cislo_dokladu` bigint(20) NOT NULL DEFAULT 0,
  `cislo_listu` int(11) NOT NULL DEFAULT 1,
  `pocet_listu` int(11) NOT NULL DEFAULT 1,
  `poradi_v_davce` int(11) NOT NULL DEFAULT 1,
  `pojistovna_kod` varchar(4) DEFAULT NULL,
  `typ_pripojisteni` char(1) DEFAULT NULL,
  `icp` varchar(8) NOT NULL DEFAULT '',
  `variabilni_symbol` varchar(6) DEFAULT NULL,
  `odbornost_kod` varchar(3) NOT NULL DEFAULT '',
  `cislo_pojistence` varchar(20) DEFAULT NULL,
  `zakladni_diagnoza` varchar(10) DEFAULT NULL,
  `icp_zadatele` varchar(8) DEFAULT NULL,
  `vs_zadatele` varchar(6) DEFAULT NULL,
  `odbornost_zadatele` varchar(3) DEFAULT NULL,
  `datum_pozadavku` date DEFAULT NULL,
  `kod_druhu_dopravy` varchar(2) DEFAULT NULL,
  `pausal_doprava_kc` decimal(10,2) DEFAULT NULL,
  `rok_registrace` int(11) DEFAULT NULL,
  `mesic_registrace` int(11) DEFAULT NULL,
  `celkem_cena_kc` decimal(12,2) NOT NULL DEFAULT 0.00,
  `celkem_body` bigint(20) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_davka_dokl_davka` (`davka_id`,`poradi_v_davce`),
  KEY `idx_davka_dokl_rc` (`cislo_pojistence`),
  CONSTRAINT `fk_davka_dokl_davka` FOREIGN KEY (`davka_id`) REFERENCES `davky` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `davka_doklady`
--

LOCK TABLES `davka_doklady` WRITE;
/*!40000 ALTER TABLE `davka_doklady` DISABLE KEYS */;
/*!40000 ALTER TABLE `davka_doklady` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `davka_doprava`
--

DROP TABLE IF EXISTS `davka_doprava`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `davka_doprava` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `doklad_id` bigint(20) unsigned DEFAULT NULL,
  `davka_id` bigint(20) unsigned DEFAULT NULL,
  `typ_vety` char(1) NOT NULL DEFAULT 'V',
  `datum` date DEFAULT NULL,
  `km` int(11) NOT NULL DEFAULT 0,
  `cislo_pojistence` varchar(20) DEFAULT NULL,
  `pojistovna_kod` varchar(4) DEFAULT NULL,
  `kod_nahrady` varchar(2) DEFAULT NULL,
  `odkud_id_uir` varchar(10) DEFAULT NULL,
  `odkud_typ_adr` int(11) DEFAULT 0,
  `odkud_obec` varchar(30) DEFAULT NULL,
  `odkud_ulice` varchar(30) DEFAULT NULL,
  `odkud_psc` varchar(5) DEFAULT NULL,
  `kam_id_uir` varchar(10) DEFAULT NULL,
  `kam_typ_adr` int(11) DEFAULT 0,
  `kam_obec` varchar(30) DEFAULT NULL,
  `kam_ulice` varchar(30) DEFAULT NULL,
  `kam_psc` varchar(5) DEFAULT NULL,
  `cena_kc` decimal(10,2) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_davka_doprava_doklad` (`doklad_id`),
  KEY `idx_davka_dopr_davka` (`davka_id`),
  CONSTRAINT `fk_davka_doprava_doklad` FOREIGN KEY (`doklad_id`) REFERENCES `davka_doklady` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `davka_doprava`
--

LOCK TABLES `davka_doprava` WRITE;
/*!40000 ALTER TABLE `davka_doprava` DISABLE KEYS */;
/*!40000 ALTER TABLE `davka_doprava` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `davka_nahrady`
--

DROP TABLE IF EXISTS `davka_nahrady`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `davka_nahrady` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `doklad_id` bigint(20) unsigned DEFAULT NULL,
  `davka_id` bigint(20) unsigned DEFAULT NULL,
  `typ_vety` char(1) NOT NULL DEFAULT 'N',
  `typ_nahrady` varchar(5) NOT NULL DEFAULT '',
  `cislo_pojistence` varchar(20) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_davka_n_doklad` (`doklad_id`),
  KEY `idx_davka_n_davka` (`davka_id`),
  CONSTRAINT `fk_davka_n_doklad` FOREIGN KEY (`doklad_id`) REFERENCES `davka_doklady` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `davka_nahrady`
--

LOCK TABLES `davka_nahrady` WRITE;
/*!40000 ALTER TABLE `davka_nahrady` DISABLE KEYS */;
/*!40000 ALTER TABLE `davka_nahrady` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `davka_polozky_l`
--

DROP TABLE IF EXISTS `davka_polozky_l`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `davka_polozky_l` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `doklad_id` bigint(20) unsigned DEFAULT NULL,
  `davka_id` bigint(20) unsigned DEFAULT NULL,
  `typ_vety` char(1) NOT NULL DEFAULT 'L',
  `datum_podani` date DEFAULT NULL,
  `skupina_ltpr` char(1) NOT NULL DEFAULT '1',
  `kod_polozky` varchar(10) NOT NULL DEFAULT '',
  `mnozstvi` decimal(11,3) NOT NULL DEFAULT 1.000,
  `uhrada_kc` decimal(10,2) NOT NULL DEFAULT 0.00,
  `zvysena_uhrada` char(1) DEFAULT NULL,
  `diagnoza` varchar(10) DEFAULT NULL,
  `kvadrant` char(1) DEFAULT NULL,
  `zub` char(1) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_davka_l_doklad` (`doklad_id`),
  KEY `idx_davka_l_davka` (`davka_id`),
  CONSTRAINT `fk_davka_l_doklad` FOREIGN KEY (`doklad_id`) REFERENCES `davka_doklady` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `davka_polozky_l`
--

LOCK TABLES `davka_polozky_l` WRITE;
/*!40000 ALTER TABLE `davka_polozky_l` DISABLE KEYS */;
/*!40000 ALTER TABLE `davka_polozky_l` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `davka_registrace`
--

DROP TABLE IF EXISTS `davka_registrace`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `davka_registrace` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `doklad_id` bigint(20) unsigned DEFAULT NULL,
  `davka_id` bigint(20) unsigned DEFAULT NULL,
  `typ_vety` char(1) NOT NULL DEFAULT 'I',
  `poradi_radku` int(11) NOT NULL DEFAULT 1,
  `cislo_pojistence` varchar(20) NOT NULL DEFAULT '',
  `prijmeni` varchar(50) NOT NULL DEFAULT '',
  `jmeno` varchar(50) NOT NULL DEFAULT '',
  `datum_registrace` date DEFAULT NULL,
  `cena_kapitace_kc` decimal(10,2) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_davka_reg_doklad` (`doklad_id`),
  CONSTRAINT `fk_davka_reg_doklad` FOREIGN KEY (`doklad_id`) REFERENCES `davka_doklady` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `davka_registrace`
--

LOCK TABLES `davka_registrace` WRITE;
/*!40000 ALTER TABLE `davka_registrace` DISABLE KEYS */;
/*!40000 ALTER TABLE `davka_registrace` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `davka_vykony`
--

DROP TABLE IF EXISTS `davka_vykony`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `davka_vykony` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `doklad_id` bigint(20) unsigned DEFAULT NULL,
  `davka_id` bigint(20) unsigned DEFAULT NULL,
  `typ_vety` char(1) NOT NULL DEFAULT 'V',
  `datum_vykonu` date DEFAULT NULL,
  `kod_vykonu` varchar(5) NOT NULL DEFAULT '',
  `pocet` int(11) NOT NULL DEFAULT 1,
  `odbornost` varchar(3) DEFAULT NULL,
  `body` bigint(20) DEFAULT NULL,
  `diagnoza` varchar(10) DEFAULT NULL,
  `cislo_pojistence` varchar(20) DEFAULT NULL,
  `kvadrant` char(1) DEFAULT NULL,
  `zub` char(1) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_davka_vyk_doklad` (`doklad_id`),
  KEY `idx_davka_vyk_davka` (`davka_id`),
  CONSTRAINT `fk_davka_vyk_doklad` FOREIGN KEY (`doklad_id`) REFERENCES `davka_doklady` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `davka_vykony`
--

LOCK TABLES `davka_vykony` WRITE;
/*!40000 ALTER TABLE `davka_vykony` DISABLE KEYS */;
/*!40000 ALTER TABLE `davka_vykony` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `davky`
--

DROP TABLE IF EXISTS `davky`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `davky` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `faktura_id` bigint(20) unsigned DEFAULT NULL,
  `nefakturovat` tinyint(1) NOT NULL DEFAULT 0,
  `pracoviste_kod` varchar(20) DEFAULT NULL,
  `pojistovna_kod` varchar(4) NOT NULL,
  `typ_vety` char(1) NOT NULL DEFAULT 'D',
  `charakter_davky` char(1) NOT NULL DEFAULT 'P',
  `typ_davky` varchar(2) NOT NULL,
  `icz` varchar(8) NOT NULL,
  `pobocka_kod` varchar(4) DEFAULT NULL,
  `rok` int(11) NOT NULL,
  `mesic` int(11) NOT NULL,
  `cislo_davky` bigint(20) NOT NULL,
  `pocet_dokladu` int(11) NOT NULL DEFAULT 0,
  `celkem_bodu` bigint(20) NOT NULL DEFAULT 0,
  `celkem_fin_kc` decimal(18,2) NOT NULL DEFAULT 0.00,
  `druh_pojisteni` char(1) NOT NULL DEFAULT '1',
  `doplnek_typu` char(1) DEFAULT NULL,
  `verze_dr` varchar(20) DEFAULT '6.2.48',
  `obdobi_od` date DEFAULT NULL,
  `obdobi_do` date DEFAULT NULL,
  `hodnota_bodu` decimal(8,4) DEFAULT NULL,
  `uhrazeno_kc` decimal(14,2) DEFAULT NULL,
  `uhrazeno_dne` date DEFAULT NULL,
  `predano_info` varchar(100) DEFAULT NULL,
  `poznamky` text DEFAULT NULL,
  `vytvoreno` datetime NOT NULL DEFAULT current_timestamp(),
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_davky_poj_rok_mes` (`pojistovna_kod`,`rok`,`mesic`),
  KEY `idx_davky_dcid` (`icz`,`rok`,`cislo_davky`),
  KEY `fk_davky_faktura` (`faktura_id`),
  KEY `idx_davky_rok_mes_cid` (`rok`,`mesic`,`cislo_davky`),
  CONSTRAINT `fk_davky_faktura` FOREIGN KEY (`faktura_id`) REFERENCES `faktury` (`id`) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `davky`
--

LOCK TABLES `davky` WRITE;
/*!40000 ALTER TABLE `davky` DISABLE KEYS */;
/*!40000 ALTER TABLE `davky` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `db_migrace`
--

DROP TABLE IF EXISTS `db_migrace`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `db_migrace` (
  `verze` int(10) unsigned NOT NULL,
  `kod_migrace` varchar(80) NOT NULL,
  `popis` varchar(255) NOT NULL DEFAULT '',
  `verze_aplikace` varchar(30) NOT NULL DEFAULT '0.1.0',
  `aplikovano` datetime NOT NULL DEFAULT current_timestamp(),
  PRIMARY KEY (`verze`),
  UNIQUE KEY `kod_migrace` (`kod_migrace`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `db_migrace`
--

LOCK TABLES `db_migrace` WRITE;
/*!40000 ALTER TABLE `db_migrace` DISABLE KEYS */;
/*!40000 ALTER TABLE `db_migrace` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `dokumenty`
--

DROP TABLE IF EXISTS `dokumenty`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `dokumenty` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `typ_dokumentu` varchar(50) DEFAULT NULL,
  `nazev` varchar(255) NOT NULL,
  `popis` text DEFAULT NULL,
  `datum_dokumentu` date DEFAULT NULL,
  `cesta_k_souboru` varchar(500) DEFAULT NULL,
  `obsah_binarni` longblob DEFAULT NULL,
  `porizeno` datetime NOT NULL DEFAULT current_timestamp(),
  `posledni_zmena` datetime NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(),
  `pracoviste_id` int(10) unsigned DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_dokumenty_pacient` (`pacient_id`),
  CONSTRAINT `fk_dokumenty_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `dokumenty`
--

LOCK TABLES `dokumenty` WRITE;
/*!40000 ALTER TABLE `dokumenty` DISABLE KEYS */;
/*!40000 ALTER TABLE `dokumenty` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `faktury`
--

DROP TABLE IF EXISTS `faktury`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `faktury` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `cislo_faktury` bigint(20) NOT NULL,
  `typ_faktury` varchar(20) DEFAULT NULL,
  `pojistovna_kod` varchar(4) NOT NULL,
  `icz` varchar(8) NOT NULL,
  `ico` varchar(15) DEFAULT NULL,
  `ico_odberatele` varchar(15) DEFAULT NULL,
  `datum_vystaveni` date NOT NULL,
  `datum_splatnosti` date NOT NULL,
  `obdobi_od` date DEFAULT NULL,
  `obdobi_do` date DEFAULT NULL,
  `celkem_za_davky` decimal(14,2) NOT NULL DEFAULT 0.00,
  `celkem_za_kapitaci` decimal(14,2) NOT NULL DEFAULT 0.00,
  `castka_celkem` decimal(14,2) NOT NULL DEFAULT 0.00,
  `druh_pece` varchar(20) DEFAULT NULL,
  `druh_uhrady` varchar(20) DEFAULT NULL,
  `adresa_nazev` varchar(150) DEFAULT NULL,
  `adresa_ulice` varchar(150) DEFAULT NULL,
  `adresa_psc` varchar(10) DEFAULT NULL,
  `adresa_mesto` varchar(100) DEFAULT NULL,
  `zahlavi` text DEFAULT NULL,
  `pata` text DEFAULT NULL,
  `podpis` varchar(150) DEFAULT NULL,
  `poznamka_pro_zp` text DEFAULT NULL,
  `poznamky_interni` text DEFAULT NULL,
  `splatnost_dnu` int(11) DEFAULT NULL,
  `pojistovna_pro_tisk` varchar(10) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_faktury_poj_datum` (`pojistovna_kod`,`datum_vystaveni`),
  KEY `idx_faktury_datum_cislo` (`datum_vystaveni`,`cislo_faktury`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `faktury`
--

LOCK TABLES `faktury` WRITE;
/*!40000 ALTER TABLE `faktury` DISABLE KEYS */;
/*!40000 ALTER TABLE `faktury` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `jednodenni_pece`
--

DROP TABLE IF EXISTS `jednodenni_pece`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `jednodenni_pece` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `pojistovna_kod` varchar(4) NOT NULL,
  `kod_vykonu` varchar(10) NOT NULL,
  `odbornost_kod` varchar(3) DEFAULT NULL,
  `cena_kc` decimal(12,2) NOT NULL DEFAULT 0.00,
  `poznamka` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `uq_jednodenni_pece_poj_vyk` (`pojistovna_kod`,`kod_vykonu`),
  UNIQUE KEY `uq_jednodenni_pece_legacy_id` (`legacy_id`),
  KEY `idx_jednodenni_pece_pojistovna` (`pojistovna_kod`),
  KEY `idx_jednodenni_pece_vykon` (`kod_vykonu`)
) ENGINE=InnoDB AUTO_INCREMENT=4 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `jednodenni_pece`
--

LOCK TABLES `jednodenni_pece` WRITE;
/*!40000 ALTER TABLE `jednodenni_pece` DISABLE KEYS */;
/*!40000 ALTER TABLE `jednodenni_pece` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `kalendar_udalosti`
--

DROP TABLE IF EXISTS `kalendar_udalosti`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `kalendar_udalosti` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `uzivatel_id` bigint(20) unsigned DEFAULT NULL,
  `pracoviste_id` int(10) unsigned DEFAULT NULL,
  `datum_od` date NOT NULL,
  `cas_od` time DEFAULT NULL,
  `datum_do` date DEFAULT NULL,
  `cas_do` time DEFAULT NULL,
  `predmet` varchar(255) NOT NULL,
  `popis` text DEFAULT NULL,
  `splneno` tinyint(1) NOT NULL DEFAULT 0,
  `uzivatel_legacy_id` varchar(64) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_kalendar_datum` (`datum_od`,`pracoviste_id`),
  KEY `fk_kalendar_pacient` (`pacient_id`),
  CONSTRAINT `fk_kalendar_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `kalendar_udalosti`
--

LOCK TABLES `kalendar_udalosti` WRITE;
/*!40000 ALTER TABLE `kalendar_udalosti` DISABLE KEYS */;
/*!40000 ALTER TABLE `kalendar_udalosti` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `laborator_vysledky`
--

DROP TABLE IF EXISTS `laborator_vysledky`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `laborator_vysledky` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(190) DEFAULT NULL,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `kategorie` varchar(30) NOT NULL DEFAULT 'OBECNE',
  `datum` date DEFAULT NULL,
  `cas` time DEFAULT NULL,
  `vysledek_text` longtext DEFAULT NULL,
  `hodnoty_json` longtext CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT NULL CHECK (json_valid(`hodnoty_json`)),
  `dasta_verze` varchar(20) DEFAULT NULL,
  `soubor_nazev` varchar(255) DEFAULT NULL,
  `rodne_cislo` varchar(20) DEFAULT NULL,
  `jmeno_pacienta` varchar(150) DEFAULT NULL,
  `odesilatel` varchar(255) DEFAULT NULL,
  `preneseno` varchar(100) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_lab_pacient_datum` (`pacient_id`,`datum` DESC),
  CONSTRAINT `fk_lab_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `laborator_vysledky`
--

LOCK TABLES `laborator_vysledky` WRITE;
/*!40000 ALTER TABLE `laborator_vysledky` DISABLE KEYS */;
/*!40000 ALTER TABLE `laborator_vysledky` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `limity_pojistoven`
--

DROP TABLE IF EXISTS `limity_pojistoven`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `limity_pojistoven` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `icz` varchar(8) NOT NULL,
  `pojistovna_kod` varchar(4) NOT NULL,
  `limit_vykony_body` bigint(20) DEFAULT NULL,
  `limit_zulp_kc` decimal(14,2) DEFAULT NULL,
  `limit_recepty_kc` decimal(14,2) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `uq_limity_icz_poj` (`icz`,`pojistovna_kod`),
  KEY `fk_limity_pojistovna` (`pojistovna_kod`),
  CONSTRAINT `fk_limity_pojistovna` FOREIGN KEY (`pojistovna_kod`) REFERENCES `pojistovny` (`kod`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `limity_pojistoven`
--

LOCK TABLES `limity_pojistoven` WRITE;
/*!40000 ALTER TABLE `limity_pojistoven` DISABLE KEYS */;
/*!40000 ALTER TABLE `limity_pojistoven` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `magistraliter_sablony`
--

DROP TABLE IF EXISTS `magistraliter_sablony`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `magistraliter_sablony` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `nazev` varchar(150) NOT NULL,
  `rozpis` text NOT NULL,
  `davkovani_ds` varchar(120) DEFAULT NULL,
  `mnozstvi` decimal(10,2) DEFAULT 1.00,
  `typ_uhrady` varchar(30) DEFAULT 'Základní',
  `poznamky` text DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `magistraliter_sablony`
--

LOCK TABLES `magistraliter_sablony` WRITE;
/*!40000 ALTER TABLE `magistraliter_sablony` DISABLE KEYS */;
/*!40000 ALTER TABLE `magistraliter_sablony` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `navstevy`
--

DROP TABLE IF EXISTS `navstevy`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `navstevy` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `seznam_gravidit_id` bigint(20) unsigned DEFAULT NULL,
  `typ_navstevy` varchar(10) NOT NULL DEFAULT 'A',
  `datum` date DEFAULT NULL,
  `cas` time DEFAULT NULL,
  `pracoviste_id` int(10) unsigned DEFAULT NULL,
  `hlavni_diagnoza` varchar(10) DEFAULT NULL,
  `vedlejsi_diagnozy` varchar(100) DEFAULT NULL,
  `zaznam_dekurz` longtext DEFAULT NULL,
  `nalez` longtext DEFAULT NULL,
  `pole_1` varchar(100) DEFAULT NULL,
  `pole_2` varchar(100) DEFAULT NULL,
  `pole_3` varchar(100) DEFAULT NULL,
  `pole_4` varchar(100) DEFAULT NULL,
  `pm` date DEFAULT NULL,
  `vaha_kg` decimal(5,1) DEFAULT NULL,
  `krevni_tlak` varchar(20) DEFAULT NULL,
  `glykemie` decimal(6,2) DEFAULT NULL,
  `fr` decimal(6,2) DEFAULT NULL,
  `spiro` text DEFAULT NULL,
  `rtg` text DEFAULT NULL,
  `zadajici_lekar_legacy_id` varchar(64) DEFAULT NULL,
  `zadajici_lekar_oznaceni` varchar(50) DEFAULT NULL,
  `zadajici_icz` varchar(8) DEFAULT NULL,
  `zadajici_odbornost` varchar(3) DEFAULT NULL,
  `datum_zadosti_ol` date DEFAULT NULL,
  `tyden` varchar(30) DEFAULT NULL,
  `moc_b` varchar(50) DEFAULT NULL,
  `moc_c` varchar(50) DEFAULT NULL,
  `vytvoreno` datetime NOT NULL DEFAULT current_timestamp(),
  `zaznam_dekurz_html` mediumtext DEFAULT NULL COMMENT 'Sanitizované formátované HTML záznamu (dekurzu)',
  `nalez_html` mediumtext DEFAULT NULL COMMENT 'Sanitizované formátované HTML objektivního nálezu',
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_navstevy_pacient_datum` (`pacient_id`,`datum` DESC),
  KEY `idx_navstevy_datum_prac` (`datum`,`pracoviste_id`),
  KEY `idx_navstevy_seznam_gravidit` (`seznam_gravidit_id`,`datum` DESC),
  KEY `idx_navstevy_pacient_datum_prac` (`pacient_id`,`datum`,`pracoviste_id`),
  CONSTRAINT `fk_navstevy_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE,
  CONSTRAINT `fk_navstevy_seznam_gravidit` FOREIGN KEY (`seznam_gravidit_id`) REFERENCES `seznam_gravidit` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `navstevy`
--

LOCK TABLES `navstevy` WRITE;
/*!40000 ALTER TABLE `navstevy` DISABLE KEYS */;
/*!40000 ALTER TABLE `navstevy` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `neschopenky`
--

DROP TABLE IF EXISTS `neschopenky`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `neschopenky` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `pracoviste_id` int(10) unsigned DEFAULT NULL,
  `cislo_pn` varchar(30) NOT NULL,
  `typ_pn` varchar(30) NOT NULL DEFAULT 'standard',
  `datum_vystaveni` date DEFAULT NULL,
  `neschopnost_od` date DEFAULT NULL,
  `neschopnost_do` date DEFAULT NULL,
  `datum_ukonceni_rozhodnuti` date DEFAULT NULL,
  `datum_potvrzeni_trvani` date DEFAULT NULL,
  `datum_trvani_ke_dni` date DEFAULT NULL,
  `datum_kontroly` date DEFAULT NULL,
  `poznamka_ke_kontrole` text DEFAULT NULL,
  `diagnoza_vstupni` varchar(10) NOT NULL DEFAULT '',
  `diagnoza_konecna` varchar(10) DEFAULT NULL,
  `zmena_dg` varchar(10) DEFAULT NULL,
  `zmena_dg_od` date DEFAULT NULL,
  `kod_ssz` varchar(10) DEFAULT NULL,
  `spravce_pojisteni` varchar(20) DEFAULT NULL,
  `druh_nemoci` varchar(20) NOT NULL DEFAULT 'Nemoc',
  `pracovni_uraz` tinyint(1) NOT NULL DEFAULT 0,
  `uraz_jinou_osobou` tinyint(1) NOT NULL DEFAULT 0,
  `alkohol` tinyint(1) NOT NULL DEFAULT 0,
  `zapocet_podpurci_doby` tinyint(1) NOT NULL DEFAULT 0,
  `adresa_ulice` varchar(150) DEFAULT NULL,
  `adresa_cp` varchar(20) DEFAULT NULL,
  `adresa_co` varchar(20) DEFAULT NULL,
  `adresa_obec` varchar(100) DEFAULT NULL,
  `adresa_psc` varchar(10) DEFAULT NULL,
  `adresa_kod_statu` varchar(10) DEFAULT 'CZ',
  `adresa_dodatek` varchar(100) DEFAULT NULL,
  `telefon_pacienta` varchar(50) DEFAULT NULL,
  `email_pacienta` varchar(150) DEFAULT NULL,
  `vychazky_od` date DEFAULT NULL,
  `vychazky_do` date DEFAULT NULL,
  `dopoledne_od` time DEFAULT NULL,
  `dopoledne_do` time DEFAULT NULL,
  `odpoledne_od` time DEFAULT NULL,
  `odpoledne_do` time DEFAULT NULL,
  `vychazky_individualni` tinyint(1) NOT NULL DEFAULT 0,
  `zamestnani_id` bigint(20) DEFAULT NULL,
  `zamestnani_nazev` varchar(150) DEFAULT NULL,
  `zamestnani_vs` varchar(30) DEFAULT NULL,
  `zamestnani_profese` varchar(150) DEFAULT NULL,
  `zamestnani_ulice` varchar(150) DEFAULT NULL,
  `zamestnani_cp` varchar(20) DEFAULT NULL,
  `zamestnani_co` varchar(20) DEFAULT NULL,
  `zamestnani_obec` varchar(100) DEFAULT NULL,
  `zamestnani_psc` varchar(10) DEFAULT NULL,
  `zamestnani_kod_statu` varchar(10) DEFAULT 'CZ',
  `odeslana_cssz` tinyint(1) NOT NULL DEFAULT 0,
  `ukoncena_stav` tinyint(1) NOT NULL DEFAULT 0,
  `komunikacni_log` longtext DEFAULT NULL,
  `poznamky` text DEFAULT NULL,
  `adresa_cislo_domu` varchar(30) DEFAULT NULL,
  `zamestnani_cislo_domu` varchar(30) DEFAULT NULL,
  `zamestnani_dodatek` varchar(100) DEFAULT NULL,
  `vystavil_icpe` varchar(40) DEFAULT NULL,
  `vystavil_jmeno` varchar(150) DEFAULT NULL,
  `uraz_popis` text DEFAULT NULL,
  `zmena_mp` varchar(20) DEFAULT NULL,
  `zmena_mp_od` date DEFAULT NULL,
  `zmena_mp_do` date DEFAULT NULL,
  `poruseni_rezimu` varchar(20) DEFAULT NULL,
  `poruseni_rezimu_poznamka` text DEFAULT NULL,
  `prevzeti_do_pece` varchar(20) DEFAULT NULL,
  `prevzeti_do_pece_dne` date DEFAULT NULL,
  `prevzeti_predal` varchar(150) DEFAULT NULL,
  `prevzeti_predal_icpe` varchar(40) DEFAULT NULL,
  `predani_do_pece` varchar(20) DEFAULT NULL,
  `predani_do_pece_dne` date DEFAULT NULL,
  `zmena_vychazek` varchar(20) DEFAULT NULL,
  `zmena_vychazek_povoleni` varchar(100) DEFAULT NULL,
  `zmena_vychazek_zruseni` varchar(100) DEFAULT NULL,
  `zmena_hospitalizace` varchar(20) DEFAULT NULL,
  `zmena_hospitalizace_zacatek` date DEFAULT NULL,
  `zmena_hospitalizace_konec` date DEFAULT NULL,
  `xxxt01` varchar(100) DEFAULT NULL,
  `xxxt03` varchar(100) DEFAULT NULL,
  `identifikator_typ` varchar(30) NOT NULL DEFAULT 'Rodné číslo',
  `duvod_osetrovani` varchar(40) DEFAULT NULL,
  `prevzeti_do_pece_predal` varchar(150) DEFAULT NULL,
  `prevzeti_do_pece_predal_icpe` varchar(40) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_neschopenky_pacient` (`pacient_id`,`neschopnost_od` DESC),
  KEY `idx_neschopenky_cislo` (`cislo_pn`),
  KEY `idx_neschopenky_bezici` (`ukoncena_stav`,`datum_ukonceni_rozhodnuti`,`neschopnost_do`,`typ_pn`,`pacient_id`),
  CONSTRAINT `fk_neschopenky_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `neschopenky`
--

LOCK TABLES `neschopenky` WRITE;
/*!40000 ALTER TABLE `neschopenky` DISABLE KEYS */;
/*!40000 ALTER TABLE `neschopenky` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `npez_posudky_zadanky`
--

DROP TABLE IF EXISTS `npez_posudky_zadanky`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `npez_posudky_zadanky` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `pacient_id` bigint(20) unsigned NOT NULL,
  `pracoviste_id` bigint(20) unsigned NOT NULL DEFAULT 1,
  `kategorie` varchar(32) NOT NULL DEFAULT 'ELP',
  `podtyp` varchar(32) NOT NULL DEFAULT 'ELP_RP',
  `cislo_dokladu` varchar(64) DEFAULT NULL,
  `npez_id` varchar(128) DEFAULT NULL,
  `datum_vystaveni` date NOT NULL,
  `cas_vystaveni` time DEFAULT NULL,
  `platnost_do` date DEFAULT NULL,
  `druh_prohlidky` varchar(32) NOT NULL DEFAULT 'PRAVIDELNA',
  `rezim_skupiny` varchar(32) NOT NULL DEFAULT 'SKUPINA_1',
  `skupiny_rp` varchar(128) NOT NULL DEFAULT 'B',
  `doklad_typ` varchar(32) NOT NULL DEFAULT 'OP',
  `doklad_cislo` varchar(64) DEFAULT NULL,
  `odborne_vysetreni` tinyint(1) NOT NULL DEFAULT 0,
  `odborne_vysetreni_specifikace` varchar(255) DEFAULT NULL,
  `dopravne_psychologicke_vysetreni` tinyint(1) NOT NULL DEFAULT 0,
  `vysledek_posudku` varchar(32) NOT NULL DEFAULT 'ZPUSOBILY',
  `harmonizovane_kody` varchar(255) DEFAULT NULL,
  `podminka_text` text DEFAULT NULL,
  `poznamka_interni` text DEFAULT NULL,
  `vystavil_lekar` varchar(150) DEFAULT NULL,
  `vystavil_icz` varchar(20) DEFAULT NULL,
  `vystavil_icp` varchar(20) DEFAULT NULL,
  `stav_npez` varchar(32) NOT NULL DEFAULT 'LOKALNI',
  `odeslano_npez` tinyint(1) NOT NULL DEFAULT 0,
  `npez_odeslano_at` datetime DEFAULT NULL,
  `npez_zneplatneno_at` datetime DEFAULT NULL,
  `duvod_zneplatneni` varchar(255) DEFAULT NULL,
  `nahrazuje_id` bigint(20) unsigned DEFAULT NULL,
  `metadata_json` longtext DEFAULT NULL,
  `komunikacni_log` longtext DEFAULT NULL,
  `created_at` timestamp NULL DEFAULT current_timestamp(),
  `updated_at` timestamp NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(),
  PRIMARY KEY (`id`),
  KEY `idx_npez_pacient` (`pacient_id`,`datum_vystaveni`),
  KEY `idx_npez_kategorie` (`kategorie`,`podtyp`),
  KEY `idx_npez_central_id` (`npez_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `npez_posudky_zadanky`
--

LOCK TABLES `npez_posudky_zadanky` WRITE;
/*!40000 ALTER TABLE `npez_posudky_zadanky` DISABLE KEYS */;
/*!40000 ALTER TABLE `npez_posudky_zadanky` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `ockovani_isin`
--

DROP TABLE IF EXISTS `ockovani_isin`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `ockovani_isin` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `pracoviste_id` int(10) unsigned DEFAULT NULL,
  `pojistovna_kod` varchar(4) DEFAULT NULL,
  `datum_aplikace` date DEFAULT NULL,
  `cas_aplikace` time DEFAULT NULL,
  `kod_ockovaci_latky` varchar(20) DEFAULT NULL,
  `sukl_kod_vakciny` varchar(20) DEFAULT NULL,
  `nazev_vakciny` varchar(255) NOT NULL,
  `sarze` varchar(60) DEFAULT NULL,
  `expirace` date DEFAULT NULL,
  `poradi_davky` int(11) DEFAULT 1,
  `mnozstvi` decimal(8,2) DEFAULT 1.00,
  `cesta_podani_kod` varchar(100) DEFAULT NULL,
  `misto_aplikace_kod` text DEFAULT NULL,
  `typ_vakcinace_kod` varchar(30) DEFAULT NULL,
  `samoplatce` tinyint(1) NOT NULL DEFAULT 0,
  `datum_pristi_od` date DEFAULT NULL,
  `datum_pristi_do` date DEFAULT NULL,
  `odeslano_sukl_isin` tinyint(1) NOT NULL DEFAULT 0,
  `sukl_isin_id_dokladu` varchar(64) DEFAULT NULL,
  `komunikacni_log` text DEFAULT NULL,
  `poznamka` text DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_ockovani_pacient` (`pacient_id`,`datum_aplikace`),
  CONSTRAINT `fk_ockovani_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `ockovani_isin`
--

LOCK TABLES `ockovani_isin` WRITE;
/*!40000 ALTER TABLE `ockovani_isin` DISABLE KEYS */;
/*!40000 ALTER TABLE `ockovani_isin` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `osetrujici_lekari`
--

DROP TABLE IF EXISTS `osetrujici_lekari`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `osetrujici_lekari` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `oznaceni` varchar(50) DEFAULT NULL,
  `jmeno` varchar(150) NOT NULL,
  `icz` varchar(8) DEFAULT NULL,
  `odbornost` varchar(3) DEFAULT NULL,
  `ulice` varchar(150) DEFAULT NULL,
  `psc` varchar(10) DEFAULT NULL,
  `obec` varchar(100) DEFAULT NULL,
  `telefon` varchar(50) DEFAULT NULL,
  `mobil` varchar(50) DEFAULT NULL,
  `email` varchar(150) DEFAULT NULL,
  `poznamky` text DEFAULT NULL,
  `jine` text DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_ol_icz` (`icz`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `osetrujici_lekari`
--

LOCK TABLES `osetrujici_lekari` WRITE;
/*!40000 ALTER TABLE `osetrujici_lekari` DISABLE KEYS */;
/*!40000 ALTER TABLE `osetrujici_lekari` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `pacient_diagnozy`
--

DROP TABLE IF EXISTS `pacient_diagnozy`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `pacient_diagnozy` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `pracoviste_id` int(10) unsigned DEFAULT NULL,
  `kod_mkn10` varchar(10) NOT NULL,
  `nazev_diagnozy` varchar(255) DEFAULT NULL,
  `typ_diagnozy` varchar(30) DEFAULT 'Vedlejší',
  `poznamka` varchar(255) DEFAULT NULL,
  `skupina` varchar(20) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_pacient_dg_pacient` (`pacient_id`),
  CONSTRAINT `fk_pacient_dg_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `pacient_diagnozy`
--

LOCK TABLES `pacient_diagnozy` WRITE;
/*!40000 ALTER TABLE `pacient_diagnozy` DISABLE KEYS */;
/*!40000 ALTER TABLE `pacient_diagnozy` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `pacient_kontakty`
--

DROP TABLE IF EXISTS `pacient_kontakty`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `pacient_kontakty` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `prijmeni` varchar(100) NOT NULL,
  `jmeno` varchar(100) DEFAULT NULL,
  `vztah` varchar(50) DEFAULT NULL,
  `ulice` varchar(150) DEFAULT NULL,
  `obec` varchar(100) DEFAULT NULL,
  `psc` varchar(10) DEFAULT NULL,
  `telefon` varchar(50) DEFAULT NULL,
  `email` varchar(150) DEFAULT NULL,
  `status` varchar(50) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `fk_kontakty_pacient` (`pacient_id`),
  CONSTRAINT `fk_kontakty_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `pacient_kontakty`
--

LOCK TABLES `pacient_kontakty` WRITE;
/*!40000 ALTER TABLE `pacient_kontakty` DISABLE KEYS */;
/*!40000 ALTER TABLE `pacient_kontakty` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `pacienti`
--

DROP TABLE IF EXISTS `pacienti`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `pacienti` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `legacy_idnew` bigint(20) DEFAULT NULL,
  `legacy_delphi_id` bigint(20) DEFAULT NULL,
  `rodne_cislo` varchar(20) NOT NULL,
  `rc_bez_lomitka` varchar(12) GENERATED ALWAYS AS (replace(`rodne_cislo`,'/','')) STORED,
  `rid` varchar(20) DEFAULT NULL,
  `titul_pred` varchar(30) DEFAULT NULL,
  `jmeno` varchar(100) NOT NULL,
  `prijmeni` varchar(100) NOT NULL,
  `titul_za` varchar(30) DEFAULT NULL,
  `rodne_prijmeni` varchar(100) DEFAULT NULL,
  `datum_narozeni` date DEFAULT NULL,
  `pohlavi` char(1) DEFAULT NULL,
  `pojistovna_kod` varchar(4) NOT NULL,
  `typ_pojisteni` varchar(2) NOT NULL DEFAULT '1',
  `pracoviste_id` int(10) unsigned DEFAULT NULL,
  `ulice` varchar(150) DEFAULT NULL,
  `obec` varchar(100) DEFAULT NULL,
  `psc` varchar(10) DEFAULT NULL,
  `cislo_obce_zuj` varchar(15) DEFAULT NULL,
  `kontaktni_adresa` varchar(255) DEFAULT NULL,
  `statni_prislusnost` varchar(10) DEFAULT NULL,
  `narodnost` varchar(30) DEFAULT NULL,
  `telefon` varchar(50) DEFAULT NULL,
  `email` varchar(150) DEFAULT NULL,
  `notifikace_erecept` varchar(20) DEFAULT NULL,
  `cislo_op` varchar(30) DEFAULT NULL,
  `cislo_pasu` varchar(30) DEFAULT NULL,
  `alergie` text DEFAULT NULL,
  `krevni_skupina` varchar(15) DEFAULT NULL,
  `vyska_cm` decimal(5,1) DEFAULT NULL,
  `vaha_kg` decimal(5,1) DEFAULT NULL,
  `bmi` decimal(4,1) DEFAULT NULL,
  `oa_ambulantni` longtext DEFAULT NULL,
  `ra_ambulantni` longtext DEFAULT NULL,
  `sa_ambulantni` longtext DEFAULT NULL,
  `fa_ambulantni` longtext DEFAULT NULL,
  `vz_ambulantni` text DEFAULT NULL,
  `vd_ambulantni` text DEFAULT NULL,
  `pzn_ambulantni` text DEFAULT NULL,
  `sex_ambulantni` text DEFAULT NULL,
  `hospitalizace_ambulantni` text DEFAULT NULL,
  `nynejsi_onemocneni` longtext DEFAULT NULL,
  `status_praesens` longtext DEFAULT NULL,
  `epikriza_ambulantni` longtext DEFAULT NULL,
  `operace` text DEFAULT NULL,
  `dispenzarni_skupina` varchar(50) DEFAULT NULL,
  `datum_tetanus` date DEFAULT NULL,
  `pole_1` varchar(255) DEFAULT NULL,
  `pole_2` varchar(255) DEFAULT NULL,
  `pole_3` varchar(255) DEFAULT NULL,
  `pole_4` varchar(255) DEFAULT NULL,
  `pole_5` varchar(255) DEFAULT NULL,
  `pole_6` varchar(255) DEFAULT NULL,
  `menses` varchar(100) DEFAULT NULL,
  `porody` text DEFAULT NULL,
  `potraty` text DEFAULT NULL,
  `upt` varchar(100) DEFAULT NULL,
  `diabet_anamneza` text DEFAULT NULL,
  `diabet_terapie` varchar(100) DEFAULT NULL,
  `diabet_typ` varchar(50) DEFAULT NULL,
  `diabet_ocni_pozadi` date DEFAULT NULL,
  `hygiena_dutiny_ustni` text DEFAULT NULL,
  `orthoanomalie` text DEFAULT NULL,
  `parodontopatie` text DEFAULT NULL,
  `onkologie` text DEFAULT NULL,
  `dp_od` date DEFAULT NULL,
  `dp_do` date DEFAULT NULL,
  `cil_dp` text DEFAULT NULL,
  `osetrovatelsky_plan` text DEFAULT NULL,
  `datum_registrace` date DEFAULT NULL,
  `datum_ukonceni_registrace` date DEFAULT NULL,
  `nepravidelna_pece` tinyint(1) NOT NULL DEFAULT 0,
  `prakticky_lekar_jmeno` text DEFAULT NULL,
  `prakticky_lekar_telefon` varchar(50) DEFAULT NULL,
  `prakticky_lekar_mobil` varchar(50) DEFAULT NULL,
  `rodinny_stav_kod` varchar(10) DEFAULT NULL,
  `kzam_kod` varchar(15) DEFAULT NULL,
  `povolani` varchar(150) DEFAULT NULL,
  `zamestnavatel_id` bigint(20) DEFAULT NULL,
  `zamestnavatel_nazev` varchar(150) DEFAULT NULL,
  `zamestnavatel_ulice` varchar(150) DEFAULT NULL,
  `zamestnavatel_cp` varchar(20) DEFAULT NULL,
  `zamestnavatel_co` varchar(20) DEFAULT NULL,
  `zamestnavatel_obec` varchar(100) DEFAULT NULL,
  `zamestnavatel_psc` varchar(10) DEFAULT NULL,
  `zamestnavatel_stat` varchar(10) DEFAULT NULL,
  `zamestnavatel_dodatek` varchar(100) DEFAULT NULL,
  `v_cekarne` tinyint(1) NOT NULL DEFAULT 0,
  `cekarna_timestamp` datetime DEFAULT NULL,
  `cekarna_pracoviste_id` int(10) unsigned DEFAULT NULL,
  `aktivni_stav` varchar(30) NOT NULL DEFAULT 'Aktivní',
  `posledni_navsteva` date DEFAULT NULL,
  `poznamka_seznam` varchar(255) DEFAULT NULL,
  `poznamky` text DEFAULT NULL,
  `vytvoreno` datetime NOT NULL DEFAULT current_timestamp(),
  `upraveno` datetime NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(),
  `dia_rok_vzniku` int(11) DEFAULT NULL,
  `dia_zarazeni` date DEFAULT NULL,
  `dia_nove_diagnostikovan` tinyint(1) NOT NULL DEFAULT 0,
  `dia_vyrazeni` date DEFAULT NULL,
  `dia_zemrel` tinyint(1) NOT NULL DEFAULT 0,
  `dia_typ_1` tinyint(1) NOT NULL DEFAULT 0,
  `dia_typ_2` tinyint(1) NOT NULL DEFAULT 0,
  `dia_typ_sekundarni` tinyint(1) NOT NULL DEFAULT 0,
  `dia_typ_gestacni` tinyint(1) NOT NULL DEFAULT 0,
  `dia_typ_pgt` tinyint(1) NOT NULL DEFAULT 0,
  `dia_lecba_dietou` tinyint(1) NOT NULL DEFAULT 0,
  `dia_lecba_pad` tinyint(1) NOT NULL DEFAULT 0,
  `dia_lecba_pad_derivaty` tinyint(1) NOT NULL DEFAULT 0,
  `dia_lecba_pad_biguanidy` tinyint(1) NOT NULL DEFAULT 0,
  `dia_lecba_pad_kombinovana` tinyint(1) NOT NULL DEFAULT 0,
  `dia_inzuliny_depotni` tinyint(1) NOT NULL DEFAULT 0,
  `dia_inzuliny_mono` tinyint(1) NOT NULL DEFAULT 0,
  `dia_inzuliny_hm` tinyint(1) NOT NULL DEFAULT 0,
  `dia_inzuliny_kombinovane` tinyint(1) NOT NULL DEFAULT 0,
  `dia_aplikace_injekce` tinyint(1) NOT NULL DEFAULT 0,
  `dia_aplikace_pero` tinyint(1) NOT NULL DEFAULT 0,
  `dia_aplikace_pumpa` tinyint(1) NOT NULL DEFAULT 0,
  `dia_aplikace_1_2x` tinyint(1) NOT NULL DEFAULT 0,
  `dia_aplikace_3x_vice` tinyint(1) NOT NULL DEFAULT 0,
  `dia_kompl_nefropatie` tinyint(1) NOT NULL DEFAULT 0,
  `dia_kompl_nefropatie_insuf` tinyint(1) NOT NULL DEFAULT 0,
  `dia_kompl_retinopatie` tinyint(1) NOT NULL DEFAULT 0,
  `dia_kompl_retinopatie_prolif` tinyint(1) NOT NULL DEFAULT 0,
  `dia_kompl_slepota` tinyint(1) NOT NULL DEFAULT 0,
  `dia_kompl_noha` tinyint(1) NOT NULL DEFAULT 0,
  `dia_kompl_noha_amputace` tinyint(1) NOT NULL DEFAULT 0,
  `dia_kompl_tuky` tinyint(1) NOT NULL DEFAULT 0,
  `minule_zpravy` longtext DEFAULT NULL,
  `plan_pece` text DEFAULT NULL,
  `vzkazy` text DEFAULT NULL,
  `rodina` text DEFAULT NULL,
  `hospitalizace` varchar(50) DEFAULT NULL,
  `pokoj` varchar(30) DEFAULT NULL,
  `luzko` varchar(30) DEFAULT NULL,
  `umisteni` varchar(100) DEFAULT NULL,
  `pribuzny_typ_spojeni` varchar(50) DEFAULT NULL,
  `posledni_cislo_pn` varchar(50) DEFAULT NULL,
  `posouzeni_zs_adresa` text DEFAULT NULL,
  `posouzeni_zs_prohlidka` text DEFAULT NULL,
  `posouzeni_zs_oa_no` text DEFAULT NULL,
  `posouzeni_zs_vyzadano` date DEFAULT NULL,
  `posouzeni_zs_lhuta` date DEFAULT NULL,
  `posouzeni_zs_subj` text DEFAULT NULL,
  `posouzeni_zs_sobestacnost` text DEFAULT NULL,
  `posouzeni_zs_pomoc_sobestacnost` text DEFAULT NULL,
  `posouzeni_zs_pomoc_pece` text DEFAULT NULL,
  `posouzeni_zs_osetrovani` text DEFAULT NULL,
  `posouzeni_zs_klinicky_nalez` text DEFAULT NULL,
  `posouzeni_zs_soucasna_terapie` text DEFAULT NULL,
  `posouzeni_zs_dg` text DEFAULT NULL,
  `posouzeni_zs_funkcni_postizeni` text DEFAULT NULL,
  `posouzeni_zs_prilohy` text DEFAULT NULL,
  `posouzeni_zs_jmeno_lekare` varchar(150) DEFAULT NULL,
  `prohlidka_mrtveho_navrh` text DEFAULT NULL,
  `prohlidka_mrtveho_jmeno_lekare` varchar(150) DEFAULT NULL,
  `prohlidka_mrtveho_nesnimatelne_nahrady` text DEFAULT NULL,
  `lpz_odeslano_uzis` date DEFAULT NULL,
  `lpz_oprava` varchar(50) DEFAULT NULL,
  `rich_text_map` longtext DEFAULT NULL COMMENT 'JSON mapa sanitizovaného formátovaného HTML pro textová pole karty',
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_pacienti_rc` (`rodne_cislo`),
  KEY `idx_pacienti_rc10` (`rc_bez_lomitka`),
  KEY `idx_pacienti_prijmeni_jmeno` (`prijmeni`,`jmeno`),
  KEY `idx_pacienti_pojistovna` (`pojistovna_kod`),
  KEY `idx_pacienti_cekarna` (`v_cekarne`,`cekarna_pracoviste_id`)
) ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `pacienti`
--

LOCK TABLES `pacienti` WRITE;
/*!40000 ALTER TABLE `pacienti` DISABLE KEYS */;
/*!40000 ALTER TABLE `pacienti` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `pacienti_pocty`
--

DROP TABLE IF EXISTS `pacienti_pocty`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `pacienti_pocty` (
  `pacient_id` bigint(20) unsigned NOT NULL,
  `navstevy` bigint(20) NOT NULL DEFAULT 0,
  `posledni_navsteva` date DEFAULT NULL,
  `nejvyssi_pracoviste_id` int(10) unsigned DEFAULT NULL,
  `vykony` bigint(20) NOT NULL DEFAULT 0,
  `recepty` bigint(20) NOT NULL DEFAULT 0,
  `zulp` bigint(20) NOT NULL DEFAULT 0,
  `ockovani` bigint(20) NOT NULL DEFAULT 0,
  `neschopenky` bigint(20) NOT NULL DEFAULT 0,
  PRIMARY KEY (`pacient_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `pacienti_pocty`
--

LOCK TABLES `pacienti_pocty` WRITE;
/*!40000 ALTER TABLE `pacienti_pocty` DISABLE KEYS */;
/*!40000 ALTER TABLE `pacienti_pocty` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `parametry`
--

DROP TABLE IF EXISTS `parametry`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `parametry` (
  `klic` varchar(80) NOT NULL,
  `hodnota` text DEFAULT NULL,
  `datovy_typ` enum('VARCHAR','TEXT','INT','DECIMAL','BOOL') NOT NULL DEFAULT 'VARCHAR',
  `popis` varchar(255) NOT NULL DEFAULT '',
  PRIMARY KEY (`klic`),
  CONSTRAINT `chk_parametry_typ` CHECK (`hodnota` is null or `hodnota` = '' or `datovy_typ` in ('VARCHAR','TEXT') or `datovy_typ` = 'INT' and `hodnota` regexp '^-?[0-9]+$' or `datovy_typ` = 'DECIMAL' and `hodnota` regexp '^-?[0-9]+([.,][0-9]+)?$' or `datovy_typ` = 'BOOL' and `hodnota` in ('0','1','true','false'))
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `parametry`
--

LOCK TABLES `parametry` WRITE;
/*!40000 ALTER TABLE `parametry` DISABLE KEYS */;
/*!40000 ALTER TABLE `parametry` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `pojistovny`
--

DROP TABLE IF EXISTS `pojistovny`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `pojistovny` (
  `kod` varchar(4) NOT NULL,
  `legacy_id` varchar(64) DEFAULT NULL,
  `nazev` varchar(100) NOT NULL,
  `adresa_nazev` varchar(150) DEFAULT NULL,
  `adresa_ulice` varchar(150) DEFAULT NULL,
  `adresa_psc` varchar(10) DEFAULT NULL,
  `adresa_mesto` varchar(100) DEFAULT NULL,
  `icz_smluvni` varchar(8) DEFAULT NULL,
  `hodnota_bodu` decimal(8,4) NOT NULL DEFAULT 1.0000,
  `hodnota_bodu_ns` decimal(8,4) DEFAULT NULL,
  `kapitacni_poplatek` decimal(10,2) DEFAULT NULL,
  `kod_dopravy` varchar(10) DEFAULT NULL,
  `body_od` decimal(10,2) DEFAULT 0.00,
  `kc_dopravy` decimal(10,2) DEFAULT NULL,
  `jine_pojistovny_cesty` tinyint(1) NOT NULL DEFAULT 0,
  `zahlavi_fa` text DEFAULT NULL,
  `paticka_fa` text DEFAULT NULL,
  `web` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `pojistovny`
--

LOCK TABLES `pojistovny` WRITE;
/*!40000 ALTER TABLE `pojistovny` DISABLE KEYS */;
/*!40000 ALTER TABLE `pojistovny` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `pokladni_cenik`
--

DROP TABLE IF EXISTS `pokladni_cenik`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `pokladni_cenik` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `nazev` varchar(255) NOT NULL DEFAULT '',
  `castka` decimal(12,2) NOT NULL DEFAULT 0.00,
  `poradi` int(11) NOT NULL DEFAULT 0,
  `created_at` datetime NOT NULL DEFAULT current_timestamp(),
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `pokladni_cenik`
--

LOCK TABLES `pokladni_cenik` WRITE;
/*!40000 ALTER TABLE `pokladni_cenik` DISABLE KEYS */;
/*!40000 ALTER TABLE `pokladni_cenik` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `pokladni_doklady`
--

DROP TABLE IF EXISTS `pokladni_doklady`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `pokladni_doklady` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `cislo_dokladu` varchar(30) NOT NULL DEFAULT '',
  `pacient_id` bigint(20) unsigned NOT NULL,
  `pracoviste_id` int(10) unsigned NOT NULL DEFAULT 1,
  `ico_pracoviste` varchar(20) NOT NULL DEFAULT '',
  `datum_vystaveni` date NOT NULL,
  `cas_vystaveni` varchar(12) NOT NULL DEFAULT '',
  `castka_celkem` decimal(12,2) NOT NULL DEFAULT 0.00,
  `ucel_souhrn` varchar(500) NOT NULL DEFAULT '',
  `polozky_json` text DEFAULT NULL,
  `zpusob_uhrady` varchar(30) NOT NULL DEFAULT 'Hotově',
  `prijal_jmeno` varchar(120) NOT NULL DEFAULT '',
  `prijal_username` varchar(80) NOT NULL DEFAULT '',
  `storno` tinyint(1) NOT NULL DEFAULT 0,
  `storno_doklad_id` bigint(20) unsigned DEFAULT NULL,
  `dic_poplatnika` varchar(20) NOT NULL DEFAULT '',
  `id_provozovny` varchar(20) NOT NULL DEFAULT '',
  `id_pokladny` varchar(30) NOT NULL DEFAULT '',
  `fik` varchar(60) NOT NULL DEFAULT '',
  `bkp` varchar(60) NOT NULL DEFAULT '',
  `pkp` text DEFAULT NULL,
  `eet_stav` varchar(30) NOT NULL DEFAULT 'MIMO_EET',
  `eet_odeslano_kdy` datetime DEFAULT NULL,
  `created_at` datetime NOT NULL DEFAULT current_timestamp(),
  `platce_typ` varchar(20) NOT NULL DEFAULT 'PATIENT',
  `platce_ico` varchar(20) NOT NULL DEFAULT '',
  `platce_dic` varchar(20) NOT NULL DEFAULT '',
  `platce_nazev` varchar(255) NOT NULL DEFAULT '',
  `platce_ulice` varchar(255) NOT NULL DEFAULT '',
  `platce_psc` varchar(20) NOT NULL DEFAULT '',
  `platce_obec` varchar(120) NOT NULL DEFAULT '',
  PRIMARY KEY (`id`),
  KEY `idx_pokladni_doklady_pacient` (`pacient_id`,`datum_vystaveni` DESC,`id` DESC),
  KEY `idx_pokladni_doklady_ico` (`ico_pracoviste`,`datum_vystaveni` DESC,`id` DESC),
  KEY `idx_pokladni_doklady_prac_cislo` (`pracoviste_id`,`cislo_dokladu`),
  KEY `idx_pokladni_doklady_datum` (`datum_vystaveni`,`id`),
  KEY `idx_pokladni_doklady_fik` (`fik`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `pokladni_doklady`
--

LOCK TABLES `pokladni_doklady` WRITE;
/*!40000 ALTER TABLE `pokladni_doklady` DISABLE KEYS */;
/*!40000 ALTER TABLE `pokladni_doklady` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `pracoviste`
--

DROP TABLE IF EXISTS `pracoviste`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `pracoviste` (
  `id` int(10) unsigned NOT NULL,
  `legacy_uid` varchar(64) DEFAULT NULL,
  `icz` varchar(8) NOT NULL,
  `icp` varchar(8) NOT NULL,
  `pcz` varchar(10) DEFAULT NULL,
  `ico` varchar(15) DEFAULT NULL,
  `odbornost_kod` varchar(3) NOT NULL,
  `odbornost_preskripce` varchar(3) DEFAULT NULL,
  `nazev` varchar(150) NOT NULL,
  `typ_pracoviste` varchar(50) NOT NULL DEFAULT 'Ambulance',
  `variabilni_symbol` varchar(20) DEFAULT NULL,
  `jmenovka_pracoviste` text DEFAULT NULL,
  `ulice` varchar(150) DEFAULT NULL,
  `psc` varchar(10) DEFAULT NULL,
  `obec` varchar(100) DEFAULT NULL,
  `telefon` varchar(50) DEFAULT NULL,
  `id_pracoviste_ext` varchar(50) DEFAULT NULL,
  `zahrnout_do_kapitace` tinyint(1) NOT NULL DEFAULT 0,
  `eet_aktivni` tinyint(1) NOT NULL DEFAULT 0,
  `eet_rezim` varchar(20) NOT NULL DEFAULT 'PLAYGROUND',
  `eet_dic_poplatnika` varchar(20) NOT NULL DEFAULT '',
  `eet_id_provozovny` varchar(20) NOT NULL DEFAULT '11',
  `eet_id_pokladny` varchar(30) NOT NULL DEFAULT 'AMBULANCE-1',
  `eet_cert_nazev` varchar(120) NOT NULL DEFAULT '',
  `eet_cert_base64` mediumtext DEFAULT NULL,
  `eet_cert_heslo` text NOT NULL DEFAULT '',
  `ucetni_hlavicka` text DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `idx_pracoviste_icz` (`icz`),
  KEY `idx_pracoviste_icp` (`icp`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `pracoviste`
--

LOCK TABLES `pracoviste` WRITE;
/*!40000 ALTER TABLE `pracoviste` DISABLE KEYS */;
/*!40000 ALTER TABLE `pracoviste` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `pracoviste_diagnozy`
--

DROP TABLE IF EXISTS `pracoviste_diagnozy`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `pracoviste_diagnozy` (
  `pracoviste_id` int(10) unsigned NOT NULL,
  `kod_dg` varchar(10) NOT NULL,
  `vlastni_nazev` varchar(255) DEFAULT NULL,
  `poznamka` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`pracoviste_id`,`kod_dg`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `pracoviste_diagnozy`
--

LOCK TABLES `pracoviste_diagnozy` WRITE;
/*!40000 ALTER TABLE `pracoviste_diagnozy` DISABLE KEYS */;
/*!40000 ALTER TABLE `pracoviste_diagnozy` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `pracoviste_polozky_zulp`
--

DROP TABLE IF EXISTS `pracoviste_polozky_zulp`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `pracoviste_polozky_zulp` (
  `pracoviste_id` int(10) unsigned NOT NULL,
  `skupina` char(1) NOT NULL,
  `kod` varchar(10) NOT NULL,
  `vychozi_davkovani_ds` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`pracoviste_id`,`skupina`,`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `pracoviste_polozky_zulp`
--

LOCK TABLES `pracoviste_polozky_zulp` WRITE;
/*!40000 ALTER TABLE `pracoviste_polozky_zulp` DISABLE KEYS */;
/*!40000 ALTER TABLE `pracoviste_polozky_zulp` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `pracoviste_vykony`
--

DROP TABLE IF EXISTS `pracoviste_vykony`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `pracoviste_vykony` (
  `pracoviste_id` int(10) unsigned NOT NULL,
  `kod_vykonu` varchar(10) NOT NULL,
  `poznamka` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`pracoviste_id`,`kod_vykonu`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `pracoviste_vykony`
--

LOCK TABLES `pracoviste_vykony` WRITE;
/*!40000 ALTER TABLE `pracoviste_vykony` DISABLE KEYS */;
/*!40000 ALTER TABLE `pracoviste_vykony` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `pristroje`
--

DROP TABLE IF EXISTS `pristroje`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `pristroje` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `nazev` varchar(150) NOT NULL,
  `cesta` varchar(500) NOT NULL DEFAULT '',
  `spustit_v` varchar(500) DEFAULT NULL,
  `parametry` varchar(500) DEFAULT NULL,
  `kodovani` varchar(20) NOT NULL DEFAULT 'UTF-8',
  `poznamky` text DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `pristroje`
--

LOCK TABLES `pristroje` WRITE;
/*!40000 ALTER TABLE `pristroje` DISABLE KEYS */;
/*!40000 ALTER TABLE `pristroje` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `recept_polozky`
--

DROP TABLE IF EXISTS `recept_polozky`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `recept_polozky` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `recept_id` bigint(20) unsigned DEFAULT NULL,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `skupina` char(1) NOT NULL DEFAULT '1',
  `kod_sukl` varchar(10) NOT NULL,
  `nazev` varchar(255) NOT NULL,
  `doplnek` varchar(255) DEFAULT NULL,
  `davkovani_ds` text DEFAULT NULL,
  `mnozstvi` decimal(10,3) NOT NULL DEFAULT 1.000,
  `uhrada_jednotka` decimal(12,2) DEFAULT NULL,
  `zpusob_uhrady` varchar(30) DEFAULT NULL,
  `diagnoza_mkn10` varchar(10) DEFAULT NULL,
  `nezamenovat_prekroceni` varchar(50) DEFAULT NULL,
  `stupen_inkontinence` varchar(5) DEFAULT NULL,
  `prekroceni_duvod` varchar(255) DEFAULT NULL,
  `exp_orig` varchar(120) DEFAULT NULL,
  `odbornost_omezeni` varchar(20) DEFAULT NULL,
  `iplp_json` longtext DEFAULT NULL COMMENT 'JSON položkového rozpisu surovin Magistraliter IPLP (<er:Slozka>)',
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_rcp_pol_recept` (`recept_id`),
  KEY `idx_rcp_pol_pacient` (`pacient_id`),
  CONSTRAINT `fk_rcp_pol_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE,
  CONSTRAINT `fk_rcp_pol_recept` FOREIGN KEY (`recept_id`) REFERENCES `recepty` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `recept_polozky`
--

LOCK TABLES `recept_polozky` WRITE;
/*!40000 ALTER TABLE `recept_polozky` DISABLE KEYS */;
/*!40000 ALTER TABLE `recept_polozky` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `recepty`
--

DROP TABLE IF EXISTS `recepty`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `recepty` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `pracoviste_id` int(10) unsigned DEFAULT NULL,
  `uzivatel_legacy_id` varchar(64) DEFAULT NULL,
  `pojistovna_kod` varchar(4) NOT NULL DEFAULT '111',
  `typ_dokladu` varchar(20) NOT NULL DEFAULT 'Recept',
  `datum_vystaveni` date DEFAULT NULL,
  `cas_vystaveni` time DEFAULT NULL,
  `id_sukl` varchar(40) DEFAULT NULL,
  `carovy_kod_sukl` varchar(64) DEFAULT NULL,
  `pocet_opakovani` int(11) DEFAULT 0,
  `platnost_dnu` varchar(20) DEFAULT NULL,
  `modry_pruh` tinyint(1) NOT NULL DEFAULT 0,
  `stupen_inkontinence` varchar(5) DEFAULT NULL,
  `poznamka_rcp` text DEFAULT NULL,
  `poznamka_pro_pojistovnu` text DEFAULT NULL,
  `stav_sukl` varchar(30) NOT NULL DEFAULT 'NEODESLANO',
  `sukl_odeslano_at` datetime DEFAULT NULL,
  `sukl_posledni_kontrola` datetime DEFAULT NULL,
  `datum_vydeje` datetime DEFAULT NULL,
  `lekarna_vydeje` varchar(150) DEFAULT NULL,
  `duvod_zruseni` varchar(255) DEFAULT NULL,
  `sukl_zruseno_at` datetime DEFAULT NULL,
  `sukl_komunikace_log` longtext DEFAULT NULL,
  `vytvoreno` datetime NOT NULL DEFAULT current_timestamp(),
  `epoukaz_json` longtext DEFAULT NULL COMMENT 'JSON metadata elektronického poukazu SÚKL CÚeP (202605A)',
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_recepty_pacient_datum` (`pacient_id`,`datum_vystaveni` DESC),
  KEY `idx_recepty_sukl` (`id_sukl`),
  KEY `idx_recepty_datum` (`datum_vystaveni`),
  CONSTRAINT `fk_recepty_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `recepty`
--

LOCK TABLES `recepty` WRITE;
/*!40000 ALTER TABLE `recepty` DISABLE KEYS */;
/*!40000 ALTER TABLE `recepty` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `registrace_kapitace`
--

DROP TABLE IF EXISTS `registrace_kapitace`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `registrace_kapitace` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `pracoviste_id` int(10) unsigned NOT NULL DEFAULT 1,
  `datum_registrace` date DEFAULT NULL,
  `datum_ukonceni_registrace` date DEFAULT NULL,
  `dpob` varchar(4) DEFAULT NULL,
  `drok` int(11) DEFAULT NULL,
  `dcid` bigint(20) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `idx_reg_kap_pacient` (`pacient_id`),
  CONSTRAINT `fk_reg_kap_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `registrace_kapitace`
--

LOCK TABLES `registrace_kapitace` WRITE;
/*!40000 ALTER TABLE `registrace_kapitace` DISABLE KEYS */;
/*!40000 ALTER TABLE `registrace_kapitace` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `seznam_gravidit`
--

DROP TABLE IF EXISTS `seznam_gravidit`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `seznam_gravidit` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `poradi` int(11) DEFAULT 1,
  `zahajeni` date DEFAULT NULL,
  `ukonceni` date DEFAULT NULL,
  `zpusob_ukonceni` varchar(100) DEFAULT NULL,
  `predchozi_tehotenstvi` text DEFAULT NULL,
  `kolpo` text DEFAULT NULL,
  `cyto` text DEFAULT NULL,
  `ko` date DEFAULT NULL,
  `htk` decimal(8,2) DEFAULT NULL,
  `hb` decimal(8,2) DEFAULT NULL,
  `leu` decimal(8,2) DEFAULT NULL,
  `anamneza` text DEFAULT NULL,
  `interni_vysetreni` text DEFAULT NULL,
  `panev_1` decimal(8,2) DEFAULT NULL,
  `panev_2` decimal(8,2) DEFAULT NULL,
  `panev_3` decimal(8,2) DEFAULT NULL,
  `panev_4` decimal(8,2) DEFAULT NULL,
  `vyska` decimal(6,2) DEFAULT NULL,
  `hmotnost` decimal(6,2) DEFAULT NULL,
  `popis` varchar(255) DEFAULT NULL,
  `max_gravi` int(11) DEFAULT NULL,
  `tp` date DEFAULT NULL,
  `preneseno` varchar(100) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `idx_seznam_gravidit_pacient` (`pacient_id`,`poradi`),
  CONSTRAINT `fk_seznam_gravidit_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `seznam_gravidit`
--

LOCK TABLES `seznam_gravidit` WRITE;
/*!40000 ALTER TABLE `seznam_gravidit` DISABLE KEYS */;
/*!40000 ALTER TABLE `seznam_gravidit` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `soubory_vykonu`
--

DROP TABLE IF EXISTS `soubory_vykonu`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `soubory_vykonu` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `nazev` varchar(150) NOT NULL,
  `diagnoza_vychozi` varchar(10) DEFAULT NULL,
  `poradi` int(11) NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`),
  UNIQUE KEY `uq_soubory_vykonu_legacy_id` (`legacy_id`),
  KEY `idx_soubory_vykonu_nazev` (`nazev`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `soubory_vykonu`
--

LOCK TABLES `soubory_vykonu` WRITE;
/*!40000 ALTER TABLE `soubory_vykonu` DISABLE KEYS */;
/*!40000 ALTER TABLE `soubory_vykonu` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `soubory_vykonu_polozky`
--

DROP TABLE IF EXISTS `soubory_vykonu_polozky`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `soubory_vykonu_polozky` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `soubor_id` bigint(20) unsigned NOT NULL,
  `typ` char(1) NOT NULL DEFAULT 'V',
  `skupina` varchar(2) DEFAULT NULL,
  `kod` varchar(20) NOT NULL,
  `nazev` varchar(255) DEFAULT NULL,
  `mnozstvi` decimal(12,3) NOT NULL DEFAULT 1.000,
  `cena_mj` decimal(12,2) DEFAULT NULL,
  `diagnoza` varchar(10) DEFAULT NULL,
  `poradi` int(11) NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`),
  KEY `idx_svp_soubor_typ` (`soubor_id`,`typ`,`poradi`),
  CONSTRAINT `fk_svp_soubor` FOREIGN KEY (`soubor_id`) REFERENCES `soubory_vykonu` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `soubory_vykonu_polozky`
--

LOCK TABLES `soubory_vykonu_polozky` WRITE;
/*!40000 ALTER TABLE `soubory_vykonu_polozky` DISABLE KEYS */;
/*!40000 ALTER TABLE `soubory_vykonu_polozky` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `stom_znacky`
--

DROP TABLE IF EXISTS `stom_znacky`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `stom_znacky` (
  `klic` varchar(10) NOT NULL,
  `znak` varchar(16) NOT NULL DEFAULT '',
  `nazev` varchar(100) NOT NULL DEFAULT '',
  `ikona` varchar(40) NOT NULL DEFAULT '',
  `poradi` int(11) NOT NULL DEFAULT 1,
  `preneseno` varchar(20) DEFAULT NULL,
  PRIMARY KEY (`klic`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `stom_znacky`
--

LOCK TABLES `stom_znacky` WRITE;
/*!40000 ALTER TABLE `stom_znacky` DISABLE KEYS */;
/*!40000 ALTER TABLE `stom_znacky` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `texty`
--

DROP TABLE IF EXISTS `texty`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `texty` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `nazev` varchar(100) NOT NULL,
  `obsah` text NOT NULL,
  `kde` text DEFAULT NULL,
  `preneseno` varchar(50) DEFAULT NULL,
  `poradi` int(11) NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`),
  UNIQUE KEY `uq_texty_nazev` (`nazev`),
  KEY `idx_texty_poradi` (`poradi`,`nazev`)
) ENGINE=InnoDB AUTO_INCREMENT=5 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `texty`
--

LOCK TABLES `texty` WRITE;
/*!40000 ALTER TABLE `texty` DISABLE KEYS */;
/*!40000 ALTER TABLE `texty` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `uzivatele`
--

DROP TABLE IF EXISTS `uzivatele`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `uzivatele` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `username` varchar(80) NOT NULL,
  `password_hash` varchar(255) NOT NULL,
  `cele_jmeno` varchar(150) NOT NULL,
  `kategorie_role` varchar(50) NOT NULL DEFAULT 'Lékař',
  `pracoviste_id` int(10) unsigned DEFAULT NULL,
  `vychozi_typ_karty` varchar(40) NOT NULL DEFAULT 'Ortoped',
  `telefon` varchar(50) DEFAULT NULL,
  `email` varchar(150) DEFAULT NULL,
  `prava` text DEFAULT NULL,
  `pracovnik_pro_cesty` varchar(30) DEFAULT NULL,
  `erp_rezim` varchar(20) NOT NULL DEFAULT 'Vypnuto',
  `erp_kod_pracoviste` varchar(50) DEFAULT NULL,
  `erp_kod_lekare` varchar(50) DEFAULT NULL,
  `erp_heslo_uctu` text DEFAULT NULL,
  `erp_nazev_ca` varchar(255) DEFAULT NULL,
  `erp_heslo_ca` text DEFAULT NULL,
  `erp_cert_ca_data` longtext DEFAULT NULL,
  `erp_nazev_ssl` varchar(255) DEFAULT NULL,
  `erp_heslo_ssl` text DEFAULT NULL,
  `erp_cert_ssl_data` longtext DEFAULT NULL,
  `sukl_kraj_kod` varchar(10) DEFAULT NULL,
  `nahled_receptu` tinyint(1) NOT NULL DEFAULT 1,
  `epn_rezim` varchar(20) NOT NULL DEFAULT 'Vypnuto',
  `epn_icpe` varchar(40) DEFAULT NULL,
  `epn_kod_ssz` varchar(10) DEFAULT NULL,
  `vyber_pojistoven_davky` text DEFAULT NULL,
  `vyber_typu_davek` text DEFAULT NULL,
  `vyber_typu_pojisteni_davky` text DEFAULT NULL,
  `vyber_pracovist_davky` text DEFAULT NULL,
  `informovany_souhlas` text DEFAULT NULL,
  `parametry_tisku` text DEFAULT NULL,
  `rychla_sestava` varchar(150) DEFAULT NULL,
  `horni_zalozka` varchar(60) DEFAULT NULL,
  `dolni_zalozka` varchar(60) DEFAULT NULL,
  `maximalizovat_okno` tinyint(1) NOT NULL DEFAULT 0,
  `sort_poradi` varchar(60) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `username` (`username`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  KEY `fk_uzivatele_pracoviste` (`pracoviste_id`),
  CONSTRAINT `fk_uzivatele_pracoviste` FOREIGN KEY (`pracoviste_id`) REFERENCES `pracoviste` (`id`) ON DELETE SET NULL
) ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `uzivatele`
--

LOCK TABLES `uzivatele` WRITE;
/*!40000 ALTER TABLE `uzivatele` DISABLE KEYS */;
/*!40000 ALTER TABLE `uzivatele` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `uzivatele_pracoviste`
--

DROP TABLE IF EXISTS `uzivatele_pracoviste`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `uzivatele_pracoviste` (
  `uzivatel_id` bigint(20) unsigned NOT NULL,
  `pracoviste_id` int(10) unsigned NOT NULL,
  `je_vychozi` tinyint(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (`uzivatel_id`,`pracoviste_id`),
  KEY `idx_uzivatele_pracoviste_prac` (`pracoviste_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `uzivatele_pracoviste`
--

LOCK TABLES `uzivatele_pracoviste` WRITE;
/*!40000 ALTER TABLE `uzivatele_pracoviste` DISABLE KEYS */;
/*!40000 ALTER TABLE `uzivatele_pracoviste` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `zubni_kriz`
--

DROP TABLE IF EXISTS `zubni_kriz`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `zubni_kriz` (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `legacy_id` varchar(64) DEFAULT NULL,
  `pacient_id` bigint(20) unsigned DEFAULT NULL,
  `kriz` int(11) NOT NULL DEFAULT 1,
  `line` int(11) NOT NULL DEFAULT 1,
  `za8` varchar(16) DEFAULT NULL,
  `za7` varchar(16) DEFAULT NULL,
  `za6` varchar(16) DEFAULT NULL,
  `za5` varchar(16) DEFAULT NULL,
  `za4` varchar(16) DEFAULT NULL,
  `za3` varchar(16) DEFAULT NULL,
  `za2` varchar(16) DEFAULT NULL,
  `za1` varchar(16) DEFAULT NULL,
  `zb1` varchar(16) DEFAULT NULL,
  `zb2` varchar(16) DEFAULT NULL,
  `zb3` varchar(16) DEFAULT NULL,
  `zb4` varchar(16) DEFAULT NULL,
  `zb5` varchar(16) DEFAULT NULL,
  `zb6` varchar(16) DEFAULT NULL,
  `zb7` varchar(16) DEFAULT NULL,
  `zb8` varchar(16) DEFAULT NULL,
  `preneseno` varchar(100) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `legacy_id` (`legacy_id`),
  UNIQUE KEY `uq_zubni_kriz_pacient_kriz_line` (`pacient_id`,`kriz`,`line`),
  KEY `idx_zubni_kriz_pacient` (`pacient_id`,`kriz`,`line`),
  CONSTRAINT `fk_zubni_kriz_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `zubni_kriz`
--

LOCK TABLES `zubni_kriz` WRITE;
/*!40000 ALTER TABLE `zubni_kriz` DISABLE KEYS */;
/*!40000 ALTER TABLE `zubni_kriz` ENABLE KEYS */;
UNLOCK TABLES;
/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;

/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;
/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;
/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;
/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;
/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;
/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;
/*!40111 SET SQL_NOTES=@OLD_SQL_NOTES */;

-- Dump completed on 2026-12-30 23:37:09
