/*
 * Lists, pages, shows, saves and deletes the invoices stored in `faktury`, and keeps each one in
 * step with its batches in `davky`, which point to it through `faktura_id`. Both lists first run
 * the one-time repair of totals and then read the rows. The detail adds the batches and the
 * issuer's settings, and makes the export text only when the amounts agree. A save runs in one
 * transaction with a fixed order: lock the batches, write the invoice row, attach the batches, and
 * only then total again if needed. The saved invoice is read back after the commit.
 */
#include "features/invoices/invoices.h"

#include <fmt/format.h>

#include <algorithm>
#include <tuple>

#include "core/decimal.h"
#include "core/failure.h"
#include "core/text.h"
#include "db/compared_list.h"
#include "db/compared_save.h"
#include "db/params.h"
#include "db/transaction.h"
#include "features/billing/batch_header.h"
#include "features/billing/billing_values.h"
#include "features/billing/export_encoding.h"
#include "features/billing/upkeep_flags.h"
#include "features/settings/system_parameters.h"

namespace talvoran::invoices {
namespace {

using billing::BillingBatch;
using billing::BillingInvoice;

// Told to whoever opens the detail of a missing invoice; a save of a missing one answers with the
// shared `deleted_elsewhere` text instead.
constexpr std::string_view invoice_gone = "Faktura už v databázi není (mezitím ji smazala jiná stanice).";

// The id at the end makes the order complete: two invoices with the same date and number still
// sort one fixed way, so LIMIT and OFFSET cannot show a row on two pages or skip it while the
// table is unchanged. The columns need the alias `f` in the query before it.
constexpr std::string_view invoice_order = " ORDER BY f.datum_vystaveni DESC, f.cislo_faktury DESC, f.id DESC";

// Shared by the detail and by the read after a save, so both return an invoice in the same shape.
const std::string& invoice_by_id_sql() {
    static const std::string sql = fmt::format("{} WHERE f.id = ? LIMIT 1", billing::invoice_row_select);
    return sql;
}

// Two decimal places everywhere, so that amounts from the form, the invoice and the batches can be
// compared exactly, without a tolerance.
Decimal amount(std::string_view text) {
    return billing::parse_decimal_amount(text).rounded(2);
}

Decimal sum_of(const std::vector<BillingBatch>& batches) {
    Decimal sum;
    for (const BillingBatch& batch : batches) sum += amount(batch.total_amount_kc);
    return sum;
}

/// Whether the invoice's amounts are those of its batches: its total is its two parts, and either the total or the
/// part for the batches is what the batches sum to (capitation as batches of its own, or kept apart). An invoice
/// without batches has nothing to contradict.
bool invoice_matches_batches(const BillingInvoice& invoice, const std::vector<BillingBatch>& batches) {
    if (batches.empty()) return true;
    // With batches of 700 and 300, the second for capitation, an invoice of 700 + 300 = 1000
    // passes because its total is the sum. With a single batch of 700 and capitation of 300 kept
    // apart, the same invoice passes because its care part is the sum. A batch that has since
    // dropped to 650 matches neither and the answer is false.
    const Decimal sum = sum_of(batches);
    const Decimal care = amount(invoice.batches_total_kc);
    const Decimal total = amount(invoice.total_amount_kc);
    return total == care + amount(invoice.capitation_total_kc) && (total == sum || care == sum);
}

// Reads the stored invoice in the shape of `SaveBillingInvoiceInput`: each alias is a member's
// name and NULL becomes the text that the form would hold. An address part that is NULL is taken
// from the insurer, so leaving that offered address alone does not count as a change. The
// subqueries name `faktury` itself, so the table must not be given an alias here. Neither the
// amounts nor the insurer's code are selected, so they are not compared.
constexpr std::string_view compared_invoice_select =
    "SELECT CAST(cislo_faktury AS SIGNED) AS invoice_number, COALESCE(typ_faktury, 'Faktura ZP') AS invoice_type, "
    "COALESCE(icz, '') AS icz, COALESCE(ico, '') AS ico, COALESCE(ico_odberatele, '') AS recipient_ico, "
    "COALESCE(DATE_FORMAT(datum_vystaveni, '%Y-%m-%d'), '') AS issue_date, COALESCE(DATE_FORMAT(datum_splatnosti, "
    "'%Y-%m-%d'), '') AS due_date, COALESCE(DATE_FORMAT(obdobi_od, '%Y-%m-%d'), '') AS period_from, "
    "COALESCE(DATE_FORMAT(obdobi_do, '%Y-%m-%d'), '') AS period_to, COALESCE(druh_pece, '') AS care_type, "
    "COALESCE(druh_uhrady, '') AS payment_type, COALESCE(adresa_nazev, (SELECT p.adresa_nazev FROM pojistovny p "
    "WHERE p.kod = faktury.pojistovna_kod LIMIT 1), '') AS address_name, COALESCE(adresa_ulice, (SELECT "
    "p.adresa_ulice FROM pojistovny p WHERE p.kod = faktury.pojistovna_kod LIMIT 1), '') AS address_street, "
    "COALESCE(adresa_psc, (SELECT p.adresa_psc FROM pojistovny p WHERE p.kod = faktury.pojistovna_kod LIMIT 1), "
    "'') AS address_zip, COALESCE(adresa_mesto, (SELECT p.adresa_mesto FROM pojistovny p WHERE p.kod = "
    "faktury.pojistovna_kod LIMIT 1), '') AS address_city, COALESCE(zahlavi, '') AS header_text, COALESCE(pata, "
    "'') AS footer_text, COALESCE(podpis, '') AS signature_text, COALESCE(poznamka_pro_zp, '') AS insurer_note, "
    "COALESCE(poznamky_interni, '') AS internal_notes FROM faktury";

/// The fields of an invoice that its form edits, named as the form names them; the amounts follow the batches.
const std::vector<ComparedField>& compared_invoice_fields() {
    // Each pair ties a field's name in the form to the label that a person knows it by. A new
    // field on the form needs its column in the select above as well as its label here. The list
    // is built on the first call and lives as long as the program, so the reference may be kept.
    static const std::vector<ComparedField> fields =
        compared_fields_of(compared_invoice_select, Fields::of<SaveBillingInvoiceInput>(),
                           {{"invoiceNumber", "Číslo faktury"},
                            {"invoiceType", "Druh faktury"},
                            {"issueDate", "Datum vystavení"},
                            {"dueDate", "Datum splatnosti"},
                            {"periodFrom", "Období od"},
                            {"periodTo", "Období do"},
                            {"icz", "IČZ"},
                            {"ico", "IČO dodavatele"},
                            {"recipientIco", "IČO pojišťovny"},
                            {"careType", "Druh péče"},
                            {"paymentType", "Druh úhrady"},
                            {"addressName", "Adresát"},
                            {"addressStreet", "Ulice"},
                            {"addressZip", "PSČ"},
                            {"addressCity", "Obec"},
                            {"signatureText", "Podpis"},
                            {"headerText", "Záhlaví"},
                            {"footerText", "Pata"},
                            {"insurerNote", "Poznámka pro pojišťovnu"},
                            {"internalNotes", "Interní poznámka"}});
    return fields;
}

/// The dates as stored, whichever way they were typed, so that a date written otherwise is no change.
SaveBillingInvoiceInput with_stored_dates(SaveBillingInvoiceInput input) {
    // A date that is empty or cannot be read becomes an empty text, which is also what the select
    // gives for a NULL date, so the two compare as equal.
    for (std::string* date : {&input.issue_date, &input.due_date, &input.period_from, &input.period_to})
        *date = billing::parse_date_text(*date).value_or("");
    return input;
}

/// An invoice bills only batches that are there: one that another station deleted meanwhile saves nothing. Locks
/// them for the transaction.
void refuse_gone_batches(const Db& db, const std::vector<std::int64_t>& batch_ids) {
    // Without ids the query would read `IN ()`, which is not valid SQL.
    if (batch_ids.empty()) return;
    // Must run inside the caller's transaction: the row locks hold until it ends, so a batch found
    // here cannot be deleted before it is attached.
    const auto found = db.all<std::int64_t>(
        fmt::format("SELECT CAST(id AS SIGNED) FROM davky WHERE id IN ({}) FOR UPDATE", placeholders(batch_ids.size())),
        batch_ids);
    // Ids are gathered in the order of the form, and all missing ones are named in one refusal
    // rather than one per attempt.
    std::vector<std::string> gone;
    for (const std::int64_t id : batch_ids)
        if (std::ranges::find(found, id) == found.end()) gone.push_back(std::to_string(id));
    if (gone.empty()) return;
    fail_gone("{} (ID {}), mezitím smazala jiná stanice; nic se neuložilo.",
              gone.size() == 1 ? "Dávku, kterou faktura účtuje" : "Dávky, které faktura účtuje", join(gone, ", "));
}

/// The invoice's amounts made again from the batches that it bills now. Capitation that an invoice keeps apart from its
/// batches (none of them of type 80) stays as it is.
void total_from_batches(const Db& db, std::int64_t invoice_id) {
    // Batches of 1000 and, as type 80, 500 give care 1000, capitation 500 and a total of 1500.
    // With only the batch of 1000 and a stored capitation of 300, the 300 stays and the total is
    // 1300. The inner select has no GROUP BY, so it yields a row even when no batch is left, and
    // care then falls to 0 instead of keeping its old value. The total repeats the IF rather than
    // relying on the order in which the columns are set.
    db.execute(R"(UPDATE faktury f JOIN (SELECT
            ROUND(COALESCE(SUM(IF(TRIM(COALESCE(typ_davky, '')) = '80', 0, COALESCE(celkem_fin_kc, 0))), 0), 2) AS care,
            ROUND(COALESCE(SUM(IF(TRIM(COALESCE(typ_davky, '')) = '80', COALESCE(celkem_fin_kc, 0), 0)), 0), 2) AS capitation,
            COALESCE(SUM(TRIM(COALESCE(typ_davky, '')) = '80'), 0) AS capitation_batches
            FROM davky WHERE faktura_id = ?) s
        SET f.celkem_za_davky = s.care,
            f.celkem_za_kapitaci = IF(s.capitation_batches > 0, s.capitation, COALESCE(f.celkem_za_kapitaci, 0)),
            f.castka_celkem = ROUND(s.care + IF(s.capitation_batches > 0, s.capitation, COALESCE(f.celkem_za_kapitaci, 0)), 2)
        WHERE f.id = ?)",
               invoice_id, invoice_id);
}

