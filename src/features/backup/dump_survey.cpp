/*
 * Judges a dump before a restore: the text is unpacked on one thread and read on the caller's, and
 * the tables, the journal's statements and whatever stopped the reading come back in one result.
 * `survey_dump` sets up the reader and runs `read_dump`, which passes the pieces through a short
 * queue under one mutex. Damage to the archive outranks a refusal, and the checks on the tables
 * found run only when there is neither. The other functions ask the server for its limits, a
 * table's columns, and the tables whose rows the dump would not bring back.
 */
#include "features/backup/dump_survey.h"

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/failure.h"
#include "core/text.h"
#include "db/data_generation.h"
#include "features/connection/account.h"
#include "schema/schema.h"

namespace talvoran::backup {
namespace {

constexpr std::string_view journal_table = "db_migrace";

// An inner backtick is doubled so that it stays part of the name: a`b becomes `a``b`.
std::string backticked(std::string_view name) {
    return fmt::format("`{}`", replace_all(name, "`", "``"));
}

/// The server's version as versioned comments count it: 10.11.6 is 101106.
unsigned long server_version(const Db& db) {
    const std::string text = db.one<std::string>("SELECT VERSION()");
    unsigned long parts[3] = {0, 0, 0};
    std::size_t part = 0;
    // Stops at the first character that is neither a digit nor one of the first two dots, which
    // also keeps `part` within the array: "10.11.6-MariaDB" leaves 10, 11 and 6. A part that is
    // not there counts as 0.
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            parts[part] = parts[part] * 10 + static_cast<unsigned long>(c - '0');
        } else if (c == '.' && part < 2) {
            ++part;
        } else {
            break;
        }
    }
    return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

/// A table that no version of the program made, the first in the dump; the restore holds the rest to the schema of
/// the dump's version.
std::optional<std::string> table_of_no_version(const DumpSurvey& survey) {
    // `binary_search` relies on this list being sorted in the order of `std::string`'s `<`.
    const std::vector<std::string> known = tables_of_any_version();
    const std::pair<const std::string, DumpTable>* first = nullptr;
    for (const auto& table : survey.tables) {
        if (std::binary_search(known.begin(), known.end(), table.first)) continue;
        // The map is ordered by name, not by place in the dump, so every unknown table is compared
        // to find the lowest line.
        if (!first || table.second.line < first->second.line) first = &table;
    }
    if (!first) return std::nullopt;
    return fmt::format("soubor SQL v záloze obsahuje na řádku {} {}", first->second.line,
                       fmt::format("tabulku, kterou program nezakládá: „{}“", first->first));
}

/// Whether the dump brings a table besides the journal; says why not, if it does not.
std::optional<std::string> without_program_tables(const DumpSurvey& survey) {
    const bool brings = std::any_of(survey.tables.begin(), survey.tables.end(),
                                    [](const auto& table) { return table.first != journal_table; });
    if (brings) return std::nullopt;
    // A dump without tables and one with the journal alone both end up here, and each gets its own
    // message.
    return survey.tables.empty()
               ? "soubor SQL v záloze neobsahuje žádnou tabulku; obnova by z databáze praxe odstranila všechna data"
               : "soubor SQL v záloze neobsahuje žádnou tabulku programu, jen záznam migrací `db_migrace`; obnova by "
                 "z databáze praxe odstranila všechna data";
}

}  // namespace

ReadingBounds reading_bounds(const Db& db) {
    // Less what a packet adds to its statement.
    constexpr std::size_t packet_head = 1024;
    const auto packet = db.one<std::int64_t>("SELECT @@GLOBAL.max_allowed_packet");
    // The floor of two heads keeps the unsigned subtraction from wrapping: a packet of 16777216
    // leaves 16776192, and one of 1024 is raised to 2048 and leaves 1024.
    return {.server_version = server_version(db),
            .statement_bound = static_cast<std::size_t>(std::max<std::int64_t>(packet, 2 * packet_head)) - packet_head};
}

ReadingBounds reading_bounds_without_server() {
    return {.server_version = 999999, .statement_bound = std::size_t(1) << 30};
}

std::vector<std::string> columns_of(const Db& db, const std::string& database, const std::string& table) {
    // The order matters: an INSERT that names no columns fills them by position. A table that the
    // database lacks gives an empty list.
    return db.all<std::string>(
        "SELECT column_name FROM information_schema.columns WHERE table_schema = ? AND table_name = ? "
        "ORDER BY ordinal_position",
        database, table);
}

