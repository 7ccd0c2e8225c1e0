-- Permanent diagnoses live only in pacient_diagnozy.
ALTER TABLE `pacienti` DROP COLUMN IF EXISTS `hlavni_diagnoza`;
