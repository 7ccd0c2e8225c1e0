-- The patient list's order by name, which the start used to make sure of at every connect. A database that already
-- has it keeps it.
CREATE INDEX IF NOT EXISTS `idx_pacienti_prijmeni_jmeno` ON `pacienti` (`prijmeni`, `jmeno`);
