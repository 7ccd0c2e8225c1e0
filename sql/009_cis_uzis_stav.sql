-- Marital states of the register; the patients' free texts become its codes.
CREATE TABLE IF NOT EXISTS `cis_uzis_stav` (
  `kod` VARCHAR(10) NOT NULL,
  `popis` VARCHAR(150) NOT NULL,
  `zkraceny` VARCHAR(60) NULL,
  `poradi` INT NULL DEFAULT 0,
  `platnost_od` VARCHAR(30) NULL,
  `platnost_do` VARCHAR(30) NULL,
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
INSERT INTO `cis_uzis_stav` (`kod`, `popis`, `zkraceny`, `poradi`, `platnost_od`, `platnost_do`) VALUES
  ('0', 'nezjištěno', 'nezjišt.', 0, NULL, NULL),
  ('1', 'svobodný, svobodná', 'svobodný/á', 1, NULL, NULL),
  ('2', 'ženatý, vdaná', 'ženatý/vdaná', 2, NULL, NULL),
  ('3', 'rozvedený, rozvedená', 'rozvedený/á', 3, NULL, NULL),
  ('4', 'ovdovělý, ovdovělá', 'vdovec/vdova', 4, NULL, NULL),
  ('5', 'druh, družka', 'druh/družka', 5, NULL, NULL),
  ('6', 'registrované partnerství', 'reg. part.', 6, NULL, NULL)
ON DUPLICATE KEY UPDATE `popis` = VALUES(`popis`), `zkraceny` = VALUES(`zkraceny`), `poradi` = VALUES(`poradi`);
INSERT INTO `cis_verze` (`ciselnik_kod`, `verze`, `datum_platnosti`, `zdroj_url`)
VALUES ('stav', 'ÚZIS DS4', @today, CONCAT(@register_url, '/dasta/nclp_data/ds_UZIS/Stav.xml'))
ON DUPLICATE KEY UPDATE `zdroj_url` = VALUES(`zdroj_url`);
UPDATE `pacienti` SET `rodinny_stav_kod` = '0'
WHERE `rodinny_stav_kod` LIKE '0 -%' OR LOWER(`rodinny_stav_kod`) LIKE 'nezji%';
UPDATE `pacienti` SET `rodinny_stav_kod` = '1'
WHERE `rodinny_stav_kod` LIKE '1 -%' OR UPPER(TRIM(`rodinny_stav_kod`)) = 'S'
   OR LOWER(`rodinny_stav_kod`) LIKE 'svobod%';
UPDATE `pacienti` SET `rodinny_stav_kod` = '2'
WHERE `rodinny_stav_kod` LIKE '2 -%' OR UPPER(TRIM(`rodinny_stav_kod`)) IN ('Z', 'Ž')
   OR LOWER(`rodinny_stav_kod`) LIKE 'ženat%' OR LOWER(`rodinny_stav_kod`) LIKE 'zenat%'
   OR LOWER(`rodinny_stav_kod`) LIKE 'vdan%';
UPDATE `pacienti` SET `rodinny_stav_kod` = '3'
WHERE `rodinny_stav_kod` LIKE '3 -%' OR UPPER(TRIM(`rodinny_stav_kod`)) = 'R'
   OR LOWER(`rodinny_stav_kod`) LIKE 'rozved%';
UPDATE `pacienti` SET `rodinny_stav_kod` = '4'
WHERE `rodinny_stav_kod` LIKE '4 -%' OR UPPER(TRIM(`rodinny_stav_kod`)) = 'V'
   OR LOWER(`rodinny_stav_kod`) LIKE 'ovdov%' OR LOWER(`rodinny_stav_kod`) LIKE 'vdov%';
UPDATE `pacienti` SET `rodinny_stav_kod` = '5'
WHERE `rodinny_stav_kod` LIKE '5 -%' OR LOWER(`rodinny_stav_kod`) LIKE 'druh%'
   OR LOWER(`rodinny_stav_kod`) LIKE 'druž%' OR LOWER(`rodinny_stav_kod`) LIKE 'druz%';
UPDATE `pacienti` SET `rodinny_stav_kod` = '6'
WHERE `rodinny_stav_kod` LIKE '6 -%' OR UPPER(TRIM(`rodinny_stav_kod`)) = 'P'
   OR LOWER(`rodinny_stav_kod`) LIKE 'registr%';
