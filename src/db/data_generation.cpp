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

/// The mark's rows: what each state is made of.
enum MarkRow : int {
    /// Always: the mark of the data that the database holds; while a swap is pending, one that no session began on.
    generation_row = 1,
    /// swap_pending: the mark that holds if no swap follows.
    held_row = 2,
    /// being_replaced and swap_pending: which replacement it is, by its word.
    replacing_row = 3,
};
constexpr std::string_view restoring_word = "obnova";
constexpr std::string_view taking_over_word = "prevzeti";

std::string table_in(std::string_view database) {
    if (database.empty()) return std::string(data_mark_table);
    return fmt::format("`{}`.{}", replace_all(database, "`", "``"), data_mark_table);
}

std::string_view word_of(Replacement kind) {
    return kind == Replacement::restore ? restoring_word : taking_over_word;
}

std::optional<Replacement> replacement_named(std::string_view word) {
    if (word == restoring_word) return Replacement::restore;
    if (word == taking_over_word) return Replacement::take_over;
    return std::nullopt;
}

/// The value of one of the mark's rows, `then` after the statement; nothing where the row or the table is not there.
std::optional<std::string> row_value(const Db& db, MarkRow row, std::string_view then = {}) {
    try {
        return db.first<std::string>(
            fmt::format("SELECT generace FROM {} WHERE id = {} {}", data_mark_table, static_cast<int>(row), then));
    } catch (const DbError& error) {
        if (error.is_missing_table_or_column()) return std::nullopt;
        throw;
    }
}

/// Whether another connection has held the mark for two seconds.
bool mark_held(const Db& db) {
    try {
        (void)row_value(db, generation_row, "LOCK IN SHARE MODE WAIT 2");
        return false;
    } catch (const DbError& error) {
        if (error.is_lock_wait_timeout()) return true;
        throw;
    }
}

/// Takes `whole_database_lock` where no one holds it, and gives whether it did: then no restore or take-over runs
/// while `lock` is held.
bool no_one_replacing(const Db& db, std::optional<NamedLock>& lock) {
    // A restore alive, or a dead one's statement that the server still carries out, holds it.
    return !failure_of([&] { lock.emplace(db, std::string(whole_database_lock), std::chrono::seconds(0)); });
}

}  // namespace

MarkState DataMarks::state() const {
    if (held) return MarkState::swap_pending;
    return replacing ? MarkState::being_replaced : MarkState::settled;
}

void DataMarks::take(int row, std::string value) {
    if (row == generation_row)
        generation = std::move(value);
    else if (row == held_row)
        held = std::move(value);
    else if (row == replacing_row)
        replacing = replacement_named(value);
}

void DataMarks::take_columns(const Row& row, std::size_t first) {
    for (const MarkRow mark : {generation_row, held_row, replacing_row}) {
        if (auto value = row.get<std::optional<std::string>>(first++)) take(static_cast<int>(mark), std::move(*value));
    }
}

std::optional<std::string_view> DataMarks::refusal_of_write(std::string_view began_on) const {
    // Nothing is replaced yet, and the restore may still give up.
    if (swap_waits_on(began_on)) return swap_waits;
    if (replacing) return being_replaced(*replacing);
    if (generation != began_on) return data_replaced;
    return std::nullopt;
}

std::string data_generation(const Db& db) {
    // A take-over holds the mark from the load's first write to its commit, and no one else holds it for long: a
    // session begun now would end with the load, and the mark's first write here would wait for it.
    if (mark_held(db))
        fail(
            "Na jiné stanici právě probíhá převzetí dat staršího programu, které nahradí data databáze. Přihlaste se "
            "prosím, až převzetí skončí.");
    db.run_once("data generation", [&] {
        const auto make_mark = [&] {
            db.execute(fmt::format("INSERT IGNORE INTO {} (id, generace) VALUES ({}, ?)", data_mark_table,
                                   static_cast<int>(generation_row)),
                       random_uuid());
        };
        // The migrations make the table; DDL only where something removed it since.
        try {
            make_mark();
        } catch (const DbError& error) {
            if (!error.is_missing_table_or_column()) throw;
            prepare_data_generation(db);
            make_mark();
        }
    });
    // A restore's swap may wait a minute for the practice's tables: the session is not begun behind it.
    refuse_while_swap_waits(db);
    if (auto stored = stored_data_generation(db)) return *stored;
    // Removed since this program made it: new data again.
    renew_data_generation(db);
    return db.one<std::string>(
        fmt::format("SELECT generace FROM {} WHERE id = {}", data_mark_table, static_cast<int>(generation_row)));
}

