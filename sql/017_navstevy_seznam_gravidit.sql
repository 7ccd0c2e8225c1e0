-- Pregnancy visits (type G) point to their pregnancy and carry its week and urine tests.
ALTER TABLE `navstevy`
  ADD COLUMN IF NOT EXISTS `seznam_gravidit_id` BIGINT UNSIGNED NULL AFTER `pacient_id`,
  MODIFY COLUMN `pracoviste_id` INT UNSIGNED NULL AFTER `cas`,
  ADD COLUMN IF NOT EXISTS `pole_1` VARCHAR(100) NULL AFTER `nalez`,
  ADD COLUMN IF NOT EXISTS `pole_2` VARCHAR(100) NULL AFTER `pole_1`,
  ADD COLUMN IF NOT EXISTS `pole_3` VARCHAR(100) NULL AFTER `pole_2`,
  ADD COLUMN IF NOT EXISTS `pole_4` VARCHAR(100) NULL AFTER `pole_3`,
  ADD COLUMN IF NOT EXISTS `pm` DATE NULL AFTER `pole_4`,
  ADD COLUMN IF NOT EXISTS `tyden` VARCHAR(30) NULL AFTER `datum_zadosti_ol`,
  ADD COLUMN IF NOT EXISTS `moc_b` VARCHAR(50) NULL AFTER `tyden`,
  ADD COLUMN IF NOT EXISTS `moc_c` VARCHAR(50) NULL AFTER `moc_b`,
  ADD INDEX IF NOT EXISTS `idx_navstevy_seznam_gravidit` (`seznam_gravidit_id`, `datum` DESC);
ALTER TABLE `navstevy` DROP FOREIGN KEY IF EXISTS `fk_navstevy_seznam_gravidit`;
ALTER TABLE `navstevy` ADD CONSTRAINT `fk_navstevy_seznam_gravidit`
  FOREIGN KEY (`seznam_gravidit_id`) REFERENCES `seznam_gravidit` (`id`) ON DELETE CASCADE;
DELETE FROM `navstevy` WHERE `pacient_id` IS NULL;
