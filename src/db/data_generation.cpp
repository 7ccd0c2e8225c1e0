#include "db/data_generation.h"

#include <fmt/format.h>

#include <chrono>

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

// Row 1 holds the mark; row 2, while a swap is pending, the mark that holds if none follows; row 3, while a restore
// or a take-over replaces the data, which of them it is.
constexpr int held_before_swap = 2;
constexpr int replacing_row = 3;
constexpr std::string_view restoring_word = "obnova";
constexpr std::string_view taking_over_word = "prevzeti";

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
    // New data wait for no swap, and no one replaces them: what a backup carried is not theirs.
    db.execute(fmt::format("DELETE FROM {} WHERE id IN ({}, {})", table_in(database), held_before_swap, replacing_row));
}

std::string data_marks_read(std::string_view lock) {
    return fmt::format("SELECT id, generace FROM stav_dat WHERE id IN (1, {}, {}) {}", held_before_swap, replacing_row,
                       lock);
}

void DataMarks::take(int row, std::string value) {
    if (row == 1)
        generation = std::move(value);
    else if (row == held_before_swap)
        held = std::move(value);
    else if (row == replacing_row)
        replacing = replacement_named(value);
}

std::optional<std::string_view> DataMarks::refusal_of_write(std::string_view began_on) const {
    // Nothing is replaced yet, and the restore may still give up.
    if (swap_waits_on(began_on)) return swap_waits;
    if (replacing) return being_replaced(*replacing);
    if (generation != began_on) return data_replaced;
    return std::nullopt;
}

DataMarks stored_data_marks(const Db& db) {
    DataMarks marks;
    try {
        for (auto [row, value] : db.all<std::tuple<int, std::string>>(data_marks_read()))
            marks.take(row, std::move(value));
    } catch (const DbError& error) {
        if (!error.is_missing_table_or_column()) throw;
    }
    return marks;
}

SessionData session_data_now(const Db& db, const std::string& began_on, DataMarks marks) {
    if (marks.generation == began_on && !marks.replacing) return SessionData::as_begun;
    // A restore or a take-over that died leaves the stations able to write again, and one that died between the
    // change of the mark and the swap replaced nothing.
    if (marks.replacing) (void)failure_of([&] { clear_replacing_of_dead(db); });
    if (marks.held && !failure_of([&] { put_back_mark_of_dead_swap(db); })) marks = stored_data_marks(db);
    if (marks.generation == began_on) return SessionData::as_begun;
    return marks.swap_waits_on(began_on) ? SessionData::swap_waits : SessionData::replaced;
}

std::optional<Replacement> replacement_named(std::string_view word) {
    if (word == restoring_word) return Replacement::restore;
    if (word == taking_over_word) return Replacement::take_over;
    return std::nullopt;
}

std::optional<Replacement> replacement_now(const Db& db) {
    try {
        // A swap that waits for the practice's tables may hold this one.
        const auto word = db.first<std::string>(fmt::format(
            "SET STATEMENT lock_wait_timeout = 1 FOR SELECT generace FROM stav_dat WHERE id = {}", replacing_row));
        return word ? replacement_named(*word) : std::nullopt;
    } catch (const DbError& error) {
        if (error.is_missing_table_or_column()) return std::nullopt;
        throw;
    }
}

void mark_replacing(const Db& db, Replacement kind) {
    prepare_data_generation(db);
    Transaction transaction(db);
    // A write reads the mark with a lock to its commit: one that read it before lands before the data are replaced.
    (void)db.first<std::string>("SELECT generace FROM stav_dat WHERE id = 1 FOR UPDATE");
    db.execute(fmt::format("REPLACE INTO stav_dat (id, generace) VALUES ({}, ?)", replacing_row),
               std::string(kind == Replacement::restore ? restoring_word : taking_over_word));
    transaction.commit();
}

void clear_replacing(const Db& db) {
    try {
        db.execute(fmt::format("DELETE FROM stav_dat WHERE id = {}", replacing_row));
    } catch (const DbError& error) {
        if (!error.is_missing_table_or_column()) throw;
    }
}

bool clear_replacing_of_dead(const Db& db) {
    if (!stored_data_marks(db).replacing) return false;
    std::optional<NamedLock> no_replacement;
    if (failure_of([&] { no_replacement.emplace(db, std::string(whole_database_lock), std::chrono::seconds(0)); }))
        return false;
    // Looked at again under the lock: the mark may be of a replacement that has just ended.
    if (!stored_data_marks(db).replacing) return false;
    clear_replacing(db);
    return true;
}

ReplacingData::ReplacingData(const Db& db, Replacement kind) : db_(db.replacing_the_data()) {
    mark_replacing(db_, kind);
}

ReplacingData::~ReplacingData() {
    // Where the server cannot be reached now, the next start or the next station's command clears it.
    (void)failure_of([&] { clear_replacing(db_); });
}

void refuse_while_swap_waits(const Db& db) {
    if (swap_pending(db) && !put_back_mark_of_dead_swap(db)) fail("{}", swap_waits);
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
    // A restore's swap may wait a minute for the practice's tables: the session is not begun behind it.
    refuse_while_swap_waits(db);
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

SwapBeingFinished::SwapBeingFinished(std::string_view detail)
    : Failure(with_detail(
          "Obnova dat ze zálohy byla přerušena uprostřed výměny dat, když se databázový server zastavil, a program ji "
          "právě dokončuje: databáze pak bude obsahovat data ze zálohy. Příkaz se neprovedl; zopakujte jej prosím za "
          "chvíli.",
          std::string(detail))) {}

}  // namespace talvoran
