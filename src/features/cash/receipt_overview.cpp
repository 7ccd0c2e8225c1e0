/*
 * Reads the reply that the receipt commands share: a patient's receipts, the practice's newest
 * ones, the fees, the proposed numbers and the count of receipts still waiting for a code. The
 * parts are read side by side into separate members of one overview and joined before it is
 * returned. A failed read of the receipts reaches the caller, while failed proposals, fees or
 * count leave their defaults. Deleting a receipt ends in the same reply, read afresh.
 */
#include "features/cash/receipt_overview.h"

#include <fmt/format.h>

#include "core/dates.h"
#include "core/text.h"
#include "db/parameters.h"
#include "db/pool.h"
#include "features/cash/receipt_number.h"
#include "features/cash/receipt_tables.h"

namespace talvoran::cash {

// The single placeholder is the practice's ico, used when neither the receipt nor its workplace
// has one. The left joins keep a receipt whose patient or workplace row is gone. The aliases have
// to match the columns named in CashReceipt::describe.
const std::string_view cash_receipt_columns = R"(SELECT CAST(pd.id AS SIGNED) AS id,
  COALESCE(pd.cislo_dokladu, '') AS cislo_dokladu,
  CAST(pd.pacient_id AS SIGNED) AS pacient_id,
  TRIM(CONCAT(COALESCE(p.prijmeni, ''), ' ', COALESCE(p.jmeno, ''))) AS pacient_jmeno,
  COALESCE(p.rodne_cislo, '') AS pacient_rc,
  CAST(COALESCE(pd.pracoviste_id, 1) AS SIGNED) AS pracoviste_id,
  COALESCE(NULLIF(TRIM(pd.ico_pracoviste), ''), NULLIF(TRIM(pr.ico), ''), ?) AS ico_pracoviste,
  COALESCE(pr.nazev, CONCAT('Pracoviště ', COALESCE(pd.pracoviste_id, 1))) AS pracoviste_nazev,
  DATE_FORMAT(pd.datum_vystaveni, '%Y-%m-%d') AS datum_vystaveni,
  COALESCE(pd.cas_vystaveni, '') AS cas_vystaveni,
  CAST(COALESCE(pd.castka_celkem, 0) AS DOUBLE) AS castka_celkem,
  COALESCE(pd.ucel_souhrn, '') AS ucel_souhrn,
  COALESCE(pd.polozky_json, '[]') AS polozky_json,
  COALESCE(NULLIF(pd.zpusob_uhrady, ''), 'Hotově') AS zpusob_uhrady,
  COALESCE(pd.prijal_jmeno, '') AS prijal_jmeno,
  COALESCE(pd.prijal_username, '') AS prijal_username,
  COALESCE(pd.storno, FALSE) AS storno,
  CAST(pd.storno_doklad_id AS SIGNED) AS storno_doklad_id,
  COALESCE(pd.dic_poplatnika, '') AS dic_poplatnika,
  COALESCE(pd.id_provozovny, '') AS id_provozovny,
  COALESCE(pd.id_pokladny, '') AS id_pokladny,
  COALESCE(pd.fik, '') AS fik,
  COALESCE(pd.bkp, '') AS bkp,
  COALESCE(pd.pkp, '') AS pkp,
  COALESCE(NULLIF(pd.eet_stav, ''), 'MIMO_EET') AS eet_stav,
  COALESCE(DATE_FORMAT(pd.eet_odeslano_kdy, '%d.%m.%Y %H:%i:%s'), '') AS eet_odeslano_kdy,
  COALESCE(NULLIF(TRIM(pd.platce_typ), ''), 'PATIENT') AS platce_typ,
  COALESCE(pd.platce_ico, '') AS platce_ico,
  COALESCE(pd.platce_dic, '') AS platce_dic,
  COALESCE(pd.platce_nazev, '') AS platce_nazev,
  COALESCE(pd.platce_ulice, '') AS platce_ulice,
  COALESCE(pd.platce_psc, '') AS platce_psc,
  COALESCE(pd.platce_obec, '') AS platce_obec
FROM pokladni_doklady pd
LEFT JOIN pacienti p ON p.id = pd.pacient_id
LEFT JOIN pracoviste pr ON pr.id = pd.pracoviste_id
)";

