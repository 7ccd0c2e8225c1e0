/*
 * Numbers, prices and totals the documents of one batch with SQL statements held as constants.
 * renumber_batch_documents runs the totals last, because they add up the prices that
 * price_point_documents has just stored. The two price statements split batches by typ_davky 81,
 * so a document is priced by at most one of them.
 */
#include "features/billing/renumbering.h"

#include <fmt/format.h>

namespace talvoran::billing {
namespace {

// The id breaks ties, so the numbering is definite: stored positions 1, 2, 2, 5 become 1, 2, 3, 4.
constexpr std::string_view positions = R"(UPDATE davka_doklady k
JOIN (SELECT id, ROW_NUMBER() OVER (ORDER BY poradi_v_davce, cislo_dokladu, id) AS position
      FROM davka_doklady WHERE davka_id = ?) r ON r.id = k.id
SET k.poradi_v_davce = r.position)";

// effective_point_value relies on the aliases d and p set here. The left join keeps a document
// whose insurer is not listed; with no value in the batch either, 100 points give 102.00.
constexpr std::string_view batch_and_insurer = R"(JOIN davky d ON d.id = k.davka_id
LEFT JOIN pojistovny p ON TRIM(p.kod) = TRIM(d.pojistovna_kod))";

// Transport, capitation and item documents keep their own prices.
const std::string ordinary_prices = fmt::format(R"(UPDATE davka_doklady k {}
SET k.celkem_cena_kc = ROUND(COALESCE(k.celkem_body, 0) * {}, 2)
WHERE k.davka_id = ? AND TRIM(COALESCE(d.typ_davky, '')) <> '81' AND k.typ_vety IN ('A', 'E', 'P')
    AND COALESCE(k.celkem_body, 0) > 0)",
                                                batch_and_insurer, effective_point_value);

// A dental document adds the material that its procedures consume.
const std::string dental_prices = fmt::format(R"(UPDATE davka_doklady k {}
JOIN (SELECT v.doklad_id, ROUND(SUM(COALESCE(c.pma_kc, 0) * COALESCE(NULLIF(v.pocet, 0), 1)), 2) AS material
      FROM davka_vykony v JOIN davka_doklady o ON o.id = v.doklad_id
      LEFT JOIN cis_vykony c ON c.kod = v.kod_vykonu
      WHERE o.davka_id = ? GROUP BY v.doklad_id) m ON m.doklad_id = k.id
SET k.celkem_cena_kc = ROUND(COALESCE(k.celkem_body, 0) * {} + m.material, 2)
WHERE k.davka_id = ? AND TRIM(COALESCE(d.typ_davky, '')) = '81' AND k.typ_vety = 'A')",
                                              batch_and_insurer, effective_point_value);

constexpr std::string_view totals = R"(UPDATE davky d SET
    pocet_dokladu = (SELECT COUNT(*) FROM davka_doklady k WHERE k.davka_id = d.id),
    celkem_bodu = (SELECT COALESCE(SUM(k.celkem_body), 0) FROM davka_doklady k WHERE k.davka_id = d.id),
    celkem_fin_kc = (SELECT ROUND(COALESCE(SUM(k.celkem_cena_kc), 0), 2) FROM davka_doklady k WHERE k.davka_id = d.id)
WHERE d.id = ?)";

}  // namespace

void price_point_documents(const Db& db, std::int64_t batch_id) {
    db.execute(ordinary_prices, batch_id);
    // The first id limits the material sum, the second the update. With 200 points at 1.02 and one
    // procedure with material of 15.00 the price is 219.00; a document without procedures is left
    // alone.
    db.execute(dental_prices, batch_id, batch_id);
}

void renumber_batch_documents(const Db& db, std::int64_t batch_id) {
    const Db writing = db.on_failure("Chyba přepočtu součtů dávky: ");
    writing.execute(positions, batch_id);
    price_point_documents(writing, batch_id);
    writing.execute(totals, batch_id);
}

}  // namespace talvoran::billing
