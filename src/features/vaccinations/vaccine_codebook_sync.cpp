/*
 * Downloads the register's vaccine codebook with a client certificate, turns the JSON answer into
 * rows and writes them to cis_uzis_ockovaci_latka. When the download fails, an answer saved on
 * disk takes its place and goes through the same parsing and writing, and the result's message
 * then tells of the failure and names the file. A wrong outer shape of the answer ends the sync,
 * while a single unusable item is skipped. Parsing is finished before the transaction opens, so an
 * unusable answer fails before the first row is replaced.
 */
#include "features/vaccinations/vaccine_codebook_sync.h"

#include <fmt/core.h>

#include "core/code_pages.h"
#include "core/dates.h"
#include "core/failure.h"
#include "core/plural.h"
#include "core/text.h"
#include "db/parameters.h"
#include "db/transaction.h"
#include "features/codebooks/table_upkeep.h"
#include "features/vaccinations/register_settings.h"
#include "net/http.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "records/writer.h"

namespace talvoran::vaccinations {
namespace {

/// The first of the keys that the object has decides, whatever its value.
const Json* first_key(const Json& item, std::initializer_list<std::string_view> keys) {
    // A key that is present with null still ends the search: an item with a null "kod" and a
    // filled "Kod" yields the null and is later skipped for want of a code.
    for (const auto key : keys) {
        if (const Json* value = item.find(key)) return value;
    }
    return nullptr;
}

// Only a JSON string yields text; a number counts as missing, just like an absent key. A blank
// string comes back empty rather than as nullopt, so a caller that needs content has to test for
// both.
std::optional<std::string> trimmed_text(const Json* value) {
    const auto* text = value ? value->as<std::string>() : nullptr;
    if (!text) return std::nullopt;
    return trim(*text);
}

// Cuts the text rather than parsing it: 2024-01-15T00:00:00 becomes 2024-01-15. A missing, blank
// or non-string value is stored as NULL.
std::optional<std::string> date_part(const Json* value) {
    auto text = trimmed_text(value);
    if (!text || text->empty()) return std::nullopt;
    return truncate_chars(*text, 10);
}

// Takes a bare array, or an object that holds one under either key. A key whose value is no array
// is passed over and the next one tried. nullptr means that no list was found, which the caller
// refuses, unlike an empty list. The pointer leads into the answer and must not outlive it.
const Json::Array* items_of(const Json& answer) {
    if (const auto* list = answer.as<Json::Array>()) return list;
    if (!answer.as<Json::Object>()) return nullptr;
    for (const auto key : {"data", "polozky"}) {
        const Json* value = answer.find(key);
        if (const auto* list = value ? value->as<Json::Array>() : nullptr) return list;
    }
    return nullptr;
}

/// The answer that an earlier generation of the program saved in the user's documents, in Windows-1250.
std::optional<std::pair<std::string, std::string>> saved_answer() {
    const fs::path home = platform::non_blank_variable("USERPROFILE").value_or(platform::home_dir().string());
    for (const auto* pattern :
         {"Documents/Talvoran3ERP/LekarXML", "Dokumenty/Talvoran3ERP/LekarXML", "Documents/Talvoran4ERP/LekarXML"}) {
        const fs::path file = home / pattern / "OckovaciLatka_resp.txt";
        // The first file that can be read wins, in the order of the folders above. Its path is
        // returned with the text because the result's message names it.
        if (const auto bytes = platform::try_read_file(file)) {
            return std::pair{file.string(), decode_text_by_codepage(*bytes, "CP1250")};
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<VaccineCodebookRow> vaccine_codebook_rows(const Json& answer, const std::string& address) {
    if (answer.as<Json::Object>()) {
        // Errors are looked for before items, so an answer that carries both is refused. Only the
        // first error is quoted, and an empty list of errors is no refusal.
        const Json* errors = answer.find("errors");
        if (const auto* list = errors ? errors->as<Json::Array>() : nullptr; list && !list->empty()) {
            const Json* message = list->front().as<Json::Object>() ? list->front().find("message") : nullptr;
            const auto* text = message ? message->as<std::string>() : nullptr;
            fail("ÚZIS API vrátilo chybu: {}", text ? *text : "Neznámá chyba ÚZIS API");
        }
    }
    const auto* items = items_of(answer);
    if (!items) fail("Odpověď z {} neobsahuje pole položek očkovacích látek.", address);
    std::vector<VaccineCodebookRow> rows;
    for (const Json& item : *items) {
        if (!item.as<Json::Object>()) continue;
        const auto kod = trimmed_text(first_key(item, {"kod", "Kod"}));
        if (!kod || kod->empty()) continue;
        // The code stands in for a name that is absent or no string, so nazev is never NULL in the
        // table.
        rows.push_back({.kod = *kod,
                        .nazev = trimmed_text(first_key(item, {"nazev", "Nazev"})).value_or(*kod),
                        .kod_sukl = trimmed_text(first_key(item, {"kodSukl", "kodSUKL", "suklKod"})).value_or(""),
                        .kod_dg = json_value_text(item.find("kodDg")),
                        .nemoci_nazev = json_value_text(item.find("nemociNazev")),
                        .platnost_od = date_part(item.find("platnostOd")),
                        .platnost_do = date_part(item.find("platnostDo"))});
    }
    return rows;
}

VaccineCodebookSyncResult sync_uzis_ockovaci_latka(Call& call, std::optional<std::string> mode_override,
                                                   std::optional<std::string> actor_username) {
    const Db db = call.db();
    // The failure is caught and dropped, so trouble with the tables' upkeep does not by itself
    // stop the sync.
    failure_of([&] { codebooks::ensure_vaccination_codebooks(db); });
    // The choice settles the mode as well: the address, the version and the message follow
    // settings.mode, not mode_override.
    const CertificateChoice settings = select_sukl_client_certificate(db, mode_override, actor_username);
    VaccineCodebookSyncResult result;
    result.codebook_key = "cis_uzis_ockovaci_latka";
    result.erp_mode = settings.mode;
    result.endpoint_url =
        service_address(db, "isin", settings.mode == "Test" ? ServiceMode::test : ServiceMode::production) +
        "/api/v2/ciselniky/OckovaciLatka";

    std::string body;
    std::optional<std::pair<std::string, std::string>> fallback;  // the download's failure and the file used
    if (const auto failure = failure_of(
            [&] { body = fetch_https_with_cert(result.endpoint_url, settings.certificate, settings.password); })) {
        const auto saved = saved_answer();
        if (!saved) {
            fail(
                "Aktualizace číselníku Očkovací látky ISIN z {} selhala: {}. Zkontrolujte prosím v sekci Číselníky → "
                "Uživatelé, zda je nahrán platný Klientský SSL certifikát SÚKL (.pfx) a heslo.",
                result.endpoint_url, *failure);
        }
        body = saved->second;
        fallback.emplace(*failure, saved->first);
    }
    std::optional<Json> answer;
    // The optional lets the parsing run inside the guard and its value outlive it; past this check
    // it is filled.
    if (const auto fault = failure_of([&] { answer.emplace(parse_json(trim(body))); })) {
        fail("Odpověď ze serveru ÚZIS ({}) není platný JSON: {}", result.endpoint_url, *fault);
    }
    // One transaction, for speed, and so that a sync cut short writes nothing; a row the database refuses is passed
    // over alone.
    const auto rows = vaccine_codebook_rows(*answer, result.endpoint_url);
    Transaction transaction(db);
    for (const auto& row : rows) {
        // REPLACE puts the new row in place of one with the same unique key. Rows whose codes the
        // answer no longer has are not deleted, so the total in the database can exceed the
        // fetched count.
        if (db.try_execute("REPLACE INTO cis_uzis_ockovaci_latka (kod, nazev, kod_sukl, kod_dg, nemoci_nazev, "
                           "platnost_od, platnost_do) VALUES (?, ?, ?, ?, ?, ?, ?)",
                           row.kod, row.nazev, row.kod_sukl, row.kod_dg, row.nemoci_nazev, row.platnost_od,
                           row.platnost_do)) {
            ++result.fetched_count;
        }
    }
    transaction.commit();
    // A saved copy is no new version of the codebook.
    if (!fallback) {
        // Written after the commit, so a failure here leaves the codebook's new rows in place. The
        // version is today's date with the mode, such as "2024-05-01 (Test)".
        db.try_execute(
            "INSERT INTO cis_verze (ciselnik_kod, verze, datum_platnosti, zdroj_url, aktualizovano) "
            "VALUES ('ockolatka', ?, ?, ?, CURRENT_TIMESTAMP) ON DUPLICATE KEY UPDATE "
            "verze = VALUES(verze), zdroj_url = VALUES(zdroj_url), datum_platnosti = VALUES(datum_platnosti), "
            "aktualizovano = CURRENT_TIMESTAMP",
            fmt::format("{} ({})", local_today().iso(), settings.mode), local_today().iso(), result.endpoint_url);
    }
    // The total serves only the result; if counting fails it stays 0 and the sync still succeeds.
    failure_of([&] { result.total_in_db = db.one<std::int64_t>("SELECT COUNT(*) FROM cis_uzis_ockovaci_latka"); });
    const auto fetched = static_cast<std::int64_t>(result.fetched_count);
    const std::string read =
        fmt::format("{} {}", plural_form(fetched, {"načten", "načteny", "načteno"}), counted(fetched, nouns::record));
    const std::string items = counted(result.total_in_db, {"položka", "položky", "položek"});
    result.message = fallback
                         ? fmt::format(
                               "Aktualizace číselníku Očkovací látky ISIN z {} selhala: {}. Použita uložená kopie {}: "
                               "{}, celkem {} v databázi.",
                               result.endpoint_url, fallback->first, fallback->second, read, items)
                         : fmt::format(
                               "Číselník Očkovací látky ISIN byl úspěšně aktualizován z {} (režim {}): {}, celkem {} v "
                               "databázi.",
                               result.endpoint_url, result.erp_mode, read, items);
    return result;
}

}  // namespace talvoran::vaccinations