namespace {

/// `tail` holds the condition, the order and the limit.
std::vector<CashReceipt> read_receipts(const Db& db, std::string_view tail, const std::string& practice_ico,
                                       const Params& more) {
    // The practice's ico goes first, because its placeholder stands in the select, ahead of those
    // in `tail`.
    Params params{practice_ico};
    params.insert(params.end(), more.begin(), more.end());
    std::vector<CashReceipt> receipts;
    db.each_row(fmt::format("{}{}", cash_receipt_columns, tail), params, [&](const Row& row) {
        CashReceipt receipt = row.as<CashReceipt>();
        receipt.items = attach_cash_receipt_items(receipt.stored_items, receipt.purpose_summary, receipt.total_amount);
        // The parsed lines replace the text, so a long list does not hold them twice.
        receipt.stored_items.clear();
        receipts.push_back(std::move(receipt));
    });
    return receipts;
}

TextsById proposed_numbers(const Db& db, int year) {
    // Workplace 1 stands in when the query below fails.
    std::vector<std::int64_t> workplaces{1};
    failure_of([&] {
        // The union also finds workplaces that only receipts still name, and lists each one once.
        workplaces = db.all<std::int64_t>(
            "SELECT CAST(id AS SIGNED) FROM pracoviste UNION SELECT DISTINCT CAST(COALESCE(pracoviste_id, 1) AS "
            "SIGNED) FROM pokladni_doklady ORDER BY 1");
    });
    TextsById numbers;
    const auto propose = [&](std::int64_t workplace) {
        // A proposal only: the save numbers again under its lock.
        std::string number = format_cash_receipt_number(year, workplace, 1);
        // If the query fails, the number with counter 1 stays as the proposal.
        failure_of([&] { number = next_cash_receipt_number(db, workplace, year); });
        numbers[workplace] = std::move(number);
    };
    for (const std::int64_t workplace : workplaces) propose(workplace);
    // The overview reads the entry of workplace 1 with at(), which throws when it is missing; a
    // list of workplaces 2 and 3 alone would cause that.
    if (!numbers.contains(1)) propose(1);
    return numbers;
}

}  // namespace

std::string pending_eet_condition(std::string_view table) {
    // An alias "pd" becomes "pd."; without one the column names stand bare. The alias is put into
    // the SQL as text, not bound, so it must be a name fixed in code.
    const std::string t = table.empty() ? "" : std::string(table) + ".";
    // BINARY makes the status match exactly, including its case.
    return fmt::format(
        "TRIM({0}fik) = '' AND (TRIM({0}bkp) <> '' OR BINARY {0}eet_stav = 'OFFLINE_BKP') AND (NOT {0}storno OR "
        "{0}storno_doklad_id IS NOT NULL)",
        t);
}

