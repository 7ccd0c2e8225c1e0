-- The tables and columns that the upkeep and the commands used to add at their first use, so that the schema of this
-- version is whole before any command runs and a backup restores into it. A database that already has them keeps
-- them as they are.

CREATE TABLE IF NOT EXISTS `sifrovaci_klic` (
  `id` TINYINT UNSIGNED NOT NULL PRIMARY KEY,
  `klic` VARBINARY(32) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `stav_dat` (
  `id` TINYINT UNSIGNED NOT NULL PRIMARY KEY,
  `generace` CHAR(36) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci
  COMMENT 'Mění se s každou obnovou a převzetím dat';

CREATE TABLE IF NOT EXISTS `ciselniky_razitka` (
  `tabulka` VARCHAR(64) NOT NULL,
  `razitko` CHAR(36) NOT NULL,
  PRIMARY KEY (`tabulka`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;

CREATE TABLE IF NOT EXISTS `pacienti_pocty` (
  `pacient_id` BIGINT UNSIGNED NOT NULL,
  `navstevy` BIGINT NOT NULL DEFAULT 0,
  `posledni_navsteva` DATE NULL,
  `nejvyssi_pracoviste_id` INT UNSIGNED NULL,
  `vykony` BIGINT NOT NULL DEFAULT 0,
  `recepty` BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (`pacient_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
-- A table that an older version made counts only the visits, the procedures and the prescriptions.
ALTER TABLE `pacienti_pocty`
  ADD COLUMN IF NOT EXISTS `zulp` BIGINT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS `ockovani` BIGINT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS `neschopenky` BIGINT NOT NULL DEFAULT 0;

ALTER TABLE `texty` ADD COLUMN IF NOT EXISTS `obsah_html` MEDIUMTEXT NULL
  COMMENT 'Sanitizované formátované HTML předpřipraveného textu' AFTER `poradi`;

ALTER TABLE `pacienti` ADD COLUMN IF NOT EXISTS `rich_text_map` LONGTEXT NULL
  COMMENT 'JSON mapa sanitizovaného formátovaného HTML pro textová pole karty';
ALTER TABLE `navstevy`
  ADD COLUMN IF NOT EXISTS `zaznam_dekurz_html` MEDIUMTEXT NULL
    COMMENT 'Sanitizované formátované HTML záznamu (dekurzu)',
  ADD COLUMN IF NOT EXISTS `nalez_html` MEDIUMTEXT NULL
    COMMENT 'Sanitizované formátované HTML objektivního nálezu';

ALTER TABLE `davky` ADD COLUMN IF NOT EXISTS `nefakturovat` TINYINT(1) NOT NULL DEFAULT 0 AFTER `faktura_id`;

-- The capitation flag's first values are given once, when the column comes; later the users decide.
SET @kapitace_nova = NOT EXISTS (SELECT 1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()
  AND TABLE_NAME = 'pracoviste' AND COLUMN_NAME = 'zahrnout_do_kapitace');
ALTER TABLE `pracoviste`
  ADD COLUMN IF NOT EXISTS `zahrnout_do_kapitace` TINYINT(1) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS `eet_aktivni` TINYINT(1) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS `eet_rezim` VARCHAR(20) NOT NULL DEFAULT 'PLAYGROUND',
  ADD COLUMN IF NOT EXISTS `eet_dic_poplatnika` VARCHAR(20) NOT NULL DEFAULT '',
  ADD COLUMN IF NOT EXISTS `eet_id_provozovny` VARCHAR(20) NOT NULL DEFAULT '11',
  ADD COLUMN IF NOT EXISTS `eet_id_pokladny` VARCHAR(30) NOT NULL DEFAULT 'AMBULANCE-1',
  ADD COLUMN IF NOT EXISTS `eet_cert_nazev` VARCHAR(120) NOT NULL DEFAULT '',
  ADD COLUMN IF NOT EXISTS `eet_cert_base64` MEDIUMTEXT NULL,
  ADD COLUMN IF NOT EXISTS `eet_cert_heslo` TEXT NOT NULL DEFAULT '',
  ADD COLUMN IF NOT EXISTS `ucetni_hlavicka` TEXT NULL;
UPDATE `pracoviste` SET `zahrnout_do_kapitace` = 1 WHERE @kapitace_nova
  AND (`id` = 1 OR `odbornost_kod` IN ('001', '002', '014', '603'))
  AND COALESCE(`typ_pracoviste`, 'Ambulance') NOT IN ('Jednodenní péče', 'Lůžkové', 'Domácí péče');

ALTER TABLE `pokladni_doklady`
  ADD COLUMN IF NOT EXISTS `platce_typ` VARCHAR(20) NOT NULL DEFAULT 'PATIENT',
  ADD COLUMN IF NOT EXISTS `platce_ico` VARCHAR(20) NOT NULL DEFAULT '',
  ADD COLUMN IF NOT EXISTS `platce_dic` VARCHAR(20) NOT NULL DEFAULT '',
  ADD COLUMN IF NOT EXISTS `platce_nazev` VARCHAR(255) NOT NULL DEFAULT '',
  ADD COLUMN IF NOT EXISTS `platce_ulice` VARCHAR(255) NOT NULL DEFAULT '',
  ADD COLUMN IF NOT EXISTS `platce_psc` VARCHAR(20) NOT NULL DEFAULT '',
  ADD COLUMN IF NOT EXISTS `platce_obec` VARCHAR(120) NOT NULL DEFAULT '';

-- Added where an older upkeep came before migration 040; the types are made one just below.
ALTER TABLE `neschopenky`
  ADD COLUMN IF NOT EXISTS `identifikator_typ` VARCHAR(30) NOT NULL DEFAULT 'Rodné číslo',
  ADD COLUMN IF NOT EXISTS `duvod_osetrovani` VARCHAR(40) NULL,
  ADD COLUMN IF NOT EXISTS `zamestnani_dodatek` VARCHAR(100) NULL,
  ADD COLUMN IF NOT EXISTS `zmena_mp` BOOLEAN NOT NULL DEFAULT FALSE,
  ADD COLUMN IF NOT EXISTS `zmena_mp_od` DATE NULL,
  ADD COLUMN IF NOT EXISTS `zmena_mp_do` DATE NULL,
  ADD COLUMN IF NOT EXISTS `poruseni_rezimu` BOOLEAN NOT NULL DEFAULT FALSE,
  ADD COLUMN IF NOT EXISTS `poruseni_rezimu_poznamka` VARCHAR(255) NULL,
  ADD COLUMN IF NOT EXISTS `prevzeti_do_pece` BOOLEAN NOT NULL DEFAULT FALSE,
  ADD COLUMN IF NOT EXISTS `prevzeti_do_pece_dne` DATE NULL,
  ADD COLUMN IF NOT EXISTS `prevzeti_do_pece_predal` VARCHAR(150) NULL,
  ADD COLUMN IF NOT EXISTS `prevzeti_do_pece_predal_icpe` VARCHAR(40) NULL,
  ADD COLUMN IF NOT EXISTS `predani_do_pece` BOOLEAN NOT NULL DEFAULT FALSE,
  ADD COLUMN IF NOT EXISTS `predani_do_pece_dne` DATE NULL,
  ADD COLUMN IF NOT EXISTS `zmena_vychazek` VARCHAR(30) NULL,
  ADD COLUMN IF NOT EXISTS `zmena_hospitalizace` BOOLEAN NOT NULL DEFAULT FALSE,
  ADD COLUMN IF NOT EXISTS `zmena_hospitalizace_zacatek` DATE NULL,
  ADD COLUMN IF NOT EXISTS `zmena_hospitalizace_konec` DATE NULL,
  ADD COLUMN IF NOT EXISTS `vystavil_icpe` VARCHAR(40) NULL,
  ADD COLUMN IF NOT EXISTS `vystavil_jmeno` VARCHAR(150) NULL;

-- Read by the patient list's counts and the running certificates; made here so that every database has them.
CREATE INDEX IF NOT EXISTS `idx_navstevy_pacient_datum_prac` ON `navstevy` (`pacient_id`, `datum`, `pracoviste_id`);
CREATE INDEX IF NOT EXISTS `idx_neschopenky_bezici`
  ON `neschopenky` (`ukoncena_stav`, `datum_ukonceni_rozhodnuti`, `neschopnost_do`, `typ_pn`, `pacient_id`);

ALTER TABLE `laborator_vysledky`
  MODIFY COLUMN `legacy_id` VARCHAR(190) NULL,
  ADD COLUMN IF NOT EXISTS `dasta_verze` VARCHAR(20) NULL,
  ADD COLUMN IF NOT EXISTS `soubor_nazev` VARCHAR(255) NULL,
  ADD COLUMN IF NOT EXISTS `rodne_cislo` VARCHAR(20) NULL,
  ADD COLUMN IF NOT EXISTS `jmeno_pacienta` VARCHAR(150) NULL,
  ADD COLUMN IF NOT EXISTS `odesilatel` VARCHAR(255) NULL,
  ADD COLUMN IF NOT EXISTS `preneseno` VARCHAR(100) NULL;

ALTER TABLE `pracoviste_vykony`
  MODIFY COLUMN `kod_vykonu` VARCHAR(10) NOT NULL,
  ADD COLUMN IF NOT EXISTS `poznamka` VARCHAR(255) NULL;

-- Where the upkeep added a column before a migration added its own, the two stand in another order, and the
-- upkeep and migration 040 gave some of them other types. Every database gets a new installation's order, a dump
-- without column names loading into it alike, and the wider of the two types, so that no stored value is cut: a
-- flag's 0 or 1 reads as before.
ALTER TABLE `neschopenky`
  MODIFY COLUMN `adresa_cislo_domu` VARCHAR(30) NULL AFTER `poznamky`,
  MODIFY COLUMN `zamestnani_cislo_domu` VARCHAR(30) NULL AFTER `adresa_cislo_domu`,
  MODIFY COLUMN `zamestnani_dodatek` VARCHAR(100) NULL AFTER `zamestnani_cislo_domu`,
  MODIFY COLUMN `vystavil_icpe` VARCHAR(40) NULL AFTER `zamestnani_dodatek`,
  MODIFY COLUMN `vystavil_jmeno` VARCHAR(150) NULL AFTER `vystavil_icpe`,
  MODIFY COLUMN `uraz_popis` TEXT NULL AFTER `vystavil_jmeno`,
  MODIFY COLUMN `zmena_mp` VARCHAR(20) NULL AFTER `uraz_popis`,
  MODIFY COLUMN `zmena_mp_od` DATE NULL AFTER `zmena_mp`,
  MODIFY COLUMN `zmena_mp_do` DATE NULL AFTER `zmena_mp_od`,
  MODIFY COLUMN `poruseni_rezimu` VARCHAR(20) NULL AFTER `zmena_mp_do`,
  MODIFY COLUMN `poruseni_rezimu_poznamka` TEXT NULL AFTER `poruseni_rezimu`,
  MODIFY COLUMN `prevzeti_do_pece` VARCHAR(20) NULL AFTER `poruseni_rezimu_poznamka`,
  MODIFY COLUMN `prevzeti_do_pece_dne` DATE NULL AFTER `prevzeti_do_pece`,
  MODIFY COLUMN `prevzeti_predal` VARCHAR(150) NULL AFTER `prevzeti_do_pece_dne`,
  MODIFY COLUMN `prevzeti_predal_icpe` VARCHAR(40) NULL AFTER `prevzeti_predal`,
  MODIFY COLUMN `predani_do_pece` VARCHAR(20) NULL AFTER `prevzeti_predal_icpe`,
  MODIFY COLUMN `predani_do_pece_dne` DATE NULL AFTER `predani_do_pece`,
  MODIFY COLUMN `zmena_vychazek` VARCHAR(30) NULL AFTER `predani_do_pece_dne`,
  MODIFY COLUMN `zmena_vychazek_povoleni` VARCHAR(100) NULL AFTER `zmena_vychazek`,
  MODIFY COLUMN `zmena_vychazek_zruseni` VARCHAR(100) NULL AFTER `zmena_vychazek_povoleni`,
  MODIFY COLUMN `zmena_hospitalizace` VARCHAR(20) NULL AFTER `zmena_vychazek_zruseni`,
  MODIFY COLUMN `zmena_hospitalizace_zacatek` DATE NULL AFTER `zmena_hospitalizace`,
  MODIFY COLUMN `zmena_hospitalizace_konec` DATE NULL AFTER `zmena_hospitalizace_zacatek`,
  MODIFY COLUMN `xxxt01` VARCHAR(100) NULL AFTER `zmena_hospitalizace_konec`,
  MODIFY COLUMN `xxxt03` VARCHAR(100) NULL AFTER `xxxt01`,
  MODIFY COLUMN `identifikator_typ` VARCHAR(30) NOT NULL DEFAULT 'Rodné číslo' AFTER `xxxt03`,
  MODIFY COLUMN `duvod_osetrovani` VARCHAR(40) NULL AFTER `identifikator_typ`,
  MODIFY COLUMN `prevzeti_do_pece_predal` VARCHAR(150) NULL AFTER `duvod_osetrovani`,
  MODIFY COLUMN `prevzeti_do_pece_predal_icpe` VARCHAR(40) NULL AFTER `prevzeti_do_pece_predal`;
ALTER TABLE `pacienti`
  MODIFY COLUMN `rodina` TEXT NULL AFTER `vzkazy`,
  MODIFY COLUMN `rich_text_map` LONGTEXT NULL
    COMMENT 'JSON mapa sanitizovaného formátovaného HTML pro textová pole karty' AFTER `lpz_oprava`;
ALTER TABLE `navstevy`
  MODIFY COLUMN `vytvoreno` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP AFTER `moc_c`,
  MODIFY COLUMN `zaznam_dekurz_html` MEDIUMTEXT NULL
    COMMENT 'Sanitizované formátované HTML záznamu (dekurzu)' AFTER `vytvoreno`,
  MODIFY COLUMN `nalez_html` MEDIUMTEXT NULL
    COMMENT 'Sanitizované formátované HTML objektivního nálezu' AFTER `zaznam_dekurz_html`;
ALTER TABLE `pokladni_doklady`
  MODIFY COLUMN `created_at` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP AFTER `eet_odeslano_kdy`;
ALTER TABLE `pracoviste`
  MODIFY COLUMN `zahrnout_do_kapitace` TINYINT(1) NOT NULL DEFAULT 0 AFTER `id_pracoviste_ext`,
  MODIFY COLUMN `eet_aktivni` TINYINT(1) NOT NULL DEFAULT 0 AFTER `zahrnout_do_kapitace`,
  MODIFY COLUMN `eet_rezim` VARCHAR(20) NOT NULL DEFAULT 'PLAYGROUND' AFTER `eet_aktivni`,
  MODIFY COLUMN `eet_dic_poplatnika` VARCHAR(20) NOT NULL DEFAULT '' AFTER `eet_rezim`,
  MODIFY COLUMN `eet_id_provozovny` VARCHAR(20) NOT NULL DEFAULT '11' AFTER `eet_dic_poplatnika`,
  MODIFY COLUMN `eet_id_pokladny` VARCHAR(30) NOT NULL DEFAULT 'AMBULANCE-1' AFTER `eet_id_provozovny`,
  MODIFY COLUMN `eet_cert_nazev` VARCHAR(120) NOT NULL DEFAULT '' AFTER `eet_id_pokladny`,
  MODIFY COLUMN `eet_cert_base64` MEDIUMTEXT NULL AFTER `eet_cert_nazev`,
  MODIFY COLUMN `eet_cert_heslo` TEXT NOT NULL DEFAULT '' AFTER `eet_cert_base64`,
  MODIFY COLUMN `ucetni_hlavicka` TEXT NULL AFTER `eet_cert_heslo`;
ALTER TABLE `recept_polozky`
  MODIFY COLUMN `iplp_json` LONGTEXT NULL
    COMMENT 'JSON položkového rozpisu surovin Magistraliter IPLP (<er:Slozka>)' AFTER `odbornost_omezeni`;
ALTER TABLE `uzivatele`
  MODIFY COLUMN `informovany_souhlas` TEXT NULL AFTER `vyber_pracovist_davky`,
  MODIFY COLUMN `parametry_tisku` TEXT NULL AFTER `informovany_souhlas`,
  MODIFY COLUMN `rychla_sestava` VARCHAR(150) NULL AFTER `parametry_tisku`;
