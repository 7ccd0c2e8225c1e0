-- The base schema: each table as a first installation creates it, in an order that lets every foreign key find
-- its table. The later scripts add and change what came after, so an older database is upgraded by the same steps.
-- All tables are InnoDB in utf8mb4 with Czech collation.

CREATE TABLE IF NOT EXISTS `db_migrace` (
    `verze` INT UNSIGNED NOT NULL,
    `kod_migrace` VARCHAR(80) NOT NULL,
    `popis` VARCHAR(255) NOT NULL DEFAULT '',
    `verze_aplikace` VARCHAR(30) NOT NULL DEFAULT '0.1.0',
    `aplikovano` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (`verze`),
    UNIQUE KEY (`kod_migrace`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

-- Codebooks that outside bodies publish and the practice only loads.
CREATE TABLE IF NOT EXISTS `cis_verze` (
    `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
    `ciselnik_kod` VARCHAR(40) NOT NULL,
    `verze` VARCHAR(40) NULL,
    `datum_platnosti` DATE NULL,
    `zdroj_url` VARCHAR(255) NULL,
    `aktualizovano` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`ciselnik_kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_mkn10` (
    `kod` VARCHAR(10) NOT NULL,
    `znak_hvezdicka` VARCHAR(5) NULL,
    `pohlavi_omezeni` VARCHAR(5) NULL,
    `vek_od` VARCHAR(10) NULL,
    `vek_do` VARCHAR(10) NULL,
    `nazev` VARCHAR(255) NOT NULL,
    PRIMARY KEY (`kod`),
    KEY `idx_cis_mkn10_nazev` (`nazev`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_odbornosti` (
    `kod` VARCHAR(3) NOT NULL,
    `nazev` VARCHAR(150) NOT NULL,
    `pausal_hosp_1` DECIMAL(10,2) NULL,
    `pausal_hosp_2` DECIMAL(10,2) NULL,
    `pausal_amb_1` DECIMAL(10,2) NULL,
    `pausal_amb_2` DECIMAL(10,2) NULL,
    `obecnejsi_odbornost` VARCHAR(3) NULL,
    PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_omezeni_odbornosti` (
    `oznaceni` VARCHAR(10) NOT NULL,
    `nazev` VARCHAR(255) NULL,
    `kontrolovat` CHAR(1) NULL,
    `odbornosti_seznam` VARCHAR(150) NULL,
    PRIMARY KEY (`oznaceni`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_vykony` (
    `kod` VARCHAR(5) NOT NULL,
    `odbornost_autorska` VARCHAR(3) NULL,
    `omezeni_mistem` VARCHAR(10) NULL,
    `omezeni_odbornosti` VARCHAR(100) NULL,
    `nazev` VARCHAR(255) NOT NULL,
    `vysvetlivky` TEXT NULL,
    `zum_zulp_indikace` VARCHAR(5) NULL,
    `trvani_vykonu_min` INT NULL,
    `cas_nositele_min` INT NULL,
    `pmz_body` INT NULL,
    `pma_kc` DECIMAL(10,2) NULL,
    `priznak_kapitace` VARCHAR(5) NULL,
    `body` INT NOT NULL DEFAULT 0,
    `kategorie_uhrady` VARCHAR(5) NULL,
    `castecna_uhrada_mat_proc` DECIMAL(5,2) NULL,
    `castecna_uhrada_bod_proc` DECIMAL(5,2) NULL,
    PRIMARY KEY (`kod`),
    KEY `idx_cis_vykony_nazev` (`nazev`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_vykony_omezeni` (
    `id_fo` VARCHAR(15) NOT NULL,
    `kod_vykonu` VARCHAR(5) NOT NULL,
    `max_pocet` INT NOT NULL DEFAULT 1,
    `obdobi` VARCHAR(30) NULL,
    `podminka_pocet` INT NULL,
    PRIMARY KEY (`id_fo`),
    KEY `idx_cis_vykfrom_kod` (`kod_vykonu`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_vzp_leky` (
    `kod` VARCHAR(7) NOT NULL,
    `nazev` VARCHAR(255) NOT NULL,
    `doplnek` VARCHAR(255) NULL,
    `cesta_podani` VARCHAR(30) NULL,
    `forma` VARCHAR(60) NULL,
    `baleni` VARCHAR(40) NULL,
    `sila` VARCHAR(60) NULL,
    `obal` VARCHAR(30) NULL,
    `vyrobce` VARCHAR(50) NULL,
    `zeme_vyrobce` VARCHAR(10) NULL,
    `drzitel_registrace` VARCHAR(50) NULL,
    `zeme_drzitele` VARCHAR(10) NULL,
    `atc` VARCHAR(15) NULL,
    `stav_registrace` VARCHAR(10) NULL,
    `zpusob_vydani` VARCHAR(10) NULL,
    `zvl_polozka` VARCHAR(5) NULL,
    `max_cena_konecna` DECIMAL(12,2) NULL,
    `orientacni_cena` DECIMAL(12,2) NULL,
    `uhrada_1` DECIMAL(12,2) NULL,
    `limit_1` VARCHAR(5) NULL,
    `omezeni_1` VARCHAR(60) NULL,
    `indikace_1` VARCHAR(5) NULL,
    `zpusob_uhrady_1` VARCHAR(5) NULL,
    `doplatek_zapocitatelny_1` DECIMAL(12,2) NULL,
    `uhrada_2` DECIMAL(12,2) NULL,
    `limit_2` VARCHAR(5) NULL,
    `omezeni_2` VARCHAR(60) NULL,
    `indikace_2` VARCHAR(5) NULL,
    `zpusob_uhrady_2` VARCHAR(5) NULL,
    `doplatek_zapocitatelny_2` DECIMAL(12,2) NULL,
    `uhrada_3` DECIMAL(12,2) NULL,
    `limit_3` VARCHAR(5) NULL,
    `omezeni_3` VARCHAR(60) NULL,
    `indikace_3` VARCHAR(5) NULL,
    `zpusob_uhrady_3` VARCHAR(5) NULL,
    `doplatek_zapocitatelny_3` DECIMAL(12,2) NULL,
    `pocet_davek_ockovani` DECIMAL(8,2) NULL,
    `datum_zmeny` VARCHAR(20) NULL,
    PRIMARY KEY (`kod`),
    KEY `idx_cis_vzp_leky_nazev` (`nazev`),
    KEY `idx_cis_vzp_leky_atc` (`atc`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_vzp_ambuleky` (
    `kod` VARCHAR(7) NOT NULL,
    `nazev` VARCHAR(255) NOT NULL,
    `doplnek` VARCHAR(255) NULL,
    `sila` VARCHAR(40) NULL,
    `jednotka` VARCHAR(20) NULL,
    `drzitel` VARCHAR(30) NULL,
    `zeme_drzitele` VARCHAR(10) NULL,
    `orientacni_cena` DECIMAL(12,2) NULL,
    `limit_1` VARCHAR(5) NULL,
    `omezeni_1` VARCHAR(60) NULL,
    `indikace_1` VARCHAR(5) NULL,
    `dnc` VARCHAR(5) NULL,
    `atc` VARCHAR(15) NULL,
    `zapocitatelny_doplatek_1` DECIMAL(12,2) NULL,
    `uhrada_2` DECIMAL(12,2) NULL,
    `zapocitatelny_doplatek_2` DECIMAL(12,2) NULL,
    `limit_2` VARCHAR(5) NULL,
    `omezeni_2` VARCHAR(60) NULL,
    `indikace_2` VARCHAR(5) NULL,
    `ekv_uhrada_2` DECIMAL(12,2) NULL,
    `lekova_forma` VARCHAR(20) NULL,
    `uhrada_vzp` DECIMAL(12,2) NULL,
    `ekvivalent_t` DECIMAL(12,2) NULL,
    `pozitivni_list` VARCHAR(5) NULL,
    `kategorie` VARCHAR(5) NULL,
    `kategorie_pocet` INT NULL,
    PRIMARY KEY (`kod`),
    KEY `idx_cis_vzp_ambuleky_nazev` (`nazev`),
    KEY `idx_cis_vzp_ambuleky_atc` (`atc`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_vzp_ivlp` (
    `kod` VARCHAR(7) NOT NULL,
    `nazev` VARCHAR(255) NOT NULL,
    `doplnek` VARCHAR(255) NULL,
    `typ_podskupiny` VARCHAR(10) NULL,
    `merna_jednotka` VARCHAR(20) NULL,
    `mnozstvi` VARCHAR(30) NULL,
    `uhrada_1` DECIMAL(12,2) NULL,
    `uhrada_proc` DECIMAL(6,2) NULL,
    `taxa_laborum_ind` VARCHAR(5) NULL,
    `taxa_laborum_kc` DECIMAL(10,2) NULL,
    `limit_1` VARCHAR(5) NULL,
    `omezeni_1` VARCHAR(60) NULL,
    `atc` VARCHAR(15) NULL,
    PRIMARY KEY (`kod`),
    KEY `idx_cis_vzp_ivlp_nazev` (`nazev`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_vzp_pzt` (
    `kod` VARCHAR(7) NOT NULL,
    `puvodni_kod` VARCHAR(15) NULL,
    `nazev` VARCHAR(255) NOT NULL,
    `doplnek` VARCHAR(255) NULL,
    `vyrobce` VARCHAR(50) NULL,
    `zeme_vyrobce` VARCHAR(10) NULL,
    `ohlasovatel` VARCHAR(100) NULL,
    `merna_jednotka` VARCHAR(20) NULL,
    `pocet_mj_v_baleni` VARCHAR(20) NULL,
    `typ_baleni` VARCHAR(20) NULL,
    `max_uhrada_vzp` DECIMAL(12,2) NULL,
    `konecna_cena_mfc` DECIMAL(12,2) NULL,
    `zpusob_uhrady` VARCHAR(10) NULL,
    `uhrada_proc` DECIMAL(6,2) NULL,
    `preskripcni_omezeni` VARCHAR(100) NULL,
    `uzitna_doba` VARCHAR(30) NULL,
    `pocet_mj_za_udo` DECIMAL(10,2) NULL,
    `skupina_postizeni` VARCHAR(20) NULL,
    `uhradova_skupina` VARCHAR(20) NULL,
    `kategorie` VARCHAR(10) NULL,
    `zvl_polozka` VARCHAR(5) NULL,
    `datum_zmeny` VARCHAR(20) NULL,
    PRIMARY KEY (`kod`),
    KEY `idx_cis_vzp_pzt_nazev` (`nazev`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_vzp_stomag` (
    `kod` VARCHAR(7) NOT NULL,
    `nazev` VARCHAR(255) NOT NULL,
    `merna_jednotka` VARCHAR(20) NULL,
    `max_uhrada_vzp` DECIMAL(12,2) NULL,
    `orientacni_cena` DECIMAL(12,2) NULL,
    `kalkulace_laborator` DECIMAL(12,2) NULL,
    `kalkulace_ordinace` DECIMAL(12,2) NULL,
    `zpusob_uhrady` VARCHAR(10) NULL,
    `uhrada_proc` DECIMAL(6,2) NULL,
    `zivotnost` VARCHAR(20) NULL,
    `sledovani_zivotnosti` CHAR(1) NULL,
    `povinny_kvadrant` CHAR(1) NULL,
    `povinny_zub` CHAR(1) NULL,
    `lokalizace` VARCHAR(20) NULL,
    `datum_zmeny` VARCHAR(20) NULL,
    PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_sukl_lp` (
    `kod_sukl` VARCHAR(7) NOT NULL,
    `hlasi_se` CHAR(1) NULL,
    `nazev` VARCHAR(255) NOT NULL,
    `sila` VARCHAR(80) NULL,
    `forma` VARCHAR(80) NULL,
    `baleni` VARCHAR(60) NULL,
    `cesta` VARCHAR(40) NULL,
    `doplnek` VARCHAR(255) NULL,
    `obal` VARCHAR(40) NULL,
    `drzitel` VARCHAR(50) NULL,
    `zeme_drzitele` VARCHAR(10) NULL,
    `stav_registrace` VARCHAR(10) NULL,
    `indikacni_skupina` VARCHAR(20) NULL,
    `atc_who` VARCHAR(15) NULL,
    `registracni_cislo` VARCHAR(50) NULL,
    `ddd_mnozstvi` VARCHAR(30) NULL,
    `ddd_jednotka` VARCHAR(20) NULL,
    `ddd_pocet_v_baleni` DECIMAL(12,4) NULL,
    `typ_vydeje` VARCHAR(10) NULL,
    `zavislost_skupina` VARCHAR(10) NULL,
    `nazev_registrovany` VARCHAR(255) NULL,
    `lecive_latky` TEXT NULL,
    `dodavky_aktivni` VARCHAR(5) NULL,
    `ean` VARCHAR(255) NULL,
    `expirace` VARCHAR(20) NULL,
    `expirace_typ` CHAR(1) NULL,
    PRIMARY KEY (`kod_sukl`),
    KEY `idx_cis_sukl_lp_nazev` (`nazev`),
    KEY `idx_cis_sukl_lp_atc` (`atc_who`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_sukl_odbornosti` (
    `kod` VARCHAR(10) NOT NULL,
    `popis` VARCHAR(255) NOT NULL,
    PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_sukl_kraje` (
    `kod` VARCHAR(10) NOT NULL,
    `nazev` VARCHAR(100) NOT NULL,
    PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_pobocky_vzp` (
    `cpo` VARCHAR(10) NOT NULL,
    `nazev` VARCHAR(150) NOT NULL,
    `adresa_1` VARCHAR(150) NULL,
    `adresa_2` VARCHAR(150) NULL,
    `psc` VARCHAR(10) NULL,
    `banka_nazev` VARCHAR(100) NULL,
    `cislo_uctu` VARCHAR(50) NULL,
    `smerovy_kod_banky` VARCHAR(10) NULL,
    PRIMARY KEY (`cpo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_platna_icp` (
    `icp` VARCHAR(10) NOT NULL,
    `odb` VARCHAR(10) NULL,
    `platnost_od` VARCHAR(20) NULL,
    `platnost_do` VARCHAR(20) NULL,
    `nazev_zarizeni` VARCHAR(255) NULL,
    `nazev_pracoviste` VARCHAR(255) NULL,
    `ulice` VARCHAR(150) NULL,
    `obec` VARCHAR(150) NULL,
    `psc` VARCHAR(10) NULL,
    `priznak` VARCHAR(20) NULL,
    PRIMARY KEY (`icp`),
    KEY `idx_cis_platna_icp_odb` (`odb`),
    KEY `idx_cis_platna_icp_nazev_prac` (`nazev_pracoviste`),
    KEY `idx_cis_platna_icp_nazev_zar` (`nazev_zarizeni`),
    KEY `idx_cis_platna_icp_obec` (`obec`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_doprava` (
    `kod` VARCHAR(10) NOT NULL,
    `nazev` VARCHAR(150) NOT NULL,
    `popis` TEXT NULL,
    `body` INT NULL,
    `cena_kc` DECIMAL(10,2) NULL,
    `cislo_dokladu` INT NULL,
    `max_km` INT NULL,
    PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_uhrady` (
    `kod` VARCHAR(5) NOT NULL,
    `nazev` VARCHAR(150) NOT NULL,
    `vysvetleni` TEXT NULL,
    `subjekt_uhrady` VARCHAR(100) NULL,
    `priorita` INT NULL,
    PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_vekove_indexy` (
    `kod` INT NOT NULL,
    `vek_od` INT NOT NULL,
    `vek_do` INT NOT NULL,
    `koeficient` DECIMAL(8,4) NOT NULL,
    `platnost_od` VARCHAR(20) NULL,
    `platnost_do` VARCHAR(20) NULL,
    PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_kraj_okres` (
    `kod` VARCHAR(15) NOT NULL,
    `nazev` VARCHAR(150) NOT NULL,
    `nazev_zkraceny` VARCHAR(20) NULL,
    `oblast` VARCHAR(10) NULL,
    `kraj_v_oblasti` VARCHAR(10) NULL,
    `okres_v_kraji` VARCHAR(10) NULL,
    `kraj` VARCHAR(10) NULL,
    `kraj1960` VARCHAR(10) NULL,
    `okres` VARCHAR(10) NULL,
    `okres1960` VARCHAR(10) NULL,
    `plati_od` VARCHAR(30) NULL,
    `plati_do` VARCHAR(30) NULL,
    PRIMARY KEY (`kod`),
    KEY `idx_cis_kraj_okres_kraj_okres` (`kraj`, `okres`),
    KEY `idx_cis_kraj_okres_nazev` (`nazev`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_obce` (
    `zujedn` VARCHAR(15) NOT NULL,
    `nazev_obce` VARCHAR(150) NOT NULL,
    `psc` VARCHAR(10) NULL,
    `orp` VARCHAR(10) NULL,
    `pou` VARCHAR(10) NULL,
    `cobuz` VARCHAR(15) NULL,
    `krajn` VARCHAR(10) NULL,
    `kraj` VARCHAR(10) NULL,
    `okresn` VARCHAR(10) NULL,
    `okres` VARCHAR(10) NULL,
    `kodpr` VARCHAR(10) NULL,
    `kampr` VARCHAR(15) NULL,
    `kamzuj` VARCHAR(15) NULL,
    `kdypr` VARCHAR(30) NULL,
    `tuz` VARCHAR(10) NULL,
    `skupla1` VARCHAR(5) NULL,
    `skupla2` VARCHAR(5) NULL,
    `plati_od` VARCHAR(30) NULL,
    `plati_do` VARCHAR(30) NULL,
    PRIMARY KEY (`zujedn`),
    KEY `idx_cis_obce_psc` (`psc`),
    KEY `idx_cis_obce_nazev` (`nazev_obce`),
    KEY `idx_cis_obce_krajn_okresn` (`krajn`, `okresn`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_kody_ssz` (
    `kod` VARCHAR(10) NOT NULL,
    `nazev` VARCHAR(150) NOT NULL,
    `popis` VARCHAR(255) NULL,
    `platnost_od` DATE NULL,
    `platnost_do` DATE NULL,
    PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_spravci_pojisteni` (
    `kod` VARCHAR(10) NOT NULL,
    `popis` VARCHAR(255) NOT NULL,
    PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_uzis_ockovaci_latka` (
    `kod` VARCHAR(20) NOT NULL,
    `nazev` VARCHAR(255) NOT NULL,
    `kod_sukl` VARCHAR(20) NOT NULL DEFAULT '',
    `kod_dg` VARCHAR(100) NULL,
    `nemoci_nazev` VARCHAR(255) NULL,
    `platnost_od` VARCHAR(30) NULL,
    `platnost_do` VARCHAR(30) NULL,
    PRIMARY KEY (`kod`, `kod_sukl`),
    KEY `idx_uzis_ocko_sukl` (`kod_sukl`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_sukl_sarze` (
    `kod_sukl` VARCHAR(20) NOT NULL,
    `sarze` VARCHAR(64) NOT NULL,
    `nazev` VARCHAR(255) NULL,
    `propusteno_dne` DATE NULL,
    `expirace` DATE NULL,
    PRIMARY KEY (`kod_sukl`, `sarze`),
    KEY `idx_sukl_sarze_kod` (`kod_sukl`),
    KEY `idx_sukl_sarze_exp` (`expirace`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_uzis_aplikacni_cesta` (
    `kod` VARCHAR(20) NOT NULL,
    `nazev` VARCHAR(255) NOT NULL,
    `sukl_kod` VARCHAR(20) NULL,
    `platnost_od` VARCHAR(30) NULL,
    `platnost_do` VARCHAR(30) NULL,
    PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_uzis_misto_aplikace` (
    `kod` VARCHAR(20) NOT NULL,
    `nazev` VARCHAR(255) NOT NULL,
    `platnost_od` VARCHAR(30) NULL,
    `platnost_do` VARCHAR(30) NULL,
    PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_uzis_typ_vakcinace` (
    `kod` VARCHAR(20) NOT NULL,
    `nazev` VARCHAR(255) NOT NULL,
    `platnost_od` VARCHAR(30) NULL,
    `platnost_do` VARCHAR(30) NULL,
    PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cis_uzis_stav` (
    `kod` VARCHAR(10) NOT NULL,
    `popis` VARCHAR(150) NOT NULL,
    `zkraceny` VARCHAR(60) NULL,
    `poradi` INT NULL DEFAULT 0,
    `platnost_od` VARCHAR(30) NULL,
    `platnost_do` VARCHAR(30) NULL,
    PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

-- The settings as one row; a later script turns them into keys and values.
CREATE TABLE IF NOT EXISTS `parametry` (
    `id` INT UNSIGNED NOT NULL DEFAULT 1,
    `titulek_programu` VARCHAR(255) NULL,
    `adresa_nazev` VARCHAR(255) NULL,
    `adresa_ulice` VARCHAR(255) NULL,
    `adresa_obec` VARCHAR(255) NULL,
    `adresa_psc` VARCHAR(20) NULL,
    `v_meste` VARCHAR(255) NULL,
    `adresna_hlavicka` TEXT NULL,
    `ico` VARCHAR(20) NULL,
    `penezni_ustav` VARCHAR(255) NULL,
    `cislo_uctu` VARCHAR(50) NULL,
    `kod_banky` VARCHAR(10) NULL,
    `telefon` VARCHAR(50) NULL,
    `email` VARCHAR(150) NULL,
    `id_datove_schranky` VARCHAR(20) NULL,
    `cislo_pobocky_fakturace` VARCHAR(10) NULL,
    `specificky_symbol` VARCHAR(20) NULL,
    `druh_pece` VARCHAR(50) NULL,
    `vykony_navstevni_sluzby` VARCHAR(255) NULL,
    `seznam_vyloucenych_vykonu` TEXT NULL,
    `cekarna_podle_pracoviste` BOOLEAN NOT NULL DEFAULT FALSE,
    `cesta_import_lab_xml` VARCHAR(500) NULL,
    `archivovat_xml_po_importu` BOOLEAN NOT NULL DEFAULT TRUE,
    `uloziste_dokumentu` VARCHAR(255) NULL,
    `email_pro_ossz` VARCHAR(150) NULL,
    `osetrujici_lekar_ossz_jmeno` VARCHAR(150) NULL,
    `osetrujici_lekar_ossz_telefon` VARCHAR(50) NULL,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

-- The practice: workplaces, users, insurers, referring doctors and what each workplace works with.
CREATE TABLE IF NOT EXISTS `pracoviste` (
    `id` INT UNSIGNED NOT NULL,
    `legacy_uid` VARCHAR(64) NULL,
    `icz` VARCHAR(8) NOT NULL,
    `icp` VARCHAR(8) NOT NULL,
    `pcz` VARCHAR(10) NULL,
    `ico` VARCHAR(15) NULL,
    `odbornost_kod` VARCHAR(3) NOT NULL,
    `odbornost_preskripce` VARCHAR(3) NULL,
    `nazev` VARCHAR(150) NOT NULL,
    `typ_pracoviste` VARCHAR(50) NOT NULL DEFAULT 'Ambulance',
    `variabilni_symbol` VARCHAR(20) NULL,
    `jmenovka_pracoviste` TEXT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_pracoviste_icz` (`icz`),
    KEY `idx_pracoviste_icp` (`icp`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `uzivatele` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `username` VARCHAR(80) NOT NULL,
    `password_hash` VARCHAR(255) NOT NULL,
    `cele_jmeno` VARCHAR(150) NOT NULL,
    `kategorie_role` VARCHAR(50) NOT NULL DEFAULT 'Lékař',
    `pracoviste_id` INT UNSIGNED NULL,
    `telefon` VARCHAR(50) NULL,
    `email` VARCHAR(150) NULL,
    `prava` TEXT NULL,
    `pracovnik_pro_cesty` VARCHAR(30) NULL,
    `erp_rezim` VARCHAR(20) NOT NULL DEFAULT 'Vypnuto',
    `erp_kod_pracoviste` VARCHAR(50) NULL,
    `erp_kod_lekare` VARCHAR(50) NULL,
    `erp_heslo_uctu` VARCHAR(255) NULL,
    `erp_nazev_ca` VARCHAR(255) NULL,
    `erp_heslo_ca` VARCHAR(255) NULL,
    `erp_cert_ca_data` LONGTEXT NULL,
    `erp_nazev_ssl` VARCHAR(255) NULL,
    `erp_heslo_ssl` VARCHAR(255) NULL,
    `erp_cert_ssl_data` LONGTEXT NULL,
    `sukl_kraj_kod` VARCHAR(10) NULL,
    `nahled_receptu` BOOLEAN NOT NULL DEFAULT TRUE,
    `epn_rezim` VARCHAR(20) NOT NULL DEFAULT 'Vypnuto',
    `epn_icpe` VARCHAR(40) NULL,
    `epn_kod_ssz` VARCHAR(10) NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    UNIQUE KEY (`username`),
    CONSTRAINT `fk_uzivatele_pracoviste` FOREIGN KEY (`pracoviste_id`) REFERENCES `pracoviste` (`id`) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `uzivatele_pracoviste` (
    `uzivatel_id` BIGINT UNSIGNED NOT NULL,
    `pracoviste_id` INT UNSIGNED NOT NULL,
    `je_vychozi` BOOLEAN NOT NULL DEFAULT FALSE,
    PRIMARY KEY (`uzivatel_id`, `pracoviste_id`),
    KEY `idx_uzivatele_pracoviste_prac` (`pracoviste_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `pojistovny` (
    `kod` VARCHAR(4) NOT NULL,
    `legacy_id` VARCHAR(64) NULL,
    `nazev` VARCHAR(100) NOT NULL,
    `adresa_nazev` VARCHAR(150) NULL,
    `adresa_ulice` VARCHAR(150) NULL,
    `adresa_psc` VARCHAR(10) NULL,
    `adresa_mesto` VARCHAR(100) NULL,
    `icz_smluvni` VARCHAR(8) NULL,
    `hodnota_bodu` DECIMAL(8,4) NOT NULL DEFAULT 1.0000,
    `hodnota_bodu_ns` DECIMAL(8,4) NULL,
    `kapitacni_poplatek` DECIMAL(10,2) NULL,
    `kod_dopravy` VARCHAR(10) NULL,
    `body_od` INT NULL DEFAULT 0,
    `kc_dopravy` DECIMAL(10,2) NULL,
    `jine_pojistovny_cesty` BOOLEAN NOT NULL DEFAULT FALSE,
    `zahlavi_fa` TEXT NULL,
    `paticka_fa` TEXT NULL,
    `web` VARCHAR(255) NULL,
    PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `limity_pojistoven` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `icz` VARCHAR(8) NOT NULL,
    `pojistovna_kod` VARCHAR(4) NOT NULL,
    `limit_vykony_body` BIGINT NULL,
    `limit_zulp_kc` DECIMAL(14,2) NULL,
    `limit_recepty_kc` DECIMAL(14,2) NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_limity_icz_poj` (`icz`, `pojistovna_kod`),
    CONSTRAINT `fk_limity_pojistovna` FOREIGN KEY (`pojistovna_kod`) REFERENCES `pojistovny` (`kod`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `osetrujici_lekari` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `oznaceni` VARCHAR(50) NULL,
    `jmeno` VARCHAR(150) NOT NULL,
    `icz` VARCHAR(8) NULL,
    `odbornost` VARCHAR(3) NULL,
    `ulice` VARCHAR(150) NULL,
    `psc` VARCHAR(10) NULL,
    `obec` VARCHAR(100) NULL,
    `telefon` VARCHAR(50) NULL,
    `mobil` VARCHAR(50) NULL,
    `email` VARCHAR(150) NULL,
    `poznamky` TEXT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_ol_icz` (`icz`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `pracoviste_vykony` (
    `pracoviste_id` INT UNSIGNED NOT NULL,
    `kod_vykonu` VARCHAR(5) NOT NULL,
    PRIMARY KEY (`pracoviste_id`, `kod_vykonu`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `pracoviste_diagnozy` (
    `pracoviste_id` INT UNSIGNED NOT NULL,
    `kod_dg` VARCHAR(10) NOT NULL,
    PRIMARY KEY (`pracoviste_id`, `kod_dg`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `pracoviste_polozky_zulp` (
    `pracoviste_id` INT UNSIGNED NOT NULL,
    `skupina` CHAR(1) NOT NULL,
    `kod` VARCHAR(10) NOT NULL,
    `vychozi_davkovani_ds` VARCHAR(255) NULL,
    PRIMARY KEY (`pracoviste_id`, `skupina`, `kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `texty` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `nazev` VARCHAR(100) NOT NULL,
    `obsah` TEXT NOT NULL,
    `kde` TEXT NULL,
    `preneseno` VARCHAR(50) NULL,
    `poradi` INT NOT NULL DEFAULT 1,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_texty_nazev` (`nazev`),
    KEY `idx_texty_poradi` (`poradi`, `nazev`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

-- Patients and the records that belong to each of them.
CREATE TABLE IF NOT EXISTS `pacienti` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `legacy_idnew` BIGINT NULL,
    `legacy_delphi_id` BIGINT NULL,
    `rodne_cislo` VARCHAR(20) NOT NULL,
    `rc_bez_lomitka` VARCHAR(12) AS (REPLACE(rodne_cislo, '/', '')) STORED,
    `rid` VARCHAR(20) NULL,
    `titul_pred` VARCHAR(30) NULL,
    `jmeno` VARCHAR(100) NOT NULL,
    `prijmeni` VARCHAR(100) NOT NULL,
    `titul_za` VARCHAR(30) NULL,
    `rodne_prijmeni` VARCHAR(100) NULL,
    `datum_narozeni` DATE NULL,
    `pohlavi` CHAR(1) NULL,
    `pojistovna_kod` VARCHAR(4) NOT NULL,
    `typ_pojisteni` VARCHAR(2) NOT NULL DEFAULT '1',
    `pracoviste_id` INT UNSIGNED NULL,
    `ulice` VARCHAR(150) NULL,
    `obec` VARCHAR(100) NULL,
    `psc` VARCHAR(10) NULL,
    `cislo_obce_zuj` VARCHAR(15) NULL,
    `kontaktni_adresa` VARCHAR(255) NULL,
    `statni_prislusnost` VARCHAR(10) NULL,
    `narodnost` VARCHAR(30) NULL,
    `telefon` VARCHAR(50) NULL,
    `email` VARCHAR(150) NULL,
    `notifikace_erecept` VARCHAR(20) NULL,
    `cislo_op` VARCHAR(30) NULL,
    `cislo_pasu` VARCHAR(30) NULL,
    `alergie` TEXT NULL,
    `krevni_skupina` VARCHAR(15) NULL,
    `vyska_cm` DECIMAL(5,1) NULL,
    `vaha_kg` DECIMAL(5,1) NULL,
    `bmi` DECIMAL(4,1) NULL,
    `oa_ambulantni` LONGTEXT NULL,
    `ra_ambulantni` LONGTEXT NULL,
    `sa_ambulantni` LONGTEXT NULL,
    `fa_ambulantni` LONGTEXT NULL,
    `nynejsi_onemocneni` LONGTEXT NULL,
    `status_praesens` LONGTEXT NULL,
    `epikriza_ambulantni` LONGTEXT NULL,
    `operace` TEXT NULL,
    `dispenzarni_skupina` VARCHAR(50) NULL,
    `hlavni_diagnoza` VARCHAR(10) NULL,
    `datum_tetanus` DATE NULL,
    `menses` VARCHAR(100) NULL,
    `porody` VARCHAR(100) NULL,
    `potraty` VARCHAR(100) NULL,
    `upt` VARCHAR(100) NULL,
    `diabet_anamneza` TEXT NULL,
    `diabet_terapie` VARCHAR(100) NULL,
    `diabet_typ` VARCHAR(50) NULL,
    `diabet_ocni_pozadi` DATE NULL,
    `datum_registrace` DATE NULL,
    `datum_ukonceni_registrace` DATE NULL,
    `nepravidelna_pece` BOOLEAN NOT NULL DEFAULT FALSE,
    `prakticky_lekar_jmeno` VARCHAR(150) NULL,
    `prakticky_lekar_telefon` VARCHAR(50) NULL,
    `prakticky_lekar_mobil` VARCHAR(50) NULL,
    `rodinny_stav_kod` VARCHAR(10) NULL,
    `kzam_kod` VARCHAR(15) NULL,
    `povolani` VARCHAR(150) NULL,
    `zamestnavatel_id` BIGINT NULL,
    `zamestnavatel_nazev` VARCHAR(150) NULL,
    `zamestnavatel_ulice` VARCHAR(150) NULL,
    `zamestnavatel_cp` VARCHAR(20) NULL,
    `zamestnavatel_co` VARCHAR(20) NULL,
    `zamestnavatel_obec` VARCHAR(100) NULL,
    `zamestnavatel_psc` VARCHAR(10) NULL,
    `zamestnavatel_stat` VARCHAR(10) NULL,
    `zamestnavatel_dodatek` VARCHAR(100) NULL,
    `v_cekarne` BOOLEAN NOT NULL DEFAULT FALSE,
    `cekarna_timestamp` DATETIME NULL,
    `cekarna_pracoviste_id` INT UNSIGNED NULL,
    `aktivni_stav` VARCHAR(30) NOT NULL DEFAULT 'Aktivní',
    `posledni_navsteva` DATE NULL,
    `poznamky` TEXT NULL,
    `vytvoreno` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    `upraveno` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_pacienti_rc` (`rodne_cislo`),
    KEY `idx_pacienti_rc10` (`rc_bez_lomitka`),
    KEY `idx_pacienti_prijmeni_jmeno` (`prijmeni`, `jmeno`),
    KEY `idx_pacienti_pojistovna` (`pojistovna_kod`),
    KEY `idx_pacienti_cekarna` (`v_cekarne`, `cekarna_pracoviste_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `pacient_kontakty` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `pacient_id` BIGINT UNSIGNED NULL,
    `prijmeni` VARCHAR(100) NOT NULL,
    `jmeno` VARCHAR(100) NULL,
    `vztah` VARCHAR(50) NULL,
    `ulice` VARCHAR(150) NULL,
    `obec` VARCHAR(100) NULL,
    `psc` VARCHAR(10) NULL,
    `telefon` VARCHAR(50) NULL,
    `email` VARCHAR(150) NULL,
    `status` VARCHAR(50) NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    CONSTRAINT `fk_kontakty_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `pacient_diagnozy` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `pacient_id` BIGINT UNSIGNED NULL,
    `pracoviste_id` INT UNSIGNED NULL,
    `kod_mkn10` VARCHAR(10) NOT NULL,
    `typ_diagnozy` VARCHAR(30) NULL DEFAULT 'Vedlejší',
    `datum_od` DATE NULL,
    `datum_do` DATE NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_pacient_dg_pacient` (`pacient_id`),
    CONSTRAINT `fk_pacient_dg_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `registrace_kapitace` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `pacient_id` BIGINT UNSIGNED NULL,
    `pracoviste_id` INT UNSIGNED NOT NULL DEFAULT 1,
    `datum_registrace` DATE NULL,
    `datum_ukonceni_registrace` DATE NULL,
    `dpob` VARCHAR(4) NULL,
    `drok` INT NULL,
    `dcid` BIGINT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_reg_kap_pacient` (`pacient_id`),
    CONSTRAINT `fk_reg_kap_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `seznam_gravidit` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `pacient_id` BIGINT UNSIGNED NULL,
    `poradi` INT NULL DEFAULT 1,
    `zahajeni` DATE NULL,
    `ukonceni` DATE NULL,
    `zpusob_ukonceni` VARCHAR(100) NULL,
    `predchozi_tehotenstvi` TEXT NULL,
    `kolpo` TEXT NULL,
    `cyto` TEXT NULL,
    `ko` DATE NULL,
    `htk` DECIMAL(8,2) NULL,
    `hb` DECIMAL(8,2) NULL,
    `leu` DECIMAL(8,2) NULL,
    `anamneza` TEXT NULL,
    `interni_vysetreni` TEXT NULL,
    `panev_1` DECIMAL(8,2) NULL,
    `panev_2` DECIMAL(8,2) NULL,
    `panev_3` DECIMAL(8,2) NULL,
    `panev_4` DECIMAL(8,2) NULL,
    `vyska` DECIMAL(6,2) NULL,
    `hmotnost` DECIMAL(6,2) NULL,
    `popis` VARCHAR(255) NULL,
    `max_gravi` INT NULL,
    `tp` DATE NULL,
    `preneseno` VARCHAR(100) NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_seznam_gravidit_pacient` (`pacient_id`, `poradi`),
    CONSTRAINT `fk_seznam_gravidit_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `zubni_kriz` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `pacient_id` BIGINT UNSIGNED NULL,
    `kriz` INT NOT NULL DEFAULT 1,
    `line` INT NOT NULL DEFAULT 1,
    `za8` VARCHAR(16) NULL,
    `za7` VARCHAR(16) NULL,
    `za6` VARCHAR(16) NULL,
    `za5` VARCHAR(16) NULL,
    `za4` VARCHAR(16) NULL,
    `za3` VARCHAR(16) NULL,
    `za2` VARCHAR(16) NULL,
    `za1` VARCHAR(16) NULL,
    `zb1` VARCHAR(16) NULL,
    `zb2` VARCHAR(16) NULL,
    `zb3` VARCHAR(16) NULL,
    `zb4` VARCHAR(16) NULL,
    `zb5` VARCHAR(16) NULL,
    `zb6` VARCHAR(16) NULL,
    `zb7` VARCHAR(16) NULL,
    `zb8` VARCHAR(16) NULL,
    `preneseno` VARCHAR(100) NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    UNIQUE KEY `uq_zubni_kriz_pacient_kriz_line` (`pacient_id`, `kriz`, `line`),
    KEY `idx_zubni_kriz_pacient` (`pacient_id`, `kriz`, `line`),
    CONSTRAINT `fk_zubni_kriz_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `dokumenty` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `pacient_id` BIGINT UNSIGNED NULL,
    `typ_dokumentu` VARCHAR(50) NULL,
    `nazev` VARCHAR(255) NOT NULL,
    `popis` TEXT NULL,
    `datum_dokumentu` DATE NULL,
    `cesta_k_souboru` VARCHAR(500) NULL,
    `obsah_binarni` LONGBLOB NULL,
    `porizeno` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    `posledni_zmena` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_dokumenty_pacient` (`pacient_id`),
    CONSTRAINT `fk_dokumenty_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `kalendar_udalosti` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `pacient_id` BIGINT UNSIGNED NULL,
    `uzivatel_id` BIGINT UNSIGNED NULL,
    `pracoviste_id` INT UNSIGNED NULL,
    `datum_od` DATE NOT NULL,
    `cas_od` TIME NULL,
    `datum_do` DATE NULL,
    `cas_do` TIME NULL,
    `predmet` VARCHAR(255) NOT NULL,
    `popis` TEXT NULL,
    `splneno` BOOLEAN NOT NULL DEFAULT FALSE,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_kalendar_datum` (`datum_od`, `pracoviste_id`),
    CONSTRAINT `fk_kalendar_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

-- Care given: visits, procedures, billed items, trips, vaccinations, results, prescriptions, sick leave.
CREATE TABLE IF NOT EXISTS `navstevy` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `pacient_id` BIGINT UNSIGNED NULL,
    `pracoviste_id` INT UNSIGNED NOT NULL DEFAULT 1,
    `typ_navstevy` VARCHAR(10) NOT NULL DEFAULT 'A',
    `datum` DATE NULL,
    `cas` TIME NULL,
    `zaznam_dekurz` LONGTEXT NULL,
    `nalez` LONGTEXT NULL,
    `vaha_kg` DECIMAL(5,1) NULL,
    `krevni_tlak` VARCHAR(20) NULL,
    `glykemie` DECIMAL(6,2) NULL,
    `fr` DECIMAL(6,2) NULL,
    `spiro` TEXT NULL,
    `rtg` TEXT NULL,
    `zadajici_lekar_legacy_id` VARCHAR(64) NULL,
    `zadajici_lekar_oznaceni` VARCHAR(50) NULL,
    `zadajici_icz` VARCHAR(8) NULL,
    `zadajici_odbornost` VARCHAR(3) NULL,
    `datum_zadosti_ol` DATE NULL,
    `vytvoreno` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_navstevy_pacient_datum` (`pacient_id`, `datum` DESC),
    KEY `idx_navstevy_datum_prac` (`datum`, `pracoviste_id`),
    CONSTRAINT `fk_navstevy_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `ambulantni_vykony` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `navsteva_id` BIGINT UNSIGNED NULL,
    `pacient_id` BIGINT UNSIGNED NULL,
    `pracoviste_id` INT UNSIGNED NOT NULL DEFAULT 1,
    `pojistovna_kod` VARCHAR(4) NOT NULL DEFAULT '111',
    `datum` DATE NULL,
    `kod_vykonu` VARCHAR(5) NOT NULL,
    `pocet` INT NOT NULL DEFAULT 1,
    `vedlejsi_odbornost` VARCHAR(3) NULL,
    `vedlejsi_diagnoza` VARCHAR(10) NULL,
    `nahrada_kod` VARCHAR(5) NULL,
    `kvadrant` VARCHAR(5) NULL,
    `zub` VARCHAR(5) NULL,
    `uctovat_pojistovne` BOOLEAN NOT NULL DEFAULT TRUE,
    `stav_vyuctovani` VARCHAR(5) NULL,
    `davka_legacy_id` VARCHAR(64) NULL,
    `davka_rok` INT NULL,
    `davka_cislo` BIGINT NULL,
    `doklad_cislo` BIGINT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_amb_vyk_navsteva` (`navsteva_id`),
    KEY `idx_amb_vyk_pacient_datum` (`pacient_id`, `datum`),
    KEY `idx_amb_vyk_vyuctovani` (`pojistovna_kod`, `uctovat_pojistovne`, `stav_vyuctovani`, `datum`),
    KEY `idx_amb_vyk_davka` (`davka_rok`, `davka_cislo`, `doklad_cislo`),
    CONSTRAINT `fk_amb_vyk_navsteva` FOREIGN KEY (`navsteva_id`) REFERENCES `navstevy` (`id`) ON DELETE CASCADE,
    CONSTRAINT `fk_amb_vyk_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `ambulantni_zulp_zum` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `navsteva_id` BIGINT UNSIGNED NULL,
    `pacient_id` BIGINT UNSIGNED NULL,
    `pracoviste_id` INT UNSIGNED NOT NULL DEFAULT 1,
    `pojistovna_kod` VARCHAR(4) NOT NULL DEFAULT '111',
    `datum` DATE NULL,
    `skupina` CHAR(1) NOT NULL DEFAULT '3',
    `kod_polozky` VARCHAR(10) NOT NULL,
    `mnozstvi` DECIMAL(11,3) NOT NULL DEFAULT 1.000,
    `cena_uhrada` DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    `zvysena_uhrada_kod` CHAR(1) NULL,
    `diagnoza_mkn10` VARCHAR(10) NULL,
    `kvadrant` VARCHAR(5) NULL,
    `zub` VARCHAR(5) NULL,
    `uctovat_pojistovne` BOOLEAN NOT NULL DEFAULT TRUE,
    `stav_vyuctovani` VARCHAR(5) NULL,
    `davka_legacy_id` VARCHAR(64) NULL,
    `davka_rok` INT NULL,
    `davka_cislo` BIGINT NULL,
    `doklad_cislo` BIGINT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_amb_zulp_navsteva` (`navsteva_id`),
    KEY `idx_amb_zulp_pacient` (`pacient_id`),
    KEY `idx_amb_zulp_davka` (`davka_rok`, `davka_cislo`, `doklad_cislo`),
    CONSTRAINT `fk_amb_zulp_navsteva` FOREIGN KEY (`navsteva_id`) REFERENCES `navstevy` (`id`) ON DELETE CASCADE,
    CONSTRAINT `fk_amb_zulp_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `cesty` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `pacient_id` BIGINT UNSIGNED NULL,
    `vykon_legacy_id` VARCHAR(64) NULL,
    `pracoviste_id` INT UNSIGNED NOT NULL DEFAULT 1,
    `pojistovna_kod` VARCHAR(4) NOT NULL DEFAULT '111',
    `datum` DATE NULL,
    `cas` TIME NULL,
    `km` INT NOT NULL DEFAULT 0,
    `pracovnik` VARCHAR(50) NULL,
    `odkud_obec` VARCHAR(100) NULL,
    `odkud_adresa` VARCHAR(150) NULL,
    `odkud_psc` VARCHAR(10) NULL,
    `odkud_id_adresy_uir` VARCHAR(20) NULL,
    `odkud_typ_adresy` CHAR(1) NULL DEFAULT '1',
    `kam_obec` VARCHAR(100) NULL,
    `kam_adresa` VARCHAR(150) NULL,
    `kam_psc` VARCHAR(10) NULL,
    `kam_id_adresy_uir` VARCHAR(20) NULL,
    `kam_typ_adresy` CHAR(1) NULL DEFAULT '1',
    `poznamka` TEXT NULL,
    `uctovat_pojistovne` BOOLEAN NOT NULL DEFAULT TRUE,
    `stav_vyuctovani` VARCHAR(5) NULL,
    `davka_rok` INT NULL,
    `davka_cislo` BIGINT NULL,
    `doklad_cislo` BIGINT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_cesty_datum` (`datum`, `pracoviste_id`),
    KEY `idx_cesty_davka` (`davka_rok`, `davka_cislo`, `doklad_cislo`),
    CONSTRAINT `fk_cesty_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `ockovani_isin` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `pacient_id` BIGINT UNSIGNED NULL,
    `pracoviste_id` INT UNSIGNED NULL,
    `pojistovna_kod` VARCHAR(4) NULL,
    `datum_aplikace` DATE NULL,
    `cas_aplikace` TIME NULL,
    `kod_ockovaci_latky` VARCHAR(20) NULL,
    `sukl_kod_vakciny` VARCHAR(20) NULL,
    `nazev_vakciny` VARCHAR(255) NOT NULL,
    `sarze` VARCHAR(60) NULL,
    `expirace` DATE NULL,
    `poradi_davky` INT NULL DEFAULT 1,
    `mnozstvi` DECIMAL(8,2) NULL DEFAULT 1.00,
    `cesta_podani_kod` VARCHAR(100) NULL,
    `misto_aplikace_kod` TEXT NULL,
    `typ_vakcinace_kod` VARCHAR(30) NULL,
    `samoplatce` BOOLEAN NOT NULL DEFAULT FALSE,
    `datum_pristi_od` DATE NULL,
    `datum_pristi_do` DATE NULL,
    `odeslano_sukl_isin` BOOLEAN NOT NULL DEFAULT FALSE,
    `sukl_isin_id_dokladu` VARCHAR(64) NULL,
    `komunikacni_log` TEXT NULL,
    `poznamka` TEXT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_ockovani_pacient` (`pacient_id`, `datum_aplikace`),
    CONSTRAINT `fk_ockovani_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `laborator_vysledky` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `pacient_id` BIGINT UNSIGNED NULL,
    `kategorie` VARCHAR(30) NOT NULL DEFAULT 'OBECNE',
    `datum` DATE NULL,
    `cas` TIME NULL,
    `vysledek_text` LONGTEXT NULL,
    `hodnoty_json` JSON NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_lab_pacient_datum` (`pacient_id`, `datum` DESC),
    CONSTRAINT `fk_lab_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `recepty` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `pacient_id` BIGINT UNSIGNED NULL,
    `pracoviste_id` INT UNSIGNED NULL,
    `uzivatel_legacy_id` VARCHAR(64) NULL,
    `pojistovna_kod` VARCHAR(4) NOT NULL DEFAULT '111',
    `typ_dokladu` VARCHAR(20) NOT NULL DEFAULT 'Recept',
    `datum_vystaveni` DATE NULL,
    `cas_vystaveni` TIME NULL,
    `id_sukl` VARCHAR(40) NULL,
    `carovy_kod_sukl` VARCHAR(64) NULL,
    `pocet_opakovani` INT NULL DEFAULT 0,
    `platnost_dnu` VARCHAR(20) NULL,
    `modry_pruh` BOOLEAN NOT NULL DEFAULT FALSE,
    `stupen_inkontinence` VARCHAR(5) NULL,
    `poznamka_rcp` TEXT NULL,
    `poznamka_pro_pojistovnu` TEXT NULL,
    `vytvoreno` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_recepty_pacient_datum` (`pacient_id`, `datum_vystaveni` DESC),
    KEY `idx_recepty_sukl` (`id_sukl`),
    CONSTRAINT `fk_recepty_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `recept_polozky` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `recept_id` BIGINT UNSIGNED NULL,
    `pacient_id` BIGINT UNSIGNED NULL,
    `skupina` CHAR(1) NOT NULL DEFAULT '1',
    `kod_sukl` VARCHAR(10) NOT NULL,
    `nazev` VARCHAR(255) NOT NULL,
    `doplnek` VARCHAR(255) NULL,
    `davkovani_ds` TEXT NULL,
    `mnozstvi` DECIMAL(10,3) NOT NULL DEFAULT 1.000,
    `uhrada_jednotka` DECIMAL(12,2) NULL,
    `zpusob_uhrady` VARCHAR(30) NULL,
    `diagnoza_mkn10` VARCHAR(10) NULL,
    `nezamenovat_prekroceni` VARCHAR(50) NULL,
    `stupen_inkontinence` VARCHAR(5) NULL,
    `prekroceni_duvod` VARCHAR(255) NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_rcp_pol_recept` (`recept_id`),
    KEY `idx_rcp_pol_pacient` (`pacient_id`),
    CONSTRAINT `fk_rcp_pol_recept` FOREIGN KEY (`recept_id`) REFERENCES `recepty` (`id`) ON DELETE CASCADE,
    CONSTRAINT `fk_rcp_pol_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `magistraliter_sablony` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `nazev` VARCHAR(150) NOT NULL,
    `rozpis` TEXT NOT NULL,
    `davkovani_ds` VARCHAR(120) NULL,
    `mnozstvi` DECIMAL(10,2) NULL DEFAULT 1.00,
    `typ_uhrady` VARCHAR(30) NULL DEFAULT 'Základní',
    `poznamky` TEXT NULL,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `neschopenky` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `pacient_id` BIGINT UNSIGNED NULL,
    `pracoviste_id` INT UNSIGNED NULL,
    `cislo_pn` VARCHAR(30) NOT NULL,
    `typ_pn` VARCHAR(30) NOT NULL DEFAULT 'standard',
    `datum_vystaveni` DATE NULL,
    `neschopnost_od` DATE NULL,
    `neschopnost_do` DATE NULL,
    `datum_ukonceni_rozhodnuti` DATE NULL,
    `datum_potvrzeni_trvani` DATE NULL,
    `datum_trvani_ke_dni` DATE NULL,
    `datum_kontroly` DATE NULL,
    `poznamka_ke_kontrole` TEXT NULL,
    `diagnoza_vstupni` VARCHAR(10) NOT NULL DEFAULT '',
    `diagnoza_konecna` VARCHAR(10) NULL,
    `zmena_dg` VARCHAR(10) NULL,
    `zmena_dg_od` DATE NULL,
    `kod_ssz` VARCHAR(10) NULL,
    `spravce_pojisteni` VARCHAR(20) NULL,
    `druh_nemoci` VARCHAR(20) NOT NULL DEFAULT 'Nemoc',
    `pracovni_uraz` BOOLEAN NOT NULL DEFAULT FALSE,
    `uraz_jinou_osobou` BOOLEAN NOT NULL DEFAULT FALSE,
    `alkohol` BOOLEAN NOT NULL DEFAULT FALSE,
    `zapocet_podpurci_doby` BOOLEAN NOT NULL DEFAULT FALSE,
    `adresa_ulice` VARCHAR(150) NULL,
    `adresa_cp` VARCHAR(20) NULL,
    `adresa_co` VARCHAR(20) NULL,
    `adresa_obec` VARCHAR(100) NULL,
    `adresa_psc` VARCHAR(10) NULL,
    `adresa_kod_statu` VARCHAR(10) NULL DEFAULT 'CZ',
    `adresa_dodatek` VARCHAR(100) NULL,
    `telefon_pacienta` VARCHAR(50) NULL,
    `email_pacienta` VARCHAR(150) NULL,
    `vychazky_od` DATE NULL,
    `vychazky_do` DATE NULL,
    `dopoledne_od` TIME NULL,
    `dopoledne_do` TIME NULL,
    `odpoledne_od` TIME NULL,
    `odpoledne_do` TIME NULL,
    `vychazky_individualni` BOOLEAN NOT NULL DEFAULT FALSE,
    `zamestnani_id` BIGINT NULL,
    `zamestnani_nazev` VARCHAR(150) NULL,
    `zamestnani_vs` VARCHAR(30) NULL,
    `zamestnani_profese` VARCHAR(150) NULL,
    `zamestnani_ulice` VARCHAR(150) NULL,
    `zamestnani_cp` VARCHAR(20) NULL,
    `zamestnani_co` VARCHAR(20) NULL,
    `zamestnani_obec` VARCHAR(100) NULL,
    `zamestnani_psc` VARCHAR(10) NULL,
    `zamestnani_kod_statu` VARCHAR(10) NULL DEFAULT 'CZ',
    `odeslana_cssz` BOOLEAN NOT NULL DEFAULT FALSE,
    `ukoncena_stav` BOOLEAN NOT NULL DEFAULT FALSE,
    `komunikacni_log` LONGTEXT NULL,
    `poznamky` TEXT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_neschopenky_pacient` (`pacient_id`, `neschopnost_od` DESC),
    KEY `idx_neschopenky_cislo` (`cislo_pn`),
    CONSTRAINT `fk_neschopenky_pacient` FOREIGN KEY (`pacient_id`) REFERENCES `pacienti` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

-- Billing of the insurers: invoices, batches and the records of a batch.
CREATE TABLE IF NOT EXISTS `faktury` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `cislo_faktury` BIGINT NOT NULL,
    `typ_faktury` VARCHAR(20) NULL,
    `pojistovna_kod` VARCHAR(4) NOT NULL,
    `icz` VARCHAR(8) NOT NULL,
    `ico` VARCHAR(15) NULL,
    `ico_odberatele` VARCHAR(15) NULL,
    `datum_vystaveni` DATE NOT NULL,
    `datum_splatnosti` DATE NOT NULL,
    `obdobi_od` DATE NULL,
    `obdobi_do` DATE NULL,
    `celkem_za_davky` DECIMAL(14,2) NOT NULL DEFAULT 0.00,
    `celkem_za_kapitaci` DECIMAL(14,2) NOT NULL DEFAULT 0.00,
    `castka_celkem` DECIMAL(14,2) NOT NULL DEFAULT 0.00,
    `druh_pece` VARCHAR(20) NULL,
    `druh_uhrady` VARCHAR(20) NULL,
    `adresa_nazev` VARCHAR(150) NULL,
    `adresa_ulice` VARCHAR(150) NULL,
    `adresa_psc` VARCHAR(10) NULL,
    `adresa_mesto` VARCHAR(100) NULL,
    `zahlavi` TEXT NULL,
    `pata` TEXT NULL,
    `podpis` VARCHAR(150) NULL,
    `poznamka_pro_zp` TEXT NULL,
    `poznamky_interni` TEXT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_faktury_poj_datum` (`pojistovna_kod`, `datum_vystaveni`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `davky` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `faktura_id` BIGINT UNSIGNED NULL,
    `pracoviste_kod` VARCHAR(20) NULL,
    `pojistovna_kod` VARCHAR(4) NOT NULL,
    `typ_vety` CHAR(1) NOT NULL DEFAULT 'D',
    `charakter_davky` CHAR(1) NOT NULL DEFAULT 'P',
    `typ_davky` VARCHAR(2) NOT NULL,
    `icz` VARCHAR(8) NOT NULL,
    `pobocka_kod` VARCHAR(4) NULL,
    `rok` INT NOT NULL,
    `mesic` INT NOT NULL,
    `cislo_davky` BIGINT NOT NULL,
    `pocet_dokladu` INT NOT NULL DEFAULT 0,
    `celkem_bodu` BIGINT NOT NULL DEFAULT 0,
    `celkem_fin_kc` DECIMAL(18,2) NOT NULL DEFAULT 0.00,
    `druh_pojisteni` CHAR(1) NOT NULL DEFAULT '1',
    `doplnek_typu` CHAR(1) NULL,
    `obdobi_od` DATE NULL,
    `obdobi_do` DATE NULL,
    `hodnota_bodu` DECIMAL(8,4) NULL,
    `uhrazeno_kc` DECIMAL(14,2) NULL,
    `uhrazeno_dne` DATE NULL,
    `predano_info` VARCHAR(100) NULL,
    `poznamky` TEXT NULL,
    `vytvoreno` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_davky_poj_rok_mes` (`pojistovna_kod`, `rok`, `mesic`),
    KEY `idx_davky_dcid` (`icz`, `rok`, `cislo_davky`),
    CONSTRAINT `fk_davky_faktura` FOREIGN KEY (`faktura_id`) REFERENCES `faktury` (`id`) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `davka_doklady` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `davka_id` BIGINT UNSIGNED NULL,
    `nadrazeny_doklad_id` BIGINT UNSIGNED NULL,
    `zdrojova_tabulka_fm` VARCHAR(20) NULL,
    `typ_vety` CHAR(1) NOT NULL,
    `cislo_dokladu` BIGINT NOT NULL DEFAULT 0,
    `cislo_listu` INT NOT NULL DEFAULT 1,
    `pocet_listu` INT NOT NULL DEFAULT 1,
    `poradi_v_davce` INT NOT NULL DEFAULT 1,
    `pojistovna_kod` VARCHAR(4) NULL,
    `typ_pripojisteni` CHAR(1) NULL,
    `icp` VARCHAR(8) NOT NULL DEFAULT '',
    `variabilni_symbol` VARCHAR(6) NULL,
    `odbornost_kod` VARCHAR(3) NOT NULL DEFAULT '',
    `cislo_pojistence` VARCHAR(20) NULL,
    `zakladni_diagnoza` VARCHAR(10) NULL,
    `icp_zadatele` VARCHAR(8) NULL,
    `vs_zadatele` VARCHAR(6) NULL,
    `odbornost_zadatele` VARCHAR(3) NULL,
    `datum_pozadavku` DATE NULL,
    `kod_druhu_dopravy` VARCHAR(2) NULL,
    `pausal_doprava_kc` DECIMAL(10,2) NULL,
    `rok_registrace` INT NULL,
    `mesic_registrace` INT NULL,
    `celkem_cena_kc` DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    `celkem_body` BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_davka_dokl_davka` (`davka_id`, `poradi_v_davce`),
    KEY `idx_davka_dokl_rc` (`cislo_pojistence`),
    CONSTRAINT `fk_davka_dokl_davka` FOREIGN KEY (`davka_id`) REFERENCES `davky` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `davka_vykony` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `doklad_id` BIGINT UNSIGNED NULL,
    `davka_id` BIGINT UNSIGNED NULL,
    `typ_vety` CHAR(1) NOT NULL DEFAULT 'V',
    `datum_vykonu` DATE NULL,
    `kod_vykonu` VARCHAR(5) NOT NULL DEFAULT '',
    `pocet` INT NOT NULL DEFAULT 1,
    `odbornost` VARCHAR(3) NULL,
    `body` BIGINT NULL,
    `diagnoza` VARCHAR(10) NULL,
    `cislo_pojistence` VARCHAR(20) NULL,
    `kvadrant` CHAR(1) NULL,
    `zub` CHAR(1) NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_davka_vyk_doklad` (`doklad_id`),
    CONSTRAINT `fk_davka_vyk_doklad` FOREIGN KEY (`doklad_id`) REFERENCES `davka_doklady` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `davka_diagnozy` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `doklad_id` BIGINT UNSIGNED NULL,
    `davka_id` BIGINT UNSIGNED NULL,
    `typ_vety` CHAR(1) NOT NULL DEFAULT 'G',
    `kod_diagnozy` VARCHAR(10) NOT NULL DEFAULT '',
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_davka_dg_doklad` (`doklad_id`),
    CONSTRAINT `fk_davka_dg_doklad` FOREIGN KEY (`doklad_id`) REFERENCES `davka_doklady` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `davka_polozky_l` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `doklad_id` BIGINT UNSIGNED NULL,
    `davka_id` BIGINT UNSIGNED NULL,
    `typ_vety` CHAR(1) NOT NULL DEFAULT 'L',
    `datum_podani` DATE NULL,
    `skupina_ltpr` CHAR(1) NOT NULL DEFAULT '1',
    `kod_polozky` VARCHAR(10) NOT NULL DEFAULT '',
    `mnozstvi` DECIMAL(11,3) NOT NULL DEFAULT 1.000,
    `uhrada_kc` DECIMAL(10,2) NOT NULL DEFAULT 0.00,
    `zvysena_uhrada` CHAR(1) NULL,
    `diagnoza` VARCHAR(10) NULL,
    `kvadrant` CHAR(1) NULL,
    `zub` CHAR(1) NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_davka_l_doklad` (`doklad_id`),
    CONSTRAINT `fk_davka_l_doklad` FOREIGN KEY (`doklad_id`) REFERENCES `davka_doklady` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `davka_nahrady` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `doklad_id` BIGINT UNSIGNED NULL,
    `davka_id` BIGINT UNSIGNED NULL,
    `typ_vety` CHAR(1) NOT NULL DEFAULT 'N',
    `typ_nahrady` VARCHAR(5) NOT NULL DEFAULT '',
    `cislo_pojistence` VARCHAR(20) NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_davka_n_doklad` (`doklad_id`),
    CONSTRAINT `fk_davka_n_doklad` FOREIGN KEY (`doklad_id`) REFERENCES `davka_doklady` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `davka_doprava` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `doklad_id` BIGINT UNSIGNED NULL,
    `davka_id` BIGINT UNSIGNED NULL,
    `typ_vety` CHAR(1) NOT NULL DEFAULT 'V',
    `datum` DATE NULL,
    `km` INT NOT NULL DEFAULT 0,
    `cislo_pojistence` VARCHAR(20) NULL,
    `pojistovna_kod` VARCHAR(4) NULL,
    `kod_nahrady` VARCHAR(2) NULL,
    `odkud_id_uir` VARCHAR(10) NULL,
    `odkud_typ_adr` INT NULL DEFAULT 0,
    `odkud_obec` VARCHAR(30) NULL,
    `odkud_ulice` VARCHAR(30) NULL,
    `odkud_psc` VARCHAR(5) NULL,
    `kam_id_uir` VARCHAR(10) NULL,
    `kam_typ_adr` INT NULL DEFAULT 0,
    `kam_obec` VARCHAR(30) NULL,
    `kam_ulice` VARCHAR(30) NULL,
    `kam_psc` VARCHAR(5) NULL,
    `cena_kc` DECIMAL(10,2) NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_davka_doprava_doklad` (`doklad_id`),
    CONSTRAINT `fk_davka_doprava_doklad` FOREIGN KEY (`doklad_id`) REFERENCES `davka_doklady` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `davka_registrace` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `legacy_id` VARCHAR(64) NULL,
    `doklad_id` BIGINT UNSIGNED NULL,
    `davka_id` BIGINT UNSIGNED NULL,
    `typ_vety` CHAR(1) NOT NULL DEFAULT 'I',
    `poradi_radku` INT NOT NULL DEFAULT 1,
    `cislo_pojistence` VARCHAR(20) NOT NULL DEFAULT '',
    `prijmeni` VARCHAR(50) NOT NULL DEFAULT '',
    `jmeno` VARCHAR(50) NOT NULL DEFAULT '',
    `datum_registrace` DATE NULL,
    `cena_kapitace_kc` DECIMAL(10,2) NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY (`legacy_id`),
    KEY `idx_davka_reg_doklad` (`doklad_id`),
    CONSTRAINT `fk_davka_reg_doklad` FOREIGN KEY (`doklad_id`) REFERENCES `davka_doklady` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

-- The practice's own small lists.
CREATE TABLE IF NOT EXISTS `cis_krevni_skupiny` (
    `kod` VARCHAR(10) NOT NULL,
    `nazev` VARCHAR(100) NOT NULL DEFAULT '',
    `poradi` INT NOT NULL DEFAULT 1,
    PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `stom_znacky` (
    `klic` VARCHAR(10) NOT NULL,
    `znak` VARCHAR(16) NOT NULL DEFAULT '',
    `nazev` VARCHAR(100) NOT NULL DEFAULT '',
    `ikona` VARCHAR(40) NOT NULL DEFAULT '',
    `poradi` INT NOT NULL DEFAULT 1,
    `preneseno` VARCHAR(20) NULL,
    PRIMARY KEY (`klic`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `adresy_posouzeni_zs` (
    `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    `popis` VARCHAR(150) NOT NULL,
    `adresa` TEXT NOT NULL,
    `poradi` INT NOT NULL DEFAULT 1,
    PRIMARY KEY (`id`),
    KEY `idx_adresy_posouzeni_zs_popis` (`popis`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
-- Default rows. INSERT IGNORE keeps whatever the practice has changed since.

INSERT IGNORE INTO `cis_krevni_skupiny` (`kod`, `nazev`, `poradi`) VALUES
    ('0 Rh+', 'Skupina 0, Rh pozitivní (0+)', 1),
    ('0 Rh-', 'Skupina 0, Rh negativní (0-)', 2),
    ('A Rh+', 'Skupina A, Rh pozitivní (A+)', 3),
    ('A Rh-', 'Skupina A, Rh negativní (A-)', 4),
    ('B Rh+', 'Skupina B, Rh pozitivní (B+)', 5),
    ('B Rh-', 'Skupina B, Rh negativní (B-)', 6),
    ('AB Rh+', 'Skupina AB, Rh pozitivní (AB+)', 7),
    ('AB Rh-', 'Skupina AB, Rh negativní (AB-)', 8);

-- The insurers' web addresses are left for the practice to fill in.
INSERT IGNORE INTO `pojistovny`
    (`kod`, `nazev`, `adresa_nazev`, `adresa_ulice`, `adresa_psc`, `adresa_mesto`,
     `icz_smluvni`, `hodnota_bodu`, `hodnota_bodu_ns`, `kapitacni_poplatek`, `web`) VALUES
    ('111', 'VZP ČR', 'Všeobecná zdravotní pojišťovna ČR', 'Orlická 2020/4', '13000', 'Praha 3',
     '00000000', 1.1200, 1.1200, 62.00, ''),
    ('201', 'VoZP ČR', 'Vojenská zdravotní pojišťovna ČR', 'Drahobejlova 1404/4', '19003', 'Praha 9',
     '00000000', 1.1200, 1.1200, 62.00, ''),
    ('205', 'ČPZP', 'Česká průmyslová zdravotní pojišťovna', 'Jeremenkova 161/11', '70300', 'Ostrava-Vítkovice',
     '00000000', 1.1200, 1.1200, 62.00, ''),
    ('207', 'OZP', 'Oborová zdravotní pojišťovna zam. bank, poj. a stav.', 'Roškotova 1225/1', '14021', 'Praha 4',
     '00000000', 1.1200, 1.1200, 62.00, ''),
    ('209', 'ZPŠ', 'Zaměstnanecká pojišťovna Škoda', 'Husova 302', '29301', 'Mladá Boleslav',
     '00000000', 1.1200, 1.1200, 62.00, ''),
    ('211', 'ZPMV ČR', 'Zdravotní pojišťovna ministerstva vnitra ČR', 'Vinohradská 2577/178', '13000', 'Praha 3',
     '00000000', 1.1200, 1.1200, 62.00, ''),
    ('213', 'RBP', 'RBP, zdravotní pojišťovna', 'Michálkovická 967/108', '71000', 'Ostrava-Slezská Ostrava',
     '00000000', 1.1200, 1.1200, 62.00, '');

-- The mark of key 07 is spelled by code points: a backslash in a literal reads differently
-- under NO_BACKSLASH_ESCAPES.
INSERT IGNORE INTO `stom_znacky` (`klic`, `znak`, `nazev`, `ikona`, `poradi`) VALUES
    ('01', '░░', 'Kaz', 'caries', 1),
    ('02', 'PL', 'Plomba', 'filling', 2),
    ('03', '()', 'Zub neprořezaný', 'unerupted', 3),
    ('04', '><', 'Zub k extrakci', 'to_extract', 4),
    ('05', '██', 'Zub extrahovaný', 'extracted', 5),
    ('06', '┌┐', 'Korunka', 'crown', 6),
    ('07', CHAR(47, 92 USING utf8mb4), 'Inlay', 'inlay', 7),
    ('08', 'IČ', 'Inlay čepová-nástavba', 'post_inlay', 8),
    ('09', '▄▀', 'Zub nahrazený sním.prot.', 'denture', 9),
    ('10', '', 'Zdravý zub', 'healthy', 10),
    ('11', '╔╗', 'Fasetová korunka', 'veneer_crown', 11),
    ('12', 'ML', 'Mezičlen litý', 'cast_pontic', 12),
    ('13', 'MF', 'Mezičlen s fasetou', 'veneer_pontic', 13),
    ('14', '══', 'Gangréna', 'gangrene', 14),
    ('15', '', '', 'custom', 15),
    ('16', '', '', 'custom', 16),
    ('17', '', '', 'custom', 17),
    ('18', '', '', 'custom', 18),
    ('19', '', '', 'custom', 19),
    ('20', '', '', 'custom', 20);

INSERT IGNORE INTO `parametry` (`id`, `titulek_programu`, `adresa_nazev`, `druh_pece`) VALUES
    (1, 'Talvoran AIS – Ambulantní informační systém', 'Zdravotnické zařízení Talvoran', 'Ambulantní');

INSERT IGNORE INTO `pracoviste`
    (`id`, `icz`, `icp`, `pcz`, `odbornost_kod`, `odbornost_preskripce`, `nazev`, `jmenovka_pracoviste`,
     `typ_pracoviste`) VALUES
    (1, '00000000', '00000001', '000', '001', '001', 'Ambulance praktického lékaře', 'Ambulance', 'Ambulance');

-- An empty hash admits nobody: the administrator chooses a password at the first start.
INSERT IGNORE INTO `uzivatele` (`id`, `username`, `password_hash`, `cele_jmeno`, `kategorie_role`, `pracoviste_id`)
    VALUES (1, 'talvoran', '', 'Správce systému (výchozí účet)', 'Správce', 1);

-- The source stays empty here: the upkeep points empty sources at the configured codebook folder.
INSERT IGNORE INTO `cis_verze` (`ciselnik_kod`, `verze`, `datum_platnosti`, `zdroj_url`) VALUES
    ('jdg4', 'Neaktualizováno', NULL, ''),
    ('vykony', 'Neaktualizováno', NULL, ''),
    ('sukllp', 'Neaktualizováno', NULL, ''),
    ('leky', 'Neaktualizováno', NULL, ''),
    ('pzt', 'Neaktualizováno', NULL, ''),
    ('ivlp', 'Neaktualizováno', NULL, ''),
    ('stomag', 'Neaktualizováno', NULL, ''),
    ('odborn', 'Neaktualizováno', NULL, ''),
    ('omeodb', 'Neaktualizováno', NULL, ''),
    ('ciselpob', 'Neaktualizováno', NULL, ''),
    ('uhrady', 'Neaktualizováno', NULL, ''),
    ('doprava', 'Neaktualizováno', NULL, ''),
    ('vekind', 'Neaktualizováno', NULL, ''),
    ('vykfrom', 'Neaktualizováno', NULL, '');
