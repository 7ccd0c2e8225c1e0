-- Names of the four free fields of a visit, where they are still empty.
INSERT INTO `parametry` (`klic`, `hodnota`, `datovy_typ`, `popis`) VALUES
  ('nazev_pole_1_navstevy', 'po 1', 'VARCHAR', 'Název volitelného pole 1 v návštěvě (FM: Název pole 1 pobyty)'),
  ('nazev_pole_2_navstevy', 'po 2', 'VARCHAR', 'Název volitelného pole 2 v návštěvě (FM: Název pole 2 pobyty)'),
  ('nazev_pole_3_navstevy', 'Tk', 'VARCHAR', 'Název volitelného pole 3 v návštěvě (FM: Název pole 3 pobyty)'),
  ('nazev_pole_4_navstevy', 'po 4', 'VARCHAR', 'Název volitelného pole 4 v návštěvě (FM: Název pole 4 pobyty)')
ON DUPLICATE KEY UPDATE
  `hodnota` = IF(`hodnota` IS NULL OR `hodnota` = '', VALUES(`hodnota`), `hodnota`),
  `popis` = VALUES(`popis`);
UPDATE `parametry` SET `hodnota` = '19' WHERE `klic` = 'db_schema_verze';
