-- The registering general practitioner's name and address take several lines.
ALTER TABLE `pacienti` MODIFY COLUMN `prakticky_lekar_jmeno` TEXT NULL;
