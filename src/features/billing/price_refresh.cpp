/*
 * Recalculates the money of a batch that has documents of type Z, from the item lines up to the
 * batch total. refresh_batch_prices locks the batch row, reads the documents, lets backfill_lines
 * create lines when there are none, and then runs updates that build on each other, lines before
 * documents before the batch. unit_price_sql builds the codebook lookup for the backfill, the line
 * update and the care update, so all three price an item by the same formula. Line and care prices
 * already above zero are kept.
 */
#include "features/billing/price_refresh.h"

#include <fmt/format.h>

#include <map>

#include "core/text.h"
#include "db/bulk_insert.h"
#include "db/transaction.h"
#include "features/billing/batch_rules.h"
#include "features/billing/renumbering.h"
#include "features/visits/zulp_codebooks.h"

namespace talvoran::billing {
namespace {

struct ItemDocument {
    std::int64_t id = 0;
    std::int64_t number = 0;
    std::string insured_number;
    std::int64_t batch_number = 0;
    std::int64_t year = 0;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("number", number);
        f.field("insuredNumber", insured_number);
        f.field("batchNumber", batch_number);
        f.field("year", year);
    }
};

// Quantity and price stay the text that the database wrote and go into the insert unchanged, so no
// binary floating-point rounding creeps in.
struct BilledItem {
    std::optional<std::int64_t> document_number;
    std::string birth_number;
    std::optional<std::string> date;
    std::string group;
    std::string code;
    std::string quantity;
    std::string price;
    std::string increased;
    std::string diagnosis;
    std::string quadrant;
    std::string tooth;

    void describe(Fields& f) {
        f.field("documentNumber", document_number);
        f.field("birthNumber", birth_number);
        f.field("date", date);
        f.field("group", group);
        f.field("code", code);
        f.field("quantity", quantity);
        f.field("price", price);
        f.field("increased", increased);
        f.field("diagnosis", diagnosis);
        f.field("quadrant", quadrant);
        f.field("tooth", tooth);
    }
};

/// The unit price of an item of `group` with `code`, by its group's codebook; dental products keep their own.
std::string unit_price_sql(std::string_view group, std::string_view code) {
    // Both arguments are SQL expressions, not values. A price column holding 0 counts as empty, so
    // columns of 0 and 12.50 give 12.50. A code without a codebook row makes the subquery NULL,
    // which the outer COALESCE turns into 0.
    std::string cases;
    for (const auto& codebook : visits::zulp_codebooks()) {
        // Left out of the CASE, group 4 falls to ELSE 0, so callers must keep its stored price
        // instead of using this result.
        if (codebook.group == "4") continue;
        std::vector<std::string> prices;
        for (const auto column : codebook.price_columns) prices.push_back(fmt::format("NULLIF(c.{}, 0)", column));
        cases += fmt::format(" WHEN '{}' THEN (SELECT COALESCE({}, 0) FROM {} c WHERE c.kod = {} LIMIT 1)",
                             codebook.group, join(prices, ", "), codebook.table, code);
    }
    return fmt::format("COALESCE(CASE {}{} ELSE 0 END, 0)", group, cases);
}

// Lets 123456/7890 and 1234567890 compare as equal when an item is matched to a document by
// patient.
std::string without_separators(std::string_view text) {
    return replace_all(replace_all(text, "/", ""), " ", "");
}

std::optional<std::string> first_char_or_null(std::string_view text) {
    std::string_view rest = trim_view(text);
    if (rest.empty()) return std::nullopt;
    std::string first;
    append_char(first, take_char(rest));
    return first;
}

/// Each item goes to the document that its number names, else to the first of its patient.
void backfill_lines(const Db& db, std::int64_t batch_id, const std::vector<ItemDocument>& documents) {
    const ItemDocument& first = documents.front();
    const auto items = db.all<BilledItem>(fmt::format(R"(SELECT a.doklad_cislo AS document_number,
            COALESCE(p.rodne_cislo, '') AS birth_number, DATE_FORMAT(a.datum, '%Y-%m-%d') AS date,
            TRIM(COALESCE(a.skupina, '1')) AS `group`, COALESCE(a.kod_polozky, '') AS code,
            CAST(COALESCE(a.mnozstvi, 1) AS CHAR) AS quantity,
            CAST(IF(COALESCE(a.skupina, '1') = '4' OR COALESCE(a.cena_uhrada, 0) > 0, COALESCE(a.cena_uhrada, 0),
                ROUND(COALESCE(NULLIF(a.mnozstvi, 0), 1) * {}, 2)) AS CHAR) AS price,
            COALESCE(a.zvysena_uhrada_kod, '') AS increased, COALESCE(a.diagnoza_mkn10, '') AS diagnosis,
            COALESCE(a.kvadrant, '') AS quadrant, COALESCE(a.zub, '') AS tooth
        FROM ambulantni_zulp_zum a LEFT JOIN pacienti p ON p.id = a.pacient_id
        WHERE a.davka_cislo = ? AND (a.davka_rok = ? OR (a.davka_rok IS NULL AND YEAR(a.datum) = ?))
        ORDER BY a.datum, a.id)",
                                                      unit_price_sql("COALESCE(a.skupina, '1')", "a.kod_polozky")),
                                          first.batch_number, first.year, first.year);
    BulkInsert lines(db,
                     "INSERT INTO davka_polozky_l (doklad_id, davka_id, typ_vety, datum_podani, skupina_ltpr, "
                     "kod_polozky, mnozstvi, uhrada_kc, zvysena_uhrada, diagnoza, kvadrant, zub)");
    for (const BilledItem& item : items) {
        const ItemDocument* target = nullptr;
        for (const ItemDocument& document : documents) {
            // A null number equals no document, so such an item goes on to the patient match, as
            // does one whose number is not among these documents.
            if (item.document_number == document.number) {
                target = &document;
                break;
            }
        }
        const std::string patient = without_separators(item.birth_number);
        for (const ItemDocument& document : documents) {
            if (target) break;
            // Without the check for empty, care with no birth number would land on a document with
            // no insured number. Documents come ordered by id, so the lowest matching id wins.
            if (!patient.empty() && without_separators(document.insured_number) == patient) target = &document;
        }
        if (!target) continue;
        const std::string increased = to_upper(trim(item.increased));
        const std::string diagnosis = normalize_batch_diagnosis_code(item.diagnosis);
        // The values follow the column order of the insert above. The query replaces only a NULL
        // group, so a blank one becomes 1 here.
        lines.add({target->id, batch_id, "L", item.date, first_char_or_null(item.group).value_or("1"),
                   truncate_chars(trim(item.code), 10), item.quantity, item.price,
                   increased == "D" || increased == "Z" ? std::optional(increased) : std::nullopt,
                   diagnosis.empty() ? std::nullopt : std::optional(diagnosis), first_char_or_null(item.quadrant),
                   first_char_or_null(item.tooth)});
    }
    // The caller's next statements price and sum these rows in the table, so none may be left
    // waiting.
    lines.flush();
}

}  // namespace

