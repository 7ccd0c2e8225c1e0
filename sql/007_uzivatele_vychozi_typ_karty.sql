-- The card type that a user's patient card opens with, one of nine.
ALTER TABLE `uzivatele`
  ADD COLUMN IF NOT EXISTS `vychozi_typ_karty` VARCHAR(40) NOT NULL DEFAULT 'Ortoped' AFTER `pracoviste_id`;
UPDATE `uzivatele` SET `vychozi_typ_karty` = CASE
  WHEN `vychozi_typ_karty` LIKE 'Diabetolog%' THEN 'Diabetolog'
  WHEN `vychozi_typ_karty` LIKE 'Gynekolog%' THEN 'Gynekolog'
  WHEN `vychozi_typ_karty` LIKE 'Oční%' OR `vychozi_typ_karty` LIKE 'Ocni%' THEN 'Oční'
  WHEN `vychozi_typ_karty` LIKE 'Internist%' OR `vychozi_typ_karty` LIKE 'Interna%' THEN 'Internista'
  WHEN `vychozi_typ_karty` LIKE 'Ortoped%' THEN 'Ortoped'
  WHEN `vychozi_typ_karty` LIKE 'Stomatolog%' THEN 'Stomatolog'
  WHEN `vychozi_typ_karty` LIKE 'Praktik%' OR `vychozi_typ_karty` LIKE 'Praktický%' THEN 'Praktik'
  WHEN `vychozi_typ_karty` LIKE 'Domácí%' OR `vychozi_typ_karty` LIKE 'Domaci%' THEN 'Domácí péče'
  WHEN `vychozi_typ_karty` LIKE 'Psychiatr%' THEN 'Psychiatr'
  ELSE 'Ortoped' END;
UPDATE `parametry` SET `hodnota` = '7' WHERE `klic` = 'db_schema_verze';
