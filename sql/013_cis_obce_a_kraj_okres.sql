-- Regions, districts and municipalities of the register. Their rows come with the first codebook synchronisation.
CREATE TABLE IF NOT EXISTS `cis_kraj_okres` (
  `kod` VARCHAR(15) NOT NULL,
  `nazev` VARCHAR(150) NOT NULL,
  `nazev_zkraceny` VARCHAR(20) NULL,
  `oblast` VARCHAR(10) NULL,
  `kraj_v_oblasti` VARCHAR(10) NULL,
  `okres_v_kraji` VARCHAR(10) NULL,
  `kraj` VARCHAR(10) NULL,
  `kraj1960` VARCHAR(10) NULL,
  `okres` VARCHAR(10) NULL,
  `okres1960` VARCHAR(10) NULL,
  `plati_od` VARCHAR(30) NULL,
  `plati_do` VARCHAR(30) NULL,
  PRIMARY KEY (`kod`),
  INDEX `idx_cis_kraj_okres_kraj_okres` (`kraj`, `okres`),
  INDEX `idx_cis_kraj_okres_nazev` (`nazev`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
DROP TABLE IF EXISTS `cis_obce`;
CREATE TABLE `cis_obce` (
  `zujedn` VARCHAR(15) NOT NULL,
  `nazev_obce` VARCHAR(150) NOT NULL,
  `psc` VARCHAR(10) NULL,
  `orp` VARCHAR(10) NULL,
  `pou` VARCHAR(10) NULL,
  `cobuz` VARCHAR(15) NULL,
  `krajn` VARCHAR(10) NULL,
  `kraj` VARCHAR(10) NULL,
  `okresn` VARCHAR(10) NULL,
  `okres` VARCHAR(10) NULL,
  `kodpr` VARCHAR(10) NULL,
  `kampr` VARCHAR(15) NULL,
  `kamzuj` VARCHAR(15) NULL,
  `kdypr` VARCHAR(30) NULL,
  `tuz` VARCHAR(10) NULL,
  `skupla1` VARCHAR(5) NULL,
  `skupla2` VARCHAR(5) NULL,
  `plati_od` VARCHAR(30) NULL,
  `plati_do` VARCHAR(30) NULL,
  PRIMARY KEY (`zujedn`),
  INDEX `idx_cis_obce_psc` (`psc`),
  INDEX `idx_cis_obce_nazev` (`nazev_obce`),
  INDEX `idx_cis_obce_krajn_okresn` (`krajn`, `okresn`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
INSERT INTO `cis_verze` (`ciselnik_kod`, `verze`, `datum_platnosti`, `zdroj_url`, `aktualizovano`) VALUES
  ('krajokres', '202520', '2025-07-01', CONCAT(@register_url, '/dasta/nclp_data/ds_UZIS/KrajOkres.xml'), NOW()),
  ('obec', '201540', '2025-11-14', CONCAT(@register_url, '/dasta/nclp_data/ds_UZIS/Obec.xml'), NOW())
ON DUPLICATE KEY UPDATE `verze` = VALUES(`verze`), `datum_platnosti` = VALUES(`datum_platnosti`),
  `zdroj_url` = VALUES(`zdroj_url`), `aktualizovano` = VALUES(`aktualizovano`);
