-- Births and miscarriages take several lines.
ALTER TABLE `pacienti`
  MODIFY COLUMN `porody` TEXT NULL,
  MODIFY COLUMN `potraty` TEXT NULL;
