#include "db/data_generation.h"

#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "core/failure.h"
#include "core/text.h"
#include "crypto/random.h"
#include "db/named_lock.h"
#include "db/transaction.h"

namespace talvoran {
namespace {

std::string table_in(std::string_view database) {
    if (database.empty()) return "stav_dat";
    return fmt::format("`{}`.stav_dat", replace_all(database, "`", "``"));
}

// Row 1 holds the mark; row 2, while a swap is pending, the mark that holds if none follows.
constexpr int held_before_swap = 2;

/// Whether another connection has held the mark for two seconds.
bool mark_held(const Db& db) {
    try {
        (void)db.first<std::string>("SELECT generace FROM stav_dat WHERE id = 1 LOCK IN SHARE MODE WAIT 2");
        return false;
    } catch (const DbError& error) {
        if (error.is_lock_wait_timeout()) return true;
        // Made below, at the first use.
        if (error.is_missing_table_or_column()) return false;
        throw;
    }
}

}  // namespace

void prepare_data_generation(const Db& db, std::string_view database) {
    db.execute(
        fmt::format("CREATE TABLE IF NOT EXISTS {} (id TINYINT UNSIGNED NOT NULL PRIMARY KEY, generace "
                    "CHAR(36) NOT NULL) COMMENT 'Mění se s každou obnovou a převzetím dat'",
                    table_in(database)));
}

void renew_data_generation(const Db& db, std::string_view database, std::string_view generation) {
    db.execute(fmt::format("REPLACE INTO {} (id, generace) VALUES (1, ?)", table_in(database)),
               generation.empty() ? random_uuid() : std::string(generation));
    // New data wait for no swap: a pending one that a backup carried is not theirs.
    db.execute(fmt::format("DELETE FROM {} WHERE id = {}", table_in(database), held_before_swap));
}

void mark_swap_pending(const Db& db, std::string_view held, std::string_view interim) {
    db.execute(
        "INSERT INTO stav_dat (id, generace) VALUES (1, ?), (2, ?) ON DUPLICATE KEY UPDATE generace = "
        "VALUES(generace)",
        std::string(interim), std::string(held));
}

bool swap_pending(const Db& db) {
    try {
        return db.exists(fmt::format("SELECT 1 FROM stav_dat WHERE id = {}", held_before_swap));
    } catch (const DbError& error) {
        if (error.is_missing_table_or_column()) return false;
        throw;
    }
}

bool put_back_unswapped_mark(const Db& db) {
    if (!swap_pending(db)) return false;
    Transaction transaction(db);
    const auto held =
        db.first<std::string>(fmt::format("SELECT generace FROM stav_dat WHERE id = {} FOR UPDATE", held_before_swap));
    if (!held) return false;
    db.execute("UPDATE stav_dat SET generace = ? WHERE id = 1", *held);
    db.execute(fmt::format("DELETE FROM stav_dat WHERE id = {}", held_before_swap));
    transaction.commit();
    return true;
}

bool put_back_mark_of_dead_swap(const Db& db) {
    if (!swap_pending(db)) return false;
    // A restore alive, or the dead one's statement that the server still carries out, holds the lock.
    std::optional<NamedLock> no_restore;
    if (failure_of([&] { no_restore.emplace(db, std::string(whole_database_lock), std::chrono::seconds(0)); }))
        return false;
    return put_back_unswapped_mark(db);
}

std::string data_generation(const Db& db) {
    // A take-over holds the mark from the load's first write to its commit, and no one else holds it for long: a
    // session begun now would end with the load, and the mark's first write here would wait for it.
    if (mark_held(db))
        fail(
            "Na jiné stanici právě probíhá převzetí dat staršího programu, které nahradí data databáze. Přihlaste se "
            "prosím, až převzetí skončí.");
    db.run_once("data generation", [&] {
        prepare_data_generation(db);
        db.execute("INSERT IGNORE INTO stav_dat (id, generace) VALUES (1, ?)", random_uuid());
    });
    // A restore's swap waits at most its lock wait, a minute; its outcome, or its death, is waited for.
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + 75s;
    while (swap_pending(db) && !put_back_mark_of_dead_swap(db)) {
        if (std::chrono::steady_clock::now() > until)
            fail(
                "Na serveru právě probíhá obnova dat ze zálohy, která čeká na výměnu dat; přihlaste se prosím znovu, "
                "až skončí.");
        std::this_thread::sleep_for(100ms);
    }
    if (auto stored = stored_data_generation(db)) return *stored;
    // Removed since this program made it: new data again.
    renew_data_generation(db);
    return db.one<std::string>("SELECT generace FROM stav_dat WHERE id = 1");
}

std::optional<std::string> stored_data_generation(const Db& db) {
    try {
        return db.first<std::string>("SELECT generace FROM stav_dat WHERE id = 1");
    } catch (const DbError& error) {
        if (error.is_missing_table_or_column()) return std::nullopt;
        throw;
    }
}

}  // namespace talvoran
