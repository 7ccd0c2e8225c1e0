#include "features/cash/receipt_save.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/dates.h"
#include "core/text.h"
#include "db/compared_list.h"
#include "db/compared_save.h"
#include "db/named_lock.h"
#include "db/parameters.h"
#include "db/record_gone.h"
#include "db/refused_value.h"
#include "db/transaction.h"
#include "features/cash/eet_registration.h"
#include "features/cash/eet_resend.h"
#include "features/cash/eet_settings.h"
#include "features/cash/receipt_number.h"
#include "features/patients/patient_lock.h"
#include "records/writer.h"

namespace talvoran::cash {
namespace {

constexpr const char* fiscalised_refusal =
    "Fiskalizovaný pokladní doklad s FIK/BKP nelze za žádných okolností upravovat ani obnovovat ze storna. Pro "
    "opravu vystavte nový doklad.";
constexpr const char* update_failure = "Chyba při aktualizaci pokladního dokladu: ";
constexpr const char* insert_failure = "Chyba při ukládání pokladního dokladu: ";

Date issue_date_of(std::string_view typed) {
    const std::string_view text = trim_view(typed);
    if (const auto date = Date::parse_iso(text)) return *date;
    if (const auto date = Date::parse_czech(text)) return *date;
    return local_today();
}

std::string workplace_ico_of(const Db& db, std::string_view typed, std::int64_t workplace) {
    if (auto ico = trim_non_empty(typed)) return *ico;
    std::string ico;
    failure_of([&] {
        ico = db.first<std::string>("SELECT COALESCE(TRIM(ico), '') FROM pracoviste WHERE id = ? LIMIT 1", workplace)
                  .value_or("");
    });
    if (ico.empty()) failure_of([&] { ico = trim(get_parameter(db, "ico").value_or("")); });
    return ico;
}

constexpr std::string_view compared_receipt_select =
    "SELECT DATE_FORMAT(datum_vystaveni, '%Y-%m-%d') AS issue_date, COALESCE(NULLIF(zpusob_uhrady, ''), 'Hotově') "
    "AS payment_method, COALESCE(platce_ico, '') "
    "AS payer_ico, COALESCE(platce_dic, '') AS payer_dic, COALESCE(platce_nazev, '') AS payer_name, "
    "COALESCE(platce_ulice, '') AS payer_street, COALESCE(platce_psc, '') AS payer_zip, COALESCE(platce_obec, '') "
    "AS payer_city, COALESCE(prijal_jmeno, '') AS received_by_name, COALESCE(prijal_username, '') AS "
    "received_by_username FROM pokladni_doklady";

/// The fields of a receipt that its form edits, as the overview reads them; the lines are compared apart.
const std::vector<ComparedField>& compared_receipt_fields() {
    static const std::vector<ComparedField> fields =
        compared_fields_of(compared_receipt_select, Fields::of<SavePatientCashReceiptInput>(),
                           {{"issueDate", "Datum vystavení"},
                            {"paymentMethod", "Způsob úhrady"},
                            {"payerIco", "IČO"},
                            {"payerDic", "DIČ"},
                            {"payerName", "Název"},
                            {"payerStreet", "Ulice"},
                            {"payerZip", "PSČ"},
                            {"payerCity", "Obec"},
                            // Not on the form, but sent back with it: who took the money, as corrected elsewhere.
                            {"receivedByName", "Přijal(a)"},
                            {"receivedByUsername", "Přijal(a), účet"}});
    return fields;
}

/// The lines that a receipt keeps, as stored text.
std::vector<CashReceiptLineItem> kept_lines(const std::vector<CashReceiptLineItem>& items) {
    std::vector<CashReceiptLineItem> kept;
    for (const CashReceiptLineItem& item : items) {
        std::string purpose = trim(item.purpose);
        if (!purpose.empty() || item.amount != 0) kept.push_back({std::move(purpose), item.amount, item.id});
    }
    return kept;
}

constexpr const char* amount_label = "Částka";

/// The most that `castka_celkem` holds, in hundredths, as its table declares it: DECIMAL(12,2).
constexpr double total_cents_held = 999'999'999'999.0;

/// Refuses a line whose amount, or the total with it, the stored total cannot hold, as the server refuses the total,
/// but naming the line: the lines lie in the receipt's row, so the server's refusal cannot tell which one it was.
void refuse_amounts_beyond_total(const std::vector<CashReceiptLineItem>& items, std::string_view lead) {
    // The server rounds to hundredths before it compares.
    const auto held = [](double amount) { return std::abs(std::round(amount * 100)) <= total_cents_held; };
    double total = 0;
    std::size_t added = 0;
    std::optional<std::string> named;
    std::string total_left_at;
    for (const CashReceiptLineItem& line : kept_lines(items)) {
        std::string at = line_of(line.id, added);
        if (!held(line.amount)) {
            named = std::move(at);
            break;
        }
        const bool total_held = held(total);
        total += line.amount;
        if (total_held && !held(total)) total_left_at = std::move(at);
    }
    if (!named && !held(total)) named = total_left_at;
    if (!named) return;
    throw Failure(
        fmt::format("{}{}; {}", lead, out_of_range(amount_label), not_done_in(deleted_elsewhere)),
        {.kind = RefusalKind::value_refused, .fields = {{fmt::format("items.{}.amount", *named), amount_label}}});
}

/// The lines as a person reads them in a refusal.
std::string lines_shown(const std::vector<CashReceiptLineItem>& lines) {
    std::vector<std::string> shown;
    for (const CashReceiptLineItem& line : lines) {
        std::string amount = fmt::format("{:.2f}", line.amount);
        std::ranges::replace(amount, '.', ',');
        shown.push_back(fmt::format("{} {} Kč", line.purpose, amount));
    }
    return join(shown, "; ");
}

/// What the save writes, settled from the input before any lock is taken.
struct Receipt {
    std::optional<std::int64_t> stored_id;
    std::string number;
    std::int64_t patient_id = 0;
    std::int64_t workplace = 1;
    std::string ico;
    Date issue_date;
    std::string issue_time;
    ReceiptLines lines;
    std::string payment_method;
    std::string received_by_name;
    std::string received_by_username;
    bool is_cancelled = false;
    std::optional<std::int64_t> cancelled_receipt_id;
    std::string dic;
    std::string premises;
    std::string till;
    std::string fik;
    std::string bkp;
    std::string pkp;
    std::string eet_status;
    std::string payer_type;
    std::string payer_ico;
    std::string payer_dic;
    std::string payer_name;
    std::string payer_street;
    std::string payer_zip;
    std::string payer_city;
    // What the person is told at once about the registration: why it did not happen, or why it waits.
    std::string eet_notice;

