-- Workplaces with a valid contract with the general insurer.
CREATE TABLE IF NOT EXISTS `cis_platna_icp` (
  `icp` VARCHAR(10) NOT NULL,
  `odb` VARCHAR(10) NULL,
  `platnost_od` VARCHAR(20) NULL,
  `platnost_do` VARCHAR(20) NULL,
  `nazev_zarizeni` VARCHAR(255) NULL,
  `nazev_pracoviste` VARCHAR(255) NULL,
  `ulice` VARCHAR(150) NULL,
  `obec` VARCHAR(150) NULL,
  `psc` VARCHAR(10) NULL,
  `priznak` VARCHAR(20) NULL,
  PRIMARY KEY (`icp`),
  INDEX `idx_cis_platna_icp_odb` (`odb`),
  INDEX `idx_cis_platna_icp_nazev_prac` (`nazev_pracoviste`),
  INDEX `idx_cis_platna_icp_nazev_zar` (`nazev_zarizeni`),
  INDEX `idx_cis_platna_icp_obec` (`obec`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
INSERT INTO `cis_verze` (`ciselnik_kod`, `verze`, `datum_platnosti`, `zdroj_url`)
VALUES ('plp', '202639', @today, @codebook_url)
ON DUPLICATE KEY UPDATE `zdroj_url` = VALUES(`zdroj_url`);
UPDATE `parametry` SET `hodnota` = '20' WHERE `klic` = 'db_schema_verze';
