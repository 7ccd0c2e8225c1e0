-- The life cycle of electronic prescriptions at the drug agency.
ALTER TABLE `recepty`
  ADD COLUMN IF NOT EXISTS `stav_sukl` VARCHAR(30) NOT NULL DEFAULT 'NEODESLANO' AFTER `poznamka_pro_pojistovnu`,
  ADD COLUMN IF NOT EXISTS `sukl_odeslano_at` DATETIME NULL AFTER `stav_sukl`,
  ADD COLUMN IF NOT EXISTS `sukl_posledni_kontrola` DATETIME NULL AFTER `sukl_odeslano_at`,
  ADD COLUMN IF NOT EXISTS `datum_vydeje` DATETIME NULL AFTER `sukl_posledni_kontrola`,
  ADD COLUMN IF NOT EXISTS `lekarna_vydeje` VARCHAR(150) NULL AFTER `datum_vydeje`,
  ADD COLUMN IF NOT EXISTS `duvod_zruseni` VARCHAR(255) NULL AFTER `lekarna_vydeje`,
  ADD COLUMN IF NOT EXISTS `sukl_zruseno_at` DATETIME NULL AFTER `duvod_zruseni`,
  ADD COLUMN IF NOT EXISTS `sukl_komunikace_log` LONGTEXT NULL AFTER `sukl_zruseno_at`;
-- A prescription that the agency has registered was issued, whatever its state says.
UPDATE `recepty` SET `stav_sukl` = 'VYSTAVEN'
WHERE `id_sukl` IS NOT NULL AND `id_sukl` <> '' AND `stav_sukl` = 'NEODESLANO';
UPDATE `parametry` SET `db_schema_verze` = 4 WHERE `id` = 1;
-- Doctors' certificates are never shipped: each practice loads its own in the user settings.
