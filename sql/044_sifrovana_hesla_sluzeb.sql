-- A password of an outside service is stored sealed, which makes it several times longer than typed: the columns
-- take the sealed form of the longest password that the forms and the older program's export may bring.
ALTER TABLE `uzivatele`
  MODIFY COLUMN `erp_heslo_uctu` TEXT NULL,
  MODIFY COLUMN `erp_heslo_ca` TEXT NULL,
  MODIFY COLUMN `erp_heslo_ssl` TEXT NULL;
ALTER TABLE `pracoviste` MODIFY COLUMN IF EXISTS `eet_cert_heslo` TEXT NOT NULL DEFAULT '';
