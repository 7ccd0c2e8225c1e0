#include "features/legacy_import/interrupted_take_over.h"

#include <fmt/format.h>

#include <chrono>
#include <optional>

#include "core/dates.h"
#include "core/failure.h"
#include "db/data_generation.h"
#include "db/error.h"
#include "db/named_lock.h"
#include "db/start_notices.h"
#include "features/legacy_import/repairs.h"
#include "platform/network.h"

namespace talvoran::legacy_import {
namespace {

constexpr std::string_view begun_key = "sys_prevzeti_zahajeno";
constexpr std::string_view loaded_key = "sys_prevzeti_nacteno";
constexpr std::string_view start_notice_kind = "prevzeti";

void note(const Db& db, std::string_view key, const std::string& begun, std::string_view description) {
    db.execute("REPLACE INTO `parametry` (`klic`, `hodnota`, `datovy_typ`, `popis`) VALUES (?, ?, 'TEXT', ?)",
               std::string(key), begun, std::string(description));
}

std::optional<std::string> noted(const Db& db, std::string_view key) {
    try {
        return db.first<std::string>("SELECT COALESCE(`hodnota`, '') FROM `parametry` WHERE `klic` = ?",
                                     std::string(key));
    } catch (const DbError& error) {
        // A database that the program has not made its tables in yet.
        if (error.is_missing_table_or_column()) return std::nullopt;
        throw;
    }
}

}  // namespace

std::string take_over_begun(const std::string& folder) {
    const std::string computer = platform::computer_name();
    return fmt::format("ze složky {} (spuštěné {}{})", folder, local_now().czech(),
                       computer.empty() ? "" : " na počítači " + computer);
}

void note_take_over_begun(const Db& db, const std::string& begun) {
    note(db, begun_key, begun, "Převzetí dat staršího programu, které dosud neskončilo");
}

void note_take_over_loaded(const Db& db, const std::string& begun) {
    // The note of the beginning stays until the take-over has answered: the load touches no row of it.
    note(db, loaded_key, begun, "Převzetí dat staršího programu, jehož data jsou načtena a které dosud neskončilo");
}

void clear_take_over_note(const Db& db) {
    db.execute("DELETE FROM `parametry` WHERE `klic` IN (?, ?)", std::string(begun_key), std::string(loaded_key));
}

std::string finish_interrupted_take_over(AppState&, const Db& db) {
    std::string notice;
    if (const auto failed = failure_of([&] {
            if (!noted(db, begun_key) && !noted(db, loaded_key)) return;
            // A take-over that runs holds the lock; a dead one's transaction is rolled back before the server lets
            // the lock go.
            std::optional<NamedLock> whole_database;
            if (failure_of(
                    [&] { whole_database.emplace(db, std::string(whole_database_lock), std::chrono::seconds(30)); })) {
                notice =
                    "Na serveru stále probíhá převzetí dat staršího programu; po jeho skončení program spusťte "
                    "znovu.";
                return;
            }
            std::string told;
            if (const auto loaded = noted(db, loaded_key)) {
                // Everything but the codebooks, which are asked of outside services, was committed with the load.
                db.forget_upkeep();
                (void)failure_of([&] { mend_codebooks_offline(db); });
                told = fmt::format(
                    "Převzetí dat staršího programu {} bylo přerušeno až po načtení dat: data jsou převzata celá, "
                    "včetně souborů dokumentů a hesla správce. Veřejné číselníky se nestáhly – spusťte prosím "
                    "Číselníky → Aktualizace číselníků.",
                    *loaded);
            } else if (const auto begun = noted(db, begun_key)) {
                told = fmt::format(
                    "Převzetí dat staršího programu {} bylo přerušeno dříve, než se data načetla: nic nebylo převzato, "
                    "databáze zůstala ve stavu před převzetím.",
                    *begun);
            }
            if (told.empty()) return;
            // Told with the start's other notices, once the person has it.
            keep_start_notice(db, start_notice_kind, told);
            clear_take_over_note(db);
            clear_replacing(db, MarkOf::own_work);
        }))
        notice = fmt::format(
            "Nedokončené převzetí dat staršího programu se nepodařilo uzavřít ({}); program to zkusí znovu při příštím "
            "spuštění.",
            *failed);
    return notice;
}

}  // namespace talvoran::legacy_import
