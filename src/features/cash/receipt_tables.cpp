/*
 * Builds the two cash tables, `pokladni_doklady` for receipts and `pokladni_cenik` for fees, and
 * keeps the fee list in order. The structure half hands a list of DDL statements to the database
 * layer under one key. The price-list half reads first, then either removes copies or fills an
 * empty list from the defaults compiled in here. Its queries work on the table that the structure
 * half creates. The two halves share no state in memory; what they keep lies in the database.
 */
#include "features/cash/receipt_tables.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>

#include <fmt/format.h>

#include "db/transaction.h"

namespace talvoran::cash {
namespace {

// One row to be inserted into `pokladni_cenik`: `position` goes to `poradi`, not to `id`. The name
// is a view of a string literal, so it stays valid for the whole run.
struct DefaultFee {
    int position;
    std::string_view name;
    double amount;
};

// A change here reaches only lists that are empty when they are next checked; a filled list keeps
// its rows. The size must match the rows: with 16 and only 15 written, the last would be inserted
// with an empty name and amount 0. Two entries with the same name and amount would lose one on the
// next call.
constexpr std::array<DefaultFee, 15> default_fees{{
    {1, "Potvrzení pro řidičský průkaz", 500},
    {2, "Vstupní / periodická prohlídka do zaměstnání", 500},
    {3, "Výpis ze zdravotní dokumentace", 300},
    {4, "Potvrzení ke studiu / na tábor / sport", 200},
    {5, "Potvrzení pro zbrojní průkaz", 800},
    {6, "Aplikace nehrazené očkovací látky", 200},
    {7, "Administrativní výkon / lékařské potvrzení na žádost", 250},
    {8, "Zdravotní průkaz (práce v potravinářství)", 350},
    {9, "Lékařská zpráva / hodnocení bolestného pro pojišťovnu", 600},
    {10, "Prohlídka pro vrcholový / organizovaný sport", 400},
    {11, "Odběr krve / vyšetření na vlastní žádost pacienta", 200},
    {12, "Kopie zdravotní dokumentace / elektronický výpis", 150},
    {13, "Potvrzení pro úřad / soud / sociální účely na žádost", 300},
    {14, "Prohlídka pro způsobilost k řízení seniora (65+)", 400},
    {15, "Konzultace a vyšetření samoplátce", 800},
}};

}  // namespace

// Each statement carries IF NOT EXISTS, so running the list on a finished database changes
// nothing. CREATE TABLE leaves an existing table as it is, which is why later columns stand both
// in it and in an ALTER; a new column needs both places. The payer columns added by ALTER land at
// the end of an older table, so column order can differ between databases and statements should
// name their columns. DDL commits an open transaction implicitly.
void ensure_cash_receipt_structure(const Db& db) {
    db.ensure_once(
        "cash_receipt_tables",
        {
            R"(CREATE TABLE IF NOT EXISTS `pokladni_doklady` (
  `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `cislo_dokladu` VARCHAR(30) NOT NULL DEFAULT '' COMMENT 'Pořadové číslo pokladního dokladu vč. pracoviště (např. 2026-1-0001)',
  `pacient_id` BIGINT UNSIGNED NOT NULL,
  `pracoviste_id` INT UNSIGNED NOT NULL DEFAULT 1,
  `ico_pracoviste` VARCHAR(20) NOT NULL DEFAULT '' COMMENT 'IČO pracoviště pro oddělené seznamy pokladních dokladů podle IČO',
  `datum_vystaveni` DATE NOT NULL,
  `cas_vystaveni` VARCHAR(12) NOT NULL DEFAULT '',
  `castka_celkem` DECIMAL(12,2) NOT NULL DEFAULT 0.00,
  `ucel_souhrn` VARCHAR(500) NOT NULL DEFAULT '',
  `polozky_json` TEXT NULL COMMENT 'JSON pole položek [{purpose, amount}]',
  `zpusob_uhrady` VARCHAR(30) NOT NULL DEFAULT 'Hotově' COMMENT 'Hotově / Platební kartou / QR platba',
  `prijal_jmeno` VARCHAR(120) NOT NULL DEFAULT '',
  `prijal_username` VARCHAR(80) NOT NULL DEFAULT '',
  `storno` BOOLEAN NOT NULL DEFAULT FALSE,
  `storno_doklad_id` BIGINT UNSIGNED NULL,
  `dic_poplatnika` VARCHAR(20) NOT NULL DEFAULT '' COMMENT 'DIČ poplatníka pro EET',
  `id_provozovny` VARCHAR(20) NOT NULL DEFAULT '' COMMENT 'ID provozovny pro EET',
  `id_pokladny` VARCHAR(30) NOT NULL DEFAULT '' COMMENT 'ID pokladního zařízení pro EET',
  `fik` VARCHAR(60) NOT NULL DEFAULT '' COMMENT 'Fiskální identifikační kód EET (FIK)',
  `bkp` VARCHAR(60) NOT NULL DEFAULT '' COMMENT 'Bezpečnostní kód poplatníka EET (BKP)',
  `pkp` TEXT NULL COMMENT 'Podpisový kód poplatníka EET (PKP)',
  `eet_stav` VARCHAR(30) NOT NULL DEFAULT 'MIMO_EET' COMMENT 'MIMO_EET / ODESLANO / OFFLINE_BKP / STORNO',
  `eet_odeslano_kdy` DATETIME NULL,
  `platce_typ` VARCHAR(20) NOT NULL DEFAULT 'PATIENT' COMMENT 'PATIENT / EMPLOYER',
  `platce_ico` VARCHAR(20) NOT NULL DEFAULT '',
  `platce_dic` VARCHAR(20) NOT NULL DEFAULT '',
  `platce_nazev` VARCHAR(255) NOT NULL DEFAULT '',
  `platce_ulice` VARCHAR(255) NOT NULL DEFAULT '',
  `platce_psc` VARCHAR(20) NOT NULL DEFAULT '',
  `platce_obec` VARCHAR(120) NOT NULL DEFAULT '',
  `created_at` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  INDEX `idx_pokladni_doklady_pacient` (`pacient_id`, `datum_vystaveni` DESC, `id` DESC),
  INDEX `idx_pokladni_doklady_ico` (`ico_pracoviste`, `datum_vystaveni` DESC, `id` DESC),
  INDEX `idx_pokladni_doklady_prac_cislo` (`pracoviste_id`, `cislo_dokladu`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci)",
            "ALTER TABLE `pokladni_doklady` ADD COLUMN IF NOT EXISTS `ico_pracoviste` VARCHAR(20) NOT NULL DEFAULT '' "
            "AFTER `pracoviste_id`",
            "ALTER TABLE `pokladni_doklady` ADD COLUMN IF NOT EXISTS `platce_typ` VARCHAR(20) NOT NULL DEFAULT "
            "'PATIENT'",
            "ALTER TABLE `pokladni_doklady` ADD COLUMN IF NOT EXISTS `platce_ico` VARCHAR(20) NOT NULL DEFAULT ''",
            "ALTER TABLE `pokladni_doklady` ADD COLUMN IF NOT EXISTS `platce_dic` VARCHAR(20) NOT NULL DEFAULT ''",
            "ALTER TABLE `pokladni_doklady` ADD COLUMN IF NOT EXISTS `platce_nazev` VARCHAR(255) NOT NULL DEFAULT ''",
            "ALTER TABLE `pokladni_doklady` ADD COLUMN IF NOT EXISTS `platce_ulice` VARCHAR(255) NOT NULL DEFAULT ''",
            "ALTER TABLE `pokladni_doklady` ADD COLUMN IF NOT EXISTS `platce_psc` VARCHAR(20) NOT NULL DEFAULT ''",
            "ALTER TABLE `pokladni_doklady` ADD COLUMN IF NOT EXISTS `platce_obec` VARCHAR(120) NOT NULL DEFAULT ''",
            // The practice's list newest first, and the scan for receipts still waiting for their code.
            "CREATE INDEX IF NOT EXISTS `idx_pokladni_doklady_datum` ON `pokladni_doklady` (`datum_vystaveni`, `id`)",
            "CREATE INDEX IF NOT EXISTS `idx_pokladni_doklady_fik` ON `pokladni_doklady` (`fik`)",
            R"(CREATE TABLE IF NOT EXISTS `pokladni_cenik` (
  `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `nazev` VARCHAR(255) NOT NULL DEFAULT '' COMMENT 'Název poplatku / účel platby',
  `castka` DECIMAL(12,2) NOT NULL DEFAULT 0.00 COMMENT 'Výchozí částka v Kč',
  `poradi` INT NOT NULL DEFAULT 0,
  `created_at` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci)",
        });
}