    Assignments columns() const {
        return {{"cislo_dokladu", number},
                {"pracoviste_id", workplace},
                {"ico_pracoviste", ico},
                {"datum_vystaveni", issue_date},
                {"cas_vystaveni", issue_time},
                {"castka_celkem", lines.total},
                {"ucel_souhrn", lines.purpose_summary},
                {"polozky_json", lines.items_text},
                {"zpusob_uhrady", payment_method},
                {"prijal_jmeno", received_by_name},
                {"prijal_username", received_by_username},
                {"storno", is_cancelled},
                {"storno_doklad_id", cancelled_receipt_id},
                {"dic_poplatnika", dic},
                {"id_provozovny", premises},
                {"id_pokladny", till},
                {"fik", fik},
                {"bkp", bkp},
                {"pkp", pkp},
                {"eet_stav", eet_status},
                {"platce_typ", payer_type},
                {"platce_ico", payer_ico},
                {"platce_dic", payer_dic},
                {"platce_nazev", payer_name},
                {"platce_ulice", payer_street},
                {"platce_psc", payer_zip},
                {"platce_obec", payer_city}};
    }
};

Receipt settle_receipt(const Db& db, const SavePatientCashReceiptInput& input) {
    Receipt receipt;
    receipt.lines = settle_receipt_lines(input.items);
    if (input.id && *input.id >= 1) receipt.stored_id = input.id;
    receipt.number = trim(input.receipt_number.value_or(""));
    receipt.patient_id = input.patient_id;
    receipt.workplace = std::max<std::int64_t>(input.workplace_id, 1);
    receipt.ico = workplace_ico_of(db, input.workplace_ico, receipt.workplace);
    receipt.issue_date = issue_date_of(input.issue_date);
    receipt.issue_time = trim(input.issue_time.value_or(""));
    if (receipt.issue_time.empty()) receipt.issue_time = local_now().format("%H:%M:%S");
    receipt.payment_method = trim_or(input.payment_method, "Hotově");
    receipt.received_by_name = trim(input.received_by_name);
    receipt.received_by_username = trim(input.received_by_username);
    receipt.is_cancelled = input.is_cancelled;
    receipt.cancelled_receipt_id = input.cancelled_receipt_id;
    receipt.dic = trim(input.dic_poplatnika);
    receipt.premises = trim(input.id_provozovny);
    receipt.till = trim(input.id_pokladny);
    receipt.fik = trim(input.fik);
    receipt.bkp = trim(input.bkp);
    receipt.pkp = trim(input.pkp);
    receipt.eet_status = trim_or(input.eet_status, input.is_cancelled ? "STORNO" : "MIMO_EET");
    receipt.payer_type = equals_ignore_case(trim(input.payer_type), "EMPLOYER") ? "EMPLOYER" : "PATIENT";
    receipt.payer_ico = trim(input.payer_ico);
    receipt.payer_dic = trim(input.payer_dic);
    receipt.payer_name = trim(input.payer_name);
    receipt.payer_street = trim(input.payer_street);
    receipt.payer_zip = trim(input.payer_zip);
    receipt.payer_city = trim(input.payer_city);
    return receipt;
}

/// Fills the registration identifiers from the workplace, and gives its settings when the sale is to be registered.
std::optional<FacilityEetSettings> apply_eet_settings(const Db& db, Receipt& receipt) {
    auto settings = load_facility_eet_settings(db, receipt.ico, receipt.workplace);
    if (!settings || !settings->enabled) return std::nullopt;
    if (receipt.dic.empty()) receipt.dic = settings->dic_poplatnika;
    if (receipt.premises.empty()) receipt.premises = trim_or(settings->id_provozovny, "11");
    if (receipt.till.empty()) receipt.till = trim_or(settings->id_pokladny, fmt::format("PRAC-{}", receipt.workplace));
    const bool has_all_codes = !receipt.bkp.empty() && !receipt.pkp.empty() && !receipt.fik.empty();
    if (has_all_codes) return std::nullopt;
    std::vector<std::string> missing;
    if (settings->cert_base64.empty()) missing.emplace_back("certifikát pokladny");
    if (settings->cert_password.empty()) missing.emplace_back("heslo certifikátu pokladny");
    if (receipt.dic.empty()) missing.emplace_back("DIČ poplatníka");
    if (missing.empty()) return settings;
    // The switch is on, so the person expects the sale registered: say at once what keeps it out.
    const std::string last = missing.back();
    missing.pop_back();
    receipt.eet_notice =
        fmt::format("Doklad vystaven mimo EET: chybí {}{}{}.", join(missing, ", "), missing.empty() ? "" : " a ", last);
    return std::nullopt;
}

/// Signs the sale before it is stored; one that cannot be signed waits without codes, and the save tells why at once.
std::optional<SignedSale> sign_receipt(const Db& db, Receipt& receipt, const FacilityEetSettings& settings) {
    const double amount = receipt.is_cancelled ? -std::abs(receipt.lines.total) : receipt.lines.total;
    std::optional<SignedSale> signed_sale;
    const auto failure = failure_of([&] {
        signed_sale = sign_eet_sale(db, {.mode = settings.mode,
                                         .certificate_base64 = settings.cert_base64,
                                         .password = settings.cert_password,
                                         .tax_id = receipt.dic,
                                         .premises_id = receipt.premises,
                                         .till_id = receipt.till,
                                         .receipt_number = receipt.number,
                                         .sale_time = eet_sale_time(receipt.issue_date, receipt.issue_time),
                                         .amount = amount,
                                         .first_sending = true});
    });
    if (signed_sale) {
        receipt.pkp = signed_sale->codes.pkp;
        receipt.bkp = signed_sale->codes.bkp;
        if (receipt.fik.empty() && !receipt.is_cancelled) receipt.eet_status = "OFFLINE_BKP";
    } else if (receipt.fik.empty()) {
        receipt.eet_status = "OFFLINE_BKP";
        receipt.eet_notice = fmt::format("Doklad nebyl podepsán a čeká na odeslání do EET. {}", failure.value_or(""));
    }
    return signed_sale;
}

/// The stored row that a save of an existing receipt compares with.
struct StoredReceipt {
    std::string fik;
    std::string bkp;
    bool is_cancelled = false;
    std::string number;
    double total = 0;
    std::string issue_date;
    std::string payer_type;
    std::string payer_ico;
    std::string payer_name;
    std::string purpose_summary;
    std::int64_t patient_id = 0;
    /// The fields that the save compares hold what its station read, or already what it saves.
    bool as_read = true;
    /// The lines as stored, and as the overview reads them, each with its key.
    std::string items_text;
    std::vector<CashReceiptLineItem> lines;
    /// The fields that the command's merge took are as it took them, until the receipt is written.
    StoredKept::Checked kept;

