-- Orthopaedic vouchers of the predecessor are ordinary aid vouchers here. A voucher of this program that names an
-- optician's aid keeps its type.
ALTER TABLE `recepty` ADD COLUMN IF NOT EXISTS `epoukaz_json` LONGTEXT NULL
  COMMENT 'JSON metadata elektronického poukazu SÚKL CÚeP (202605A)';
ALTER TABLE `recept_polozky` ADD COLUMN IF NOT EXISTS `iplp_json` LONGTEXT NULL
  COMMENT 'JSON položkového rozpisu surovin Magistraliter IPLP (<er:Slozka>)';
UPDATE `recepty` SET `typ_dokladu` = 'Poukaz-B'
WHERE TRIM(COALESCE(`typ_dokladu`, '')) <> ''
  AND LOWER(TRIM(`typ_dokladu`)) NOT IN ('recept', 'recept-konopí', 'recept-konopi', 'poukaz-b', 'poukaz-f')
  AND ((`legacy_id` IS NOT NULL AND `legacy_id` <> '')
    OR `epoukaz_json` IS NULL
    OR JSON_TYPE(JSON_EXTRACT(`epoukaz_json`, '$.optikaTypPomucky')) IS NULL
    OR JSON_TYPE(JSON_EXTRACT(`epoukaz_json`, '$.optikaTypPomucky')) <> 'STRING'
    OR JSON_UNQUOTE(JSON_EXTRACT(`epoukaz_json`, '$.optikaTypPomucky')) = '');
