-- Bundles of procedures and individually billed items, applied to a visit in one step.
CREATE TABLE IF NOT EXISTS `soubory_vykonu` (
  `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  `legacy_id` VARCHAR(64) NULL,
  `nazev` VARCHAR(150) NOT NULL,
  `diagnoza_vychozi` VARCHAR(10) NULL,
  `poradi` INT NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`),
  UNIQUE KEY `uq_soubory_vykonu_legacy_id` (`legacy_id`),
  INDEX `idx_soubory_vykonu_nazev` (`nazev`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
CREATE TABLE IF NOT EXISTS `soubory_vykonu_polozky` (
  `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  `soubor_id` BIGINT UNSIGNED NOT NULL,
  -- V a procedure, Z an individually billed item of group 1 drugs, 2 IVLP, 3 PZT or 4 dental products
  `typ` CHAR(1) NOT NULL DEFAULT 'V',
  `skupina` VARCHAR(2) NULL,
  `kod` VARCHAR(20) NOT NULL,
  `nazev` VARCHAR(255) NULL,
  `mnozstvi` DECIMAL(12,3) NOT NULL DEFAULT 1.000,
  `cena_mj` DECIMAL(12,2) NULL,
  `diagnoza` VARCHAR(10) NULL,
  `poradi` INT NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`),
  INDEX `idx_svp_soubor_typ` (`soubor_id`, `typ`, `poradi`),
  CONSTRAINT `fk_svp_soubor` FOREIGN KEY (`soubor_id`) REFERENCES `soubory_vykonu` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
