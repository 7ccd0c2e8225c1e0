/*
 * Brings the links between recorded care and billing batches up to date. One entry point adds the
 * batch-year columns and the indexes; the other fills those years, corrects points and removes
 * from regular batches the lines dated outside the batch's month, freeing their care and
 * renumbering the documents that remain. The data part writes davka_rok, so the columns have to
 * exist before it runs. It works in one transaction that also records its completion.
 */
#include "features/billing/link_upkeep.h"

#include <fmt/format.h>

#include <cstdint>
#include <vector>

#include "core/failure.h"
#include "db/transaction.h"
#include "features/billing/renumbering.h"
#include "features/billing/upkeep_flags.h"

namespace talvoran::billing {
namespace {

// The statements do not depend on one another, and each names what it adds with IF NOT EXISTS, so
// the list can be run repeatedly.
constexpr std::string_view structure[] = {
    "ALTER TABLE ambulantni_vykony ADD COLUMN IF NOT EXISTS davka_rok INT NULL AFTER davka_legacy_id",
    "ALTER TABLE ambulantni_zulp_zum ADD COLUMN IF NOT EXISTS davka_rok INT NULL AFTER davka_legacy_id",
    "ALTER TABLE cesty ADD COLUMN IF NOT EXISTS davka_rok INT NULL AFTER stav_vyuctovani",
    "CREATE INDEX IF NOT EXISTS idx_davky_rok_mes_cid ON davky (rok, mesic, cislo_davky)",
    "CREATE INDEX IF NOT EXISTS idx_davka_vyk_davka ON davka_vykony (davka_id)",
    "CREATE INDEX IF NOT EXISTS idx_davka_dg_davka ON davka_diagnozy (davka_id)",
    "CREATE INDEX IF NOT EXISTS idx_davka_l_davka ON davka_polozky_l (davka_id)",
    "CREATE INDEX IF NOT EXISTS idx_davka_n_davka ON davka_nahrady (davka_id)",
    "CREATE INDEX IF NOT EXISTS idx_davka_dopr_davka ON davka_doprava (davka_id)",
    "CREATE INDEX IF NOT EXISTS idx_faktury_datum_cislo ON faktury (datum_vystaveni, cislo_faktury)",
};

// The year comes from the date of the care. Only rows with a batch number and no year are touched,
// so years already set stay as they are.
constexpr std::string_view year_fills[] = {
    "UPDATE ambulantni_vykony SET davka_rok = YEAR(datum) "
    "WHERE davka_cislo IS NOT NULL AND davka_rok IS NULL AND datum IS NOT NULL",
    "UPDATE ambulantni_zulp_zum SET davka_rok = YEAR(datum) "
    "WHERE davka_cislo IS NOT NULL AND davka_rok IS NULL AND datum IS NOT NULL",
    "UPDATE cesty SET davka_rok = YEAR(datum) WHERE davka_cislo IS NOT NULL AND davka_rok IS NULL AND datum IS NOT "
    "NULL",
};

// Lines written with the points of one procedure although they count several.
constexpr std::string_view multiplied_points = R"(UPDATE davka_vykony dv JOIN cis_vykony c ON c.kod = dv.kod_vykonu
SET dv.body = c.body * dv.pocet
WHERE COALESCE(dv.pocet, 1) > 1 AND dv.body = c.body AND c.body > 0)";

// Expects the batch under the alias d. A batch without a character counts as 'P', as it does in
// the file header.
constexpr std::string_view regular_batch = R"(d.rok >= 2026 AND COALESCE(d.charakter_davky, 'P') = 'P'
    AND d.typ_davky IN ('98', '90', '81', '01', '02', '05'))";

// A line belongs to the batch of its document, else to the batch that it names.
constexpr std::string_view line_batch =
    "LEFT JOIN davka_doklady k ON k.id = l.doklad_id "
    "JOIN davky d ON d.id = COALESCE(k.davka_id, l.davka_id)";

// The same join under the alias d2, for subqueries inside a statement whose outer query already
// uses d.
constexpr std::string_view inner_line_batch =
    "LEFT JOIN davka_doklady k ON k.id = l.doklad_id "
    "JOIN davky d2 ON d2.id = COALESCE(k.davka_id, l.davka_id)";

