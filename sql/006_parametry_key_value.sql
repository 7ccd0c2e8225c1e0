-- The one-row settings become key/value pairs. The runner repairs a run that stopped between the DROP and the
-- RENAME below before it starts this script again.
DROP TABLE IF EXISTS `parametry_kv`;
CREATE TABLE `parametry_kv` (
  `klic` VARCHAR(80) NOT NULL,
  `hodnota` TEXT NULL,
  `datovy_typ` ENUM('VARCHAR', 'TEXT', 'INT', 'DECIMAL', 'BOOL') NOT NULL DEFAULT 'VARCHAR',
  `popis` VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (`klic`),
  CONSTRAINT `chk_parametry_typ` CHECK (
    `hodnota` IS NULL OR `hodnota` = ''
    OR `datovy_typ` IN ('VARCHAR', 'TEXT')
    OR (`datovy_typ` = 'INT' AND `hodnota` REGEXP '^-?[0-9]+$')
    OR (`datovy_typ` = 'DECIMAL' AND `hodnota` REGEXP '^-?[0-9]+([.,][0-9]+)?$')
    OR (`datovy_typ` = 'BOOL' AND `hodnota` IN ('0', '1', 'true', 'false'))
  )
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
-- The practice's own settings, each under the name of its former column.
INSERT IGNORE INTO `parametry_kv` (`klic`, `hodnota`, `datovy_typ`, `popis`)
SELECT 'titulek_programu', COALESCE(`titulek_programu`, ''), 'VARCHAR', 'Titulek programu / název ambulance' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'adresa_nazev', COALESCE(`adresa_nazev`, ''), 'VARCHAR', 'Název zdravotnického zařízení v adrese' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'adresa_ulice', COALESCE(`adresa_ulice`, ''), 'VARCHAR', 'Ulice a číslo popisné zdravotnického zařízení' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'adresa_obec', COALESCE(`adresa_obec`, ''), 'VARCHAR', 'Obec zdravotnického zařízení' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'adresa_psc', COALESCE(`adresa_psc`, ''), 'VARCHAR', 'PSČ zdravotnického zařízení' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'v_meste', COALESCE(`v_meste`, ''), 'VARCHAR', 'Skloňovaný název obce pro tisk dokladů (V ...)' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'adresna_hlavicka', COALESCE(`adresna_hlavicka`, ''), 'TEXT', 'Víceřádková adresná hlavička dokladů' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'ico', COALESCE(`ico`, ''), 'VARCHAR', 'IČO zdravotnického zařízení' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'penezni_ustav', COALESCE(`penezni_ustav`, ''), 'VARCHAR', 'Název peněžního ústavu (banky)' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'cislo_uctu', COALESCE(`cislo_uctu`, ''), 'VARCHAR', 'Číslo bankovního účtu pro fakturaci' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'kod_banky', COALESCE(`kod_banky`, ''), 'VARCHAR', 'Kód peněžního ústavu (banky)' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'telefon', COALESCE(`telefon`, ''), 'VARCHAR', 'Kontaktní telefon zdravotnického zařízení' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'email', COALESCE(`email`, ''), 'VARCHAR', 'Kontaktní e-mail zdravotnického zařízení' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'id_datove_schranky', COALESCE(`id_datove_schranky`, ''), 'VARCHAR', 'ID datové schránky zdravotnického zařízení' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'cislo_pobocky_fakturace', COALESCE(`cislo_pobocky_fakturace`, ''), 'VARCHAR', 'Výchozí číslo pobočky pojišťovny pro fakturaci' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'specificky_symbol', COALESCE(`specificky_symbol`, ''), 'VARCHAR', 'Specifický symbol pro fakturaci' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'druh_pece', COALESCE(`druh_pece`, ''), 'VARCHAR', 'Druh péče pro vyúčtování zdravotním pojišťovnám' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'vykony_navstevni_sluzby', COALESCE(`vykony_navstevni_sluzby`, ''), 'VARCHAR', 'Kódy výkonů návštěvní služby spouštějící knihu jízd' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'seznam_vyloucenych_vykonu', COALESCE(`seznam_vyloucenych_vykonu`, ''), 'TEXT', 'Seznam vyloučených výkonů (z pole XXXT09)' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'cekarna_podle_pracoviste', IF(`cekarna_podle_pracoviste`, '1', '0'), 'BOOL', 'Filtrovat čekárnu podle pracoviště (0 = Ne, 1 = Ano)' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'cesta_import_lab_xml', COALESCE(`cesta_import_lab_xml`, ''), 'VARCHAR', 'Cesta k adresáři pro import laboratorních XML zpráv' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'archivovat_xml_po_importu', IF(`archivovat_xml_po_importu`, '1', '0'), 'BOOL', 'Archivovat laboratorní XML soubory po importu (0 = Ne, 1 = Ano)' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'uloziste_dokumentu', COALESCE(`uloziste_dokumentu`, ''), 'VARCHAR', 'Typ nebo cesta úložiště dokumentů' FROM `parametry` WHERE `id` = 1
UNION ALL SELECT 'db_schema_verze', '6', 'INT', 'Aktuální verze schématu databáze TalvoranAIS' FROM `parametry` WHERE `id` = 1;
-- Defaults of every key that the copy did not write.
INSERT IGNORE INTO `parametry_kv` (`klic`, `hodnota`, `datovy_typ`, `popis`) VALUES
  ('titulek_programu', 'Talvoran AIS – Ambulantní informační systém', 'VARCHAR', 'Titulek programu / název ambulance'),
  ('adresa_nazev', 'Zdravotnické zařízení Talvoran', 'VARCHAR', 'Název zdravotnického zařízení v adrese'),
  ('adresa_ulice', '', 'VARCHAR', 'Ulice a číslo popisné zdravotnického zařízení'),
  ('adresa_obec', '', 'VARCHAR', 'Obec zdravotnického zařízení'),
  ('adresa_psc', '', 'VARCHAR', 'PSČ zdravotnického zařízení'),
  ('v_meste', '', 'VARCHAR', 'Skloňovaný název obce pro tisk dokladů (V ...)'),
  ('adresna_hlavicka', '', 'TEXT', 'Víceřádková adresná hlavička dokladů'),
  ('ico', '', 'VARCHAR', 'IČO zdravotnického zařízení'),
  ('penezni_ustav', '', 'VARCHAR', 'Název peněžního ústavu (banky)'),
  ('cislo_uctu', '', 'VARCHAR', 'Číslo bankovního účtu pro fakturaci'),
  ('kod_banky', '', 'VARCHAR', 'Kód peněžního ústavu (banky)'),
  ('telefon', '', 'VARCHAR', 'Kontaktní telefon zdravotnického zařízení'),
  ('email', '', 'VARCHAR', 'Kontaktní e-mail zdravotnického zařízení'),
  ('id_datove_schranky', '', 'VARCHAR', 'ID datové schránky zdravotnického zařízení'),
  ('cislo_pobocky_fakturace', '', 'VARCHAR', 'Výchozí číslo pobočky pojišťovny pro fakturaci'),
  ('specificky_symbol', '', 'VARCHAR', 'Specifický symbol pro fakturaci'),
  ('druh_pece', 'Ambulantní', 'VARCHAR', 'Druh péče pro vyúčtování zdravotním pojišťovnám'),
  ('vykony_navstevni_sluzby', '01150', 'VARCHAR', 'Kódy výkonů návštěvní služby spouštějící knihu jízd'),
  ('seznam_vyloucenych_vykonu', '01150\n06318', 'TEXT', 'Seznam vyloučených výkonů (z pole XXXT09)'),
  ('cekarna_podle_pracoviste', '1', 'BOOL', 'Filtrovat čekárnu podle pracoviště (0 = Ne, 1 = Ano)'),
  ('cesta_import_lab_xml', 'C:\\LAB\\', 'VARCHAR', 'Cesta k adresáři pro import laboratorních XML zpráv'),
  ('archivovat_xml_po_importu', '1', 'BOOL', 'Archivovat laboratorní XML soubory po importu (0 = Ne, 1 = Ano)'),
  ('uloziste_dokumentu', 'Interní', 'VARCHAR', 'Typ nebo cesta úložiště dokumentů'),
  ('db_schema_verze', '6', 'INT', 'Aktuální verze schématu databáze TalvoranAIS'),
  ('nazev_pole_1', 'Kód', 'VARCHAR', 'Název pole 1 v kartě pacienta (Pole 1)'),
  ('nazev_pole_2', 'Pole 2', 'VARCHAR', 'Název pole 2 v kartě pacienta (Pole 2)'),
  ('nazev_pole_3', 'Pole 3', 'VARCHAR', 'Název pole 3 v kartě pacienta (Pole 3)'),
  ('nazev_pole_4', 'Pole 4', 'VARCHAR', 'Název pole 4 v kartě pacienta (Pole 4)'),
  ('nazev_pole_5', 'Pole 5', 'VARCHAR', 'Název pole 5 v kartě pacienta (Pole 5)'),
  ('nazev_pole_6', 'Pole 6', 'VARCHAR', 'Název pole 6 v kartě pacienta (Pole 6)'),
  ('nazev_pole_1_navstevy', 'po 1', 'VARCHAR', 'Název volitelného pole 1 v návštěvě (FM: Název pole 1 pobyty)'),
  ('nazev_pole_2_navstevy', 'po 2', 'VARCHAR', 'Název volitelného pole 2 v návštěvě (FM: Název pole 2 pobyty)'),
  ('nazev_pole_3_navstevy', 'Tk', 'VARCHAR', 'Název volitelného pole 3 v návštěvě (FM: Název pole 3 pobyty)'),
  ('nazev_pole_4_navstevy', 'po 4', 'VARCHAR', 'Název volitelného pole 4 v návštěvě (FM: Název pole 4 pobyty)');
DROP TABLE `parametry`;
RENAME TABLE `parametry_kv` TO `parametry`;
UPDATE `parametry` SET `hodnota` = '6' WHERE `klic` = 'db_schema_verze';
