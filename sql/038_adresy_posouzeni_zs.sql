-- Addresses of the social-security offices for the head of a health assessment.
CREATE TABLE IF NOT EXISTS `adresy_posouzeni_zs` (
  `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  `popis` VARCHAR(150) NOT NULL,
  `adresa` TEXT NOT NULL,
  `poradi` INT NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`),
  INDEX `idx_adresy_posouzeni_zs_popis` (`popis`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
