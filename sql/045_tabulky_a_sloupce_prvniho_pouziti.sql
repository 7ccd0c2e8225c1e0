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
-- The upkeep and migration 040 gave these columns other types, by which of them came first. Each becomes the wider of
-- the two, so that every database has one definition and no stored value is cut: a flag's 0 or 1 reads as before.
ALTER TABLE `neschopenky`
  MODIFY COLUMN IF EXISTS `zmena_mp` VARCHAR(20) NULL,
  MODIFY COLUMN IF EXISTS `poruseni_rezimu` VARCHAR(20) NULL,
  MODIFY COLUMN IF EXISTS `poruseni_rezimu_poznamka` TEXT NULL,
  MODIFY COLUMN IF EXISTS `prevzeti_do_pece` VARCHAR(20) NULL,
  MODIFY COLUMN IF EXISTS `predani_do_pece` VARCHAR(20) NULL,
  MODIFY COLUMN IF EXISTS `zmena_vychazek` VARCHAR(30) NULL,
  MODIFY COLUMN IF EXISTS `zmena_hospitalizace` VARCHAR(20) NULL;
ALTER TABLE `pacienti` MODIFY COLUMN IF EXISTS `rodina` TEXT NULL;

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
