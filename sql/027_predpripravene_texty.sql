-- Prepared texts that users call up by their short name.
CREATE TABLE IF NOT EXISTS `texty` (
  `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  `nazev` VARCHAR(100) NOT NULL,
  `obsah` TEXT NOT NULL,
  `kde` TEXT NULL,
  `preneseno` VARCHAR(50) NULL,
  `poradi` INT NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`),
  UNIQUE KEY `uq_texty_nazev` (`nazev`),
  INDEX `idx_texty_poradi` (`poradi`, `nazev`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
INSERT INTO `texty` (`nazev`, `obsah`, `kde`, `preneseno`, `poradi`) VALUES
  ('acyl', '1 x ACYLPYRIN ....', 'Ambulantní karta\nTisk žádanky obecné\nTisk Poukaz na pomůcku\nTisk Poukaz FT\nTisk Poukaz Z\nTisk Poukaz K\nTisk Žádanka laboratoř\nTisk Lékařské zprávy\nCesty\nNepravidelná péče', '', 1),
  ('baba', 'babaka gg', 'Ambulantní karta\nTisk žádanky obecné\nTisk Poukaz na pomůcku\nTisk Poukaz FT\nTisk Poukaz Z\nTisk Poukaz K\nTisk Žádanka laboratoř\nTisk Lékařské zprávy\nCesty\nNepravidelná péče', '', 2),
  ('tab', 'Obj:  fffjj\n\nSub:\n                 ──┐\nZávěr:             │\n                 ┌─┘\nsdfjhdfjs:       │\nddjsd:- ─────────┼─────┐\n                 │     │\n                 │     │\n                 └─────┘\n\n\n', 'Ambulantní karta\nTisk žádanky obecné\nTisk Poukaz na pomůcku\nTisk Poukaz FT\nTisk Poukaz Z\nTisk Poukaz K\nTisk Žádanka laboratoř\nTisk Lékařské zprávy\nCesty\nNepravidelná péče', '', 3),
  ('aaa', 'aaaaa\nsssss', 'Ambulantní karta', '', 4)
ON DUPLICATE KEY UPDATE `obsah` = VALUES(`obsah`), `kde` = VALUES(`kde`), `poradi` = VALUES(`poradi`);