// Finds batches with at least one procedure or item line whose year or month differs from the
// batch's. Undated lines do not count, so a batch holding only those is left alone.
const std::string batches_to_clean = fmt::format(R"(SELECT CAST(d.id AS SIGNED) FROM davky d WHERE {} AND (
    EXISTS (SELECT 1 FROM davka_vykony l {} WHERE d2.id = d.id AND l.datum_vykonu IS NOT NULL
            AND (YEAR(l.datum_vykonu) <> d2.rok OR MONTH(l.datum_vykonu) <> d2.mesic))
    OR EXISTS (SELECT 1 FROM davka_polozky_l l {} WHERE d2.id = d.id AND l.datum_podani IS NOT NULL
            AND (YEAR(l.datum_podani) <> d2.rok OR MONTH(l.datum_podani) <> d2.mesic)))
ORDER BY d.id)",
                                                 regular_batch, inner_line_batch, inner_line_batch);

// Only the care behind the lines that go is freed: the batch number alone would free other years' care.
constexpr std::string_view free_procedures = R"(UPDATE ambulantni_vykony a
JOIN davka_vykony l ON l.kod_vykonu = a.kod_vykonu AND l.datum_vykonu = a.datum
JOIN davka_doklady k ON k.id = l.doklad_id JOIN davky d ON d.id = k.davka_id
SET a.stav_vyuctovani = NULL, a.davka_rok = NULL, a.davka_cislo = NULL, a.doklad_cislo = NULL
WHERE d.id = ? AND (YEAR(l.datum_vykonu) <> d.rok OR MONTH(l.datum_vykonu) <> d.mesic)
    AND a.davka_cislo = d.cislo_davky AND a.doklad_cislo = k.cislo_dokladu
    AND TRIM(COALESCE(a.davka_legacy_id, '')) = '')";

// The item counterpart of free_procedures. Code, date, batch number and document number must all
// match, and care with a davka_legacy_id is left as it is. It joins the batch lines, so it finds
// nothing once they are deleted.
constexpr std::string_view free_items = R"(UPDATE ambulantni_zulp_zum a
JOIN davka_polozky_l l ON l.kod_polozky = a.kod_polozky AND l.datum_podani = a.datum
JOIN davka_doklady k ON k.id = l.doklad_id JOIN davky d ON d.id = k.davka_id
SET a.stav_vyuctovani = NULL, a.davka_rok = NULL, a.davka_cislo = NULL, a.doklad_cislo = NULL
WHERE d.id = ? AND (YEAR(l.datum_podani) <> d.rok OR MONTH(l.datum_podani) <> d.mesic)
    AND a.davka_cislo = d.cislo_davky AND a.doklad_cislo = k.cislo_dokladu
    AND TRIM(COALESCE(a.davka_legacy_id, '')) = '')";

// Only the line is deleted, not the joined document or batch. Undated lines stay.
const std::string delete_procedure_lines = fmt::format(R"(DELETE l FROM davka_vykony l {}
WHERE d.id = ? AND l.datum_vykonu IS NOT NULL AND (YEAR(l.datum_vykonu) <> d.rok OR MONTH(l.datum_vykonu) <> d.mesic))",
                                                       line_batch);
const std::string delete_item_lines = fmt::format(R"(DELETE l FROM davka_polozky_l l {}
WHERE d.id = ? AND l.datum_podani IS NOT NULL AND (YEAR(l.datum_podani) <> d.rok OR MONTH(l.datum_podani) <> d.mesic))",
                                                  line_batch);

// Their diagnosis lines go with them.
constexpr std::string_view delete_empty_documents = R"(DELETE FROM davka_doklady WHERE davka_id = ? AND (
    (typ_vety IN ('A', 'E', 'P') AND NOT EXISTS (SELECT 1 FROM davka_vykony v WHERE v.doklad_id = davka_doklady.id))
    OR (typ_vety = 'Z' AND NOT EXISTS (SELECT 1 FROM davka_polozky_l l WHERE l.doklad_id = davka_doklady.id))))";

// Old and new number of every document at once, so that no item is moved twice.
constexpr std::string_view numbering = R"(SELECT k.id, k.cislo_dokladu AS old_number,
    d.cislo_davky * 1000 + ROW_NUMBER() OVER (
        ORDER BY k.poradi_v_davce, FIELD(COALESCE(k.typ_vety, 'A'), 'A', 'E', 'P', 'J', 'H', 'Z'), k.id) AS new_number,
    ROW_NUMBER() OVER (
        ORDER BY k.poradi_v_davce, FIELD(COALESCE(k.typ_vety, 'A'), 'A', 'E', 'P', 'J', 'H', 'Z'), k.id) AS position,
    COALESCE(k.typ_vety, 'A') AS kind, d.rok, d.mesic, d.cislo_davky