/// Writes the invoice's batches as this station changed them from its read: a batch that another station attached or
/// took off meanwhile stays so, and one attached here that another invoice took meanwhile is refused.
void attach_batches(const Db& db, std::int64_t invoice_id, const SaveBillingInvoiceInput& input,
                    const std::optional<SaveBillingInvoiceInput>& read, const ComparedLines& batches) {
    // Without `read` there is nothing to merge against, and the form's list is taken as it stands.
    std::vector<std::int64_t> attached = input.attached_batch_ids;
    if (read) {
        // Say the station read batches 1 and 2 and sends 1 and 3, while another station has added
        // 4. Batch 2 was taken off here and 3 added here, and 4 stays, so the merged list is 1, 3,
        // 4. This has to come before the batches are detached below, since it needs what is stored
        // now.
        auto [stored, merged] =
            merge_declared_keys(db, batches, {invoice_id}, input.attached_batch_ids, read->attached_batch_ids);
        attached = std::move(merged);
        const auto& was = read->attached_batch_ids;
        for (const std::int64_t batch : attached) {
            // Only a batch newly attached by this station can collide with another invoice; those
            // it had read, or that are already stored on this invoice, need no query.
            if (std::ranges::find(was, batch) != was.end() || std::ranges::find(stored, batch) != stored.end())
                continue;
            using Taken = std::tuple<std::int64_t, std::int64_t>;
            // The inner join finds a row only if the batch belongs to some other invoice; a free
            // batch has a NULL `faktura_id` and passes. FOR UPDATE keeps that answer true until
            // the commit. The exception leaves before anything is detached, and its field names
            // the batch so that the form can point to it.
            if (const auto taken = db.first<Taken>(
                    "SELECT CAST(d.cislo_davky AS SIGNED), CAST(COALESCE(f.cislo_faktury, 0) AS SIGNED) FROM davky d "
                    "JOIN faktury f ON f.id = d.faktura_id WHERE d.id = ? AND d.faktura_id <> ? FOR UPDATE",
                    batch, invoice_id))
                throw Failure(
                    fmt::format("Dávku č. {} mezitím jiná stanice vyúčtovala fakturou č. {}. Nic nebylo uloženo a co "
                                "jste zapsali, zůstalo ve formuláři: odeberte ji z faktury, nebo formulář zavřete a "
                                "otevřete znovu.",
                                std::get<0>(*taken), std::get<1>(*taken)),
                    {.kind = RefusalKind::changed_elsewhere,
                     .fields = {{fmt::format("attachedBatchIds.{}", batch),
                                 fmt::format("Dávka č. {}", std::get<0>(*taken)),
                                 fmt::format("faktura č. {}", std::get<1>(*taken))}}});
        }
    }
    // All batches are freed first and the final list attached after, so one that was taken off
    // needs no statement of its own. Both updates are in the caller's transaction, which keeps the
    // moment between them from being committed.
    db.execute("UPDATE davky SET faktura_id = NULL WHERE faktura_id = ?", invoice_id);
    if (!attached.empty())
        db.execute(fmt::format("UPDATE davky SET faktura_id = ? WHERE id IN ({})", placeholders(attached.size())),
                   invoice_id, attached);
    // The amounts sent are those of the batches sent: where another station's batches stay, they follow what is billed.
    auto sent = input.attached_batch_ids;
    // Both lists are sorted because only their content matters: 3, 1 and 1, 3 are the same batches
    // and leave the form's amounts in place.
    std::ranges::sort(sent);
    std::ranges::sort(attached);
    if (read && sent != attached) total_from_batches(db, invoice_id);
}

}  // namespace

