/*
 * Sends waiting cash receipts to the registration service again and folds the results into one
 * reply. The entry point at the end selects the rows once and hands them one by one to a Pass,
 * which locks a receipt, reads it anew, signs and sends it, and writes the codes back. Both work
 * on the same EetResendResult: the Pass corrects the attempted count, raises the sent count and
 * overwrites the last error, so the message can be built only after the loop. A receipt that fails
 * leaves its reason as text and does not stop those after it.
 */
#include "features/cash/eet_resend.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "core/dates.h"
#include "core/plural.h"
#include "core/text.h"
#include "db/named_lock.h"
#include "db/record_gone.h"
#include "features/cash/eet_registration.h"
#include "features/cash/eet_settings.h"
#include "features/cash/receipt_number.h"
#include "features/cash/receipt_tables.h"

namespace talvoran::cash {
namespace {

// Filled from pending_columns by both select_pending and Pass::first_pending, so a field added
// here needs its column there as well.
struct PendingReceipt {
    std::int64_t id = 0;
    std::string cislo_dokladu;
    std::int64_t pracoviste_id = 1;
    std::string ico_pracoviste;
    std::string datum_vystaveni;
    std::string cas_vystaveni;
    double castka_celkem = 0;
    bool storno = false;
    std::string dic_poplatnika;
    std::string id_provozovny;
    std::string id_pokladny;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("cisloDokladu", cislo_dokladu);
        f.field("pracovisteId", pracoviste_id);
        f.field("icoPracoviste", ico_pracoviste);
        f.field("datumVystaveni", datum_vystaveni);
        f.field("casVystaveni", cas_vystaveni);
        f.field("castkaCelkem", castka_celkem);
        f.field("storno", storno);
        f.field("dicPoplatnika", dic_poplatnika);
        f.field("idProvozovny", id_provozovny);
        f.field("idPokladny", id_pokladny);
    }
};

// Ends after the join so that each caller appends its own WHERE. The LEFT JOIN keeps receipts that
// have no workplace row. A blank ico_pracoviste gives way to the workplace's own IČO, while tax
// id, premises and till stay empty when missing, because Pass::send fills them from the settings.
constexpr std::string_view pending_columns = R"(SELECT CAST(pd.id AS SIGNED) AS id,
  COALESCE(pd.cislo_dokladu, '') AS cislo_dokladu,
  CAST(COALESCE(pd.pracoviste_id, 1) AS SIGNED) AS pracoviste_id,
  COALESCE(NULLIF(TRIM(pd.ico_pracoviste), ''), COALESCE(TRIM(pr.ico), '')) AS ico_pracoviste,
  DATE_FORMAT(pd.datum_vystaveni, '%Y-%m-%d') AS datum_vystaveni,
  COALESCE(NULLIF(TRIM(pd.cas_vystaveni), ''), '12:00:00') AS cas_vystaveni,
  CAST(COALESCE(pd.castka_celkem, 0) AS DOUBLE) AS castka_celkem,
  COALESCE(pd.storno, FALSE) AS storno,
  COALESCE(pd.dic_poplatnika, '') AS dic_poplatnika,
  COALESCE(pd.id_provozovny, '') AS id_provozovny,
  COALESCE(pd.id_pokladny, '') AS id_pokladny
FROM pokladni_doklady pd LEFT JOIN pracoviste pr ON pr.id = pd.pracoviste_id
)";

