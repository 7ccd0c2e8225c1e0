-- Medical devices whose control programs start from the patient card.
CREATE TABLE IF NOT EXISTS `pristroje` (
  `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  `nazev` VARCHAR(150) NOT NULL,
  `cesta` VARCHAR(500) NOT NULL DEFAULT '',
  `spustit_v` VARCHAR(500) NULL,
  `parametry` VARCHAR(500) NULL,
  `kodovani` VARCHAR(20) NOT NULL DEFAULT 'UTF-8',
  `poznamky` TEXT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
