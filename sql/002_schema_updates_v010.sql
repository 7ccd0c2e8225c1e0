-- Diagnoses of visits, names and notes of permanent and workplace diagnoses, blood groups, the settings' version.
ALTER TABLE `parametry`
  ADD COLUMN IF NOT EXISTS `db_schema_verze` INT UNSIGNED NOT NULL DEFAULT 2;
ALTER TABLE `navstevy`
  ADD COLUMN IF NOT EXISTS `hlavni_diagnoza` VARCHAR(10) NULL AFTER `cas`,
  ADD COLUMN IF NOT EXISTS `vedlejsi_diagnozy` VARCHAR(100) NULL AFTER `hlavni_diagnoza`;
ALTER TABLE `pacient_diagnozy`
  ADD COLUMN IF NOT EXISTS `nazev_diagnozy` VARCHAR(255) NULL AFTER `kod_mkn10`,
  ADD COLUMN IF NOT EXISTS `poznamka` VARCHAR(255) NULL AFTER `typ_diagnozy`;
ALTER TABLE `pracoviste_diagnozy`
  ADD COLUMN IF NOT EXISTS `vlastni_nazev` VARCHAR(255) NULL,
  ADD COLUMN IF NOT EXISTS `poznamka` VARCHAR(255) NULL;
CREATE TABLE IF NOT EXISTS `cis_krevni_skupiny` (
  `kod` VARCHAR(10) NOT NULL,
  `nazev` VARCHAR(100) NOT NULL DEFAULT '',
  `poradi` INT NOT NULL DEFAULT 1,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
UPDATE `parametry` SET `db_schema_verze` = 2 WHERE `id` = 1;
