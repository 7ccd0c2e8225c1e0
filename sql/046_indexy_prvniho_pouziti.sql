-- The indexes that the upkeep used to add at every start, so that a station's first command sends no DDL. A database
-- that already has them keeps them.

-- The month's care of a billing batch and of the reports is found by its date.
CREATE INDEX IF NOT EXISTS `idx_amb_vyk_datum` ON `ambulantni_vykony` (`datum`);
CREATE INDEX IF NOT EXISTS `idx_amb_zulp_datum` ON `ambulantni_zulp_zum` (`datum`);
CREATE INDEX IF NOT EXISTS `idx_recepty_datum` ON `recepty` (`datum_vystaveni`);

-- A batch's lines by their batch, and batches and invoices in the order of their lists.
CREATE INDEX IF NOT EXISTS `idx_davky_rok_mes_cid` ON `davky` (`rok`, `mesic`, `cislo_davky`);
CREATE INDEX IF NOT EXISTS `idx_davka_vyk_davka` ON `davka_vykony` (`davka_id`);
CREATE INDEX IF NOT EXISTS `idx_davka_dg_davka` ON `davka_diagnozy` (`davka_id`);
CREATE INDEX IF NOT EXISTS `idx_davka_l_davka` ON `davka_polozky_l` (`davka_id`);
CREATE INDEX IF NOT EXISTS `idx_davka_n_davka` ON `davka_nahrady` (`davka_id`);
CREATE INDEX IF NOT EXISTS `idx_davka_dopr_davka` ON `davka_doprava` (`davka_id`);
CREATE INDEX IF NOT EXISTS `idx_faktury_datum_cislo` ON `faktury` (`datum_vystaveni`, `cislo_faktury`);

-- The practice's receipts newest first, and the scan for receipts still waiting for their code.
CREATE INDEX IF NOT EXISTS `idx_pokladni_doklady_datum` ON `pokladni_doklady` (`datum_vystaveni`, `id`);
CREATE INDEX IF NOT EXISTS `idx_pokladni_doklady_fik` ON `pokladni_doklady` (`fik`);