    bool is_fiscalised() const { return !fik.empty() || !bkp.empty(); }
};

constexpr std::string_view receipt_row = "FROM pokladni_doklady WHERE id = ?";

/// The receipt's row, read once and locked, with its lines and whether what the save compares is as read.
StoredReceipt read_stored(const Db& db, std::int64_t id, const StoredComparison& comparison,
                          const ComparedLines& declared, StoredKept* kept) {
    StoredReceipt stored;
    auto found = read_record_locked(
        db.on_failure(update_failure),
        "TRIM(COALESCE(fik, '')), TRIM(COALESCE(bkp, '')), COALESCE(storno, FALSE), COALESCE(cislo_dokladu, ''), "
        "CAST(COALESCE(castka_celkem, 0) AS DOUBLE), COALESCE(DATE_FORMAT(datum_vystaveni, '%Y-%m-%d'), ''), "
        "COALESCE(NULLIF(TRIM(platce_typ), ''), 'PATIENT'), TRIM(COALESCE(platce_ico, '')), "
        "TRIM(COALESCE(platce_nazev, '')), COALESCE(ucel_souhrn, ''), CAST(COALESCE(pacient_id, 0) AS SIGNED)",
        receipt_row, {id}, comparison, {&declared}, kept, [&](const Row& row) {
            stored.fik = row.get<std::string>(0);
            stored.bkp = row.get<std::string>(1);
            stored.is_cancelled = row.get<bool>(2);
            stored.number = row.get<std::string>(3);
            stored.total = row.get<double>(4);
            stored.issue_date = row.get<std::string>(5);
            stored.payer_type = row.get<std::string>(6);
            stored.payer_ico = row.get<std::string>(7);
            stored.payer_name = row.get<std::string>(8);
            stored.purpose_summary = row.get<std::string>(9);
            stored.patient_id = row.get<std::int64_t>(10);
        });
    // A receipt that this station opened as stored, gone meanwhile, stays gone.
    if (!found) fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
    stored.as_read = found->as_read;
    stored.kept = std::move(found->kept);
    stored.items_text = found->lines.front();
    stored.lines = with_summary_line(stored_in_row<CashReceiptLineItem>(declared, stored.items_text),
                                     stored.purpose_summary, stored.total);
    return stored;
}

/// The lines' purposes and amounts, without the keys that a receipt stored before them lacks.
std::string lines_unkeyed(std::vector<CashReceiptLineItem> lines) {
    for (CashReceiptLineItem& line : lines) line.id = 0;
    return to_json(lines);
}

bool leaves_unchanged(const StoredReceipt& stored, const Receipt& receipt) {
    const auto stored_lines = try_from_json_text<std::vector<CashReceiptLineItem>>(stored.items_text);
    const bool same_lines = stored_lines ? lines_unkeyed(*stored_lines) == lines_unkeyed(receipt.lines.kept)
                                         : stored.items_text == receipt.lines.items_text;
    return stored.number == receipt.number && std::abs(stored.total - receipt.lines.total) < 0.005 && same_lines &&
           stored.issue_date == receipt.issue_date.iso() && equals_ignore_case(stored.payer_type, receipt.payer_type) &&
           stored.payer_ico == receipt.payer_ico && stored.payer_name == receipt.payer_name;
}

/// The sale to send once the receipt is stored.
struct Stored {
    std::int64_t id = 0;
    std::optional<SignedSale> sale;
};

/// Whether the lines read carry their keys: a caller that sends them without is compared by the whole list.
bool lines_keyed(const SavePatientCashReceiptInput& read) {
    return std::ranges::any_of(read.items, [](const CashReceiptLineItem& line) { return line.id > 0; });
}

/// Refuses a change of what another station changed since this one read the receipt, as the row's locked read found
/// it; the lines of a caller without their keys as the overview shows them.
void compare_stored(const Db& db, const StoredReceipt& stored, const StoredComparison& comparison, std::int64_t id,
                    const SavePatientCashReceiptInput& input, const std::optional<SavePatientCashReceiptInput>& read) {
    if (!read) return;
    if (!stored.as_read) comparison.refuse(db, receipt_row, {id});
    if (lines_keyed(*read)) return;
    const auto saved_lines = lines_unkeyed(kept_lines(input.items));
    const auto read_lines = lines_unkeyed(kept_lines(read->items));
    if (saved_lines == read_lines) return;
    const auto now = kept_lines(stored.lines);
    if (lines_unkeyed(now) != read_lines && lines_unkeyed(now) != saved_lines)
        refuse_changed_elsewhere("Položky", lines_shown(now), "items");
}

/// The lines as this station changed them from its read, line by line: a line that another station added, changed or
/// removed meanwhile stays so, unless this station changed the same one.
std::vector<CashReceiptLineItem> merged_lines(const StoredReceipt& stored, const SavePatientCashReceiptInput& input,
                                              const SavePatientCashReceiptInput& read, const ComparedLines& declared) {
    const ComparedList<CashReceiptLineItem> list{
        .key = [](const CashReceiptLineItem& line) { return std::optional(line.id); },
        .name = [](const CashReceiptLineItem& line) { return line.purpose; },
        .words = {.member = "Položku", .at_member = "U položky", .from = "z dokladu", .list = "items"}};
    std::int64_t last = 0;
    for (const auto* lines : {&stored.lines, &read.items})
        for (const CashReceiptLineItem& line : *lines) last = std::max(last, line.id);
    std::vector<CashReceiptLineItem> lines;
    for (auto& merged : merge_in_row(declared, kept_lines(input.items), kept_lines(read.items), stored.lines, list)) {
        // A line new here takes a key that no line read or stored has had.
        merged.member.id = merged.key ? *merged.key : ++last;
        lines.push_back(std::move(merged.member));
    }
    return lines;
}

/// Lines that this station left as read keep what another station stored there meanwhile.
void keep_stored_lines(const StoredReceipt& stored, Receipt& receipt, const SavePatientCashReceiptInput& input,
                       const std::optional<SavePatientCashReceiptInput>& read, const ComparedLines& declared) {
    if (!read) return;
    if (lines_keyed(*read)) {
        receipt.lines = settle_receipt_lines(merged_lines(stored, input, *read, declared));
        return;
    }
    if (lines_unkeyed(kept_lines(input.items)) != lines_unkeyed(kept_lines(read->items))) return;
    // As stored, with the lines' keys.
    const auto now = kept_lines(stored.lines);
    if (!now.empty()) receipt.lines = settle_receipt_lines(now);
}

Stored update_stored(const Db& db, Receipt& receipt, const std::optional<FacilityEetSettings>& settings,
                     const SavePatientCashReceiptInput& input, const std::optional<SavePatientCashReceiptInput>& read,
                     const ComparedLines& lines, StoredKept* kept) {
    const std::int64_t id = *receipt.stored_id;
    const StoredComparison comparison(input, read, compared_receipt_fields());
    const StoredReceipt stored = read_stored(db, id, comparison, lines, kept);
    if (stored.patient_id != receipt.patient_id)
        db.fail(fmt::format("Pokladní doklad {} {}", stored.number, another_patients_row));
    if (!stored.is_fiscalised()) {
        compare_stored(db, stored, comparison, id, input, read);
        keep_stored_lines(stored, receipt, input, read, lines);
    }
    if (stored.is_fiscalised()) {
        if (stored.is_cancelled || !receipt.is_cancelled || !leaves_unchanged(stored, receipt))
            fail("{}", fiscalised_refusal);
        receipt.eet_notice.clear();  // the cancellation of a registered sale registers nothing itself
        db.on_failure("Chyba při stornování fiskalizovaného dokladu: ")
            .execute("UPDATE pokladni_doklady SET storno = TRUE, eet_stav = 'STORNO' WHERE id = ?", id);
        receipt.fik = stored.fik;
        return {id, std::nullopt};
    }
    if (receipt.number.empty())
        receipt.number =
            next_cash_receipt_number(db.on_failure(update_failure), receipt.workplace, receipt.issue_date.year);
    std::optional<SignedSale> sale;
    if (settings) sale = sign_receipt(db, receipt, *settings);
    // The condition is repeated, so that nothing can change a receipt that the tax office knows.
    db.on_failure(update_failure)
        .update("pokladni_doklady", receipt.columns(),
                "id = ? AND TRIM(COALESCE(fik, '')) = '' AND TRIM(COALESCE(bkp, '')) = ''", id);
    return {id, std::move(sale)};
}

Stored insert_new(const Db& db, Receipt& receipt, const std::optional<FacilityEetSettings>& settings) {
    const Db inserting = db.on_failure(insert_failure);
    if (receipt.patient_id > 0) patients::lock_patient(inserting, receipt.patient_id);
    // Two stations that cancel one receipt at once would book its cancellation twice; the numbering lock held here
    // lets one of them through.
    // A receipt deleted meanwhile is neither cancelled nor named by a receipt of its own.
    // Nor is another patient's receipt cancelled by one of this patient's.
    if (receipt.cancelled_receipt_id)
        refuse_another_patients_row(db, "pokladni_doklady", *receipt.cancelled_receipt_id, receipt.patient_id,
                                    "Stornovaný pokladní doklad");
    if (receipt.is_cancelled && receipt.cancelled_receipt_id) {
        if (const auto cancelling = inserting.first<std::string>(
                "SELECT COALESCE(cislo_dokladu, '') FROM pokladni_doklady WHERE storno_doklad_id = ? LIMIT 1",
                *receipt.cancelled_receipt_id))
            fail(
                "Doklad už mezitím stornovala jiná stanice stornovacím dokladem {}; druhý stornovací doklad nebyl "
                "vystaven.",
                *cancelling);
    }
    const bool is_taken =
        !receipt.number.empty() &&
        inserting.one<std::int64_t>(
            "SELECT CAST(COUNT(*) AS SIGNED) FROM pokladni_doklady WHERE pracoviste_id = ? AND cislo_dokladu = ?",
            receipt.workplace, receipt.number) > 0;
    if (receipt.number.empty() || is_taken)
        receipt.number = next_cash_receipt_number(inserting, receipt.workplace, receipt.issue_date.year);
    std::optional<SignedSale> sale;
    if (settings) sale = sign_receipt(db, receipt, *settings);
    Assignments columns = receipt.columns();
    columns.push_back({"pacient_id", receipt.patient_id});
    return {inserting.insert("pokladni_doklady", columns), std::move(sale)};
}

/// Sends a stored sale and keeps its fiscal code. Without an answer it waits for the resending.
void send_stored(const Db& db, Receipt& receipt, const SignedSale& sale, std::int64_t id) {
    const EetSendOutcome outcome = send_eet_sale(sale);
    if (!outcome.fik) {
        receipt.eet_notice = trim(
            fmt::format("Doklad je podepsán (BKP) a čeká na odeslání do EET. {}", outcome.send_error.value_or("")));
        return;
    }
    receipt.fik = *outcome.fik;
    failure_of([&] {
        if (db.execute("UPDATE pokladni_doklady SET fik = ?, eet_stav = ? WHERE id = ? AND TRIM(fik) = ''", receipt.fik,
                       receipt.is_cancelled ? "STORNO" : "ODESLANO", id)
                    .rows == 0 &&
            !db.exists("SELECT 1 FROM pokladni_doklady WHERE id = ?", id))
            receipt.eet_notice = fmt::format(
                "Pokladní doklad {} mezitím smazala jiná stanice; Finanční správa jej přijala s FIK {}, ale nic se "
                "neuložilo.",
                receipt.number, receipt.fik);
    });
}

}  // namespace

ReceiptLines settle_receipt_lines(const std::vector<CashReceiptLineItem>& items) {
    ReceiptLines lines;
    lines.kept = kept_lines(items);
    key_receipt_lines(lines.kept);
    if (lines.kept.empty()) fail("Zadejte prosím alespoň jednu položku pokladního dokladu (účel a částku).");
    std::vector<std::string> pieces;
    for (const CashReceiptLineItem& item : lines.kept) {
        lines.total += item.amount;
        // Rounded half to even, as the summary has always shown it.
        pieces.push_back(fmt::format("{} ({:.0f} Kč)", item.purpose, std::nearbyint(item.amount)));
    }
    lines.purpose_summary = truncate_chars(lines.kept.size() == 1 ? lines.kept[0].purpose : join(pieces, "; "), 500);
    lines.items_text = to_json(lines.kept);
    return lines;
}

CashReceiptsOverview save_patient_cash_receipt(Call& call, SavePatientCashReceiptInput input,
                                               const std::optional<SavePatientCashReceiptInput>& read) {
    const Db db = call.db();
    // The price list, which the save does not read, is kept by the overview that it answers with.
    Receipt receipt = settle_receipt(db, input);
    refuse_amounts_beyond_total(input.items, receipt.stored_id ? update_failure : insert_failure);
    const auto settings = apply_eet_settings(db, receipt);
    // The sale is numbered, signed and stored before the tax office hears of it, and sent with no transaction
    // open and no numbering lock held; its own lock keeps a resending from sending it too meanwhile.
    std::optional<NamedLock> sending;
    Stored stored;
    {
        const NamedLock numbering(db, receipt_numbering_lock);
        Transaction transaction(db);
        stored = receipt.stored_id
                     ? update_stored(db, receipt, settings, input, read, call.declared("items"), call.kept())
                     : insert_new(db, receipt, settings);
        if (stored.sale) sending.emplace(db, receipt_sending_lock(stored.id));
        transaction.commit();
    }
    if (stored.sale) send_stored(db, receipt, *stored.sale, stored.id);
    sending.reset();
    // The service answers again: the sales that waited for it go now.
    if (!receipt.fik.empty() && stored.sale)
        failure_of([&] {
            resend_pending_eet_cash_receipts(
                call, {.workplace_ico = trim_non_empty(receipt.ico), .patient_id = input.patient_id});
        });
    CashReceiptsOverview overview = get_cash_receipts_overview(call, input.patient_id);
    overview.eet_notice = std::move(receipt.eet_notice);
    return overview;
}

const std::vector<ComparedField>& receipt_compared_fields() {
    return compared_receipt_fields();
}

const std::vector<ComparedField>& receipt_line_compared_fields() {
    static const std::vector<ComparedField> fields = {
        {"purpose", "Účel", "$.purpose"},
        {"amount", amount_label, "$.amount"},
    };
    return fields;
}

}  // namespace talvoran::cash