CashReceiptsOverview get_cash_receipts_overview(Call& call, std::int64_t patient_id) {
    const int year = local_today().year;
    CashReceiptsOverview overview;
    // The form still gets a first number for workplace 1, and the lists stay empty.
    if (!call.has_database()) {
        overview.next_receipt_number = format_cash_receipt_number(year, 1, 1);
        overview.next_receipt_numbers_by_workplace[1] = overview.next_receipt_number;
        return overview;
    }
    const Db db = call.db();
    // The tables must be ensured before the side reads start, since those query them at once.
    ensure_cash_receipt_tables(db);
    // The numbers with the fees, and the count of receipts waiting for their code, are read beside the receipts, each
    // on a connection of its own where the pool has one free: the workplaces' numbers and the count each look at every
    // receipt, and one after the other they took longer than the receipts.
    std::future<void> numbers = read_beside(db, [&](const Db& on) {
        overview.next_receipt_numbers_by_workplace = proposed_numbers(on, year);
        overview.next_receipt_number = overview.next_receipt_numbers_by_workplace.at(1);
        overview.fee_templates = list_cash_fee_templates(on);
    });
    // This task writes only the count, which neither the other task nor this thread touches, so no
    // lock is needed.
    std::future<void> pending = read_beside(db, [&](const Db& on) {
        failure_of([&] {
            overview.pending_eet_count = on.one<std::int64_t>(
                fmt::format("SELECT CAST(COUNT(*) AS SIGNED) FROM pokladni_doklady WHERE {}", pending_eet_condition()));
        });
    });
    std::string practice_ico;
    // Without the parameter, a receipt lacking both its own and its workplace's ico shows an empty
    // one.
    failure_of([&] { practice_ico = trim(get_parameter(db, "ico").value_or("")); });
    const Db reading = db.on_failure("Chyba při načítání historie pokladních dokladů: ");
    // The id settles the order of receipts issued on the same day, which also decides which ones
    // fall within the limit.
    overview.all_receipts =
        read_receipts(reading, "ORDER BY pd.datum_vystaveni DESC, pd.id DESC LIMIT 1000", practice_ico, {});
    // The patient's own list reaches past the practice's newest receipts.
    overview.receipts = read_receipts(reading, "WHERE pd.pacient_id = ? ORDER BY pd.datum_vystaveni DESC, pd.id DESC",
                                      practice_ico, {patient_id});
    // Both tasks write into `overview` by reference, so they must finish before it is returned.
    // get() also passes on an exception that a task threw.
    numbers.get();
    pending.get();
    return overview;
}

CashReceiptsOverview get_patient_cash_receipts(Call& call, std::int64_t patient_id) {
    return get_cash_receipts_overview(call, patient_id);
}

CashReceiptsOverview delete_patient_cash_receipt(Call& call, std::int64_t patient_id, std::int64_t receipt_id) {
    const Db db = call.db();
    ensure_cash_receipt_tables(db);
    // A failed check leaves 0 and goes on to the delete, whose own condition still keeps a receipt
    // with a code. Codes made of spaces alone count as none.
    std::int64_t fiscalised = 0;
    failure_of([&] {
        fiscalised = db.one<std::int64_t>(
            "SELECT CAST(COUNT(*) AS SIGNED) FROM pokladni_doklady WHERE id = ? AND (TRIM(COALESCE(fik, '')) <> '' OR "
            "TRIM(COALESCE(bkp, '')) <> '')",
            receipt_id);
    });
    if (fiscalised > 0)
        fail("Fiskalizovaný pokladní doklad (s FIK/BKP) nelze z evidence smazat. Pro zrušení použijte Storno.");
    // The condition is repeated, so a receipt that gained a code since the check stays.
    const Db deleting = db.on_failure("Chyba při mazání pokladního dokladu: ");
    // The patient must match too, so a receipt id belonging to another patient deletes nothing.
    const auto deleted = deleting.execute(
        "DELETE FROM pokladni_doklady WHERE id = ? AND pacient_id = ? AND TRIM(COALESCE(fik, '')) = '' AND "
        "TRIM(COALESCE(bkp, '')) = ''",
        receipt_id, patient_id);
    if (deleted.rows == 0) {
        // No row was deleted although the patient's receipt is there, so its codes held it back
        // and the refusal is the same as above. Otherwise no such receipt of this patient exists.
        if (deleting.exists("SELECT 1 FROM pokladni_doklady WHERE id = ? AND pacient_id = ?", receipt_id, patient_id))
            fail("Fiskalizovaný pokladní doklad (s FIK/BKP) nelze z evidence smazat. Pro zrušení použijte Storno.");
        deleting.fail_unmatched_delete("pokladni_doklady", receipt_id, "pokladní doklad");
    }
    return get_cash_receipts_overview(call, patient_id);
}

}  // namespace talvoran::cash
