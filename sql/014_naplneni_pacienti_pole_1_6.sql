-- Names of the six free fields where they are still empty. Runs again from the upkeep while few patients have a
-- value in the first field.
ALTER TABLE `pacienti`
  ADD COLUMN IF NOT EXISTS `pole_1` VARCHAR(255) NULL DEFAULT NULL AFTER `datum_tetanus`,
  ADD COLUMN IF NOT EXISTS `pole_2` VARCHAR(255) NULL DEFAULT NULL AFTER `pole_1`,
  ADD COLUMN IF NOT EXISTS `pole_3` VARCHAR(255) NULL DEFAULT NULL AFTER `pole_2`,
  ADD COLUMN IF NOT EXISTS `pole_4` VARCHAR(255) NULL DEFAULT NULL AFTER `pole_3`,
  ADD COLUMN IF NOT EXISTS `pole_5` VARCHAR(255) NULL DEFAULT NULL AFTER `pole_4`,
  ADD COLUMN IF NOT EXISTS `pole_6` VARCHAR(255) NULL DEFAULT NULL AFTER `pole_5`;
INSERT INTO `parametry` (`klic`, `hodnota`, `datovy_typ`, `popis`) VALUES
  ('nazev_pole_1', 'Kód', 'VARCHAR', 'Název volitelného pole 1 v kartě pacienta (Pole 1)'),
  ('nazev_pole_2', 'Pole 2', 'VARCHAR', 'Název volitelného pole 2 v kartě pacienta (Pole 2)'),
  ('nazev_pole_3', 'Pole 3', 'VARCHAR', 'Název volitelného pole 3 v kartě pacienta (Pole 3)'),
  ('nazev_pole_4', 'Pole 4', 'VARCHAR', 'Název volitelného pole 4 v kartě pacienta (Pole 4)'),
  ('nazev_pole_5', 'Pole 5', 'VARCHAR', 'Název volitelného pole 5 v kartě pacienta (Pole 5)'),
  ('nazev_pole_6', 'Pole 6', 'VARCHAR', 'Název volitelného pole 6 v kartě pacienta (Pole 6)')
ON DUPLICATE KEY UPDATE
  `hodnota` = IF(`hodnota` IS NULL OR `hodnota` = '', VALUES(`hodnota`), `hodnota`),
  `popis` = VALUES(`popis`);
INSERT INTO `parametry` (`klic`, `hodnota`, `datovy_typ`, `popis`)
VALUES ('db_schema_verze', '14', 'INT', 'Aktuální verze schématu databáze TalvoranAIS')
ON DUPLICATE KEY UPDATE `hodnota` = VALUES(`hodnota`);
