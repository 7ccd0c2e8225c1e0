-- Two more fields of the dental card.
ALTER TABLE `pacienti`
  ADD COLUMN IF NOT EXISTS `parodontopatie` TEXT NULL AFTER `orthoanomalie`,
  ADD COLUMN IF NOT EXISTS `onkologie` TEXT NULL AFTER `parodontopatie`;