// Runs ahead of both lists, so the totals they read are already repaired. The mark in the database
// is looked at before any write, and once it is set the call changes nothing.
void repair_invoice_totals(const Db& db) {
    try {
        db.run_once("invoices.repair_totals", [&] {
            if (billing::upkeep_is_done(db, billing::invoice_totals_flag)) return;
            // The totals and the mark go together, so a failed repair is tried again next time.
            Transaction transaction(db);
            db.execute(R"(UPDATE faktury f
                JOIN (SELECT faktura_id, ROUND(SUM(COALESCE(celkem_fin_kc, 0)), 2) AS suma
                      FROM davky WHERE faktura_id IS NOT NULL GROUP BY faktura_id) s ON s.faktura_id = f.id
                SET f.celkem_za_davky = s.suma,
                    f.castka_celkem = ROUND(s.suma + COALESCE(f.celkem_za_kapitaci, 0), 2)
                WHERE s.suma > 0 AND ABS(COALESCE(f.celkem_za_davky, 0) - s.suma) > 0.009)");
            billing::mark_upkeep_done(db, billing::invoice_totals_flag);
            transaction.commit();
        });
    } catch (const Failure&) {
        // The lists show the stored totals; the repair runs again at the next connection.
    }
}

std::vector<BillingInvoice> get_billing_invoices(Call& call) {
    const Db db = call.db(invoices_not_connected);
    repair_invoice_totals(db);
    static const std::string sql = std::string(billing::invoice_row_select) + std::string(invoice_order);
    return db.on_failure("Chyba čtení faktur z MariaDB: ").all<BillingInvoice>(sql);
}

