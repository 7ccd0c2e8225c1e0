/*
 * Runs one service of the ÚZIS ISIN register for one patient: a search by name, document or RID,
 * or the creation of a newborn or a foreigner. The patient's row is read into an `Identity`, the
 * action picks the path, body and label of a `Request`, and the answer is judged before anything
 * is stored. The RID and missing document numbers then go to the card in one transaction, and the
 * rest of the answer goes into the message. The action "probe" leaves this path early and reports
 * versions, settings and the server's state.
 */
#include "features/vaccinations/register_patient_services.h"

#include <fmt/core.h>

#include <map>
#include <tuple>

#include "core/encodings.h"
#include "core/failure.h"
#include "core/plural.h"
#include "core/text.h"
#include "db/record_gone.h"
#include "db/transaction.h"
#include "features/vaccinations/register_settings.h"
#include "features/vaccinations/register_transport.h"
#include "net/certificate.h"
#include "records/json.h"
#include "records/writer.h"

namespace talvoran::vaccinations {

// The overrides may be left out; the values on the card are then used.
void IsinServiceRequestInput::describe(Fields& f) {
    f.record("IsinServiceRequestInput");
    f.required("patientId", patient_id);
    f.required("serviceAction", service_action);
    f.defaulted("overrideRid", override_rid);
    f.defaulted("overrideDocNumber", override_doc_number);
    f.defaulted("actorUsername", actor_username);
}

void IsinServiceResult::describe(Fields& f) {
    f.field("success", success);
    f.field("action", action);
    f.field("rid", rid);
    f.field("message", message);
    f.field("updatedFields", updated_fields);
    f.field("messageNamesUpdated", message_names_updated);
    f.field("rawResponse", raw_response);
}

namespace {

// The card as the requests need it. Texts are trimmed and a null is read as a text, so `empty()`
// is the one test for a missing value.
struct Identity {
    std::string first_name, last_name, birth_number, bare_birth_number, birth_date, sex, nationality, rid, id_card,
        passport;
    // None where the card names no workplace; it is handed on like that when the settings are
    // resolved.
    std::optional<std::int64_t> workplace;
};

// Values are matched by position alone: the tuple, the SELECT and the `std::tie` below must keep
// one order. Ten of the eleven are strings, so a swapped pair would still compile and mix up the
// patient's data.
Identity read_identity(const Db& db, std::int64_t patient_id) {
    using Row = std::tuple<std::string, std::string, std::string, std::string, std::string, std::string, std::string,
                           std::string, std::string, std::string, std::optional<std::int64_t>>;
    const auto row = on_failure(fmt::format("Chyba při načítání pacienta #{}: ", patient_id), [&] {
        // Without a stored slashless birth number it is made from the other one: "000000/0000"
        // gives "0000000000". The date comes as YYYY-MM-DD, the form that the search path and
        // `birth_moment` need.
        return db.first<Row>(
            "SELECT COALESCE(jmeno, ''), COALESCE(prijmeni, ''), COALESCE(rodne_cislo, ''), "
            "COALESCE(rc_bez_lomitka, REPLACE(COALESCE(rodne_cislo, ''), '/', '')), "
            "COALESCE(DATE_FORMAT(datum_narozeni, '%Y-%m-%d'), ''), COALESCE(pohlavi, ''), "
            "COALESCE(statni_prislusnost, 'CZ'), COALESCE(rid, ''), COALESCE(cislo_op, ''), COALESCE(cislo_pasu, ''), "
            "CAST(pracoviste_id AS SIGNED) FROM pacienti WHERE id = ?",
            patient_id);
    });
    // Nothing has been sent at this point, and the refusal says so.
    if (!row) fail_as(RefusalKind::deleted_elsewhere, naming_record("Pacienta", deleted_before_sending));
    Identity identity;
    std::tie(identity.first_name, identity.last_name, identity.birth_number, identity.bare_birth_number,
             identity.birth_date, identity.sex, identity.nationality, identity.rid, identity.id_card, identity.passport,
             identity.workplace) = *row;
    // From here on a field of mere spaces counts as unfilled, and a stray space around a stored
    // RID does not make it differ from the register's.
    for (std::string* text : {&identity.first_name, &identity.last_name, &identity.birth_number,
                              &identity.bare_birth_number, &identity.birth_date, &identity.sex, &identity.nationality,
                              &identity.rid, &identity.id_card, &identity.passport}) {
        *text = trim(*text);
    }
    return identity;
}

// What one action sends; the base address, certificate and password come from the settings.
struct Request {
    std::string method = "GET";
    // Relative to the register's address, which `register_address` puts before it.
    std::string path;
    std::optional<std::string> body;
    // Opens the failure message, so it has to read as the start of a Czech sentence.
    std::string label;
};

// Each value is encoded by itself and becomes one segment, in the order given. The service
// "VyhledatDleCislaPasu" with the value "A 1" and the pcz "7" gives
// "pacienti/VyhledatDleCislaPasu/A%201?pcz=7".
std::string path_of(std::string_view service, std::initializer_list<std::string_view> values, std::string_view pcz) {
    std::string path = fmt::format("pacienti/{}", service);
    for (const auto value : values) path += "/" + percent_encode(value);
    return path + "?pcz=" + percent_encode(pcz);
}

// A value typed for this one request goes before the card's; one left out counts as blank and
// falls back on `stored`.
std::string override_or(const std::optional<std::string>& given, const std::string& stored) {
    return trim_or(given.value_or(""), stored);
}

// Needs a filled birth date, which `complete` ensures for both callers. "2024-01-31" gives
// "2024-01-31T00:00:00+01:00".
std::string birth_moment(const Identity& p) {
    return p.birth_date + "T00:00:00+01:00";
}
// A blank sex must be refused before the call, as `complete` does, since whatever is not "M" or
// "m" comes out as "Zena".
std::string sex_of(const Identity& p) {
    return equals_ignore_case(p.sex, "M") ? "Muz" : "Zena";
}
// Null tells the register that the card has no such number, where "" would be sent as a value.
Json text_or_null(const std::string& text) {
    return text.empty() ? Json() : Json(text);
}

// Compares the action exactly, case included, and uses the searches' names as service names in the
// path too. Each branch checks the fields it needs before it builds anything, so an incomplete
// card is refused without a call to the register.
Request request_for(const std::string& action, const Identity& p, const IsinServiceRequestInput& in,
                    const RegisterSettings& settings) {
    // `fail` does not return, so the lines after a `require` may count on its condition.
    const auto require = [](bool holds, std::string_view text) {
        if (!holds) fail("{}", text);
    };
    const std::string& pcz = settings.pcz;
    if (action == "VyhledatDleJmenoPrijmeniDatumNarozeni") {
        require(!p.first_name.empty() && !p.last_name.empty() && !p.birth_date.empty(),
                "Pro vyhledání pacienta dle jména, příjmení a data narození musí být tyto údaje u pacienta vyplněny.");
        return {"GET",
                path_of(action, {p.first_name, p.last_name, p.birth_date}, pcz),
                {},
                "Vyhledání pacienta dle jména, příjmení a data narození"};
    }
    if (action == "VyhledatDleJmenoPrijmeniRc") {
        require(!p.first_name.empty() && !p.last_name.empty() && !p.bare_birth_number.empty(),
                "Pro vyhledání pacienta dle jména, příjmení a RČ musí být tyto údaje u pacienta vyplněny.");
        return {"GET",
                path_of(action, {p.first_name, p.last_name, p.bare_birth_number}, pcz),
                {},
                "Vyhledání pacienta dle jména, příjmení a RČ"};
    }
    if (action == "VyhledatDleCislaObcanskehoPrukazu") {
        const std::string number = override_or(in.override_doc_number, p.id_card);
        require(!number.empty(), "Pacient nemá v kartě vyplněné Číslo občanského průkazu (Číslo OP).");
        return {"GET", path_of(action, {number}, pcz), {}, "Vyhledání pacienta dle čísla OP"};
    }
    if (action == "VyhledatDleCislaPasu") {
        const std::string number = override_or(in.override_doc_number, p.passport);
        require(!number.empty(), "Pacient nemá v kartě vyplněné Číslo pasu.");
        return {"GET", path_of(action, {number}, pcz), {}, "Vyhledání pacienta dle čísla pasu"};
    }
    // The card's birth number serves as the insured person's number unless another one was typed.
    if (action == "VyhledatCizinceDleCislaPojistence") {
        const std::string number = override_or(in.override_doc_number, p.bare_birth_number);
        require(!number.empty(), "Pacient nemá vyplněné Číslo pojištěnce (RČ).");
        return {"GET", path_of(action, {number}, pcz), {}, "Vyhledání cizince dle čísla pojištěnce"};
    }
    // Takes `override_rid`, not the document number, so a typed RID finds a patient whose card has
    // none yet.
    if (action == "VyhledatPacientaDleId") {
        const std::string rid = override_or(in.override_rid, p.rid);
        require(!rid.empty(), "Pro vyhledání pacienta dle RID musí být zadán Resortní identifikátor (RID).");
        return {"GET", path_of(action, {rid}, pcz), {}, "Vyhledání pacienta dle RID"};
    }
    // Needed by the two creations; the searches have returned by now, each with a shorter list of
    // its own.
    const bool complete = !p.first_name.empty() && !p.last_name.empty() && !p.birth_date.empty() && !p.sex.empty();
    if (action == "VytvorNovorozence") {
        // A stored RID means that the register already knows the patient, so both creations refuse
        // before they send anything.
        if (!p.rid.empty()) {
            fail("Pacient již má přidělený RID ({}). Novorozence lze založit jen pokud RID dosud nemá.", p.rid);
        }
        require(complete,
                "Pro založení novorozence v ÚZIS ISIN musí být u pacienta vyplněno jméno, příjmení, datum "
                "narození a pohlaví.");
        // Citizenship is fixed here; the nationality on the card is not looked at.
        const Json body = Json::Object{{"datumNarozeni", Json(birth_moment(p))},
                                       {"jmeno", Json(p.first_name)},
                                       {"pohlavi", Json(sex_of(p))},
                                       {"pracoviste", Json::Object{{"pcz", Json(pcz)}}},
                                       {"prijmeni", Json(p.last_name)},
                                       {"zemeObcanstviKod", Json("CZ")}};
        return {"POST", "pacienti/VytvorNovorozence", to_json(body), "Založení novorozence v ÚZIS ISIN"};
    }
    if (action == "VytvorPacientaCizince") {
        if (!p.rid.empty()) {
            fail("Pacient již má přidělený RID ({}). Cizince lze založit jen pokud RID dosud nemá.", p.rid);
        }
        // A null nationality was read as "CZ", so a card that never had one filled in is refused
        // here like a Czech one.
        const std::string nationality = to_upper(p.nationality);
        require(!nationality.empty() && nationality != "ČR" && nationality != "CZE" && nationality != "CZ",
                "Pro založení cizince v ÚZIS ISIN musí být v kartě pacienta uvedena státní příslušnost mimo ČR (např. "
                "SK, UA, DE).");
        require(complete,
                "Pro založení cizince v ÚZIS ISIN musí být u pacienta vyplněno jméno, příjmení, datum "
                "narození, pohlaví a státní příslušnost.");
        // The three numbers may be missing and then go as null; the fields covered by `complete`
        // cannot be empty here.
        const Json body = Json::Object{{"cisloObcanskehoPrukazu", text_or_null(p.id_card)},
                                       {"cisloPasu", text_or_null(p.passport)},
                                       {"cisloPojistence", text_or_null(p.bare_birth_number)},
                                       {"datumNarozeni", Json(birth_moment(p))},
                                       {"jmeno", Json(p.first_name)},
                                       {"pohlavi", Json(sex_of(p))},
                                       {"pracoviste", Json::Object{{"pcz", Json(pcz)}}},
                                       {"prijmeni", Json(p.last_name)},
                                       {"zemeObcanstviKod", Json(truncate_chars(nationality, 2))}};
        return {"POST", "pacienti/VytvorPacientaCizince", to_json(body), "Založení cizince v ÚZIS ISIN"};
    }
    // Also reached by a known action in another letter case.
    fail("Neznámá servisní funkce ÚZIS ISIN: {}", action);
}

// Looks in the patient first and then in the whole answer, which may be the same value. In each,
// the first key present decides, in the order given: {"id": 42, "rid": "7"} gives "42", and an
// `id` that is neither text nor a whole number gives none.
std::optional<std::string> identifier_of(const Json& patient, const Json& answer) {
    for (const Json* holder : {&patient, &answer}) {
        // A null or a bare value has no members to look for; an empty list has become null by now.
        if (!holder->as<Json::Object>()) continue;
        for (const auto key : {"id", "idPacienta", "rid"}) {
            const Json* value = holder->find(key);
            if (!value) continue;
            if (const auto* text = value->as<std::string>()) return trim(*text);
            // Identifiers are kept as text, so that a number can be compared with the stored RID.
            if (const auto* number = value->as<std::int64_t>()) return std::to_string(*number);
            if (const auto* number = value->as<std::uint64_t>()) return std::to_string(*number);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Drops the time first: "2024-03-05T00:00:00" becomes "2024-03-05" and then "05.03.2024". Text of
// another shape comes back cut to ten characters.
std::string shown_date(std::string text) {
    text = truncate_chars(text, 10);
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        return fmt::format("{}.{}.{}", text.substr(8, 2), text.substr(5, 2), text.substr(0, 4));
    }
    return text;
}

// Takes both one-letter codes and the words that `sex_of` sends; an unknown value is shown as it
// came.
std::string shown_sex(const std::string& sex) {
    if (sex == "M" || sex == "Muz") return "Muž";
    if (sex == "Z" || sex == "Ž" || sex == "Zena") return "Žena";
    return sex;
}

// Reports as much as can be found out. Each query has a `failure_of` of its own, so a missing
// table costs its own figure and not the report.
IsinServiceResult probe(const Db& db, const std::string& action, const RegisterSettings& settings,
                        const std::string& stored_rid) {
    // Kept when there is no version row or the query fails; a row without a version says
    // "nenahráno" instead.
    std::string version = "výchozí";
    failure_of([&] {
        if (const auto row = db.first<std::string>(
                "SELECT COALESCE(verze, 'nenahráno') FROM cis_verze WHERE ciselnik_kod = 'ockolatka' LIMIT 1")) {
            version = *row;
        }
    });
    // A count that cannot be read is shown as zero.
    std::int64_t vaccines = 0, batches = 0;
    failure_of([&] { vaccines = db.one<std::int64_t>("SELECT COUNT(*) FROM cis_uzis_ockovaci_latka"); });
    failure_of([&] { batches = db.one<std::int64_t>("SELECT COUNT(*) FROM cis_sukl_sarze"); });
    const std::string certificate = inspect_pfx_certificate(settings.certificate, settings.password);
    std::string state, details;
    // Goes from what can be told without a connection to the request itself: no certificate, then
    // an address that cannot be formed, then the call. Trying the address by itself keeps a
    // missing setting from being reported as a connection error.
    if (settings.certificate.empty()) {
        state = "Nepřipojeno (SSL certifikát není nastaven)";
    } else if (const auto unset = failure_of([&] { register_address(settings, "Probe"); })) {
        state = "Nepřipojeno: " + *unset;
    } else if (const auto failure = failure_of([&] {
                   // This body runs as part of the condition. When it ends normally it has set
                   // `state` itself and the branch below is skipped; a thrown failure leads into
                   // that branch, which replaces `state`.
                   const HttpResponse response =
                       run_isin_request("GET", register_address(settings, "Probe"), std::nullopt, settings.certificate,
                                        settings.password);
                   // The server did answer, so the status is shown and not a connection error.
                   if (response.status >= 400) {
                       state = fmt::format("HTTP {} ({})", response.status,
                                           isin_error_message(response.status, response.body));
                       return;
                   }
                   const std::string body = trim(response.body);
                   // An answer that is not JSON still proves the connection; up to 160 characters
                   // of it are shown, or "(OK)" when it is blank.
                   const auto answer = try_parse_json(body);
                   if (!answer) {
                       state = fmt::format("Připojeno přes mTLS – HTTP {} {}", response.status,
                                           body.empty() ? "(OK)" : truncate_chars(body, 160));
                       return;
                   }
                   state = fmt::format("Připojeno přes mTLS (HTTP {} OK)", response.status);
                   // A list or a bare value parses as well but has no members, so the details
                   // below then show dashes.
                   const bool is_object = answer->as<Json::Object>() != nullptr;
                   const auto string_or_dash = [&](std::string_view key) -> std::string {
                       const Json* value = is_object ? answer->find(key) : nullptr;
                       const auto* text = value ? value->as<std::string>() : nullptr;
                       return text ? *text : "-";
                   };
                   // May come as a number, which is written out: 123 gives "123". The other two
                   // details show a dash unless they are text.
                   const Json* ico = is_object ? answer->find("subjektIco") : nullptr;
                   const std::string ico_text =
                       !ico ? "-" : (ico->as<std::string>() ? *ico->as<std::string>() : to_json(*ico));
                   details = fmt::format(
                       "\n\nÚdaje vrácené serverem ÚZIS (Probe):\n• Verze aplikace ÚZIS: {}\n• IČO subjektu: {}\n• "
                       "Název pracoviště: {}",
                       string_or_dash("verzeAplikace"), ico_text, string_or_dash("nazevPracoviste"));
               })) {
        state = fmt::format("Chyba mTLS spojení: {}", *failure);
    }
    IsinServiceResult result;
    result.action = action;
    // A probe learns no RID, so the stored one goes back unchanged.
    result.rid = stored_rid;
    result.message = fmt::format(
        "Informace o verzích a konfiguraci ÚZIS ISIN:\n• Režim komunikace: {}\n• Endpoint ÚZIS API: {}\n• Pracoviště "
        "IČP / PČZ: {} / {}\n• Klientský SSL certifikát: {}\n• Číselník Očkovací látky ISIN: {} ({})\n• "
        "Číselník SÚKL Šarže vakcín: {}\n• Stav serveru ÚZIS (Probe): {}{}",
        settings.mode, settings.base_address, settings.workplace_code.empty() ? "nenastaveno" : settings.workplace_code,
        settings.pcz, certificate, version, counted(vaccines, nouns::item), counted(batches, nouns::item), state,
        details);
    // Holds the summary of the server's state, not the body it sent.
    result.raw_response = state;
    return result;
}

}  // namespace

IsinServiceResult execute_isin_patient_service(Call& call, const IsinServiceRequestInput& input) {
    const Db db = call.db();
    const Identity identity = read_identity(db, input.patient_id);
    const std::string stored_rid =
        db.first<std::string>("SELECT COALESCE(rid, '') FROM pacienti WHERE id = ?", input.patient_id).value_or("");
    // The resulting `pcz` goes into the path of a search and into the body of a creation.
    const RegisterSettings settings =
        resolve_isin_certificate_and_workplace(db, identity.workplace, input.actor_username);
    const std::string action = trim(input.service_action);
    // Must come before `request_for`, which does not know this action and would refuse it. It
    // needs no field of the card filled in.
    if (equals_ignore_case(action, "probe")) return probe(db, action, settings, stored_rid);

    const Request request = request_for(action, identity, input, settings);
    // Sent before the transaction opens, so that no row stays locked while the register answers.
    // That is why the patient is looked for again below.
    const HttpResponse response = run_isin_request(request.method, register_address(settings, request.path),
                                                   request.body, settings.certificate, settings.password);
    IsinServiceResult result;
    result.action = action;
    result.raw_response = response.body;
    // Each refusal from here to the transaction leaves the card as it was.
    if (response.status >= 400) {
        fail("{} se nezdařilo:\n{}", request.label, isin_error_message(response.status, response.body));
    }
    const std::string body = trim(response.body);
    const auto parsed = try_parse_json(body);
    if (!parsed) fail("Server ÚZIS ISIN vrátil nečitelnou odpověď.");
    Json answer = *parsed;
    // A list stands for its first entry. An empty one becomes null, which holds no identifier and
    // is refused below. The entry is taken from `parsed`, since `answer` is being overwritten.
    if (const auto* list = parsed->as<Json::Array>()) answer = list->empty() ? Json() : list->front();
    // The register can report a failed search inside a successful HTTP answer, so the outcome is
    // judged before an identifier is looked for.
    const std::string outcome = text_member(answer, "vysledek").value_or("");
    const std::string detail = text_member(answer, "vysledekZprava").value_or("");
    if (equals_ignore_case(outcome, "PacientNebylNalezen")) {
        fail("Pacient nebyl v registru ÚZIS ISIN nalezen.{}",
             detail.empty() ? "\n\nZkontrolujte prosím zadané identifikační údaje v kartě pacienta (jméno, příjmení, "
                              "rodné číslo, datum narození nebo číslo dokladu)."
                            : fmt::format("\n\nUpřesnění z ÚZIS: {}", detail));
    }
    // Told apart from a patient not found because the next step differs: the foreigner is to be
    // created, not the card checked.
    if (equals_ignore_case(outcome, "CizinecZaloz")) {
        fail(
            "Cizinec nebyl v registru ÚZIS ISIN nalezen.{}\n\nZaložte jej prosím pomocí servisní funkce „Založit "
            "cizince“.",
            detail.empty() ? "" : fmt::format("\n\nUpřesnění z ÚZIS: {}", detail));
    }
    // The patient is either a member of the answer or the answer itself. `patient` refers into
    // `answer`, which must not change from here on.
    const Json* nested = answer.as<Json::Object>() ? answer.find("pacient") : nullptr;
    const Json& patient = nested && nested->as<Json::Object>() ? *nested : answer;
    const auto rid = identifier_of(patient, answer);
    // Without an identifier there is nothing to tie the card to, whatever else the answer holds.
    if (!rid || rid->empty()) fail("{}:\n{}", request.label, isin_error_message(response.status, body));
    result.rid = *rid;

    // The patient may have been deleted while the register answered: what it holds is said, and nothing stored.
    Transaction transaction(db);
    // FOR UPDATE locks the row until the transaction ends, so it cannot be deleted between this
    // check and the updates.
    if (!db.exists("SELECT 1 FROM pacienti WHERE id = ? FOR UPDATE", input.patient_id))
        fail_gone("Pacienta mezitím smazala jiná stanice; nic se neuložilo. Registr ÚZIS ISIN jej vede s RID {}.",
                  *rid);
    // Unlike the document numbers, a stored RID that differs is replaced by the register's. With
    // "12" stored and 12 answered, nothing is written or listed.
    if (*rid != identity.rid) {
        db.on_failure("Chyba při uložení RID pacienta: ")
            .execute("UPDATE pacienti SET rid = ? WHERE id = ?", *rid, input.patient_id);
        result.updated_fields.push_back(fmt::format("RID ({})", *rid));
    }
    // Numbers the card already has are the practice's own; only what was really written is listed.
    const auto fill = [&](const std::string& stored, std::string_view key, std::string_view column,
                          std::string_view label) {
        const auto value = text_member(patient, key);
        if (!stored.empty() || !value) return;
        // `column` becomes part of the statement, so it must be a name fixed in the code, as in
        // the two calls below; the value is bound. A number that cannot be written is passed over,
        // while a RID that cannot be written ends the command.
        if (db.try_execute(fmt::format("UPDATE pacienti SET {} = ? WHERE id = ?", column), *value, input.patient_id)) {
            result.updated_fields.push_back(fmt::format("{} ({})", label, *value));
        }
    };
    fill(identity.id_card, "cisloObcanskehoPrukazu", "cislo_op", "Číslo OP");
    fill(identity.passport, "cisloPasu", "cislo_pasu", "Číslo pasu");
    // The message is put together after this, so the fields it lists as saved are stored by then.
    transaction.commit();

    std::vector<std::string> lines{fmt::format("• Resortní identifikátor (RID): {}", *rid)};
    const auto last = text_member(patient, "prijmeni");
    const auto first = text_member(patient, "jmeno");
    if (last || first)
        lines.push_back(fmt::format("• Jméno a příjmení v ÚZIS: {} {}", last.value_or(""), first.value_or("")));
    // `datumNarozeniDatum` goes first where the answer has both. The choice is made by presence,
    // so a chosen value that is blank or no text leaves the line out.
    const Json* born =
        patient.as<Json::Object>()
            ? (patient.find("datumNarozeniDatum") ? patient.find("datumNarozeniDatum") : patient.find("datumNarozeni"))
            : nullptr;
    if (const auto* text = born ? born->as<std::string>() : nullptr; text && !is_blank(*text)) {
        lines.push_back(fmt::format("• Datum narození: {}", shown_date(trim(*text))));
    }
    if (const auto sex = text_member(patient, "pohlavi"))
        lines.push_back(fmt::format("• Pohlaví: {}", shown_sex(*sex)));
    // Shown in this order as the register sent them; a member that is missing gets no line.
    for (const auto& [key, label] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"mistoNarozeniNazev", "Místo narození"},
             {"zemeObcanstviKod", "Státní občanství"},
             {"zdravotniPojistovnaKod", "Zdravotní pojišťovna"}}) {
        if (const auto value = text_member(patient, key)) lines.push_back(fmt::format("• {}: {}", label, *value));
    }
    if (!detail.empty()) lines.push_back(fmt::format("• Poznámka ÚZIS: {}", detail));
    // True exactly where the message below ends with the list of saved fields.
    result.message_names_updated = !result.updated_fields.empty();
    // An empty list means that the RID was the same and no document number was written. A creation
    // takes the second text, since it starts from a card without a RID.
    result.message =
        result.updated_fields.empty()
            ? fmt::format(
                  "Pacient byl v registru ÚZIS ISIN nalezen a ověřen.\n\n{}\n\nRID v kartě pacienta "
                  "již byl vyplněn a shoduje se.",
                  join(lines, "\n"))
            : fmt::format("Pacient byl v registru ÚZIS ISIN nalezen.\n\n{}\n\nUloženo do karty pacienta: {}",
                          join(lines, "\n"), join(result.updated_fields, ", "));
    return result;
}

}  // namespace talvoran::vaccinations