/// The waiting receipts that the input names, oldest first, narrowed by the database.
std::vector<PendingReceipt> select_pending(const Db& db, const ResendPendingEetInput& input) {
    const Db reading = db.on_failure("Chyba při načítání neodeslaných EET dokladů: ");
    std::string sql = fmt::format("{}WHERE {}", pending_columns, pending_eet_condition("pd"));
    Params params;
    // A blank IČO counts as none given, so it does not narrow the selection.
    const std::string ico = trim(input.workplace_ico.value_or(""));
    if (!input.receipt_ids.empty()) {
        // One placeholder for each id, filled in the same order. The branch is skipped for an
        // empty list, for which "IN ()" would not be valid SQL.
        sql += fmt::format(" AND pd.id IN ({})", placeholders(input.receipt_ids.size()));
        for (const std::int64_t id : input.receipt_ids) params.emplace_back(id);
    } else if (!ico.empty()) {
        // Repeats the expression behind the ico_pracoviste column, since a WHERE cannot use an
        // alias of the SELECT. BINARY compares the bytes, without the folding of a collation.
        sql += " AND BINARY COALESCE(NULLIF(TRIM(pd.ico_pracoviste), ''), COALESCE(TRIM(pr.ico), '')) = ?";
        params.emplace_back(ico);
    }
    // The id settles the order of receipts issued on the same day.
    sql += " ORDER BY pd.datum_vystaveni, pd.id";
    std::vector<PendingReceipt> receipts;
    reading.each_row(sql, params, [&](const Row& row) { receipts.push_back(row.as<PendingReceipt>()); });
    return receipts;
}

/// `gone` says of each receipt that the service registered while another station deleted it.
std::string summary(const EetResendResult& result, const std::vector<std::string>& gone) {
    // Covers both an empty selection and one whose receipts were all found no longer waiting by
    // Pass::send.
    if (result.attempted_count == 0) return "Žádné neodeslané EET pokladní doklady nečekají ve frontě.";
    const std::int64_t sent = result.sent_count;
    // Deleted receipts were attempted but not counted as sent, so they are taken out before the
    // rest is judged. With 5 attempted, 3 sent and 1 deleted, the rest reads as 3 of 4.
    const std::int64_t attempted = result.attempted_count - static_cast<std::int64_t>(gone.size());
    if (!gone.empty()) {
        // Returns here because a second call with zero attempted would add that nothing was
        // waiting.
        if (attempted == 0) return join(gone, " ");
        // The second call gets an empty list, so it goes no deeper than one level.
        EetResendResult rest = result;
        rest.attempted_count = attempted;
        return join(gone, " ") + " " + summary(rest, {});
    }
    // Comes from the overview read after the sending, not from attempted minus sent, so the two
    // numbers need not agree.
    const std::int64_t remaining = result.remaining_offline_count;
    // "z" asks for the genitive: z 1 dokladu, z 3 dokladů.
    const CountForms of_receipts{"dokladu", "dokladů", "dokladů"};
    // At least one receipt was attempted by this point, so equal counts mean that something was
    // sent.
    if (sent == attempted)
        return fmt::format("Úspěšně {} {} na Finanční správu (přidělen FIK).",
                           plural_form(sent, {"doodeslán", "doodeslány všechny", "doodesláno všech"}),
                           counted(sent, {"pokladní doklad", "pokladní doklady", "pokladních dokladů"}));
    if (sent == 0)
        return fmt::format(
            "Server Finanční správy zatím neodpověděl na žádný z {} ({}). {} s BKP/PKP k pozdějšímu doodeslání.",
            counted(attempted, of_receipts), result.last_error.empty() ? "server EET je nedostupný" : result.last_error,
            plural_form(attempted, {"Doklad zůstává bezpečně uložený", "Doklady zůstávají bezpečně uložené",
                                    "Doklady zůstávají bezpečně uložené"}));
    // With 2 of 5 sent and 3 remaining, the plural forms chosen are "Doodeslány" and "Zbývají".
    return fmt::format("{} {} z {}. {} {} v režimu Offline ({}).",
                       plural_form(sent, {"Doodeslán", "Doodeslány", "Doodesláno"}), sent,
                       counted(attempted, of_receipts), plural_form(remaining, {"Zbývá", "Zbývají", "Zbývá"}),
                       remaining, result.last_error);
}

// One run over the selected receipts. It keeps references to the caller's database and result, so
// both must outlive it.
class Pass {
public:
    Pass(const Db& db, EetResendResult& result) : db_(db), result_(result) {}

