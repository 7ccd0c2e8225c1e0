/*
 * Sends one stored dose to the national register and records the outcome on its row. Under the
 * record's lock it loads the dose and its patient, checks the mandatory values, resolves the
 * certificate and workplace, builds the JSON body and posts it. Each check comes before the
 * request, so an incomplete dose never reaches the register. A refusal stores only the log and
 * fails; an accepted dose also stores the sent flag and the register's id, which a later send puts
 * into its body and a deletion into its address.
 */
#include "features/vaccinations/vaccination_send.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <tuple>

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "db/named_lock.h"
#include "features/vaccinations/register_transport.h"
#include "features/vaccinations/vaccination_save.h"
#include "records/json.h"
#include "records/writer.h"

namespace talvoran::vaccinations {
namespace {

// Appended to an ISO date to form a full timestamp: "2024-03-05" becomes
// "2024-03-05T00:00:00+01:00".
constexpr std::string_view fixed_offset = "T00:00:00+01:00";

// Blank text is sent as null, not as an empty string.
Json text_or_null(std::string_view text) {
    std::string trimmed = trim(text);
    return trimmed.empty() ? Json() : Json(std::move(trimmed));
}

/// A whole number within 64 bits is sent as a number, anything else as text.
Json dose_id_value(const std::string& id) {
    std::int64_t number = 0;
    // `from_chars` does not accept a leading plus, so it is skipped here: "+12" is sent as the
    // number 12. An empty id or a lone "-" fails the digit test below and stays text.
    const char* begin = id.data() + (id.starts_with('+') ? 1 : 0);
    const char* end = id.data() + id.size();
    const bool digits_only = begin != end &&
                             std::all_of(begin + (*begin == '-' ? 1 : 0), end,
                                         [](char c) { return is_ascii_digit(static_cast<unsigned char>(c)); }) &&
                             (*begin != '-' || end - begin > 1);
    // Digits alone do not prove that the value fits: "9223372036854775808" is one above the
    // largest signed 64-bit number, so parsing reports an error and the id is sent as text.
    if (digits_only) {
        const auto [at, error] = std::from_chars(begin, end, number);
        if (error == std::errc() && at == end) return Json(number);
    }
    return Json(id);
}

/// The identifier of an accepted dose: the first of the keys present decides, whatever its value.
std::string dose_id_of(std::string_view body, std::string kept) {
    // An answer that is not a JSON object keeps the id known before, so an accepted resend does
    // not lose it.
    const auto parsed = try_parse_json(trim(body));
    if (!parsed || !parsed->as<Json::Object>()) return kept;
    // The loop ends at the first key found: with {"cisloDavky": null, "id": 5} the result is
    // `kept`, not 5. A blank text or a value that is neither text nor an integer gives `kept` too.
    for (const auto key : {"cisloDavky", "id", "idDavky"}) {
        const Json* value = parsed->find(key);
        if (!value) continue;
        if (const auto* number = value->as<std::int64_t>()) return std::to_string(*number);
        if (const auto* number = value->as<std::uint64_t>()) return std::to_string(*number);
        if (const auto* text = value->as<std::string>(); text && !is_blank(*text)) return trim(*text);
        return kept;
    }
    return kept;
}

}  // namespace

std::string register_lock_name(std::int64_t vaccination_id) {
    return fmt::format("ockovani_isin/{}", vaccination_id);
}

// The SÚKL code wins over the vaccine code: when it is filled in, the other is sent as null. The
// dose id is included only when the row is marked as sent, so an id on an unsent row is ignored.
std::string dose_request_body(const VaccinationRow& record, const DosePatient& patient,
                              const RegisterSettings& settings, const std::string& date) {
    const std::string sukl_code = trim(record.sukl_code);
    const auto expiration = normalize_date_iso(record.expiration);
    const std::string dose_id = trim(record.isin_doc_id);
    // A self-payer is always sent with "300", whatever insurer is stored. Otherwise the dose's own
    // insurer comes first, then the patient's, then "111".
    std::string insurer = "300";
    if (!record.self_payer) insurer = trim_or(record.insurance_code, trim_or(patient.insurance_code, "111"));
    // Keys in byte order, the nested object too.
    const Json body = Json::Object{
        {"aplikacniCestaKod", text_or_null(record.route)},
        {"cisloPacienta", Json(trim(patient.rid))},
        {"datumVakcinace", Json(date + std::string(fixed_offset))},
        {"email", text_or_null(patient.email)},
        {"expirace", text_or_null(expiration ? *expiration + std::string(fixed_offset) : "")},
        {"id", record.sent_to_isin && !dose_id.empty() ? dose_id_value(dose_id) : Json()},
        {"mistoAplikaceKod", text_or_null(record.site_and_disease)},
        {"ockovaciLatkaKod", sukl_code.empty() ? text_or_null(record.vaccine_code) : Json()},
        {"ockovaciLatkaSUKLKod", text_or_null(sukl_code)},
        {"poradiPodaneDavky", Json(std::max<std::int64_t>(record.dose_order, 1))},
        {"poznamka", text_or_null(truncate_chars(trim(record.note), 256))},
        {"pracoviste", Json::Object{{"icp", Json(settings.workplace_code)}, {"pcz", Json(settings.pcz)}}},
        {"sarze", text_or_null(record.batch)},
        {"telefon", text_or_null(patient.phone)},
        {"typVakcinaceKod", Json(trim(record.vaccination_type))},
        {"zdravotniPojistovnaKod", Json(insurer)},
    };
    return to_json(body);
}

VaccinationRow send_vaccination_to_isin(Call& call, std::int64_t vaccination_id,
                                        std::optional<std::string> actor_username) {
    const Db db = call.db();
    // Two sends of one record at once would create two doses: the second waits and sends the first one's id.
    const NamedLock lock(db, register_lock_name(vaccination_id));
    if (!db.exists("SELECT 1 FROM ockovani_isin WHERE id = ?", vaccination_id))
        fail_as(RefusalKind::deleted_elsewhere, deleted_before_sending);
    const VaccinationRow record = load_vaccination(db, vaccination_id);
    // The patient is found through the dose's own row, not through an id from the caller. The
    // SELECT, the tuple and `DosePatient` share one order; all four values are text, so a swap
    // would compile unnoticed.
    const auto patient = on_failure("Nelze načíst pacienta k očkování: ", [&] {
        const auto [rid, insurer, email, phone] =
            db.one<std::tuple<std::string, std::string, std::string, std::string>>(
                "SELECT COALESCE(p.rid, ''), COALESCE(p.pojistovna_kod, '111'), COALESCE(p.email, ''), "
                "COALESCE(p.telefon, '') FROM ockovani_isin o JOIN pacienti p ON p.id = o.pacient_id WHERE o.id = ?",
                vaccination_id);
        return DosePatient{rid, insurer, email, phone};
    });
    if (is_blank(patient.rid)) {
        fail(
            "Pacient nemá vyplněný Resortní identifikátor (RID). Nejprve pacienta vyhledejte v ÚZIS pomocí tlačítka "
            "[⚙ ÚZIS] nad seznamem očkování.");
    }
    if (is_blank(record.date)) fail("Datum aplikace očkování je povinný údaj.");
    if (is_blank(record.vaccine_code) && is_blank(record.sukl_code)) {
        fail("Musí být vyplněn kód očkovací látky nebo SÚKL kód vakcíny.");
    }
    // A NULL type is already read as "PRIMO", so this catches only a type stored as blank text.
    if (is_blank(record.vaccination_type)) {
        fail("Typ vakcinace (Primovakcinace / Přeočkování / Neurčeno) je povinný údaj.");
    }
    const RegisterSettings settings = resolve_isin_certificate_and_workplace(db, record.workplace_id, actor_username);
    if (settings.workplace_code.empty()) fail("Pracoviště nemá vyplněné IČP/IČZ v nastavení pracovišť.");
    // The row carries the date as display text, such as "05.03.2024", while the body needs
    // "2024-03-05".
    const auto date = normalize_date_iso(record.date);
    if (!date) fail("Neplatný formát data aplikace: {}", record.date);
    const std::string address = register_address(settings, "vakcinace/VytvoritNeboZmenitDavku");
    const std::string body = dose_request_body(record, patient, settings, *date);

    const HttpResponse response = run_isin_request("POST", address, body, settings.certificate, settings.password);
    // Built before the answer is judged because both outcomes store it. When no answer arrives,
    // the request fails above and the stored log stays as it was.
    const std::string log = fmt::format("[{}] POST {} (režim {}) -> HTTP {}\nOdesláno: {}\nOdpověď: {}",
                                        local_now().format("%d.%m.%Y %H:%M:%S"), address, settings.mode,
                                        response.status, body, response.body);
    if (!isin_accepted(response)) {
        db.try_execute("UPDATE ockovani_isin SET komunikacni_log = ? WHERE id = ?", log, vaccination_id);
        fail("ÚZIS ISIN odmítl záznam očkování: {}", isin_error_message(response.status, response.body));
    }
    // The id already on the row is the fallback for an answer that names none. If both are empty,
    // the column is set to NULL.
    const std::string dose_id = dose_id_of(response.body, trim(record.isin_doc_id));
    db.on_failure("Chyba při uložení stavu odeslání do DB: ")
        .execute(
            "UPDATE ockovani_isin SET odeslano_sukl_isin = TRUE, sukl_isin_id_dokladu = ?, komunikacni_log = ? "
            "WHERE id = ?",
            dose_id.empty() ? std::nullopt : std::optional(dose_id), log, vaccination_id);
    return load_vaccination(db, vaccination_id);
}

}  // namespace talvoran::vaccinations
