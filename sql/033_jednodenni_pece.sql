-- Contract prices of day care per insurer.
CREATE TABLE IF NOT EXISTS `jednodenni_pece` (
  `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  `legacy_id` VARCHAR(64) NULL,
  `pojistovna_kod` VARCHAR(4) NOT NULL,
  `kod_vykonu` VARCHAR(10) NOT NULL,
  `odbornost_kod` VARCHAR(3) NULL,
  `cena_kc` DECIMAL(12,2) NOT NULL DEFAULT 0.00,
  `poznamka` VARCHAR(255) NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `uq_jednodenni_pece_legacy_id` (`legacy_id`),
  UNIQUE KEY `uq_jednodenni_pece_poj_vyk` (`pojistovna_kod`, `kod_vykonu`),
  INDEX `idx_jednodenni_pece_pojistovna` (`pojistovna_kod`),
  INDEX `idx_jednodenni_pece_vykon` (`kod_vykonu`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
INSERT IGNORE INTO `jednodenni_pece` (`pojistovna_kod`, `kod_vykonu`, `odbornost_kod`, `cena_kc`) VALUES
  ('111', '06318', '6Z6', 150.00),
  ('201', '06318', '6J6', 284.00),
  ('111', '00959', '6J6', 2000.00);
ALTER TABLE `ambulantni_vykony` ADD COLUMN IF NOT EXISTS `cena_jednodenni_kc` DECIMAL(12,2) NULL DEFAULT NULL;
