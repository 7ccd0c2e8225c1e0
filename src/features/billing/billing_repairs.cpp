/*
 * Brings stored batch headers, document prices and totals in line with the insurer, workplace and
 * points they derive from. Each repair runs its statements in one transaction and sets its flag
 * there too, so data and mark are committed together. The statements build on one another: ICZ,
 * branch code, point value, document prices, batch totals. Invoice totals are a separate repair
 * that sums the batch totals as they stand when it runs.
 */
#include "features/billing/billing_repairs.h"

#include <fmt/format.h>

#include "core/failure.h"
#include "db/transaction.h"
#include "features/billing/link_upkeep.h"
#include "features/billing/renumbering.h"
#include "features/billing/upkeep_flags.h"

namespace talvoran::billing {
namespace {

constexpr std::string_view with_insurer = "LEFT JOIN pojistovny p ON TRIM(p.kod) = TRIM(d.pojistovna_kod)";

// Replaces an ICZ that is blank, all zeros, "?" or the word ICP, and one equal to the workplace's
// ICZ where the contract asks for a differing ICP. For such a contract the first document with an
// ICP decides, then the workplace. The inner join leaves batches without an insurer row untouched.
constexpr std::string_view batch_icz = R"(UPDATE davky d
JOIN pojistovny p ON TRIM(p.kod) = TRIM(d.pojistovna_kod)
LEFT JOIN pracoviste w ON CAST(w.id AS CHAR) = TRIM(d.pracoviste_kod)
SET d.icz = CASE
    WHEN UPPER(TRIM(COALESCE(p.icz_smluvni, ''))) = 'ICP' THEN COALESCE(
        (SELECT NULLIF(TRIM(k.icp), '') FROM davka_doklady k WHERE k.davka_id = d.id AND TRIM(COALESCE(k.icp, '')) <> ''
         ORDER BY k.id LIMIT 1),
        NULLIF(TRIM(w.icp), ''), NULLIF(TRIM(w.icz), ''), d.icz)
    WHEN TRIM(COALESCE(p.icz_smluvni, '')) <> '' THEN TRIM(p.icz_smluvni)
    ELSE COALESCE(NULLIF(TRIM(w.icz), ''), d.icz) END
WHERE TRIM(COALESCE(d.icz, '')) IN ('', '00000000', '?') OR UPPER(TRIM(d.icz)) = 'ICP'
    OR (UPPER(TRIM(COALESCE(p.icz_smluvni, ''))) = 'ICP' AND TRIM(d.icz) = TRIM(w.icz)
        AND TRIM(COALESCE(w.icp, '')) <> '' AND TRIM(w.icp) <> TRIM(w.icz)))";

// An ICZ of 76123456 gives 7600. Codes of four characters ending in 00 are kept, and an ICZ that
// does not start with two digits changes nothing.
constexpr std::string_view branch_code = R"(UPDATE davky SET pobocka_kod = CONCAT(LEFT(TRIM(icz), 2), '00')
WHERE LEFT(TRIM(icz), 2) REGEXP '^[0-9]{2}$'
    AND (pobocka_kod IS NULL OR LENGTH(TRIM(pobocka_kod)) <> 4 OR RIGHT(TRIM(pobocka_kod), 2) <> '00'))";

// Follows `settle_point_value`: a stored 1.12 gives way to an insurer's differing value, while
// other positive values stay.
constexpr std::string_view point_value = R"(UPDATE davky d JOIN pojistovny p ON TRIM(p.kod) = TRIM(d.pojistovna_kod)
SET d.hodnota_bodu = p.hodnota_bodu
WHERE p.hodnota_bodu > 0 AND (d.hodnota_bodu IS NULL OR d.hodnota_bodu <= 0
    OR (ABS(d.hodnota_bodu - 1.12) < 0.0001 AND ABS(p.hodnota_bodu - 1.12) > 0.0001)))";

// The same price expression stands in SET and WHERE, so only rows off by about a haléř or more are
// written. At 1.05, 200 points make 210.00.
const std::string ordinary_prices = fmt::format(R"(UPDATE davka_doklady k JOIN davky d ON d.id = k.davka_id {0}
SET k.celkem_cena_kc = ROUND(k.celkem_body * {1}, 2)
WHERE TRIM(COALESCE(d.typ_davky, '')) <> '81' AND k.typ_vety IN ('A', 'E', 'P') AND k.celkem_body > 0
    AND ABS(COALESCE(k.celkem_cena_kc, 0) - ROUND(k.celkem_body * {1}, 2)) > 0.009)",
                                                with_insurer, effective_point_value);