// Settles the page size, insurer and year first, then counts the filtered invoices, and only from
// that count decides which page to read. The answer carries the page and year really used, which
// may differ from those asked for.
BillingInvoicesPage get_billing_invoices_page(Call& call, const BillingInvoicesPageInput& input) {
    const Db db = call.db(invoices_not_connected);
    repair_invoice_totals(db);

    BillingInvoicesPage page;
    // 0 means the default of 200; otherwise the size is held between 10 and 500, so 3 becomes 10
    // and 900 becomes 500. It is never zero, which the division below depends on.
    page.page_size = input.page_size == 0 ? 200 : input.page_size <= 10 ? 10 : std::min<usize>(input.page_size, 500);
    const usize wanted_page = input.page == 0 ? 1 : input.page;
    std::string insurer = trim(input.insurer_code.value_or(""));
    // "all" in upper or lower case means the same as no insurer: the filter lets every code
    // through when the text is empty.
    if (equals_ignore_case(insurer, "all")) insurer.clear();
    const std::string search = trim(input.search.value_or(""));
    const std::string pattern = "%" + search + "%";

    try {
        // Counted over the whole table, whatever the filter. A failure here leaves zeros and the
        // page itself is still read.
        if (const auto totals = db.first<std::tuple<std::int64_t, std::int64_t>>(
                "SELECT CAST(COUNT(*) AS SIGNED), CAST(COALESCE(MAX(cislo_faktury), 0) AS SIGNED) FROM faktury")) {
            std::tie(page.total_all_count, page.max_invoice_number) = *totals;
        }
    } catch (const Failure&) {
        page.total_all_count = page.max_invoice_number = 0;
    }
    try {
        // Newest first, which the choice of the default year below relies on when it takes the
        // front one.
        for (const auto year : db.all<std::int64_t>(
                 "SELECT DISTINCT CAST(YEAR(datum_vystaveni) AS SIGNED) FROM faktury WHERE datum_vystaveni IS NOT NULL "
                 "AND YEAR(datum_vystaveni) > 1900 ORDER BY 1 DESC")) {
            page.available_years.push_back(static_cast<std::int32_t>(year));
        }
    } catch (const Failure&) {
        page.available_years.clear();
    }

    std::int32_t year = input.year.value_or(0);
    // A negative year asks for the newest year that has invoices. If there is none, or the years
    // could not be read, it becomes 0, which means no limit by year, and `applied_year` stays
    // empty.
    if (year < 0) year = page.available_years.empty() ? 0 : page.available_years.front();
    // These bounds only fill their placeholders when no year is chosen, because `? <= 0` then lets
    // the row through. Invoices without an issue date therefore appear without a year and drop out
    // once one is applied.
    std::string from = "1900-01-01";
    std::string to = "2999-12-31";
    if (year > 0) {
        from = fmt::format("{:04}-01-01", year);
        to = fmt::format("{:04}-12-31", year);
        page.applied_year = year;
    }

    // Shared by the sum and the rows, so the count always speaks of the same invoices as the
    // pages. Both queries must provide the aliases `f` and `p`. The issue date is searched as it
    // is written in Czech: "03.2024" finds an invoice of 15.03.2024.
    static constexpr std::string_view filter = R"( WHERE (? = '' OR f.pojistovna_kod = ?)
        AND (? <= 0 OR (f.datum_vystaveni >= ? AND f.datum_vystaveni <= ?))
        AND (? = '' OR CAST(f.cislo_faktury AS CHAR) LIKE ? OR COALESCE(f.pojistovna_kod, '') LIKE ?
             OR COALESCE(p.nazev, '') LIKE ? OR COALESCE(f.adresa_nazev, '') LIKE ?
             OR COALESCE(DATE_FORMAT(f.datum_vystaveni, '%d.%m.%Y'), '') LIKE ?
             OR COALESCE(f.poznamka_pro_zp, '') LIKE ?))";
    // Twelve values in the order of the placeholders: the insurer twice, the year with its two
    // bounds, the search text once to see whether it is empty, and the pattern for six columns. A
    // condition added to the filter needs its value at the same place here.
    const Params filter_params =
        params_of(insurer, insurer, year, from, to, search, pattern, pattern, pattern, pattern, pattern, pattern);

    // The amount covers everything that passes the filter, not only the page shown. The LEFT JOIN
    // keeps invoices whose insurer is not in `pojistovny`.
    static const std::string sum_sql = fmt::format(
        "SELECT CAST(COUNT(*) AS SIGNED) AS cnt, CAST(COALESCE(SUM(COALESCE(f.castka_celkem, 0)), 0) AS DOUBLE) "
        "AS sum_kc FROM faktury f LEFT JOIN pojistovny p ON p.kod = f.pojistovna_kod{}",
        filter);
    db.on_failure("Chyba součtů faktur z MariaDB: ").each_row(sum_sql, filter_params, [&](const Row& row) {
        std::tie(page.total_count, page.total_amount_kc) = row.as<std::tuple<std::int64_t, double>>();
    });

    // Rounded up: 401 invoices by 200 give (401 + 199) / 200 = 3 pages. No invoices still count as
    // one page, so the page number never falls to 0.
    const usize pages =
        page.total_count <= 0 ? 1 : (static_cast<usize>(page.total_count) + page.page_size - 1) / page.page_size;
    // A page past the end, as after a narrower search, becomes the last one: page 9 of 3 answers
    // with page 3.
    page.page = std::min(wanted_page, pages);
    if (page.total_count > 0) {
        static const std::string rows_sql =
            fmt::format("{}{}{} LIMIT ? OFFSET ?", billing::invoice_row_select, filter, invoice_order);
        // The limit and offset go after the filter's values because their placeholders stand last
        // in the query. Page 3 by 200 skips 400 rows.
        Params params = filter_params;
        params.emplace_back(page.page_size);
        params.emplace_back((page.page - 1) * page.page_size);
        db.on_failure("Chyba čtení stránky faktur z MariaDB: ").each_row(rows_sql, params, [&](const Row& row) {
            page.rows.push_back(row.as<BillingInvoice>());
        });
    }
    return page;
}

