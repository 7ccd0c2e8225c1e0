-- Permanent diagnoses lose their dates; a patient has one main diagnosis, shown with a star.
-- The column is made sure of first, so that a run stopped after the DROP below can start again.
ALTER TABLE `pacient_diagnozy` ADD COLUMN IF NOT EXISTS `datum_do` DATE NULL;
DELETE FROM `pacient_diagnozy` WHERE `datum_do` IS NOT NULL;
ALTER TABLE `pacient_diagnozy`
  DROP COLUMN IF EXISTS `datum_od`,
  DROP COLUMN IF EXISTS `datum_do`;
UPDATE `pacient_diagnozy` SET `typ_diagnozy` = 'Vedlejší'
WHERE `typ_diagnozy` IS NULL OR `typ_diagnozy` NOT IN ('Hlavní', 'Vedlejší');
UPDATE `pacient_diagnozy` d
JOIN (SELECT `pacient_id`, MIN(`id`) AS `prvni` FROM `pacient_diagnozy`
      WHERE `typ_diagnozy` = 'Hlavní' GROUP BY `pacient_id`) h ON h.`pacient_id` = d.`pacient_id`
SET d.`typ_diagnozy` = 'Vedlejší'
WHERE d.`typ_diagnozy` = 'Hlavní' AND d.`id` <> h.`prvni`;
UPDATE `pacient_diagnozy` d
JOIN (SELECT `pacient_id`, MIN(`id`) AS `prvni` FROM `pacient_diagnozy` WHERE `pacient_id` IS NOT NULL GROUP BY `pacient_id`
      HAVING SUM(`typ_diagnozy` = 'Hlavní') = 0) n ON n.`prvni` = d.`id`
SET d.`typ_diagnozy` = 'Hlavní';
INSERT INTO `parametry` (`klic`, `hodnota`, `datovy_typ`, `popis`)
VALUES ('db_schema_verze', '8', 'INT', 'Aktuální verze schématu databáze TalvoranAIS')
ON DUPLICATE KEY UPDATE `hodnota` = VALUES(`hodnota`);
