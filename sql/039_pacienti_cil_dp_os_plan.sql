-- The goal and the nursing plan of home care.
ALTER TABLE `pacienti`
  ADD COLUMN IF NOT EXISTS `cil_dp` TEXT NULL AFTER `dp_do`,
  ADD COLUMN IF NOT EXISTS `osetrovatelsky_plan` TEXT NULL AFTER `cil_dp`;
