-- The note shown in the patient list, kept apart from the card's notes.
ALTER TABLE `pacienti`
  ADD COLUMN IF NOT EXISTS `poznamka_seznam` VARCHAR(255) NULL AFTER `posledni_navsteva`;
UPDATE `parametry` SET `db_schema_verze` = 5 WHERE `id` = 1;
