#include "features/codebooks/vaccine_batches.h"

#include <fmt/format.h>

#include "core/dates.h"
#include "core/text.h"
#include "db/transaction.h"
#include "records/json.h"

namespace talvoran::codebooks {
namespace {

/// The first member of these names decides alone; a value that is no string counts as empty.
std::optional<std::string> member_text(const Json& element, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        const Json* member = element.find(name);
        if (!member) continue;
        const auto* text = member->as<std::string>();
        return text ? *text : std::string();
    }
    return std::nullopt;
}

std::optional<std::uint32_t> day_part(std::string_view part) {
    part = trim_view(part);
    if (part.starts_with('+')) part.remove_prefix(1);
    if (!is_all_digits(part) || part.size() > 10) return std::nullopt;
    const std::uint64_t value = std::stoull(std::string(part));
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::string> normalize_sukl_batch_date(std::string_view text) {
    text = trim_view(text);
    if (text.empty() || text == "?" || (text.size() == 4 && equals_ignore_case(text, "null"))) return std::nullopt;
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') return std::string(text.substr(0, 10));
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.' || text[i] == '/') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() != 3) return std::nullopt;
    const auto day = day_part(parts[0]);
    const auto month = day_part(parts[1]);
    const auto year = day_part(parts[2]);
    if (!day || !month || !year || *day < 1 || *day > 31 || *month < 1 || *month > 12 || *year < 1900)
        return std::nullopt;
    return fmt::format("{:04}-{:02}-{:02}", *year, *month, *day);
}

BatchReplyOutcome parse_sukl_vaccine_batches(std::string_view reply, std::string_view source,
                                             std::string_view queried_code) {
    Json document;
    if (const auto fault = failure_of([&] { document = parse_json(trim_view(reply)); }))
        return BatchReplyFault{fmt::format("Odpověď ze serveru SÚKL ({}) není platný JSON: {}", source, *fault)};
    const Json::Array* items = nullptr;
    if (const Json* data = document.find("data"); data && data->as<Json::Array>())
        items = data->as<Json::Array>();
    else
        items = document.as<Json::Array>();
    if (!items) return NoBatchList{};

    std::vector<SuklVaccineBatch> batches;
    for (const Json& element : *items) {
        SuklVaccineBatch batch;
        batch.sarze = trim(member_text(element, {"sarze", "Sarze"}).value_or(""));
        if (batch.sarze.empty()) continue;
        batch.kod_sukl = trim(member_text(element, {"kodSUKL", "kodSukl", "kod_sukl", "kod"}).value_or(""));
        if (batch.kod_sukl.empty()) batch.kod_sukl = std::string(queried_code);
        if (batch.kod_sukl.empty()) continue;
        batch.nazev = trim(member_text(element, {"nazev", "Nazev"}).value_or(""));
        // A value that is no string reads as empty, which is no date.
        batch.propusteno_dne =
            normalize_sukl_batch_date(member_text(element, {"propustenoDne", "propusteno_dne"}).value_or(""));
        batch.expirace = normalize_sukl_batch_date(member_text(element, {"expirace", "Expirace"}).value_or(""));
        batches.push_back(std::move(batch));
    }
    return batches;
}

std::uint64_t store_sukl_vaccine_batches(const Db& db, const std::vector<BatchReply>& replies,
                                         std::string_view service_mode, std::string_view base_address,
                                         const std::vector<std::string>& queried_codes) {
    std::optional<std::string> last_error;
    bool accepted = false;
    std::uint64_t written = 0;
    // Every reply's batches are one transaction, for speed, and so that a sync cut short writes nothing; a batch the
    // database refuses is still passed over alone.
    Transaction transaction(db);
    for (const BatchReply& reply : replies) {
        if (reply.transport_error) {
            last_error = reply.transport_error;
            continue;
        }
        const BatchReplyOutcome outcome = parse_sukl_vaccine_batches(reply.text, reply.source, reply.queried_code);
        if (const auto* fault = std::get_if<BatchReplyFault>(&outcome)) {
            last_error = fault->text;
            continue;
        }
        const auto* batches = std::get_if<std::vector<SuklVaccineBatch>>(&outcome);
        if (!batches) continue;
        accepted = true;
        std::optional<std::string> default_name;
        if (!reply.queried_code.empty())
            failure_of([&] {
                default_name = db.first<std::string>(
                    "SELECT nazev FROM cis_uzis_ockovaci_latka WHERE kod_sukl = ? AND nazev <> '' LIMIT 1",
                    reply.queried_code);
            });
        for (const SuklVaccineBatch& batch : *batches) {
            const std::string name = !batch.nazev.empty() ? batch.nazev : default_name.value_or(batch.kod_sukl);
            if (db.try_execute("REPLACE INTO cis_sukl_sarze (kod_sukl, sarze, nazev, propusteno_dne, expirace) "
                               "VALUES (?, ?, ?, ?, ?)",
                               batch.kod_sukl, batch.sarze, name, batch.propusteno_dne, batch.expirace))
                ++written;
        }
    }
    transaction.commit();
    if (!accepted && last_error) fail("{}", *last_error);

    db.try_execute(R"(UPDATE cis_sukl_sarze s JOIN cis_uzis_ockovaci_latka l ON l.kod_sukl = s.kod_sukl
        SET s.nazev = l.nazev WHERE (s.nazev IS NULL OR s.nazev = '' OR s.nazev = s.kod_sukl) AND l.nazev <> '')");
    db.try_execute(R"(INSERT INTO cis_verze (ciselnik_kod, verze, datum_platnosti, zdroj_url, aktualizovano)
        VALUES ('suklsarze', ?, ?, ?, CURRENT_TIMESTAMP)
        ON DUPLICATE KEY UPDATE verze = VALUES(verze), zdroj_url = VALUES(zdroj_url),
            datum_platnosti = VALUES(datum_platnosti), aktualizovano = CURRENT_TIMESTAMP)",
                   fmt::format("{} ({})", local_today().iso(), service_mode), local_today().iso(),
                   std::string(base_address) + join(queried_codes, ","));
    return written;
}

}  // namespace talvoran::codebooks