FROM davka_doklady k JOIN davky d ON d.id = k.davka_id WHERE k.davka_id = ?)";

// Care is found by the old number and given the new one: in batch 12 the third document becomes 12
// * 1000 + 3 = 12003. The month and year conditions keep away care that carries the same batch
// number from another period.
const std::string relink_procedures = fmt::format(R"(UPDATE ambulantni_vykony a JOIN ({}) m
    ON a.davka_cislo = m.cislo_davky AND a.doklad_cislo = m.old_number
SET a.doklad_cislo = m.new_number, a.davka_rok = m.rok
WHERE m.kind <> 'Z' AND YEAR(a.datum) = m.rok AND MONTH(a.datum) = m.mesic)",
                                                  numbering);
// Documents of kind 'Z' hold items and the other kinds procedures, so the two relinking statements
// divide the documents between them.
const std::string relink_items = fmt::format(R"(UPDATE ambulantni_zulp_zum a JOIN ({}) m
    ON a.davka_cislo = m.cislo_davky AND a.doklad_cislo = m.old_number
SET a.doklad_cislo = m.new_number, a.davka_rok = m.rok
WHERE m.kind = 'Z' AND YEAR(a.datum) = m.rok AND MONTH(a.datum) = m.mesic)",
                                             numbering);
// Item documents get their price summed anew from the remaining lines and 0 points. The others
// keep their price and get their points summed from the remaining procedures.
const std::string renumber_documents = fmt::format(R"(UPDATE davka_doklady k JOIN ({}) m ON m.id = k.id
SET k.poradi_v_davce = m.position, k.cislo_dokladu = m.new_number,
    k.celkem_cena_kc = IF(m.kind = 'Z',
        (SELECT ROUND(COALESCE(SUM(l.uhrada_kc), 0), 2) FROM davka_polozky_l l WHERE l.doklad_id = k.id),
        k.celkem_cena_kc),
    k.celkem_body = IF(m.kind = 'Z', 0,
        (SELECT COALESCE(SUM(v.body), 0) FROM davka_vykony v WHERE v.doklad_id = k.id)))",
                                                   numbering);

// The order matters. Care is freed while the lines that identify it still exist, and empty
// documents can be recognised only after those lines are gone. Relinking needs the old document
// numbers, so it precedes renumber_documents, which overwrites them.
void clean_batch(const Db& db, std::int64_t batch_id) {
    db.execute(free_procedures, batch_id);
    db.execute(free_items, batch_id);
    db.execute(delete_procedure_lines, batch_id);
    db.execute(delete_item_lines, batch_id);
    db.execute(delete_empty_documents, batch_id);
    db.execute(relink_procedures, batch_id);
    db.execute(relink_items, batch_id);
    db.execute(renumber_documents, batch_id);
    renumber_batch_documents(db, batch_id);
}

void upkeep(const Db& db) {
    // The mark is kept in the database, so finished upkeep is not repeated.
    if (upkeep_is_done(db, composite_keys_flag)) return;
    Transaction transaction(db);
    for (const std::string_view statement : year_fills) db.execute(statement);
    // Repeating this is harmless: 3 procedures of 100 points stored as 100 become 300, which no
    // longer equals the single value. It comes before the cleaning, which sums these points into
    // the documents.
    db.execute(multiplied_points);
    for (const auto id : db.all<std::int64_t>(batches_to_clean)) clean_batch(db, id);
    // Written before the commit, so the mark and the changes are kept together or not at all.
    mark_upkeep_done(db, composite_keys_flag);
    transaction.commit();
}

}  // namespace

void ensure_billing_link_columns(const Db& db) {
    // Conditional DDL: what is there already is passed over. It commits, so it never runs inside a transaction.
    db.run_once("billing.link_columns", [&] {
        // Every statement is tried on its own.
        for (const std::string_view statement : structure) db.try_execute(statement);
    });
}

void ensure_billing_composite_keys(const Db& db) {
    // A failure leaves no mark, so the next call tries again; the caller goes on either way.
    failure_of([&] { db.run_once("billing.composite_keys", [&] { upkeep(db); }); });
}

}  // namespace talvoran::billing
