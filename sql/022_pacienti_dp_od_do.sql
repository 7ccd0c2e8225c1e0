-- Start and end of home care.
ALTER TABLE `pacienti`
  ADD COLUMN IF NOT EXISTS `dp_od` DATE NULL AFTER `orthoanomalie`,
  ADD COLUMN IF NOT EXISTS `dp_do` DATE NULL AFTER `dp_od`;
