-- A user's saved choices for building insurer batches, one entry a line.
ALTER TABLE `uzivatele`
  ADD COLUMN IF NOT EXISTS `vyber_pojistoven_davky` TEXT NULL,
  ADD COLUMN IF NOT EXISTS `vyber_typu_davek` TEXT NULL,
  ADD COLUMN IF NOT EXISTS `vyber_typu_pojisteni_davky` TEXT NULL,
  ADD COLUMN IF NOT EXISTS `vyber_pracovist_davky` TEXT NULL;
UPDATE `uzivatele`
SET `vyber_pojistoven_davky` = IF(COALESCE(`vyber_pojistoven_davky`, '') = '', '111', `vyber_pojistoven_davky`),
    `vyber_typu_davek` = IF(COALESCE(`vyber_typu_davek`, '') = '', '80', `vyber_typu_davek`),
    `vyber_typu_pojisteni_davky` = IF(COALESCE(`vyber_typu_pojisteni_davky`, '') = '', '1', `vyber_typu_pojisteni_davky`),
    `vyber_pracovist_davky` = IF(COALESCE(`vyber_pracovist_davky`, '') = '', '1\n2\n3', `vyber_pracovist_davky`)
WHERE LOWER(`username`) = 'talvoran';
