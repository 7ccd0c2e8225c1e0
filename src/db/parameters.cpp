/*
 * Reads and writes single rows of the settings table by key. The flag and address lookups both go
 * through `get_parameter`, so a NULL value reaches them as an empty text and a missing key as
 * nothing.
 */
#include "db/parameters.h"

#include "core/text.h"

namespace talvoran {

std::optional<std::string> get_parameter(const Db& db, std::string_view key) {
    std::optional<std::string> value;
    failure_of([&] {
        value = db.first<std::string>("SELECT COALESCE(hodnota, '') FROM parametry WHERE klic = ?", trim_view(key));
    });
    return value;
}

std::optional<bool> get_parameter_flag(const Db& db, std::string_view key) {
    const auto value = get_parameter(db, key);
    if (!value) return std::nullopt;
    const std::string word = to_lower(trim_view(*value));
    // " Ano " counts as true; an empty text or another word gives false, not nothing.
    return word == "1" || word == "true" || word == "ano" || word == "yes";
}

void set_parameter(const Db& db, std::string_view key, std::string_view value, std::string_view data_type,
                   std::string_view description) {
    // The update relies on a unique key over `klic`: without one, a second write would add a
    // second row.
    db.on_failure(fmt::format("Chyba při zápisu parametru '{}': ", key))
        .execute(R"(
            INSERT INTO parametry (klic, hodnota, datovy_typ, popis) VALUES (?, ?, ?, ?)
            ON DUPLICATE KEY UPDATE hodnota = VALUES(hodnota))",
                 key, value, data_type, description);
}

std::string service_address(const Db& db, std::string_view service, ServiceMode mode) {
    const std::string key = fmt::format("{}_url_{}", service, mode == ServiceMode::test ? "test" : "provoz");
    const std::string address = trim_matches(trim_view(get_parameter(db, key).value_or("")), "/");
    return address.starts_with("https://") ? address : std::string(unset_service_address);
}

}  // namespace talvoran
