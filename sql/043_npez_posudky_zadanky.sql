-- Electronic medical assessments, requests and reports of the national e-health service.
CREATE TABLE IF NOT EXISTS `npez_posudky_zadanky` (
  `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  `pacient_id` BIGINT UNSIGNED NOT NULL,
  `pracoviste_id` BIGINT UNSIGNED NOT NULL DEFAULT 1,
  -- ELP an assessment, EZADANKA a request, EZPRAVA a report
  `kategorie` VARCHAR(32) NOT NULL DEFAULT 'ELP',
  -- ELP_RP, ELP_ZBRANE, ELP_PRACOVNI; requests EZ_K, EZ_Z, EZ_FT, EZ_L
  `podtyp` VARCHAR(32) NOT NULL DEFAULT 'ELP_RP',
  `cislo_dokladu` VARCHAR(64) NULL,
  `npez_id` VARCHAR(128) NULL,
  `datum_vystaveni` DATE NOT NULL,
  `cas_vystaveni` TIME NULL,
  `platnost_do` DATE NULL,
  -- the examination of a driver or a holder of a firearms licence
  `druh_prohlidky` VARCHAR(32) NOT NULL DEFAULT 'PRAVIDELNA',
  `rezim_skupiny` VARCHAR(32) NOT NULL DEFAULT 'SKUPINA_1',
  `skupiny_rp` VARCHAR(128) NOT NULL DEFAULT 'B',
  `doklad_typ` VARCHAR(32) NOT NULL DEFAULT 'OP',
  `doklad_cislo` VARCHAR(64) NULL,
  `odborne_vysetreni` BOOLEAN NOT NULL DEFAULT FALSE,
  `odborne_vysetreni_specifikace` VARCHAR(255) NULL,
  `dopravne_psychologicke_vysetreni` BOOLEAN NOT NULL DEFAULT FALSE,
  -- the conclusion: ZPUSOBILY, ZPUSOBILY_S_PODMINKOU or NEZPUSOBILY
  `vysledek_posudku` VARCHAR(32) NOT NULL DEFAULT 'ZPUSOBILY',
  `harmonizovane_kody` VARCHAR(255) NULL,
  `podminka_text` TEXT NULL,
  -- never printed on the assessment
  `poznamka_interni` TEXT NULL,
  `vystavil_lekar` VARCHAR(150) NULL,
  `vystavil_icz` VARCHAR(20) NULL,
  `vystavil_icp` VARCHAR(20) NULL,
  -- LOKALNI, ODESLANO_NPEZ, ZNEPLATNENO or CHYBA
  `stav_npez` VARCHAR(32) NOT NULL DEFAULT 'LOKALNI',
  `odeslano_npez` BOOLEAN NOT NULL DEFAULT FALSE,
  `npez_odeslano_at` DATETIME NULL,
  `npez_zneplatneno_at` DATETIME NULL,
  `duvod_zneplatneni` VARCHAR(255) NULL,
  `nahrazuje_id` BIGINT UNSIGNED NULL,
  `metadata_json` LONGTEXT NULL,
  `komunikacni_log` LONGTEXT NULL,
  `created_at` TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  `updated_at` TIMESTAMP DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  PRIMARY KEY (`id`),
  INDEX `idx_npez_pacient` (`pacient_id`, `datum_vystaveni`),
  INDEX `idx_npez_kategorie` (`kategorie`, `podtyp`),
  INDEX `idx_npez_central_id` (`npez_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci;
-- The address is a placeholder until the practice enters the service's own.
INSERT IGNORE INTO `parametry` (`klic`, `hodnota`, `datovy_typ`, `popis`) VALUES
  ('npez_prostredi', 'PROD', 'VARCHAR', 'Prostředí brány NPEZ pro elektronické lékařské posudky: PROD (produkční) nebo T2 (testovací)'),
  ('npez_endpoint_elp', 'https://npez.invalid/elektronickePosudky/api/v3', 'VARCHAR',
   'REST API koncový bod NPEZ pro Elektronické lékařské posudky (ELP)');