    // Raises sent_count only when the fiscal code has been stored; the other ways out leave it
    // alone. What the lock, the second reading or the settings throw is left to the caller's loop.
    void send(const PendingReceipt& selected) {
        // Held from before the sending to the update, so that another pass or a save cannot send it too.
        const NamedLock sending(db_, receipt_sending_lock(selected.id));
        // The list was read before the lock was held, so the receipt may have been sent, changed
        // or deleted since. Everything below uses this fresh row and not the selected one.
        const auto still_pending = first_pending(selected.id);
        if (!still_pending) {
            // The caller counted every selected receipt in advance. If 3 were selected and one is
            // no longer waiting, 2 remain attempted, and no error is noted.
            --result_.attempted_count;
            return;
        }
        const PendingReceipt& receipt = *still_pending;
        const auto& settings = settings_of(receipt);
        const std::string workplace = std::to_string(receipt.pracoviste_id);
        // Empty both when no workplace row matches and when the settings could not be read.
        if (!settings) {
            result_.last_error = fmt::format("U pracoviště č. {} není nastaveno EET.", workplace);
            return;
        }
        if (!settings->enabled || settings->cert_base64.empty() || settings->cert_password.empty()) {
            result_.last_error =
                fmt::format("U pracoviště č. {} není aktivní EET nebo chybí certifikát a heslo.", workplace);
            return;
        }
        // The receipt's own values come before the workplace's settings, so a receipt that already
        // carries them keeps them when the settings change later.
        const std::string tax_id = trim_or(receipt.dic_poplatnika, settings->dic_poplatnika);
        const std::string premises = trim_or(receipt.id_provozovny, trim_or(settings->id_provozovny, "11"));
        const std::string till =
            trim_or(receipt.id_pokladny, trim_or(settings->id_pokladny, fmt::format("PRAC-{}", workplace)));
        // A date that cannot be parsed is replaced by today's.
        const Date issued = Date::parse_iso(receipt.datum_vystaveni).value_or(local_today());
        EetSendOutcome outcome;
        // Signing fails by throwing, and then nothing is written to the receipt. A failed sending
        // does not end here: it comes back inside the outcome, together with the codes.
        if (const auto failure = failure_of([&] {
                // A cancelled receipt goes out as a negative amount whichever sign is stored: both
                // 250 and -250 become -250. The sale is also marked as not being sent for the
                // first time.
                outcome = send_eet_sale(sign_eet_sale(
                    db_, {.mode = settings->mode,
                          .certificate_base64 = settings->cert_base64,
                          .password = settings->cert_password,
                          .tax_id = tax_id,
                          .premises_id = premises,
                          .till_id = till,
                          .receipt_number = receipt.cislo_dokladu,
                          .sale_time = eet_sale_time(issued, receipt.cas_vystaveni),
                          .amount = receipt.storno ? -std::abs(receipt.castka_celkem) : receipt.castka_celkem,
                          .first_sending = false}));
            })) {
            result_.last_error = *failure;
            return;
        }
        // Stored with or without a fiscal code, so that the receipt holds the identifiers its
        // codes were signed with.
        const Assignments codes{{"dic_poplatnika", tax_id},
                                {"id_provozovny", premises},
                                {"id_pokladny", till},
                                {"pkp", outcome.pkp},
                                {"bkp", outcome.bkp}};
        if (!outcome.fik) {
            // A failure of this update is dropped on purpose of the flow below: last_error reports
            // why no fiscal code came. A cancelled receipt keeps its present eet_stav and gets
            // only the codes.
            failure_of([&] {
                Assignments waiting = codes;
                if (!receipt.storno) waiting.push_back({"eet_stav", "OFFLINE_BKP"});
                db_.update("pokladni_doklady", waiting, "id = ?", receipt.id);
            });
            result_.last_error =
                outcome.send_error.value_or("Server Finanční správy zatím neodpovídá (FIK nebyl vrácen).");
            return;
        }
        Assignments sent = codes;
        sent.push_back({"fik", *outcome.fik});
        // A cancelled receipt ends as STORNO even though its registration succeeded.
        sent.push_back({"eet_stav", receipt.storno ? "STORNO" : "ODESLANO"});
        // The receipt's times are the practice's, and the database clock runs in UTC.
        sent.push_back({"eet_odeslano_kdy", local_now().sql()});
        if (const auto failure = failure_of([&] {
                db_.on_failure("Chyba při aktualizaci pokladního dokladu: ")
                    .update("pokladni_doklady", sent, "id = ?", receipt.id);
            })) {
            // Deleted while the service answered: the sale is registered, and nothing is left to keep its code.
            if (!db_.exists("SELECT 1 FROM pokladni_doklady WHERE id = ?", receipt.id)) {
                // Goes to its own list and neither raises sent_count nor sets last_error;
                // summary() tells of it separately.
                gone_.push_back(fmt::format(
                    "Pokladní doklad {} mezitím smazala jiná stanice; Finanční správa jej přijala s FIK {}, ale nic "
                    "se neuložilo.",
                    receipt.cislo_dokladu, *outcome.fik));
                return;
            }
            // The row still exists, so this is an ordinary write failure and the receipt is not
            // counted as sent.
            result_.last_error = *failure;
            return;
        }
        ++result_.sent_count;
    }