// Dental documents add material to the points: 200 points at 1.05 and two items of 30.50 make
// 271.00. A missing or zero count is taken as 1. The inner join skips documents without any
// procedure rows.
const std::string dental_prices = fmt::format(R"(UPDATE davka_doklady k JOIN davky d ON d.id = k.davka_id {0}
JOIN (SELECT dv.doklad_id, ROUND(SUM(COALESCE(cv.pma_kc, 0) * COALESCE(NULLIF(dv.pocet, 0), 1)), 2) AS material
      FROM davka_vykony dv JOIN davka_doklady o ON o.id = dv.doklad_id JOIN davky b ON b.id = o.davka_id
      LEFT JOIN cis_vykony cv ON cv.kod = dv.kod_vykonu
      WHERE TRIM(COALESCE(b.typ_davky, '')) = '81' GROUP BY dv.doklad_id) m ON m.doklad_id = k.id
SET k.celkem_cena_kc = ROUND(COALESCE(k.celkem_body, 0) * {1} + m.material, 2)
WHERE TRIM(COALESCE(d.typ_davky, '')) = '81' AND k.typ_vety = 'A'
    AND ABS(COALESCE(k.celkem_cena_kc, 0) - ROUND(COALESCE(k.celkem_body, 0) * {1} + m.material, 2)) > 0.009)",
                                              with_insurer, effective_point_value);

// The inner join passes over batches without documents; those are left to `empty_batch_totals`,
// which prices the batch's own points.
constexpr std::string_view batch_totals = R"(UPDATE davky d
JOIN (SELECT davka_id, ROUND(SUM(COALESCE(celkem_cena_kc, 0)), 2) AS total FROM davka_doklady
      WHERE davka_id IS NOT NULL GROUP BY davka_id) s ON s.davka_id = d.id
SET d.celkem_fin_kc = s.total WHERE ABS(COALESCE(d.celkem_fin_kc, 0) - s.total) > 0.009)";

const std::string empty_batch_totals = fmt::format(R"(UPDATE davky d {}
SET d.celkem_fin_kc = ROUND(d.celkem_bodu * {}, 2)
WHERE d.celkem_bodu > 0 AND (d.celkem_fin_kc IS NULL OR d.celkem_fin_kc <= 0)
    AND NOT EXISTS (SELECT 1 FROM davka_doklady k WHERE k.davka_id = d.id))",
                                                   with_insurer, effective_point_value);

// Both totals are rewritten together, and only where the batch sum is positive and differs from
// the stored one.
constexpr std::string_view invoice_totals = R"(UPDATE faktury f
JOIN (SELECT faktura_id, ROUND(SUM(COALESCE(celkem_fin_kc, 0)), 2) AS total FROM davky
      WHERE faktura_id IS NOT NULL GROUP BY faktura_id) s ON s.faktura_id = f.id
SET f.celkem_za_davky = s.total, f.castka_celkem = ROUND(s.total + COALESCE(f.celkem_za_kapitaci, 0), 2)
WHERE s.total > 0 AND ABS(COALESCE(f.celkem_za_davky, 0) - s.total) > 0.009)";

}  // namespace

void repair_billing_batch_headers(const Db& db) {
    failure_of([&] {
        db.run_once("billing.batch_headers", [&] {
            // Runs ahead of the flag check, so the keys are ensured even where the repair is
            // already done, and outside the transaction.
            ensure_billing_composite_keys(db);
            if (upkeep_is_done(db, batch_headers_flag)) return;
            Transaction transaction(db);
            // The order matters: the branch code is cut from the repaired ICZ, and the prices
            // below use the repaired point value.
            for (const std::string_view statement : {batch_icz, branch_code, point_value}) db.execute(statement);
            db.execute(ordinary_prices);
            if (db.exists("SELECT 1 FROM davky WHERE TRIM(COALESCE(typ_davky, '')) = '81' LIMIT 1")) {
                db.execute(dental_prices);
            }
            // Has to follow both price updates, since it sums the document prices they write.
            db.execute(batch_totals);
            db.execute(empty_batch_totals);
            mark_upkeep_done(db, batch_headers_flag);
            transaction.commit();
        });
    });
}

void repair_invoice_totals(const Db& db) {
    failure_of([&] {
        db.run_once("billing.invoice_totals", [&] {
            if (upkeep_is_done(db, invoice_totals_flag)) return;
            Transaction transaction(db);
            db.execute(invoice_totals);
            mark_upkeep_done(db, invoice_totals_flag);
            transaction.commit();
        });
    });
}

}  // namespace talvoran::billing