void delete_billing_invoice(Call& call, std::int64_t invoice_id) {
    // The foreign key frees the invoice's batches with the row, so they are never left pointing nowhere.
    call.db(invoices_not_connected)
        .on_failure("Chyba při mazání faktury: ")
        .delete_shown("DELETE FROM faktury WHERE id = ?", invoice_id);
}

// Reads the practice's parameters first and lets the invoice's workplace override them. A failed
// query is not passed on: the fields it would have filled stay as they are, so the detail still
// opens.
InvoiceIssuerSettings load_invoice_issuer_settings(const Db& db, std::string_view invoice_icz) {
    InvoiceIssuerSettings settings;
    // The account is kept aside until all the parameters are read, because splitting it needs to
    // know whether a bank code was given and the rows come in no set order.
    std::string account;
    try {
        for (const auto& [key, value] : db.all<std::tuple<std::string, std::string>>(
                 "SELECT klic, COALESCE(hodnota, '') AS hodnota FROM parametry WHERE klic IN ('ico', "
                 "'penezni_ustav', 'cislo_uctu', 'kod_banky', 'specificky_symbol', 'druh_pece')")) {
            const std::string trimmed = trim(value);
            if (key == "ico") settings.ico = trimmed;
            if (key == "penezni_ustav") settings.bank_name = trimmed;
            if (key == "kod_banky") settings.bank_code = trimmed;
            if (key == "specificky_symbol") settings.specific_symbol = trimmed;
            if (key == "druh_pece") settings.care_type = trimmed;
            if (key == "cislo_uctu") account = trimmed;
        }
    } catch (const Failure&) {
        // Missing settings leave their fields empty; the file writes its stand-ins.
    }

    if (!account.empty()) {
        // "12-3456/7890" gives the account number "12-3456", prefix "12" and base number "3456".
        // The 7890 becomes the bank code only when `kod_banky` is empty; a code entered there
        // wins.
        if (const auto slash = account.find('/'); slash != std::string::npos) {
            if (trim(settings.bank_code).empty()) settings.bank_code = trim(account.substr(slash + 1));
            account = trim(account.substr(0, slash));
        }
        settings.account_number = trim(account);
        if (const auto dash = settings.account_number.find('-'); dash != std::string::npos) {
            settings.account_prefix = trim(settings.account_number.substr(0, dash));
            settings.account_base_number = trim(settings.account_number.substr(dash + 1));
        } else {
            // Without a dash the whole number is the base and the prefix stays empty.
            settings.account_base_number = settings.account_number;
        }
    }

    using Workplace = std::tuple<std::string, std::string>;
    std::optional<Workplace> workplace;
    const std::string icz = trim(invoice_icz);
    try {
        // A blank code, "00000000" or "?" is not looked up and goes straight to the first
        // workplace below.
        if (!icz.empty() && icz != "00000000" && icz != "?") {
            workplace = db.first<Workplace>(
                "SELECT COALESCE(icz, ''), COALESCE(ico, '') FROM pracoviste WHERE TRIM(icz) = ? ORDER BY id ASC "
                "LIMIT 1",
                icz);
        }
    } catch (const Failure&) {
        workplace.reset();
    }
    try {
        // The workplace with the lowest id stands in when the invoice's own was not found, not
        // asked for, or could not be read.
        if (!workplace) {
            workplace = db.first<Workplace>(
                "SELECT COALESCE(icz, ''), COALESCE(ico, '') FROM pracoviste ORDER BY id ASC LIMIT 1");
        }
    } catch (const Failure&) {
        workplace.reset();
    }
    if (workplace) {
        // Blank values of the workplace override nothing, so the `ico` from the parameters
        // remains. The ICZ has no such fallback and stays empty.
        if (auto own = trim_non_empty(std::get<0>(*workplace))) settings.icz = std::move(*own);
        if (auto own = trim_non_empty(std::get<1>(*workplace))) settings.ico = std::move(*own);
    }
    return settings;
}