    const std::vector<std::string>& gone() const { return gone_; }

private:
    // Uses the same condition as the selection. Empty when the receipt is gone or no longer
    // waiting.
    std::optional<PendingReceipt> first_pending(std::int64_t id) const {
        return db_.on_failure("Chyba při načítání neodeslaných EET dokladů: ")
            .first<PendingReceipt>(
                fmt::format("{}WHERE {} AND pd.id = ?", pending_columns, pending_eet_condition("pd")), id);
    }

    /// Read once per workplace and pass.
    const std::optional<FacilityEetSettings>& settings_of(const PendingReceipt& receipt) {
        // An empty result is kept too, so a workplace without settings is looked up once and not
        // for each of its receipts. The returned reference stays valid because later insertions do
        // not move the entries of a std::map.
        auto found = settings_.find(receipt.pracoviste_id);
        if (found == settings_.end())
            found = settings_
                        .emplace(receipt.pracoviste_id,
                                 load_facility_eet_settings(db_, receipt.ico_pracoviste, receipt.pracoviste_id))
                        .first;
        return found->second;
    }

    const Db& db_;
    EetResendResult& result_;
    std::map<std::int64_t, std::optional<FacilityEetSettings>> settings_;
    std::vector<std::string> gone_;
};

}  // namespace

// The refusals come before the selection, so a request that fails them sends nothing at all.
EetResendResult resend_pending_eet_cash_receipts(Call& call, ResendPendingEetInput input) {
    const Db db = call.db();
    ensure_cash_receipt_tables(db);
    // Receipts that the screen named and another station deleted meanwhile: none of them is sent, nor the rest.
    refuse_deleted_rows(db.on_failure("Chyba při načítání neodeslaných EET dokladů: "), "pokladni_doklady",
                        input.receipt_ids,
                        {"Pokladní doklad", "Vybrané pokladní doklady", "Některé z vybraných pokladních dokladů"},
                        deleted_before_sending);
    // Named from a patient's card, they are that patient's.
    if (input.patient_id.value_or(0) > 0)
        for (const std::int64_t id : input.receipt_ids)
            refuse_another_patients_row(db, "pokladni_doklady", id, *input.patient_id, "Pokladní doklad");
    const std::vector<PendingReceipt> receipts = select_pending(db, input);
    EetResendResult result;
    // Must be set before the loop, because Pass::send lowers it.
    result.attempted_count = static_cast<std::int64_t>(receipts.size());
    Pass pass(db, result);
    for (const PendingReceipt& receipt : receipts) {
        // Each receipt has its own catch. last_error holds the latest failure and is not cleared
        // by a later success.
        if (const auto failure = failure_of([&] { pass.send(receipt); })) result.last_error = *failure;
    }
    // Read after the loop so that the lists and counts show the new states; without a patient, 0
    // is passed.
    result.bundle = get_cash_receipts_overview(call, input.patient_id.value_or(0));
    result.remaining_offline_count = result.bundle.pending_eet_count;
    // Comes last because it reads the remaining count and last_error.
    result.message = summary(result, pass.gone());
    return result;
}

}  // namespace talvoran::cash
