-- The insurer's list of out-patient drugs, loaded from a file of its own apart from cis_vzp_leky.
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
  INDEX `idx_cis_vzp_ambuleky_nazev` (`nazev`),
  INDEX `idx_cis_vzp_ambuleky_atc` (`atc`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
INSERT IGNORE INTO `cis_verze` (`ciselnik_kod`, `verze`, `datum_platnosti`, `zdroj_url`)
VALUES ('ambuleky', '', NULL, @codebook_url);
-- A combined version such as "1216+1140" keeps its first part.
UPDATE `cis_verze` SET `verze` = SUBSTRING_INDEX(`verze`, '+', 1)
WHERE `ciselnik_kod` = 'leky' AND `verze` LIKE '%+%';
