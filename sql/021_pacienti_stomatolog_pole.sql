-- Fields of the dental card.
ALTER TABLE `pacienti`
  ADD COLUMN IF NOT EXISTS `hygiena_dutiny_ustni` TEXT NULL AFTER `diabet_ocni_pozadi`,
  ADD COLUMN IF NOT EXISTS `orthoanomalie` TEXT NULL AFTER `hygiena_dutiny_ustni`;
