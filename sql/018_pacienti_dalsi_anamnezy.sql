-- Further anamnesis texts of the out-patient card.
ALTER TABLE `pacienti`
  ADD COLUMN IF NOT EXISTS `vz_ambulantni` TEXT NULL AFTER `fa_ambulantni`,
  ADD COLUMN IF NOT EXISTS `vd_ambulantni` TEXT NULL AFTER `vz_ambulantni`,
  ADD COLUMN IF NOT EXISTS `pzn_ambulantni` TEXT NULL AFTER `vd_ambulantni`,
  ADD COLUMN IF NOT EXISTS `sex_ambulantni` TEXT NULL AFTER `pzn_ambulantni`,
  ADD COLUMN IF NOT EXISTS `hospitalizace_ambulantni` TEXT NULL AFTER `sex_ambulantni`;