void refresh_batch_prices(const Db& db, std::int64_t batch_id) {
    const Db writing = db.on_failure("Chyba přepočtu součtů dávky: ");
    Transaction transaction(writing);
    // The batch row first: two refreshes of one batch must not both fill its lines.
    if (!writing.exists("SELECT 1 FROM davky WHERE id = ? FOR UPDATE", batch_id)) return;
    const auto documents = writing.all<ItemDocument>(R"(SELECT CAST(k.id AS SIGNED) AS id, k.cislo_dokladu AS number,
            COALESCE(k.cislo_pojistence, '') AS insured_number, d.cislo_davky AS batch_number,
            CAST(d.rok AS SIGNED) AS year
        FROM davka_doklady k JOIN davky d ON d.id = k.davka_id WHERE k.davka_id = ? AND k.typ_vety = 'Z' ORDER BY k.id)",
                                                     batch_id);
    // Returns before the first write: without documents of type Z the batch total stays as it is,
    // too.
    if (documents.empty()) return;

    // A line may be tied to the batch directly or through its document, so both links count. One
    // existing line is enough to skip the backfill, which would otherwise insert the care a second
    // time.
    const bool has_lines =
        writing.exists("SELECT 1 FROM davka_polozky_l WHERE davka_id = ?", batch_id) ||
        writing.exists(
            "SELECT 1 FROM davka_polozky_l l JOIN davka_doklady k ON k.id = l.doklad_id WHERE k.davka_id = ?",
            batch_id);
    if (!has_lines) backfill_lines(writing, batch_id, documents);

    const std::string line_price = unit_price_sql("COALESCE(l.skupina_ltpr, '1')", "l.kod_polozky");
    // A line that both links reach and the first pass prices is above zero by the second, which
    // skips it. Quantity 3 at 12.50 gives 37.50; a quantity of 0 or NULL counts as 1 and gives
    // 12.50.
    for (const std::string_view link :
         {"l.davka_id = ?", "l.doklad_id IN (SELECT id FROM davka_doklady WHERE davka_id = ?)"}) {
        writing.execute(fmt::format("UPDATE davka_polozky_l l SET l.uhrada_kc = ROUND(COALESCE(NULLIF(l.mnozstvi, 0), "
                                    "1) * {}, 2) WHERE {} AND COALESCE(l.skupina_ltpr, '1') <> '4' AND "
                                    "COALESCE(l.uhrada_kc, 0) <= 0",
                                    line_price, link),
                        batch_id);
    }
    const ItemDocument& first = documents.front();
    // Care is found by batch number and year, and by the year of its date when it has no batch
    // year. Keep this condition equal to the one in backfill_lines, or lines and care would cover
    // different items.
    writing.execute(
        fmt::format("UPDATE ambulantni_zulp_zum a SET a.cena_uhrada = ROUND(COALESCE(NULLIF(a.mnozstvi, 0), "
                    "1) * {}, 2) WHERE a.davka_cislo = ? AND (a.davka_rok = ? OR (a.davka_rok IS NULL AND "
                    "YEAR(a.datum) = ?)) AND COALESCE(a.skupina, '1') <> '4' AND COALESCE(a.cena_uhrada, 0) "
                    "<= 0",
                    unit_price_sql("COALESCE(a.skupina, '1')", "a.kod_polozky")),
        first.batch_number, first.year, first.year);
    // The inner join leaves a document without lines at its stored price instead of setting it to
    // 0.
    writing.execute(R"(UPDATE davka_doklady k
        JOIN (SELECT l.doklad_id, ROUND(SUM(COALESCE(l.uhrada_kc, 0)), 2) AS total
              FROM davka_polozky_l l JOIN davka_doklady o ON o.id = l.doklad_id
              WHERE o.davka_id = ? GROUP BY l.doklad_id) s ON s.doklad_id = k.id
        SET k.celkem_cena_kc = s.total WHERE k.davka_id = ? AND k.typ_vety = 'Z')",
                    batch_id, batch_id);
    // Must come before the batch total, which adds up documents of all types.
    price_point_documents(writing, batch_id);
    writing.execute(R"(UPDATE davky d SET d.celkem_fin_kc = (SELECT ROUND(COALESCE(SUM(k.celkem_cena_kc), 0), 2)
        FROM davka_doklady k WHERE k.davka_id = d.id) WHERE d.id = ?)",
                    batch_id);
    transaction.commit();
}

}  // namespace talvoran::billing
