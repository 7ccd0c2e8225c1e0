/*
 * Changes billing batches already stored: their payment and contract data, their deletion, and the
 * mark that keeps them out of invoicing. Updating and deleting a batch touch several tables, so
 * both take the billing lock and then work in one transaction. Deletion first releases the care
 * that points to the batch, then removes its lines, documents and finally the batch itself. The
 * two functions that set the invoicing mark are single statements and use neither lock nor
 * transaction.
 */
#include "features/billing/batch_changes.h"

#include <fmt/format.h>

#include "core/failure.h"
#include "core/text.h"
#include "db/error.h"
#include "db/transaction.h"
#include "features/billing/batch_header.h"
#include "features/billing/billing_lock.h"
#include "features/billing/billing_values.h"
#include "features/billing/link_upkeep.h"
#include "features/billing/renumbering.h"

namespace talvoran::billing {
namespace {

constexpr std::string_view not_connected = "MariaDB není připojena.";

// Care of the batch: its number, and its year, or no year and a date in it. Two conditions, so that each uses
// the index on the link.
constexpr std::string_view of_batch_with_year = "davka_cislo = ? AND davka_rok = ?";
// Half-open bounds: for 2024 they run from 1 January 2024 up to, but not including, 1 January
// 2025, so a time on the last day still falls inside. The year is therefore bound twice.
constexpr std::string_view of_batch_by_date =
    "davka_cislo = ? AND davka_rok IS NULL AND datum >= MAKEDATE(?, 1) AND datum < MAKEDATE(? + 1, 1)";

// Each table here must have both `davka_id` and `doklad_id`, because the deletion uses either
// column on every one.
constexpr std::string_view line_tables[] = {"davka_vykony",  "davka_diagnozy",   "davka_polozky_l",
                                            "davka_doprava", "davka_registrace", "davka_nahrady"};

// The query that fills this names its columns `number` and `year`, as `describe` does.
struct BatchNumber {
    std::int64_t number = 0;
    std::int32_t year = 0;

    void describe(Fields& f) {
        f.field("number", number);
        f.field("year", year);
    }
};

}  // namespace

void update_billing_batch_status(Call& call, const UpdateBillingBatchStatusInput& input) {
    const Db db = call.db(not_connected);
    const std::string version = truncate_chars(trim(input.vzp_dr_version.value_or("")), 10);
    const double point_value = input.point_value ? parse_decimal_text(*input.point_value) : 0;
    const std::string icz = truncate_chars(trim(input.icz.value_or("")), 12);
    const std::string branch_digits = keep_ascii_digits_max(icz, 2);
    // Two digits such as 12 give the branch 1200; with fewer there is no branch, and the stored
    // one stays.
    const std::optional<std::string> branch =
        branch_digits.size() == 2 ? std::optional(branch_digits + "00") : std::nullopt;
    // Turns an empty text into NULL, which COALESCE in the update reads as "keep what is stored".
    const auto optional_text = [](const std::string& text) {
        return text.empty() ? std::nullopt : std::optional<std::string>(text);
    };

    // The lock is declared before the transaction, so it is destroyed after it and still held
    // while the transaction ends, on a failure too.
    const BillingLock lock(db);
    Transaction transaction(db);
    // The payment, submission and note columns are overwritten on each call, so the caller has to
    // send their current values too. The version, point value, `icz` and branch change only where
    // a usable value came; a point value of zero or less counts as none.
    const auto updated =
        db.on_failure("Chyba aktualizace dávky: ")
            .execute(R"(UPDATE davky SET uhrazeno_kc = ?, uhrazeno_dne = ?, predano_info = ?, poznamky = ?,
                verze_dr = COALESCE(?, verze_dr), hodnota_bodu = COALESCE(?, hodnota_bodu),
                icz = COALESCE(?, icz), pobocka_kod = COALESCE(?, pobocka_kod) WHERE id = ?)",
                     parse_decimal_amount(input.paid_amount_kc).rounded(2), parse_date_text(input.paid_date),
                     trim(input.submitted_info), trim(input.notes), optional_text(version),
                     point_value > 0 ? std::optional(parse_decimal_amount(*input.point_value)) : std::nullopt,
                     optional_text(icz), icz.empty() ? std::nullopt : branch, input.batch_id);
    if (updated.rows == 0) fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
    // A new point value reprices the documents; a failure there stores nothing.
    if (point_value > 0) renumber_batch_documents(db, input.batch_id);
    transaction.commit();
}