// One join text serves both the check and the delete, so they agree on what a copy is: same
// trimmed name and same amount, with a lower id elsewhere.
void ensure_cash_receipt_tables(const Db& db) {
    // The price list is kept on every call: the user may have emptied it or saved a copy of a fee. Asked first in
    // one read, so that a list as it should be is not written to at every call.
    constexpr std::string_view copies =
        "FROM pokladni_cenik t1 JOIN pokladni_cenik t2 ON t1.id > t2.id AND TRIM(t1.nazev) = TRIM(t2.nazev) AND "
        "t1.castka = t2.castka";
    // Row count, then 1 or 0 for whether a copy exists. It stays empty when the read fails, and
    // control then goes on to the locked count below instead of trusting a guess.
    std::optional<std::tuple<std::int64_t, std::int64_t>> found;
    failure_of([&] {
        found = db.first<std::tuple<std::int64_t, std::int64_t>>(fmt::format(
            "SELECT CAST(COUNT(*) AS SIGNED), CAST(EXISTS(SELECT 1 {}) AS SIGNED) FROM pokladni_cenik", copies));
    });
    // One remaining row is enough to leave the list alone, so default fees the user deleted singly
    // do not come back. Once all are gone, the defaults return.
    if (found && std::get<0>(*found) > 0) {
        // The row with the lowest id survives: of equal fees with ids 3, 7 and 9, the delete takes
        // 7 and 9. The same name at 300 and 500 is two fees, and both stay.
        if (std::get<1>(*found) != 0) db.try_execute(fmt::format("DELETE t1 {}", copies));
        return;
    }
    // The database gives each fee its id: a fee put back never takes the id of one deleted, which a station may still
    // show and delete. The empty list is locked, so that two first calls at once fill it once.
    failure_of([&] {
        Transaction transaction(db);
        // Counted again because another station may have filled the list since the first read. The
        // return leaves only the lambda, before anything has been written.
        if (db.one<std::int64_t>("SELECT CAST(COUNT(*) AS SIGNED) FROM pokladni_cenik FOR UPDATE") != 0) return;
        for (const DefaultFee& fee : default_fees)
            db.execute("INSERT INTO pokladni_cenik (nazev, castka, poradi) VALUES (?, ?, ?)", std::string(fee.name),
                       fee.amount, fee.position);
        // Reached only when every insert went through. A partly filled list must not be committed:
        // with 4 of 15 fees stored, the next call would count 4, take the list as filled and leave
        // out the other 11.
        transaction.commit();
    });
}

}  // namespace talvoran::cash