ReadOutcome read_dump(const ZipReader& archive, const std::string& entry, DumpReader& reader,
                      const std::function<bool()>& stopped, const std::function<void()>& on_refusal) {
    ReadOutcome outcome;
    // Unpacked on a thread of its own, a few pieces ahead of the reader, which then waits for nothing but the text.
    constexpr std::size_t pieces_ahead = 4;
    // `mutex` guards the queue and both flags; `changed` serves both directions, the unpacking
    // waiting for room and the reader for a piece, so each change wakes all.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> pieces;
    bool unpacked = false;
    bool abandoned = false;
    std::thread unpacking([&] {
        const auto damage = failure_of([&] {
            archive.read(entry, archive.unpacking_bound(entry), [&](std::string_view piece) {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return pieces.size() < pieces_ahead || abandoned; });
                // Returning false tells the archive to stop unpacking; it happens only when the
                // caller is already leaving.
                if (abandoned) return false;
                pieces.emplace_back(piece);
                changed.notify_all();
                return true;
            });
        });
        const std::lock_guard lock(mutex);
        // Set together with `unpacked` even when the reading failed, so that the loop below cannot
        // wait for a piece that will not come.
        outcome.damage = damage;
        unpacked = true;
        changed.notify_all();
    });
    // Whatever leaves early, the unpacking ends with it.
    struct Ending {
        std::function<void()> end;
        ~Ending() { end(); }
    } const ending{[&] {
        {
            const std::lock_guard lock(mutex);
            abandoned = true;
            changed.notify_all();
        }
        // Already joined on the normal way out. On an exception this runs before the destructor of
        // `unpacking`, which would terminate the program if the thread were still joinable.
        if (unpacking.joinable()) unpacking.join();
    }};
    // The rest is read through for its checksum, whatever stopped the reader.
    while (true) {
        std::string piece;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return !pieces.empty() || unpacked; });
            // Empty here means that unpacking is over too, since pieces still queued are handed
            // out first.
            if (pieces.empty()) break;
            piece = std::move(pieces.front());
            pieces.pop_front();
            changed.notify_all();
        }
        // Pieces are still taken after a refusal or a stop, only not fed; otherwise the queue
        // would stay full and the unpacking would never reach the checksum.
        if (!outcome.refusal && !stopped()) {
            outcome.refusal = failure_of([&] { reader.feed(piece); });
            if (outcome.refusal) on_refusal();
        }
    }
    unpacking.join();
    // The end of the dump is judged only if all of it was fed; after damage or a stop, a cut-off
    // statement would say nothing about the dump itself.
    if (!outcome.damage && !outcome.refusal && !stopped()) outcome.refusal = failure_of([&] { reader.finish(); });
    return outcome;
}

DumpSurvey survey_dump(const ZipReader& archive, const std::string& entry, const ReadingBounds& bounds,
                       const std::function<std::vector<std::string>(const std::string& table)>& practice_columns) {
    DumpSurvey survey;
    // The journal of a program that ran for decades is a few kilobytes.
    constexpr std::size_t journal_bound = std::size_t(16) << 20;
    DumpReader reader({.columns_of = practice_columns,
                       .kept_table = std::string(journal_table),
                       .keep =
                           [&](std::string_view statement) {
                               // With `>=` there is room for the line break added below, so the
                               // journal never grows past 16 MiB.
                               if (survey.journal.size() + statement.size() >= journal_bound)
                                   fail("soubor SQL v záloze obsahuje záznam migrací delší, než jaký program zapisuje");
                               survey.journal += statement;
                               survey.journal += '\n';
                           },
                       .kept_bound = journal_bound},
                      bounds.server_version, bounds.statement_bound);
    // Nothing stops this reading early, so the whole entry is unpacked even after a refusal.
    survey.stopped = read_dump(
        archive, entry, reader, [] { return false; }, [] {});
    survey.tables = reader.tables();
    // Each check runs only while there is no verdict, so the first one found is the one reported;
    // after a refusal the tables may be just those read so far.
    if (!survey.stopped.damage && !survey.stopped.refusal) survey.stopped.refusal = table_of_no_version(survey);
    if (!survey.stopped.damage && !survey.stopped.refusal) survey.stopped.refusal = without_program_tables(survey);
    return survey;
}

std::vector<std::string> practice_tables_not_in(const Db& db, const std::string& database, const DumpSurvey& survey) {
    const std::vector<std::string> held = db.all<std::string>(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = ? AND table_type = 'BASE TABLE'",
        database);
    // One statement asks each table the dump lacks whether it holds a row.
    std::vector<std::string> asked;
    for (const std::string& table : program_tables()) {
        // The journal and the mark of the data are the program's own, whatever a backup holds.
        if (table == journal_table || table == data_mark_table || survey.tables.contains(table)) continue;
        // A table missing from the database has to be left out, as naming it would make the whole
        // UNION fail.
        if (std::find(held.begin(), held.end(), table) == held.end()) continue;
        // Yields the table's own name if it holds at least one row and nothing if it is empty. The
        // parentheses tie each LIMIT to its own SELECT.
        asked.push_back(fmt::format("(SELECT {} FROM {}.{} LIMIT 1)", connection::sql_string_literal(table),
                                    backticked(database), backticked(table)));
    }
    // Without this, an empty text would be sent to the server as a query.
    if (asked.empty()) return {};
    auto emptied = db.all<std::string>(join(asked, " UNION ALL "));
    // UNION ALL promises no order, so the names are sorted for a stable result.
    std::sort(emptied.begin(), emptied.end());
    return emptied;
}

}  // namespace talvoran::backup