void delete_billing_batch(Call& call, std::int64_t batch_id) {
    const Db db = call.db(not_connected);
    // Stays ahead of the transaction, since MariaDB implicitly commits an open one at a statement
    // that alters a table.
    ensure_billing_composite_keys(db);
    const Db deleting = db.on_failure("Chyba při mazání dávky: ");
    const BillingLock lock(deleting);
    Transaction transaction(deleting);
    // FOR UPDATE holds the row until the commit, so the number and year read here stay true while
    // the care is released by them.
    const auto batch = deleting.first<BatchNumber>(
        "SELECT cislo_davky AS number, rok AS year FROM davky WHERE id = ? FOR UPDATE", batch_id);
    if (!batch) fail_as(RefusalKind::deleted_elsewhere, deleted_before);
    // The care itself is kept and only loses its billing state, batch and document number. Table
    // names cannot be bound as parameters, so they are formatted in from this fixed list, while
    // the values are bound.
    for (const std::string_view table : {"cesty", "ambulantni_vykony", "ambulantni_zulp_zum"}) {
        deleting.execute(fmt::format("UPDATE {} SET stav_vyuctovani = NULL, davka_rok = NULL, davka_cislo = NULL, "
                                     "doklad_cislo = NULL WHERE {}",
                                     table, of_batch_with_year),
                         batch->number, batch->year);
        deleting.execute(fmt::format("UPDATE {} SET stav_vyuctovani = NULL, davka_rok = NULL, davka_cislo = NULL, "
                                     "doklad_cislo = NULL WHERE {}",
                                     table, of_batch_by_date),
                         batch->number, batch->year, batch->year);
    }
    // Registrations need one statement: those with the batch's number match by its year or by
    // having no year, and no date is compared.
    deleting.execute(
        "UPDATE registrace_kapitace SET dpob = NULL, drok = NULL, dcid = NULL WHERE dcid = ? AND (drok = ? OR drok "
        "IS NULL)",
        batch->number, batch->year);
    for (const std::string_view table : line_tables) {
        deleting.execute(fmt::format("DELETE FROM {} WHERE davka_id = ?", table), batch_id);
        // Also takes lines tied to the batch only through one of its documents. The join needs
        // `davka_doklady`, so the documents may be deleted only after this loop.
        deleting.execute(
            fmt::format("DELETE l FROM {} l JOIN davka_doklady k ON k.id = l.doklad_id WHERE k.davka_id = ?", table),
            batch_id);
    }
    deleting.execute("DELETE FROM davka_doklady WHERE davka_id = ?", batch_id);
    deleting.execute("DELETE FROM davky WHERE id = ?", batch_id);
    transaction.commit();
}

void set_billing_batch_exclude_invoicing(Call& call, std::int64_t batch_id, bool excluded) {
    const Db db = call.db(not_connected);
    // Sets or clears the mark by `excluded`; no matching row is reported as a batch deleted
    // elsewhere.
    const auto updated = db.on_failure("Chyba uložení příznaku vyřazení z fakturace: ")
                             .execute("UPDATE davky SET nefakturovat = ? WHERE id = ?", excluded ? 1 : 0, batch_id);
    if (updated.rows == 0) fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
}

std::int64_t bulk_exclude_old_unbilled_batches(Call& call, std::int32_t before_year,
                                               const std::optional<std::string>& insurer_code) {
    const Db db = call.db(not_connected);
    std::string insurer = trim(insurer_code.value_or(""));
    // "all" in any letter case, like a missing or blank code, means no filter by insurer: the
    // first half of the last condition is then true for each row.
    if (equals_ignore_case(insurer, "all")) insurer.clear();
    // The year is exclusive: 2023 marks batches of 2022 and earlier. Invoiced and already marked
    // batches are left out, so the returned count covers only those newly excluded.
    return db.on_failure("Chyba hromadného vyřazení starých dávek z fakturace: ")
        .execute(R"(UPDATE davky SET nefakturovat = 1 WHERE faktura_id IS NULL
            AND (nefakturovat = 0 OR nefakturovat IS NULL) AND rok < ? AND (? = '' OR pojistovna_kod = ?))",
                 before_year, insurer, insurer)
        .rows;
}

}  // namespace talvoran::billing