// Puts together the invoice, its batches and the issuer. A failed read of the invoice or its
// batches ends the call, while missing issuer settings only leave empty fields.
BillingInvoiceDetail get_billing_invoice_detail(Call& call, std::int64_t invoice_id) {
    const Db db = call.db(invoices_not_connected);
    BillingInvoiceDetail detail;
    auto invoice =
        db.on_failure("Chyba čtení faktury z MariaDB: ").first<BillingInvoice>(invoice_by_id_sql(), invoice_id);
    // A record gone, without the id that a person never sees; the sentence says nothing of what was not done, so the
    // page says that of the save in its own words.
    if (!invoice) throw Failure(std::string(invoice_gone), {.kind = RefusalKind::deleted_elsewhere});
    detail.invoice = std::move(*invoice);

    const std::string version = settings::ensure_vzp_dr_version(db);
    static const std::string batches_sql =
        fmt::format("{} WHERE d.faktura_id = ? ORDER BY d.rok DESC, d.mesic DESC, d.cislo_davky DESC, d.id DESC",
                    billing::batch_row_select);
    // The version is bound first because its placeholder is in the shared select, ahead of the
    // invoice's id in the WHERE. Rows are decoded before they are summed and written to the export
    // text.
    for (auto& row :
         db.on_failure("Chyba čtení dávek faktury z MariaDB: ").all<BillingBatch>(batches_sql, version, invoice_id)) {
        detail.batches.push_back(billing::decode_billing_batch_row(std::move(row)));
    }

    detail.batches_sum_kc = sum_of(detail.batches).to_string(2);
    detail.matches_batches = invoice_matches_batches(detail.invoice, detail.batches);

    const InvoiceIssuerSettings settings = load_invoice_issuer_settings(db, detail.invoice.icz);
    // Otherwise the text stays empty. An invoice without batches counts as matching, so it does
    // get a text.
    if (detail.matches_batches) detail.fdavka_export_text = build_fdavka_text(detail.invoice, detail.batches, settings);
    detail.bank_name = settings.bank_name;
    detail.account_number = settings.account_number;
    detail.bank_code = settings.bank_code;
    detail.specific_symbol = settings.specific_symbol;
    detail.export_folder = bytes_to_text_lossy(billing::billing_export_folder().string());
    return detail;
}

