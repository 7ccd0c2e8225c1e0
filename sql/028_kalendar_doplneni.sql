-- Five empty entries that the predecessor's data carried, and entries whose description is a patient's birth number.
DELETE FROM `kalendar_udalosti`
WHERE `legacy_id` IN ('Ev0000047', 'Ev0000048', 'Ev0000050', 'Ev0000051', 'Ev0000052')
  AND `datum_od` = '1994-01-01' AND `predmet` = 'Objednání' AND (`popis` IS NULL OR TRIM(`popis`) = '');
UPDATE `kalendar_udalosti` k
JOIN `pacienti` p ON p.`rc_bez_lomitka` = REPLACE(TRIM(k.`popis`), '/', '')
SET k.`pacient_id` = p.`id`
WHERE k.`pacient_id` IS NULL AND k.`popis` IS NOT NULL AND TRIM(k.`popis`) <> '';
