/*
 * Lists, stores and deletes the fees in pokladni_cenik. A change first ensures the tables, then
 * writes, and answers with the list read again, so the caller can replace its whole copy. Changes
 * of a stored fee go through StoredComparison with what the station read, while a new fee is
 * inserted directly. One select feeds both the list and the compared fields.
 */
#include "features/cash/fee_templates.h"

#include "core/text.h"
#include "db/compared_save.h"
#include "features/cash/receipt_tables.h"

namespace talvoran::cash {
namespace {

// NULL columns become an empty purpose and zeros, since the members of CashFeeTemplate cannot hold
// NULL.
constexpr std::string_view fee_select =
    "SELECT CAST(id AS SIGNED) AS id, COALESCE(nazev, '') AS purpose, CAST(COALESCE(castka, 0) AS DOUBLE) "
    "AS amount, CAST(COALESCE(poradi, 0) AS SIGNED) AS sort_order FROM pokladni_cenik";

/// The fee as the list reads it, under the form's names, for a save to compare.
const std::vector<ComparedField>& compared_fee_fields() {
    // Built at the first call and kept from then on, so the returned reference stays valid.
    static const std::vector<ComparedField> fields =
        compared_fields_of(fee_select, Fields::of<SaveCashFeeTemplateInput>(),
                           {{"purpose", "Účel platby"}, {"amount", "Částka (Kč)"}, {"sortOrder", "Pořadí"}});
    return fields;
}

}  // namespace

std::vector<CashFeeTemplate> list_cash_fee_templates(const Db& db) {
    std::vector<CashFeeTemplate> templates;
    // When the read fails, the assignment never happens and the list stays empty. The id settles
    // the order of fees with an equal poradi.
    failure_of([&] { templates = db.all<CashFeeTemplate>(std::string(fee_select) + " ORDER BY poradi, id"); });
    return templates;
}

std::vector<CashFeeTemplate> save_cash_fee_template(Call& call, SaveCashFeeTemplateInput input,
                                                    const std::optional<SaveCashFeeTemplateInput>& read) {
    const Db db = call.db();
    ensure_cash_receipt_tables(db);
    const std::string purpose = trim(input.purpose);
    if (purpose.empty()) fail("Zadejte prosím název šablony poplatku (účel platby).");
    // An id that is absent, zero or negative means a new fee.
    if (input.id && *input.id > 0) {
        StoredComparison(input, read, compared_fee_fields())
            .update(db.on_failure("Chyba při úpravě šablony poplatku: "),
                    "UPDATE pokladni_cenik SET nazev = ?, castka = ?, poradi = ? WHERE id = ?",
                    {purpose, input.amount, input.sort_order, *input.id}, "FROM pokladni_cenik WHERE id = ?",
                    {*input.id});
    } else {
        // No stored row exists yet, so `read` plays no part here.
        db.on_failure("Chyba při ukládání šablony poplatku: ")
            .execute("INSERT INTO pokladni_cenik (nazev, castka, poradi) VALUES (?, ?, ?)", purpose, input.amount,
                     input.sort_order);
    }
    return list_cash_fee_templates(db);
}

std::vector<CashFeeTemplate> delete_cash_fee_template(Call& call, std::int64_t template_id,
                                                      const std::optional<SaveCashFeeTemplateInput>& read) {
    const Db db = call.db();
    ensure_cash_receipt_tables(db);
    StoredComparison::for_delete(read, compared_fee_fields())
        .remove(db.on_failure("Chyba při mazání šablony poplatku: "), "DELETE FROM pokladni_cenik WHERE id = ?",
                {template_id}, "FROM pokladni_cenik WHERE id = ?", {template_id});
    return list_cash_fee_templates(db);
}

const std::vector<ComparedField>& fee_compared_fields() {
    return compared_fee_fields();
}

}  // namespace talvoran::cash
