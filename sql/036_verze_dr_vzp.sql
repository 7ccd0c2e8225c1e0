-- The version of the insurer's data interface, written in record D of a batch.
ALTER TABLE `davky` ADD COLUMN IF NOT EXISTS `verze_dr` VARCHAR(20) NULL DEFAULT '6.2.48' AFTER `doplnek_typu`;
UPDATE `davky` SET `verze_dr` = '6.2.48' WHERE `verze_dr` IS NULL OR TRIM(`verze_dr`) = '';
INSERT IGNORE INTO `parametry` (`klic`, `hodnota`, `datovy_typ`, `popis`)
VALUES ('verze_dr_vzp', '6.2.48', 'VARCHAR', 'Verze datového rozhraní VZP ČR (např. 6.2.48) pro větu D v dávkách KDAVKA');
