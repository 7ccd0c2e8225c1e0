-- The general insurer's transport codebook in full, and points per kilometre with decimals.
CREATE TABLE IF NOT EXISTS `cis_doprava` (
  `kod` VARCHAR(10) NOT NULL,
  `nazev` VARCHAR(150) NOT NULL,
  `popis` TEXT NULL,
  `body` INT NULL,
  `cena_kc` DECIMAL(10,2) NULL,
  `cislo_dokladu` INT NULL,
  `max_km` INT NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
ALTER TABLE `cis_doprava`
  ADD COLUMN IF NOT EXISTS `cas_lekare` DECIMAL(10,2) NULL AFTER `popis`,
  ADD COLUMN IF NOT EXISTS `cas_ostatni` DECIMAL(10,2) NULL AFTER `cas_lekare`,
  ADD COLUMN IF NOT EXISTS `pmn` DECIMAL(10,2) NULL AFTER `cas_ostatni`,
  ADD COLUMN IF NOT EXISTS `pzn` DECIMAL(10,2) NULL AFTER `pmn`,
  ADD COLUMN IF NOT EXISTS `rezie` DECIMAL(10,2) NULL AFTER `pzn`,
  MODIFY COLUMN `cena_kc` DECIMAL(10,2) NULL,
  MODIFY COLUMN `body` DECIMAL(10,2) NULL,
  MODIFY COLUMN `cislo_dokladu` INT NULL,
  ADD COLUMN IF NOT EXISTS `pvkm` VARCHAR(5) NULL AFTER `cislo_dokladu`,
  ADD COLUMN IF NOT EXISTS `pvkc` VARCHAR(5) NULL AFTER `pvkm`,
  ADD COLUMN IF NOT EXISTS `vakm` VARCHAR(5) NULL AFTER `pvkc`,
  ADD COLUMN IF NOT EXISTS `vakc` VARCHAR(5) NULL AFTER `vakm`,
  ADD COLUMN IF NOT EXISTS `smsaz` VARCHAR(5) NULL AFTER `vakc`,
  ADD COLUMN IF NOT EXISTS `smbod` VARCHAR(5) NULL AFTER `smsaz`,
  ADD COLUMN IF NOT EXISTS `smpau` VARCHAR(5) NULL AFTER `smbod`,
  ADD COLUMN IF NOT EXISTS `smpmn` VARCHAR(5) NULL AFTER `smpau`,
  ADD COLUMN IF NOT EXISTS `minuh` INT NULL AFTER `smpmn`,
  ADD COLUMN IF NOT EXISTS `drun` INT NULL AFTER `minuh`,
  ADD COLUMN IF NOT EXISTS `druk` INT NULL AFTER `drun`,
  ADD COLUMN IF NOT EXISTS `rez1` DECIMAL(10,2) NULL AFTER `druk`,
  ADD COLUMN IF NOT EXISTS `rez2` DECIMAL(10,2) NULL AFTER `rez1`,
  ADD COLUMN IF NOT EXISTS `rez3` DECIMAL(10,2) NULL AFTER `rez2`,
  ADD COLUMN IF NOT EXISTS `rez4` DECIMAL(10,2) NULL AFTER `rez3`,
  ADD COLUMN IF NOT EXISTS `rez5` DECIMAL(10,2) NULL AFTER `rez4`,
  ADD COLUMN IF NOT EXISTS `platnost_od` VARCHAR(20) NULL AFTER `rez5`,
  ADD COLUMN IF NOT EXISTS `platnost_do` VARCHAR(20) NULL AFTER `platnost_od`,
  MODIFY COLUMN `max_km` INT NULL;
ALTER TABLE `pojistovny` MODIFY COLUMN `body_od` DECIMAL(10,2) NULL DEFAULT 0.00;
-- On a code that exists: the name is replaced, what the practice filled in stays. The points come before the flags,
-- since a row without its flags takes the new points.
INSERT INTO `cis_doprava` (`kod`, `nazev`, `popis`, `cas_lekare`, `cas_ostatni`, `pmn`, `pzn`, `rezie`,
  `body`, `cena_kc`, `cislo_dokladu`, `pvkm`, `pvkc`, `vakm`, `vakc`, `smsaz`, `smbod`, `smpau`, `smpmn`,
  `minuh`, `drun`, `druk`, `max_km`) VALUES
  ('06', 'Přeprava zdrav. pracovníka v návštěvní službě - paušál na 1 návštěvu',
   'Paušální úhrada dopravy zdravotnického pracovníka za jednu návštěvu bez ohledu na ujeté kilometry',
   0.00, 0.00, 0.00, 0.00, 0.00, 0.00, 0.00, 36, 'N', 'N', '0', '0', 'N', 'N', 'A', 'N', 0, 1, 2, 0),
  ('08', 'Přeprava zdrav. pracovníka v návštěvní službě - paušál na měsíc',
   'Měsíční paušální úhrada dopravy zdravotnického pracovníka v návštěvní službě',
   0.00, 0.00, 0.00, 0.00, 0.00, 0.00, 0.00, 36, 'Z', 'A', '0', '1', 'N', 'N', 'A', 'N', 0, 1, 2, 0),
  ('10', 'Přeprava zdrav. pracovníka v návštěvní službě',
   'Doprava zdravotnického pracovníka v návštěvní službě hrazená podle ujetých kilometrů',
   0.00, 2.00, 4.95, 6.48, 5.06, 16.49, 16.49, 36, 'A', 'Z', '1', '0', 'N', 'A', 'N', 'N', 0, 1, 2, 999)
ON DUPLICATE KEY UPDATE
  `nazev` = VALUES(`nazev`),
  `popis` = IF(`popis` IS NULL OR `popis` = '', VALUES(`popis`), `popis`),
  `cena_kc` = IF(`cena_kc` IS NULL OR `cena_kc` = 0, VALUES(`cena_kc`), `cena_kc`),
  `body` = IF(`body` IS NULL OR `body` = 0 OR `pvkm` IS NULL, VALUES(`body`), `body`),
  `cislo_dokladu` = COALESCE(`cislo_dokladu`, VALUES(`cislo_dokladu`)),
  `pvkm` = COALESCE(`pvkm`, VALUES(`pvkm`)),
  `pvkc` = COALESCE(`pvkc`, VALUES(`pvkc`)),
  `vakm` = COALESCE(`vakm`, VALUES(`vakm`)),
  `vakc` = COALESCE(`vakc`, VALUES(`vakc`)),
  `smsaz` = COALESCE(`smsaz`, VALUES(`smsaz`)),
  `smbod` = COALESCE(`smbod`, VALUES(`smbod`)),
  `smpau` = COALESCE(`smpau`, VALUES(`smpau`)),
  `smpmn` = COALESCE(`smpmn`, VALUES(`smpmn`)),
  `minuh` = COALESCE(`minuh`, VALUES(`minuh`)),
  `max_km` = COALESCE(`max_km`, VALUES(`max_km`));
UPDATE `pojistovny` p JOIN `cis_doprava` d ON d.`kod` = '10'
SET p.`body_od` = d.`body`
WHERE p.`kod_dopravy` = '10' AND (p.`body_od` IS NULL OR p.`body_od` = 0);
INSERT INTO `cis_verze` (`ciselnik_kod`, `verze`, `datum_platnosti`, `zdroj_url`)
VALUES ('doprava', '991', @today, @codebook_url)
ON DUPLICATE KEY UPDATE `zdroj_url` = IF(`zdroj_url` IS NULL OR `zdroj_url` = '', VALUES(`zdroj_url`), `zdroj_url`);