// Creates an invoice when the id is missing or not positive, and changes the stored one otherwise.
// A refusal at any step is thrown before the commit, so neither the row nor its batches are
// changed.
BillingInvoice save_billing_invoice(Call& call, const SaveBillingInvoiceInput& input,
                                    const std::optional<SaveBillingInvoiceInput>& read) {
    const Db db = call.db(invoices_not_connected);
    const std::string issue_date = billing::parse_date_text(input.issue_date).value_or("2026-01-01");
    // A due date that cannot be read becomes the issue date.
    const std::string due_date = billing::parse_date_text(input.due_date).value_or(issue_date);
    const Assignments columns = {
        {"cislo_faktury", input.invoice_number},
        {"typ_faktury", trim(input.invoice_type)},
        {"pojistovna_kod", trim(input.insurance_code)},
        {"icz", trim(input.icz)},
        {"ico", trim(input.ico)},
        {"ico_odberatele", trim(input.recipient_ico)},
        {"datum_vystaveni", issue_date},
        {"datum_splatnosti", due_date},
        {"obdobi_od", billing::parse_date_text(input.period_from)},
        {"obdobi_do", billing::parse_date_text(input.period_to)},
        {"celkem_za_davky", amount(input.batches_total_kc)},
        {"celkem_za_kapitaci", amount(input.capitation_total_kc)},
        {"castka_celkem", amount(input.total_amount_kc)},
        {"druh_pece", trim(input.care_type)},
        {"druh_uhrady", trim(input.payment_type)},
        {"adresa_nazev", trim(input.address_name)},
        {"adresa_ulice", trim(input.address_street)},
        {"adresa_psc", trim(input.address_zip)},
        {"adresa_mesto", trim(input.address_city)},
        {"zahlavi", trim(input.header_text)},
        {"pata", trim(input.footer_text)},
        {"podpis", trim(input.signature_text)},
        {"poznamka_pro_zp", trim(input.insurer_note)},
        {"poznamky_interni", trim(input.internal_notes)},
    };

    // The row and its batches change together: an invoice is never answered as saved while its batches stay free.
    const bool is_new = !input.id || *input.id <= 0;
    const Db writing = db.on_failure(is_new ? "Chyba při vytváření faktury: " : "Chyba při úpravě faktury: ");
    std::int64_t invoice_id = input.id.value_or(0);
    {
        Transaction transaction(writing);
        // Comes before the row is written, so the batches are already locked when the invoice
        // starts to change.
        refuse_gone_batches(writing, input.attached_batch_ids);
        if (is_new) {
            // The insert has to come before the batches are attached, as they need the new id.
            invoice_id = writing.insert("faktury", columns);
        } else {
            // A change of an invoice that is gone writes nothing, batches included.
            if (!writing.exists("SELECT id FROM faktury WHERE id = ? FOR UPDATE", invoice_id))
                fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
            // Both sides go through the same conversion; if only one did, an untouched date could
            // look like a change made here.
            const auto read_dates = read ? std::optional(with_stored_dates(*read)) : std::nullopt;
            StoredComparison(with_stored_dates(input), read_dates, compared_invoice_fields())
                .update(writing, "faktury", columns, "id = ?", {invoice_id});
        }
        // Has to follow the write of the row: when it totals again, its amounts must replace those
        // from the form, not be overwritten by them.
        attach_batches(writing, invoice_id, input, read, call.declared("attachedBatchIds"));
        transaction.commit();
    }

    // Read again rather than answered from the input, since the merge may have kept another
    // station's fields or made new totals. The save is already committed here, so a failure now
    // does not undo it.
    auto saved =
        db.on_failure("Chyba čtení faktury z MariaDB: ").first<BillingInvoice>(invoice_by_id_sql(), invoice_id);
    if (!saved) fail("Nepodařilo se načíst uloženou fakturu.");
    return std::move(*saved);
}

// Opens the list to code outside this unit; it is the very list that the save compares with, so
// the two cannot drift apart.
const std::vector<ComparedField>& invoice_compared_fields() {
    return compared_invoice_fields();
}

}  // namespace talvoran::invoices