std::optional<std::string> stored_data_generation(const Db& db) {
    return row_value(db, generation_row);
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

std::string data_marks_read(std::string_view lock) {
    return fmt::format("SELECT id, generace FROM {} WHERE id IN ({}, {}, {}) {}", data_mark_table,
                       static_cast<int>(generation_row), static_cast<int>(held_row), static_cast<int>(replacing_row),
                       lock);
}

std::string data_marks_columns() {
    std::vector<std::string> columns;
    for (const MarkRow mark : {generation_row, held_row, replacing_row})
        columns.push_back(
            fmt::format("(SELECT generace FROM {} WHERE id = {})", data_mark_table, static_cast<int>(mark)));
    return join(columns, ", ");
}

std::optional<Replacement> replacement_now(const Db& db) {
    try {
        // A swap that waits for the practice's tables may hold this one.
        const auto word = db.first<std::string>(
            fmt::format("SET STATEMENT lock_wait_timeout = 1 FOR SELECT generace FROM {} WHERE id = {}",
                        data_mark_table, static_cast<int>(replacing_row)));
        return word ? replacement_named(*word) : std::nullopt;
    } catch (const DbError& error) {
        if (error.is_missing_table_or_column()) return std::nullopt;
        throw;
    }
}

SessionData session_data_now(const Db& db, const std::string& began_on, DataMarks marks) {
    if (marks.state() == MarkState::settled && marks.generation == began_on) return SessionData::as_begun;
    // A restore or a take-over that died leaves the stations able to write again, and one that died between the
    // change of the mark and the swap replaced nothing.
    if (marks.replacing) (void)failure_of([&] { clear_replacing(db, MarkOf::dead_work); });
    if (marks.held && !failure_of([&] { put_back_unswapped_mark(db, MarkOf::dead_work); }))
        marks = stored_data_marks(db);
    if (marks.generation == began_on) return SessionData::as_begun;
    return marks.swap_waits_on(began_on) ? SessionData::swap_waits : SessionData::replaced;
}

bool replaced_since(const Db& db, const std::string& began_on) {
    if (stored_data_generation(db) == began_on) return false;
    put_back_unswapped_mark(db, MarkOf::own_work);
    return stored_data_generation(db) != began_on;
}

void refuse_while_swap_waits(const Db& db) {
    if (swap_pending(db) && !put_back_unswapped_mark(db, MarkOf::dead_work)) fail("{}", swap_waits);
}

void prepare_data_generation(const Db& db, std::string_view database) {
    db.execute(
        fmt::format("CREATE TABLE IF NOT EXISTS {} (id TINYINT UNSIGNED NOT NULL PRIMARY KEY, generace "
                    "CHAR(36) NOT NULL) COMMENT 'Mění se s každou obnovou a převzetím dat'",
                    table_in(database)));
}

void renew_data_generation(const Db& db, std::string_view database, std::string_view generation) {
    db.execute(fmt::format("REPLACE INTO {} (id, generace) VALUES ({}, ?)", table_in(database),
                           static_cast<int>(generation_row)),
               generation.empty() ? random_uuid() : std::string(generation));
    // New data wait for no swap, and no one replaces them: what a backup carried is not theirs.
    db.execute(fmt::format("DELETE FROM {} WHERE id IN ({}, {})", table_in(database), static_cast<int>(held_row),
                           static_cast<int>(replacing_row)));
}

void mark_replacing(const Db& db, Replacement kind) {
    prepare_data_generation(db);
    Transaction transaction(db);
    // A write reads the mark with a lock to its commit: one that read it before lands before the data are replaced.
    (void)row_value(db, generation_row, "FOR UPDATE");
    db.execute(
        fmt::format("REPLACE INTO {} (id, generace) VALUES ({}, ?)", data_mark_table, static_cast<int>(replacing_row)),
        std::string(word_of(kind)));
    transaction.commit();
}

bool clear_replacing(const Db& db, MarkOf whose) {
    std::optional<NamedLock> no_replacement;
    if (whose == MarkOf::dead_work) {
        if (!stored_data_marks(db).replacing) return false;
        // Looked at again under the lock: the mark may be of a replacement that has just ended.
        if (!no_one_replacing(db, no_replacement) || !stored_data_marks(db).replacing) return false;
    }
    try {
        return db.execute(fmt::format("DELETE FROM {} WHERE id = {}", data_mark_table, static_cast<int>(replacing_row)))
                   .rows > 0;
    } catch (const DbError& error) {
        if (!error.is_missing_table_or_column()) throw;
        return false;
    }
}

ReplacingData::ReplacingData(const Db& db, Replacement kind) : db_(db.replacing_the_data()) {
    mark_replacing(db_, kind);
}

ReplacingData::~ReplacingData() {
    // Where the server cannot be reached now, the next start or the next station's command clears it.
    (void)failure_of([&] { clear_replacing(db_, MarkOf::own_work); });
}

void mark_swap_pending(const Db& db) {
    const auto practice_mark = stored_data_generation(db);
    if (!practice_mark) return;
    // The interim mark is no session's: from here on every write is refused.
    db.execute(fmt::format("INSERT INTO {} (id, generace) VALUES ({}, ?), ({}, ?) ON DUPLICATE KEY UPDATE generace = "
                           "VALUES(generace)",
                           data_mark_table, static_cast<int>(generation_row), static_cast<int>(held_row)),
               random_uuid(), *practice_mark);
}

bool swap_pending(const Db& db) {
    return row_value(db, held_row).has_value();
}

bool put_back_unswapped_mark(const Db& db, MarkOf whose) {
    if (!swap_pending(db)) return false;
    std::optional<NamedLock> no_restore;
    if (whose == MarkOf::dead_work && !no_one_replacing(db, no_restore)) return false;
    Transaction transaction(db);
    const auto held = row_value(db, held_row, "FOR UPDATE");
    if (!held) return false;
    db.execute(
        fmt::format("UPDATE {} SET generace = ? WHERE id = {}", data_mark_table, static_cast<int>(generation_row)),
        *held);
    db.execute(fmt::format("DELETE FROM {} WHERE id = {}", data_mark_table, static_cast<int>(held_row)));
    transaction.commit();
    return true;
}

SwapBeingFinished::SwapBeingFinished(std::string_view detail)
    : Failure(with_detail(
          "Obnova dat ze zálohy byla přerušena uprostřed výměny dat, když se databázový server zastavil, a program ji "
          "právě dokončuje: databáze pak bude obsahovat data ze zálohy. Příkaz se neprovedl; zopakujte jej prosím za "
          "chvíli.",
          std::string(detail))) {}

}  // namespace talvoran
