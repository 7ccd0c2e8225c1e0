-- Cash receipts with several items, their cancellation, and the fields of the registration of sales.
CREATE TABLE IF NOT EXISTS `pokladni_doklady` (
  `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  `cislo_dokladu` VARCHAR(30) NOT NULL DEFAULT '',
  `pacient_id` BIGINT UNSIGNED NOT NULL,
  `pracoviste_id` INT UNSIGNED NOT NULL DEFAULT 1,
  `ico_pracoviste` VARCHAR(20) NOT NULL DEFAULT '',
  `datum_vystaveni` DATE NOT NULL,
  `cas_vystaveni` VARCHAR(12) NOT NULL DEFAULT '',
  `castka_celkem` DECIMAL(12,2) NOT NULL DEFAULT 0.00,
  `ucel_souhrn` VARCHAR(500) NOT NULL DEFAULT '',
  `polozky_json` TEXT NULL,
  `zpusob_uhrady` VARCHAR(30) NOT NULL DEFAULT 'Hotově',
  `prijal_jmeno` VARCHAR(120) NOT NULL DEFAULT '',
  `prijal_username` VARCHAR(80) NOT NULL DEFAULT '',
  `storno` BOOLEAN NOT NULL DEFAULT FALSE,
  `storno_doklad_id` BIGINT UNSIGNED NULL,
  `dic_poplatnika` VARCHAR(20) NOT NULL DEFAULT '',
  `id_provozovny` VARCHAR(20) NOT NULL DEFAULT '',
  `id_pokladny` VARCHAR(30) NOT NULL DEFAULT '',
  `fik` VARCHAR(60) NOT NULL DEFAULT '',
  `bkp` VARCHAR(60) NOT NULL DEFAULT '',
  `pkp` TEXT NULL,
  `eet_stav` VARCHAR(30) NOT NULL DEFAULT 'MIMO_EET',
  `eet_odeslano_kdy` DATETIME NULL,
  `created_at` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (`id`),
  INDEX `idx_pokladni_doklady_pacient` (`pacient_id`, `datum_vystaveni` DESC, `id` DESC),
  INDEX `idx_pokladni_doklady_ico` (`ico_pracoviste`, `datum_vystaveni` DESC, `id` DESC),
  INDEX `idx_pokladni_doklady_prac_cislo` (`pracoviste_id`, `cislo_dokladu`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
CREATE TABLE IF NOT EXISTS `pokladni_cenik` (
  `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  `nazev` VARCHAR(255) NOT NULL DEFAULT '',
  `castka` DECIMAL(12,2) NOT NULL DEFAULT 0.00,
  `poradi` INT NOT NULL DEFAULT 0,
  `created_at` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
DROP TABLE IF EXISTS `icz`;
