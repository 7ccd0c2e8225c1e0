-- Transport settings of the insurers for the trips of the home-visit service.
ALTER TABLE `pojistovny` ADD COLUMN IF NOT EXISTS `body_od` INT NULL DEFAULT 0 AFTER `kod_dopravy`;
UPDATE `pojistovny`
SET `kod_dopravy` = '10', `kc_dopravy` = COALESCE(`kc_dopravy`, 16.49), `jine_pojistovny_cesty` = 1
WHERE `kod` = '111' AND (`kod_dopravy` IS NULL OR `kod_dopravy` = '');
INSERT INTO `parametry` (`klic`, `hodnota`, `datovy_typ`, `popis`)
VALUES ('vykony_navstevni_sluzby', '01150', 'VARCHAR', 'Kódy výkonů návštěvní služby spouštějící zápis cesty (Výkony NS)')
ON DUPLICATE KEY UPDATE `hodnota` = IF(`hodnota` IS NULL OR `hodnota` = '', VALUES(`hodnota`), `hodnota`);
