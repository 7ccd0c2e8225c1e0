#include "features/backup/restore.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <iterator>
#include <map>
#include <optional>
#include <thread>

#include "core/database_url.h"
#include "core/dates.h"
#include "core/encodings.h"
#include "core/failure.h"
#include "core/plural.h"
#include "core/text.h"
#include "core/version.h"
#include "crypto/hashes.h"
#include "crypto/random.h"
#include "db/data_generation.h"
#include "db/error.h"
#include "db/named_lock.h"
#include "db/pool.h"
#include "db/start_notices.h"
#include "db/stored_secrets.h"
#include "db/temporary_space.h"
#include "features/backup/backup.h"
#include "features/backup/client_feed.h"
#include "features/backup/dump_reader.h"
#include "features/backup/dump_survey.h"
#include "features/backup/inspection.h"
#include "features/backup/server_causes.h"
#include "features/backup/zip_archive.h"
#include "features/connection/account.h"
#include "features/connection/connect.h"
#include "platform/files.h"
#include "platform/network.h"
#include "platform/process.h"
#include "records/reader.h"
#include "records/writer.h"
#include "schema/migration_catalogue.h"
#include "schema/schema.h"

namespace talvoran::backup {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view restore_failed = "Chyba při obnově databáze ze zálohy: ";
constexpr std::string_view unpacking_failed = "Nelze rozbalit ZIP soubor zálohy: ";
constexpr std::string_view left_unchanged = "Databáze zůstala beze změny.";
/// What a refusal that leaves the practice's data as they were tells beside its words, so that the page says so.
Refusal left_as_it_was(RefusalKind kind = RefusalKind::other) {
    return {.kind = kind, .fields = {{"dataUnchanged", "Databáze", std::nullopt}}};
}
template <class... Args>
[[noreturn]] void fail_unchanged(fmt::format_string<Args...> text, Args&&... args) {
    throw Failure(fmt::format(text, std::forward<Args>(args)...), left_as_it_was());
}

/// The same, of the kind that `cause` tells (an archive damaged, a file that the system refused), with its path.
template <class... Args>
[[noreturn]] void fail_unchanged_by(const std::exception& cause, fmt::format_string<Args...> text, Args&&... args) {
    const Refusal told = refusal_of(cause);
    Refusal refusal = left_as_it_was(told.kind);
    refusal.fields.insert(refusal.fields.end(), told.fields.begin(), told.fields.end());
    throw Failure(fmt::format(text, std::forward<Args>(args)...), std::move(refusal));
}

/// A cause, ended as a sentence, before what the restore adds.
std::string sentence(std::string cause) {
    if (!cause.ends_with('.')) cause += '.';
    return cause;
}

std::string backticked(std::string_view name) {
    return fmt::format("`{}`", replace_all(name, "`", "``"));
}

/// The client's own words on what failed: its ERROR lines, cut short, since a failed statement may be echoed whole.
std::string client_errors(const platform::Outcome& outcome) {
    constexpr std::size_t line_limit = 300;
    constexpr std::size_t lines_shown = 3;
    const std::string errors = bytes_to_text_lossy(outcome.errors);
    std::vector<std::string> shown;
    for (const std::string_view line : split(errors, '\n')) {
        const std::string_view error = trim_view(line);
        if (!error.starts_with("ERROR")) continue;
        shown.push_back(truncate_chars(error, line_limit));
        if (shown.size() == lines_shown) break;
    }
    if (shown.empty() && !is_blank(errors)) shown.push_back(truncate_chars(trim(errors), line_limit));
    if (shown.empty()) {
        shown.push_back(outcome.exit_code > 128
                            ? fmt::format("klient mariadb byl ukončen (signál {})", outcome.exit_code - 128)
                            : fmt::format("klient mariadb skončil s kódem {}", outcome.exit_code));
    }
    return join(shown, " ");
}

/// A step's failure as the refusal tells it. Where the server gives the cause, the refusal says in Czech what
/// happened and what to do, and the server's own words follow as the detail.
struct StepFailure {
    std::string cause;
    std::string advice = {};
    std::string detail = {};
    /// A connection to the server that broke off, which the page tells apart from the server's refusals.
    RefusalKind kind = RefusalKind::other;
};

/// `refused` says what happened where the server's error is a refusal of the statement itself.
StepFailure failure_from_server(unsigned code, std::string words, const std::vector<std::string>& temporary,
                                std::string_view refused = "databázový server příkaz obnovy odmítl") {
    const ServerCause known = server_cause(code, words, temporary);
    return {.cause = std::string(known.advice.empty() ? refused : known.said),
            .advice = std::string(known.advice),
            .detail = std::move(words),
            .kind = DbError::cuts_connection(code) ? RefusalKind::no_connection : RefusalKind::other};
}

/// The loading client's failure: the server's words that it passes on, or its own.
StepFailure client_failure(const platform::Outcome& outcome, const std::vector<std::string>& temporary) {
    const std::string errors = client_errors(outcome);
    const auto code = client_error_code(errors);
    if (!code) return {errors};
    return failure_from_server(*code, errors, temporary, "databázový server odmítl příkaz souboru SQL v záloze");
}

/// A step's failure that is told already.
class StepRefused : public Failure {
public:
    explicit StepRefused(StepFailure told) : Failure(told.cause), told_(std::move(told)) {}
    const StepFailure& told() const { return told_; }

private:
    StepFailure told_;
};

/// `temporary` are the server's temporary folders, so that a full one is told as such.
template <class Step>
std::optional<StepFailure> step_failure(const std::vector<std::string>& temporary, Step&& step) {
    try {
        std::forward<Step>(step)();
        return std::nullopt;
    } catch (const StepRefused& refused) {
        return refused.told();
    } catch (const DbError& error) {
        if (error.code() == 0) return StepFailure{.cause = error.what()};
        return failure_from_server(error.code(), error.server_words(), temporary);
    } catch (const std::runtime_error& cause) {
        return StepFailure{.cause = cause.what(),
                           .kind = refusal_of(cause).kind == RefusalKind::no_connection ? RefusalKind::no_connection
                                                                                        : RefusalKind::other};
    }
}

/// How the loading client commits what it runs.
enum class Commits {
    /// Each statement on its own.
    each_statement,
    /// Only where the text's statements on tables commit (the dump's locking and unlocking of its tables, the
    /// switching of their keys) and where the text itself says so: a table's rows go in one transaction, which the
    /// server writes into the empty table in one pass and logs once, as a bare client's statements each alone do
    /// not. A text that ends without saying so has its last rows undone.
    as_the_text_says,
};

/// The client that runs the program's text in `database` until its first failing statement. It reads no file and
/// runs no program, and dies with the thread that waits for it; the session is set here, and the dump cannot change
/// it, since none of the dump's settings is sent.
platform::Program loading_client(const ClientLogin& login, const fs::path& client, const std::string& database,
                                 std::string_view longest_line = "1G", Commits commits = Commits::each_statement) {
    // `login` is the loader's, whose rights end at the database that it loads into.
    platform::Program load{
        .path = client,
        .arguments = {"--no-defaults", "--host=" + address_of_host(login.host), fmt::format("--port={}", login.port),
                      "--user=" + login.user, "--default-character-set=utf8mb4",
                      // Its line buffer ends here: longer than any statement that the server takes, none is cut.
                      fmt::format("--max-allowed-packet={}", longest_line), "--sandbox", "--binary-mode",
                      "--local-infile=0",
                      fmt::format("--init-command=SET FOREIGN_KEY_CHECKS = 0, UNIQUE_CHECKS = 0, "
                                  "SESSION sql_mode = 'NO_AUTO_VALUE_ON_ZERO', time_zone = '+00:00', autocommit = {}",
                                  commits == Commits::each_statement ? 1 : 0),
                      "--", database},
        .streams_input = true,
        .ends_with_starter = true};
    if (!login.password.empty()) load.environment["MYSQL_PWD"] = login.password;
    return load;
}

/// The databases beside the practice's own that a restore works in: the dump is loaded into the first, and the
/// practice's tables are swapped with it, leaving the earlier ones in the second.
struct RestoreDatabases {
    std::string loaded;
    std::string earlier;
};

/// A practice's name as the names beside it begin: a name has at most 64 characters, and one cut short ends with a
/// hash of the whole, so that no two practices share it.
std::string side_base(const std::string& database, std::size_t kept) {
    return truncate_chars(database, kept) == database
               ? database
               : truncate_chars(database, kept - 9) + "_" + encode_hex(sha256(database)).substr(0, 8);
}

constexpr std::string_view loaded_infix = "__obnova_";
constexpr std::string_view earlier_infix = "__pred_obnovou_";
/// Of the restore's token, which ends each of its names.
constexpr std::size_t name_token_size = 8;

/// Each restore's names are its own: the server's recovery after a crash replays the renames of table files that it
/// logged, and cannot replay one onto a file name that a later restore made again, so that it would not start.
RestoreDatabases restore_databases(const std::string& database, std::string_view token) {
    const std::string base = side_base(database, 40);
    const std::string own(token.substr(0, name_token_size));
    return {base + std::string(loaded_infix) + own, base + std::string(earlier_infix) + own};
}

/// The names that every restore of an earlier version took alike, which one killed then may have left.
RestoreDatabases shared_restore_databases(const std::string& database) {
    const std::string base = side_base(database, 44);
    return {base + "__obnova", base + "__pred_obnovou"};
}

/// A name's pattern of LIKE, its wildcards meant literally.
std::string literal_pattern(std::string_view name) {
    std::string escaped;
    for (const char c : name) {
        if (c == '_' || c == '%' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

/// Whether `name` is the practice's side name of some restore: the base, the infix and a token of lowercase hex.
bool is_side_name(std::string_view name, std::string_view begins) {
    if (!name.starts_with(begins) || name.size() != begins.size() + name_token_size) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(begins.size()), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

/// The databases beside the practice that a restore may have made, of any restore: the copies of the earlier data
/// first, then those that the backups were loaded into.
std::vector<std::string> side_names_on_server(const Db& db, const std::string& database) {
    const std::string base = side_base(database, 40);
    const RestoreDatabases shared = shared_restore_databases(database);
    const auto found = db.all<std::string>(
        "SELECT schema_name FROM information_schema.schemata WHERE schema_name LIKE ? OR schema_name LIKE ? OR "
        "schema_name IN (?, ?) ORDER BY schema_name",
        literal_pattern(base + std::string(earlier_infix)) + "%",
        literal_pattern(base + std::string(loaded_infix)) + "%", shared.loaded, shared.earlier);
    std::vector<std::string> names;
    for (const std::string_view infix : {earlier_infix, loaded_infix}) {
        const std::string begins = base + std::string(infix);
        const std::string& old = infix == earlier_infix ? shared.earlier : shared.loaded;
        for (const std::string& name : found) {
            if (name == old || is_side_name(name, begins)) names.push_back(name);
        }
    }
    return names;
}

/// The table by which a database beside the practice says that a restore made it: made first and dropped last, so
/// that whoever finds the database at any point of its drop, this start, another station or the next restore, knows
/// it. Its one row says whose restore it was and what the practice's data mark is once the backup's data are in.
constexpr std::string_view mark_table = "znacka_obnovy";

/// The server's error where it dropped a database's tables and could not remove its folder.
constexpr unsigned folder_not_removed = 1010;
/// The mark's token in a database whose folder the server could not remove: restores pass it over.
constexpr std::string_view abandoned_token = "opustena";
/// The comment that says the same where the mark's table cannot be made: a server killed as it dropped the database
/// left the mark's own file there, which it no longer knows. Not a restore's comment: restores pass it over too.
constexpr std::string_view abandoned_comment = "talvoran opustena";
/// The server's error where it cannot make a table; the mark's, plain as it is, only where a file stands in its way.
constexpr unsigned table_not_made = 1005;

/// The mark's token in a database whose tables a restore dropped and whose folder stays until the server's log has no
/// rename of a table's file into it left to replay: a server that crashed before its next checkpoint would otherwise
/// replay a rename of a file that went there and back into a folder that is no longer there, and not start.
constexpr std::string_view emptied_token = "vyprazdnena";

/// Where the server's log stands now and where its last checkpoint: what a crash replays lies between.
struct LogPositions {
    std::uint64_t current = 0;
    std::uint64_t checkpoint = 0;
};

std::optional<LogPositions> log_positions(const Db& db) {
    LogPositions positions;
    int found = 0;
    for (const auto& [name, value] : db.all<std::tuple<std::string, std::string>>(
             "SELECT UPPER(variable_name), variable_value FROM information_schema.global_status WHERE variable_name "
             "IN ('INNODB_LSN_CURRENT', 'INNODB_LSN_LAST_CHECKPOINT')")) {
        std::uint64_t number = 0;
        if (std::from_chars(value.data(), value.data() + value.size(), number).ec != std::errc{}) continue;
        (name == "INNODB_LSN_CURRENT" ? positions.current : positions.checkpoint) = number;
        ++found;
    }
    if (found != 2) return std::nullopt;
    return positions;
}

/// Whether a crash of the server now would replay nothing that it logged up to `position`. A log begun anew, behind
/// it, holds nothing of it either; a server that does not tell its log is taken at its word that nothing waits.
bool log_replays_nothing_before(const std::optional<LogPositions>& log, std::uint64_t position) {
    return !log || log->checkpoint >= position || log->current < position;
}

/// How a database beside the practice goes once its tables are dropped.
enum class FolderGoes {
    /// With them: no file of its went anywhere and back.
    now,
    /// Once the server's checkpoint is past this moment, where a file of its may have gone there and back.
    once_replayed,
};

/// A database beside the practice that the server emptied and could not remove, since a server killed while it
/// dropped tables left files in its folder that it does not know.
class FolderLeft : public Failure {
public:
    using Failure::Failure;
};

struct RestoreMark {
    /// The practice's database, whose restore it was.
    std::string practice;
    std::string token;
    std::string computer;
    std::string zip_path;
    std::string started_at_cz;
    /// The data mark of the backup's data: the practice has it once they were swapped in.
    std::string generation;
};

/// The program's tables and the administrator's, without the restore's mark.
std::vector<std::string> tables_of(const Db& db, const std::string& database) {
    return db.all<std::string>(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = ? AND table_name <> ? "
        "AND table_type IN ('BASE TABLE', 'SEQUENCE', 'SYSTEM VERSIONED') ORDER BY table_name",
        database, mark_table);
}

bool contains_name(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

/// The comment that a database made by a restore carries from its first moment, before its mark is made.
std::string made_by_restore(const std::string& token) {
    return "talvoran obnova " + token;
}

std::optional<std::string> comment_of_database(const Db& db, const std::string& database) {
    return db.first<std::string>("SELECT schema_comment FROM information_schema.schemata WHERE schema_name = ?",
                                 database);
}

/// Makes the mark's table in `database` where it is not. `comment`, where given, says who made the database.
void create_mark_table(const Db& db, const std::string& database, std::string_view comment = {}) {
    db.execute(fmt::format(
        "CREATE TABLE IF NOT EXISTS {}.{} (id TINYINT UNSIGNED NOT NULL PRIMARY KEY, praxe VARCHAR(64) NOT NULL, token "
        "VARCHAR(64) NOT NULL, stanice VARCHAR(255) NOT NULL, soubor TEXT NOT NULL, zahajena VARCHAR(32) NOT NULL, "
        "generace CHAR(36) NOT NULL){}",
        backticked(database), backticked(mark_table),
        comment.empty() ? "" : " COMMENT " + connection::sql_string_literal(std::string(comment))));
}

void create_restore_database(const Db& db, const std::string& database, const std::string& created,
                             const RestoreMark& mark) {
    db.execute(fmt::format("CREATE DATABASE {}{} COMMENT {}", backticked(database), created,
                           connection::sql_string_literal(made_by_restore(mark.token))));
    const std::string table = backticked(database) + "." + backticked(mark_table);
    create_mark_table(db, database, "Databázi vytvořila obnova ze zálohy; program ji odstraní");
    db.execute("INSERT INTO " + table + " VALUES (1, ?, ?, ?, ?, ?, ?)", mark.practice, mark.token, mark.computer,
               mark.zip_path, mark.started_at_cz, mark.generation);
}

/// A database of one of the restore's names, as the server holds it.
struct SideDatabase {
    enum class Kind { absent, restores, others };
    std::string name;
    Kind kind = Kind::absent;
    /// Gone only at the very end of its drop, or not yet made at the very beginning.
    std::optional<RestoreMark> mark;
    /// Of the practice's restores, emptied, its folder waiting for the server's checkpoint.
    bool emptied = false;
};

SideDatabase side_database(const Db& db, const std::string& practice, const std::string& name) {
    using Kind = SideDatabase::Kind;
    const auto comment = comment_of_database(db, name);
    if (!comment) return {name, Kind::absent, {}};
    if (db.exists("SELECT 1 FROM information_schema.tables WHERE table_schema = ? AND table_name = ?", name,
                  mark_table)) {
        std::optional<std::tuple<std::string, std::string, std::string, std::string, std::string, std::string>> row;
        try {
            row = db.first<std::tuple<std::string, std::string, std::string, std::string, std::string, std::string>>(
                fmt::format("SELECT praxe, token, stanice, soubor, zahajena, generace FROM {}.{} WHERE id = 1",
                            backticked(name), backticked(mark_table)));
        } catch (const DbError& error) {
            // Dropped meanwhile, by the restore that made it.
            if (!error.is_missing_table_or_column()) throw;
            if (!comment_of_database(db, name)) return {name, Kind::absent, {}};
            return {name, Kind::restores, {}};
        }
        if (!row) return {name, Kind::restores, {}};
        const auto& [owner, token, computer, zip_path, started, generation] = *row;
        // One that a restore emptied waits for the server's log alone.
        if (owner == practice && token == emptied_token) return {name, Kind::others, {}, true};
        // Another practice's, whose name is cut short to the same; or one whose folder the server could not remove,
        // which holds nothing of anyone's now.
        if (owner != practice || token == abandoned_token) return {name, Kind::others, {}};
        return {name, Kind::restores, RestoreMark{owner, token, computer, zip_path, started, generation}};
    }
    if (comment->starts_with(made_by_restore(""))) return {name, Kind::restores, {}};
    // The server loses the comment first when it drops a database: one that holds nothing and says nothing is what
    // a drop that died at its end left, and no one's data.
    const bool holds_nothing =
        comment->empty() &&
        !db.exists(
            "SELECT 1 FROM information_schema.tables WHERE table_schema = ? UNION ALL SELECT 1 FROM "
            "information_schema.routines WHERE routine_schema = ? UNION ALL SELECT 1 FROM "
            "information_schema.events WHERE event_schema = ?",
            name, name, name);
    return {name, holds_nothing ? Kind::restores : Kind::others, {}};
}

/// Marks `database` as no restore's, so that no start finishes it again, nor tells it again: by its mark, or by its
/// comment where the mark's table cannot be made.
void mark_abandoned(const Db& db, const std::string& database) {
    const auto by_mark = failure_of([&] {
        create_mark_table(db, database);
        db.execute(fmt::format("REPLACE INTO {}.{} VALUES (1, '', ?, '', '', '', '')", backticked(database),
                               backticked(mark_table)),
                   std::string(abandoned_token));
    });
    if (by_mark) {
        failure_of([&] {
            db.execute(fmt::format("ALTER DATABASE {} COMMENT {}", backticked(database),
                                   connection::sql_string_literal(std::string(abandoned_comment))));
        });
    }
}

[[noreturn]] void tell_folder_left(const Db& db, const std::string& database, const DbError& error) {
    mark_abandoned(db, database);
    throw FolderLeft(fmt::format(
        "Databázový server vyprázdnil pracovní databázi nedokončené obnovy {}, ale nemohl odstranit její složku, "
        "ve které po svém pádu ponechal soubory, které nezná; data databáze se tím nezměnila a program databázi "
        "dál nepoužívá, její složku může odstranit správce serveru. Podrobnosti: {}",
        backticked(database), error.what()));
}

/// Every table but the mark first, then the database with it: a drop cut short at any point leaves it marked.
void drop_tables_and_database(const Db& db, const std::string& practice, const std::string& database, FolderGoes goes) {
    std::vector<std::string> tables;
    for (const std::string& table : tables_of(db, database))
        tables.push_back(backticked(database) + "." + backticked(table));
    if (!tables.empty()) db.execute("DROP TABLE IF EXISTS " + join(tables, ", "));
    if (goes == FolderGoes::once_replayed) {
        const auto log = log_positions(db);
        if (log && !log_replays_nothing_before(log, log->current)) {
            // Its mark says so, with the moment that the checkpoint must pass; a start or a restore drops it then.
            try {
                create_mark_table(db, database);
            } catch (const DbError& error) {
                // The mark's own file, which a server killed in the database's drop left and no longer knows: the
                // folder cannot go either, and no table of its moves anywhere again.
                if (error.code() != table_not_made) throw;
                tell_folder_left(db, database, error);
            }
            db.execute(fmt::format("REPLACE INTO {}.{} VALUES (1, ?, ?, '', ?, '', '')", backticked(database),
                                   backticked(mark_table)),
                       practice, std::string(emptied_token), std::to_string(log->current));
            return;
        }
    }
    try {
        db.execute("DROP DATABASE IF EXISTS " + backticked(database));
    } catch (const DbError& error) {
        if (error.code() != folder_not_removed) throw;
        tell_folder_left(db, database, error);
    }
}

void drop_side_database(const Db& db, const std::string& practice, const std::string& database, FolderGoes goes) {
    // Keys between its tables would hold the drop; the connection's own checks come back after it.
    const auto checks = db.one<std::int64_t>("SELECT @@SESSION.foreign_key_checks");
    db.execute("SET SESSION FOREIGN_KEY_CHECKS = 0");
    std::exception_ptr dropped;
    try {
        drop_tables_and_database(db, practice, database, goes);
    } catch (const std::runtime_error&) {
        dropped = std::current_exception();
    }
    db.execute(fmt::format("SET SESSION FOREIGN_KEY_CHECKS = {}", checks));
    if (dropped) std::rethrow_exception(dropped);
}

/// Drops each database of the practice's restores that waited, emptied, for the server's checkpoint, once it is past.
/// Gives what is to be told of a folder that the server could not remove, or "".
std::string drop_emptied_side_databases(const Db& db, const std::string& practice) {
    std::string folder_left;
    std::optional<std::optional<LogPositions>> log;
    for (const std::string& database : side_names_on_server(db, practice)) {
        std::optional<std::tuple<std::string, std::string, std::string>> mark;
        try {
            mark = db.first<std::tuple<std::string, std::string, std::string>>(fmt::format(
                "SELECT praxe, token, soubor FROM {}.{} WHERE id = 1", backticked(database), backticked(mark_table)));
        } catch (const DbError& error) {
            if (!error.is_missing_table_or_column()) throw;
        }
        if (!mark || std::get<0>(*mark) != practice || std::get<1>(*mark) != emptied_token) continue;
        const std::string& emptied_at = std::get<2>(*mark);
        std::uint64_t position = 0;
        if (std::from_chars(emptied_at.data(), emptied_at.data() + emptied_at.size(), position).ec != std::errc{})
            continue;
        if (!log) log = log_positions(db);
        if (!log_replays_nothing_before(*log, position)) continue;
        try {
            drop_tables_and_database(db, practice, database, FolderGoes::now);
        } catch (const FolderLeft& left_there) {
            folder_left = left_there.what();
        }
    }
    return folder_left;
}

/// A database of the restore's names that no restore made is another's, perhaps another practice's: it stays.
void refuse_databases_of_others(const Db& db, const std::string& practice, const RestoreDatabases& names) {
    for (const std::string& database : {names.loaded, names.earlier}) {
        if (side_database(db, practice, database).kind == SideDatabase::Kind::absent) continue;
        fail(
            "na serveru už je databáze {}, kterou obnova nevytvořila (může patřit jiné praxi), a obnova "
            "potřebuje její název pro svou pracovní databázi; databázi přejmenujte nebo ji odstraňte, je-li "
            "opravdu zbytečná",
            backticked(database));
    }
}

/// `RENAME TABLE` of each of `tables` from one database to the same name in another, one statement.
std::string moves_of(const std::vector<std::string>& tables, const std::string& from, const std::string& to) {
    std::vector<std::string> moves;
    for (const std::string& table : tables)
        moves.push_back(fmt::format("{0}.{1} TO {2}.{1}", backticked(from), backticked(table), backticked(to)));
    return "RENAME TABLE " + join(moves, ", ");
}

/// A swap whose first rename took the practice's tables away and whose second, which brings the backup's, was
/// neither done nor undone: the next start finishes it.
class SwapCutShort : public Failure {
public:
    using Failure::Failure;
};

/// The practice's program tables, which the backup's replace.
std::vector<std::string> replaced_tables(const Db& db, const std::string& database, const std::string& loaded) {
    const std::vector<std::string> restored = tables_of(db, loaded);
    std::vector<std::string> replaced;
    // A table of the administrator's own stays where it is.
    for (const std::string& table : tables_of(db, database)) {
        if (contains_name(restored, table)) replaced.push_back(table);
    }
    return replaced;
}

/// Whether a swap took the practice's tables into `earlier` and has yet to bring those of `loaded`: before the swap
/// the copy of the earlier data holds nothing but its mark, and after it the backup's database holds nothing else.
bool swap_cut_short(const Db& db, const std::string& earlier, const std::string& loaded) {
    return !tables_of(db, earlier).empty() && !tables_of(db, loaded).empty();
}

/// Brings the backup's tables into the practice where a swap took the practice's own out and no more. A table of
/// those that the practice has meanwhile is one that a station made (its upkeep makes the tables that it misses,
/// its login the data mark's): it goes, as the program makes it again.
void bring_waiting_tables(const Db& db, const std::string& practice, const std::string& loaded) {
    const std::vector<std::string> waiting = tables_of(db, loaded);
    const std::vector<std::string> practice_tables = tables_of(db, practice);
    std::vector<std::string> made_meanwhile;
    for (const std::string& table : waiting) {
        if (contains_name(practice_tables, table))
            made_meanwhile.push_back(backticked(practice) + "." + backticked(table));
    }
    const auto checks = db.one<std::int64_t>("SELECT @@SESSION.foreign_key_checks");
    db.execute("SET SESSION FOREIGN_KEY_CHECKS = 0");
    const auto failed = failure_of([&] {
        if (!made_meanwhile.empty()) db.execute("DROP TABLE " + join(made_meanwhile, ", "));
        if (!waiting.empty()) db.execute(moves_of(waiting, loaded, practice));
    });
    db.execute(fmt::format("SET SESSION FOREIGN_KEY_CHECKS = {}", checks));
    if (failed) fail("{}", *failed);
}

/// The databases, the copy of the earlier data and the one that the backup was loaded into, of each swap of the
/// practice that a server killed between its two renames left.
std::vector<std::pair<std::string, std::string>> cut_short_swaps(const Db& db, const std::string& practice) {
    const std::string base = side_base(practice, 40);
    const std::string earlier_begins = base + std::string(earlier_infix);
    std::vector<std::pair<std::string, std::string>> cut;
    for (const std::string& earlier : side_names_on_server(db, practice)) {
        if (!is_side_name(earlier, earlier_begins)) continue;
        std::string loaded = base + std::string(loaded_infix) + earlier.substr(earlier_begins.size());
        if (!swap_cut_short(db, earlier, loaded)) continue;
        if (side_database(db, practice, loaded).kind != SideDatabase::Kind::restores ||
            side_database(db, practice, earlier).kind != SideDatabase::Kind::restores)
            continue;
        cut.emplace_back(earlier, std::move(loaded));
    }
    return cut;
}

/// Finishes each swap of the practice that a server killed between its two renames left. For the holder of
/// `whole_database_lock`.
void finish_cut_short_swaps(const Db& db, const std::string& practice) {
    for (const auto& [earlier, loaded] : cut_short_swaps(db, practice)) bring_waiting_tables(db, practice, loaded);
}

/// The practice's tables go beside it, and then the backup's come in: two renames, neither of which takes a name
/// that it frees. The server's recovery of one rename that freed and took the same names could leave it refusing to
/// start after a second crash; each of these it replays alone. They go as one compound statement, which the server
/// carries out to its end when the program dies meanwhile, so that no dead program leaves the practice without its
/// tables; the second refused, the first is undone and the server's error comes back. Only a server killed between
/// the two leaves the practice's tables beside it, and the next start or restore finishes the swap.
void swap_tables(const Db& db, const std::string& database, const RestoreDatabases& names) {
    const std::vector<std::string> restored = tables_of(db, names.loaded);
    const std::vector<std::string> replaced = replaced_tables(db, database, names.loaded);
    if (restored.empty()) return;
    if (replaced.empty()) {
        db.execute(moves_of(restored, names.loaded, database));
        return;
    }
    try {
        // The first rename waits for a long report without a place in the table's queue, where it would hold up
        // every station's read of the practice's data until the report ends: it is tried again until the session's
        // lock wait is over. A sleep cut short is the statement killed.
        db.execute(fmt::format(
            "BEGIN NOT ATOMIC DECLARE moved_out BOOL DEFAULT FALSE; DECLARE since DATETIME(6) DEFAULT SYSDATE(6); "
            "DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN IF moved_out THEN {}; END IF; RESIGNAL; END; "
            "WHILE NOT moved_out DO BEGIN DECLARE EXIT HANDLER FOR 1205 BEGIN "
            "IF SYSDATE(6) > since + INTERVAL @@SESSION.lock_wait_timeout SECOND THEN RESIGNAL; END IF; "
            "IF SLEEP(0.05) THEN SIGNAL SQLSTATE '70100' SET MYSQL_ERRNO = 1317, MESSAGE_TEXT = 'Query execution was "
            "interrupted'; END IF; END; SET STATEMENT lock_wait_timeout = 0 FOR {}; SET moved_out = TRUE; END; "
            "END WHILE; {}; END",
            moves_of(replaced, names.earlier, database), moves_of(replaced, database, names.earlier),
            moves_of(restored, names.loaded, database)));
    } catch (const DbError& error) {
        if (error.is_connection_lost() || !swap_cut_short(db, names.earlier, names.loaded)) throw;
        // Refused, and its undoing refused too: the practice's tables come back, or else the backup's go in.
        if (!failure_of([&] { db.execute(moves_of(replaced, names.earlier, database)); })) throw;
        if (const auto forward = failure_of([&] { bring_waiting_tables(db, database, names.loaded); }))
            throw SwapCutShort(fmt::format("{}; {}", error.what(), *forward));
    }
}

/// A table of the administrator's own stays through a restore; a key of its that points at a table of the program's
/// would follow the practice's old table away and point at nothing.
void refuse_keys_into_program_tables(const Db& db, const std::string& database, const std::string& loaded) {
    const std::vector<std::string> program = tables_of(db, loaded);
    for (const auto& [table, key, referenced] : db.all<std::tuple<std::string, std::string, std::string>>(
             "SELECT table_name, constraint_name, referenced_table_name FROM "
             "information_schema.referential_constraints "
             "WHERE constraint_schema = ? AND unique_constraint_schema = ? ORDER BY table_name, constraint_name",
             database, database)) {
        if (contains_name(program, table) || !contains_name(program, referenced)) continue;
        fail(
            "tabulka {}, kterou program nezakládá, odkazuje cizím klíčem {} na tabulku programu {}; obnova by tabulku "
            "programu nahradila a klíč by odkazoval do prázdna. Klíč odstraňte (ALTER TABLE {} DROP FOREIGN KEY {}) "
            "a obnovu spusťte znovu",
            backticked(table), backticked(key), backticked(referenced), backticked(table), backticked(key));
    }
}

/// The administrator's views, routines and events stay where they are, as the administrator's tables do: no dump
/// brings any, since the reader refuses them. A trigger of the administrator's on a table of the program's could not
/// follow the table, which the restore replaces.
void refuse_triggers_on_program_tables(const Db& db, const std::string& database, const std::string& loaded) {
    const std::vector<std::string> program = tables_of(db, loaded);
    for (const auto& [trigger, table] : db.all<std::tuple<std::string, std::string>>(
             "SELECT trigger_name, event_object_table FROM information_schema.triggers WHERE trigger_schema = ? "
             "ORDER BY event_object_table, trigger_name",
             database)) {
        if (!contains_name(program, table)) continue;
        fail(
            "tabulka programu {} má spouštěč {}, který program nezakládá; obnova tabulku nahrazuje a spouštěč by s ní "
            "nezůstal. Spouštěč uschovejte a odstraňte (DROP TRIGGER {}) a obnovu spusťte znovu",
            backticked(table), backticked(trigger), backticked(trigger));
    }
}

/// What a dump needs in the database that it is loaded into.
constexpr std::array loading_rights = {"SELECT",
                                       "INSERT",
                                       "UPDATE",
                                       "DELETE",
                                       "CREATE",
                                       "DROP",
                                       "ALTER",
                                       "INDEX",
                                       "REFERENCES",
                                       "LOCK TABLES",
                                       "CREATE TEMPORARY TABLES"};

/// A database's name as a grant takes it, its wildcards meant literally.
std::string granted_database(std::string_view name) {
    return backticked(literal_pattern(name));
}

/// Whether a grant's database pattern covers `name`: "_" stands for any one character, "%" for any run of them, "\"
/// takes the next as it is.
bool pattern_covers(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern.front() == '%') {
        for (std::size_t skipped = 0; skipped <= name.size(); ++skipped) {
            if (pattern_covers(pattern.substr(1), name.substr(skipped))) return true;
        }
        return false;
    }
    if (name.empty()) return false;
    if (pattern.front() == '\\' && pattern.size() > 1) {
        return pattern[1] == name.front() && pattern_covers(pattern.substr(2), name.substr(1));
    }
    return (pattern.front() == '_' || pattern.front() == name.front()) &&
           pattern_covers(pattern.substr(1), name.substr(1));
}

bool is_access_denied(const DbError& error) {
    // No right to the database, to a table, to the statement; no account could be made.
    for (const unsigned code : {1044u, 1045u, 1142u, 1227u, 1396u, 1410u}) {
        if (error.code() == code) return true;
    }
    return false;
}

/// The account that the restore makes for loading: named after the database, so that one left by a killed restore
/// is the one that the next removes, and at the host from which the server sees this computer.
std::string loading_user(const std::string& database) {
    return "talvoran_obnova_" + encode_hex(sha256(database)).substr(0, 8);
}

std::string loading_account(const Db& db, const std::string& database) {
    const std::string user = loading_user(database);
    const std::string host = db.one<std::string>("SELECT SUBSTRING_INDEX(USER(), '@', -1)");
    return connection::sql_string_literal(user) + "@" + connection::sql_string_literal(host);
}

void drop_loading_account(const Db& db, const std::string& database) {
    failure_of([&] { db.execute("DROP USER IF EXISTS " + loading_account(db, database)); });
}

/// Who loads the dump, with rights that end at the database that it is loaded into.
struct Loader {
    ClientLogin login;
    /// Whether the account was made for this restore, and goes with it.
    bool made = false;
};

/// An account of the restore's own, with rights on the database that the dump is loaded into alone; nothing when
/// the program's account may not make one.
std::optional<Loader> made_loader(const Db& db, const ClientLogin& login, const RestoreDatabases& names) {
    const std::string account = loading_account(db, login.database);
    // Letters of each kind and a sign, for a server that checks how strong a password is.
    const std::string password = encode_hex(random_bytes(16)) + "Aa-";
    try {
        db.execute("DROP USER IF EXISTS " + account);
        db.execute(fmt::format("CREATE USER {} IDENTIFIED BY {}", account, connection::sql_string_literal(password)));
        db.execute(fmt::format("GRANT {} ON {}.* TO {}", fmt::join(loading_rights, ", "),
                               granted_database(names.loaded), account));
    } catch (const DbError& error) {
        drop_loading_account(db, login.database);
        if (!is_access_denied(error)) throw;
        return std::nullopt;
    }
    ClientLogin loader = login;
    loader.user = loading_user(login.database);
    loader.password = password;
    return Loader{.login = loader, .made = true};
}

/// Where the program's account may make no account, it loads itself: when its rights end at the practice's
/// database and the two beside it, and cover what the restore does there. Otherwise the refusal says in Czech what
/// it holds beyond them or lacks, and how to mend that; nothing has changed yet.
Loader own_loader(const Db& db, const ClientLogin& login, const RestoreDatabases& names) {
    const auto [user, host] = db.one<std::tuple<std::string, std::string>>(
        "SELECT SUBSTRING_INDEX(CURRENT_USER(), '@', 1), SUBSTRING_INDEX(CURRENT_USER(), '@', -1)");
    const std::string account = connection::sql_string_literal(user) + "@" + connection::sql_string_literal(host);
    const std::string grantee = fmt::format("'{}'@'{}'", user, host);
    const std::vector<std::string> databases = {login.database, names.loaded, names.earlier};
    // Each restore names the databases beside the practice anew: the rights on them are granted by their pattern.
    const std::string base = side_base(login.database, 40);
    const std::vector<std::string> granted = {literal_pattern(login.database),
                                              literal_pattern(base + std::string(loaded_infix)) + "%",
                                              literal_pattern(base + std::string(earlier_infix)) + "%"};
    const auto is_ours = [&](const std::string& database) {
        return std::any_of(granted.begin(), granted.end(),
                           [&](const std::string& pattern) { return pattern_covers(pattern, database); });
    };

    std::vector<std::string> beyond;
    for (const auto& right :
         db.all<std::string>("SELECT PRIVILEGE_TYPE FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = ? AND "
                             "PRIVILEGE_TYPE <> 'USAGE' ORDER BY PRIVILEGE_TYPE",
                             grantee)) {
        beyond.push_back(right + " ON *.*");
    }
    for (const auto& role : db.all<std::string>(
             "SELECT DISTINCT ROLE_NAME FROM information_schema.APPLICABLE_ROLES WHERE GRANTEE = ?", grantee)) {
        beyond.push_back("role " + role);
    }
    std::vector<std::vector<std::string>> held(databases.size());
    for (const auto& [pattern, right, grantable] : db.all<std::tuple<std::string, std::string, std::string>>(
             "SELECT TABLE_SCHEMA, PRIVILEGE_TYPE, IS_GRANTABLE FROM information_schema.SCHEMA_PRIVILEGES "
             "WHERE GRANTEE = ?",
             grantee)) {
        bool covers_ours = false;
        for (std::size_t i = 0; i < databases.size(); ++i) {
            if (pattern_covers(pattern, databases[i])) {
                covers_ours = true;
                held[i].push_back(right);
            }
        }
        // A pattern with "%" covers other practices' databases too, but for those of the practice's restores.
        const bool side_pattern = std::find(granted.begin() + 1, granted.end(), pattern) != granted.end();
        if (!covers_ours || (!side_pattern && contains(replace_all(pattern, "\\%", ""), "%")))
            beyond.push_back(right + " ON `" + pattern + "`.*");
        if (grantable == "YES") beyond.push_back("GRANT OPTION ON `" + pattern + "`.*");
    }
    for (const auto& database :
         db.all<std::string>("SELECT TABLE_SCHEMA FROM information_schema.TABLE_PRIVILEGES WHERE GRANTEE = ? UNION "
                             "SELECT TABLE_SCHEMA FROM information_schema.COLUMN_PRIVILEGES WHERE GRANTEE = ?",
                             grantee, grantee)) {
        if (!is_ours(database)) beyond.push_back("práva na tabulky databáze `" + database + "`");
    }
    std::sort(beyond.begin(), beyond.end());
    beyond.erase(std::unique(beyond.begin(), beyond.end()), beyond.end());
    if (!beyond.empty()) {
        fail_unchanged(
            "účet {} má práva i mimo databázi praxe ({}) a nemůže vytvořit dočasný účet s právy jen na databázi, "
            "do které se záloha načítá. Záloha z cizího zdroje by se s nimi dostala mimo praxi. Odeberte účtu tato "
            "práva, nebo obnovu spusťte pod účtem programu. {}",
            account, join(beyond, ", "), left_unchanged);
    }

    std::vector<std::string> lacking;
    std::vector<std::string> grants;
    for (std::size_t i = 0; i < databases.size(); ++i) {
        std::vector<std::string> missing;
        for (const char* right : loading_rights) {
            if (std::find(held[i].begin(), held[i].end(), right) == held[i].end()) missing.emplace_back(right);
        }
        if (missing.empty()) continue;
        // The practice's database by its name, those beside it by the pattern that the grant gives.
        const std::string shown = backticked(i == 0 ? databases[i] : granted[i]);
        lacking.push_back(missing.size() == loading_rights.size()
                              ? fmt::format("všechna práva na {}", shown)
                              : fmt::format("práva {} na {}", join(missing, ", "), shown));
        grants.push_back(fmt::format("GRANT ALL PRIVILEGES ON {}.* TO {};", backticked(granted[i]), account));
    }
    if (!lacking.empty()) {
        fail_unchanged(
            "účet {} nemá práva na databáze, do kterých obnova zálohu nejprve načte, aby se databáze praxe změnila "
            "celá, nebo vůbec: chybí mu {}. Správce databázového serveru je přidá příkazy: {} {}",
            account, join(lacking, " a "), join(grants, " "), left_unchanged);
    }
    return Loader{.login = login, .made = false};
}

Db connection_to(const ClientLogin& login) {
    return Pool::open({login.host, login.port, login.user, login.password, login.database},
                      {.connections = 1, .wait = 10s, .several_a_query = false})
        ->acquire();
}

Db restore_connection(const ClientLogin& login) {
    return on_failure(restore_failed, [&] { return connection_to(login); });
}

/// The schema version that the dump's rows were written at, and whether its journal told it.
struct DumpVersion {
    unsigned version = newest_schema_version;
    bool told = false;
};

/// The dump's journal as the server reads it: its statements go into a temporary journal of the client's session,
/// which stands in for the database's own, so that they change nothing of it, and the server says the newest
/// version. The client stops at its first failing statement.
struct JournalReading {
    platform::Outcome outcome;
    bool succeeded = false;
    std::optional<std::int64_t> newest;
};

JournalReading read_journal(platform::Program reading, const std::string& journal) {
    reading.arguments.insert(reading.arguments.end() - 2, {"--batch", "--skip-column-names"});
    std::string text =
        replace_all(migration_journal_definition(), "CREATE TABLE IF NOT EXISTS", "CREATE TEMPORARY TABLE");
    text += ";\n" + journal + "SELECT COALESCE(MAX(`verze`), 'NULL') FROM `db_migrace`;\n";
    platform::Process run(reading);
    const bool taken = run.write_input(text);
    JournalReading read{.outcome = run.finish()};
    read.succeeded = taken && read.outcome.succeeded();
    if (!read.succeeded) return read;
    const std::string said = trim(bytes_to_text_lossy(read.outcome.output));
    std::int64_t number = 0;
    if (said != "NULL" &&
        std::from_chars(said.data(), said.data() + said.size(), number).ptr == said.data() + said.size())
        read.newest = number;
    return read;
}

DumpVersion judged_version(std::optional<std::int64_t> newest);

/// The dump's journal read as the server reads it, in the database that the restore loads into, by the account
/// that loads it. A dump without a journal, or with none above 0, is taken at the newest version, whose columns the
/// dump is then held to.
DumpVersion dump_schema_version(const Loader& loader, const fs::path& client, const std::string& loaded,
                                const DumpSurvey& survey) {
    if (survey.journal.empty()) return {};
    // A line buffer of the journal's bound: no line of it is longer.
    const JournalReading read = read_journal(loading_client(loader.login, client, loaded, "32M"), survey.journal);
    if (!read.succeeded) throw StepRefused(client_failure(read.outcome, {}));
    return judged_version(read.newest);
}

/// The highest version of the journal, as the server gave it, judged.
DumpVersion judged_version(std::optional<std::int64_t> newest) {
    if (!newest || *newest <= 0) return {};
    if (*newest > newest_schema_version) {
        fail(
            "záloha je ze schématu databáze v{}, které tento program nezná (zná nejvýše v{}); obnovte ji novější "
            "verzí programu",
            *newest, newest_schema_version);
    }
    const auto migrations = schema_migrations();
    if (std::none_of(migrations.begin(), migrations.end(),
                     [&](const SchemaMigration& migration) { return migration.version == *newest; }))
        fail("záloha uvádí schéma databáze v{}, které žádná verze programu neměla", *newest);
    return {.version = static_cast<unsigned>(*newest), .told = true};
}

/// The tables that the program made in `loaded`, which the restore made, all but its mark: those of an older schema
/// are made in their place.
void drop_tables_of(const Db& db, const std::string& loaded) {
    std::vector<std::string> tables;
    for (const std::string& table : tables_of(db, loaded))
        tables.push_back(backticked(loaded) + "." + backticked(table));
    if (!tables.empty()) db.execute("DROP TABLE " + join(tables, ", "));
}

/// A dump may name only the program's own tables and their columns, as the schema of its version has them.
void refuse_what_the_program_lacks(const Db& db, const std::string& loaded, const DumpSurvey& survey) {
    const std::vector<std::string> own = tables_of(db, loaded);
    std::optional<std::pair<std::size_t, std::string>> first;
    const auto refused = [&](std::size_t line, std::string what) {
        if (!first || line < first->first) first.emplace(line, std::move(what));
    };
    for (const auto& [table, held] : survey.tables) {
        if (!contains_name(own, table)) {
            refused(held.line, fmt::format("tabulku, kterou program nezakládá: „{}“", table));
            continue;
        }
        const std::vector<std::string> columns = columns_of(db, loaded, table);
        for (const auto& [column, line] : held.named) {
            const bool known =
                std::any_of(columns.begin(), columns.end(), [&, &column = column](const std::string& own_column) {
                    return equals_ignore_case(own_column, column);
                });
            if (!known) refused(line, fmt::format("sloupec, který tabulka `{}` programu nemá: „{}“", table, column));
        }
    }
    if (first) fail("soubor SQL v záloze obsahuje na řádku {} {}", first->first, first->second);
}

/// The second reading hands the program's text of the dump's rows to the loading client.
struct LoadOutcome {
    ReadOutcome read;
    platform::Outcome client;
    bool client_ended_early = false;
};

LoadOutcome load_rows(const Db& db, const std::string& database, const ZipReader& archive, const std::string& entry,
                      platform::Process& client, const RestoreDatabases& names, const ReadingBounds& bounds) {
    LoadOutcome outcome;
    ClientFeed feed(client);
    const auto kill = [&] {
        feed.stop();
        client.kill();
    };
    DumpReader reader(
        {.write = [&](std::string_view text) { feed.add(text); },
         // A table that the dump fills without making it holds the dump's rows alone, as one that it
         // makes does: no default row of the program, no row of the practice beside them.
         .meets_table =
             [&](const std::string& table) {
                 feed.drain();
                 db.execute(fmt::format("DELETE FROM {}.{}", backticked(names.loaded), backticked(table)));
             },
         .columns_of = [&](const std::string& table) { return columns_of(db, database, table); }},
        bounds.server_version, bounds.statement_bound);
    // Killed before its input ends, the client runs nothing of a statement that the reader did not finish.
    outcome.read = read_dump(
        archive, entry, reader, [&] { return feed.client_ended(); }, kill);
    if (outcome.read.damage || outcome.read.refusal)
        kill();
    else
        feed.add("\nCOMMIT;\n");
    feed.finish();
    outcome.client_ended_early = feed.client_ended();
    outcome.client = client.finish();
    return outcome;
}

/// The restored rows of the tables that the summary names, each table counted on a connection of its own, so that
/// the server counts them side by side: a table whose connection does not open is counted on `db`.
TableCounts count_loaded_tables(const Db& db, const ClientLogin& in_loaded) {
    TableCounts counts;
    const std::array<std::pair<std::string_view, std::int64_t*>, 5> tables{{{"pacienti", &counts.patients},
                                                                            {"navstevy", &counts.visits},
                                                                            {"ambulantni_vykony", &counts.procedures},
                                                                            {"recepty", &counts.prescriptions},
                                                                            {"dokumenty", &counts.documents}}};
    std::array<bool, tables.size()> counted{};
    {
        std::vector<std::jthread> counting;
        for (std::size_t i = 0; i < tables.size(); ++i) {
            counting.emplace_back([&, i] {
                failure_of([&] {
                    const Db own = connection_to(in_loaded);
                    *tables[i].second = count_rows(own, {}, tables[i].first);
                    counted[i] = true;
                });
            });
        }
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (!counted[i]) *tables[i].second = count_rows(db, in_loaded.database, tables[i].first);
    }
    return counts;
}

/// The counter of a table as the dump had it, so that no number given before comes again. The rows have already
/// moved most counters there.
void keep_counters(const Db& db, const std::string& loaded, const DumpSurvey& survey) {
    for (const auto& [table, counter] : db.all<std::tuple<std::string, std::optional<std::int64_t>>>(
             "SELECT table_name, auto_increment FROM information_schema.tables WHERE table_schema = ?", loaded)) {
        const auto held = survey.tables.find(table);
        if (held == survey.tables.end() || held->second.auto_increment.empty()) continue;
        std::int64_t wanted = 0;
        const std::string& given = held->second.auto_increment;
        if (std::from_chars(given.data(), given.data() + given.size(), wanted).ptr != given.data() + given.size())
            continue;
        if (counter && wanted > *counter)
            db.execute(
                fmt::format("ALTER TABLE {}.{} AUTO_INCREMENT = {}", backticked(loaded), backticked(table), wanted));
    }
}

/// The program's journal of the migrations that built a database: the restored database's, never the dump's.
using JournalRows = std::vector<std::tuple<std::int64_t, std::string, std::string, std::string, std::string>>;

JournalRows journal_of(const Db& db, const std::string& database) {
    return db.all<std::tuple<std::int64_t, std::string, std::string, std::string, std::string>>(fmt::format(
        "SELECT `verze`, `kod_migrace`, `popis`, `verze_aplikace`, CAST(`aplikovano` AS CHAR) FROM {}.`db_migrace` "
        "ORDER BY `verze`",
        backticked(database)));
}

void put_back_journal(const Db& db, const std::string& database, const JournalRows& journal) {
    const std::string table = backticked(database) + ".`db_migrace`";
    db.execute("DELETE FROM " + table);
    for (const auto& [version, code, description, program, applied] : journal) {
        db.execute("INSERT INTO " + table +
                       " (`verze`, `kod_migrace`, `popis`, `verze_aplikace`, `aplikovano`) VALUES (?, ?, ?, ?, ?)",
                   version, code, description, program, applied);
    }
}

/// Sealed passwords that came without the key that opens them read as empty, yet look set: they go, and are typed
/// again. Gives how many went.
std::int64_t clear_unopenable_secrets(const Db& db, const std::string& loaded, const DumpSurvey& survey) {
    constexpr std::string_view key_table = "sifrovaci_klic";
    if (survey.tables.contains(key_table) &&
        db.exists(fmt::format("SELECT 1 FROM {}.`sifrovaci_klic` WHERE id = 1", backticked(loaded))))
        return 0;
    std::int64_t cleared = 0;
    for (const auto& [table, column, nullable] : db.all<std::tuple<std::string, std::string, std::string>>(
             "SELECT table_name, column_name, is_nullable FROM information_schema.columns WHERE table_schema = ? AND "
             "column_name LIKE '%heslo%' AND data_type IN ('varchar', 'tinytext', 'text', 'mediumtext', 'longtext')",
             loaded)) {
        cleared += static_cast<std::int64_t>(
            db.execute(fmt::format("UPDATE {0}.{1} SET {2} = {3} WHERE {2} LIKE CONCAT(?, '%')", backticked(loaded),
                                   backticked(table), backticked(column), nullable == "YES" ? "NULL" : "''"),
                       std::string(sealed_secret_marker))
                .rows);
    }
    return cleared;
}

/// What a restore that no longer runs left beside the practice, as the server holds it.
struct LeftRestore {
    std::vector<std::string> databases;
    std::optional<RestoreMark> mark;
    /// Whether the practice holds the backup's data.
    bool swapped = false;
    /// Whether a database that a restore emptied waits for the server's checkpoint.
    bool emptied_waiting = false;
};

LeftRestore left_restore(const Db& db, const std::string& practice) {
    LeftRestore left;
    const auto stored = stored_data_generation(db);
    // The copy of the earlier data first, so that the mark of the database that the backup was loaded into, which
    // tells whether it was swapped in, is the last to go.
    for (const std::string& database : side_names_on_server(db, practice)) {
        SideDatabase side = side_database(db, practice, database);
        left.emptied_waiting = left.emptied_waiting || side.emptied;
        if (side.kind != SideDatabase::Kind::restores) continue;
        left.databases.push_back(database);
        if (!side.mark) continue;
        const bool swapped_in = stored && *stored == side.mark->generation;
        // Where more than one restore left its databases, the one whose data the practice has is told.
        if (!left.mark || (swapped_in && !left.swapped)) left.mark = std::move(side.mark);
        left.swapped = left.swapped || swapped_in;
    }
    return left;
}

/// With the whole database's lock held, so that no restore runs: the practice keeps what it has.
/// Gives what is to be told of a folder that the server could not remove, or "".
std::string finish_left_restore(const Db& db, const std::string& practice, const LeftRestore& left) {
    std::string folder_left;
    // The copy of the earlier data is made just before the swap: where it is, the swap may have moved files there
    // and back, or a server's recovery of it moved them back.
    const std::string earlier_begins = side_base(practice, 40) + std::string(earlier_infix);
    const bool swap_began = std::ranges::any_of(left.databases, [&](const std::string& database) {
        return database.starts_with(earlier_begins) || database == shared_restore_databases(practice).earlier;
    });
    for (const std::string& database : left.databases) {
        try {
            drop_side_database(db, practice, database, swap_began ? FolderGoes::once_replayed : FolderGoes::now);
        } catch (const FolderLeft& left_there) {
            folder_left = left_there.what();
        }
    }
    drop_loading_account(db, practice);
    return folder_left;
}

std::string begun_as(const RestoreMark& mark) {
    return fmt::format("dat ze zálohy ({}) spuštěná {}{}", mark.zip_path, mark.started_at_cz,
                       mark.computer.empty() ? "" : " na počítači " + mark.computer);
}

/// The practice's note of a restore whose data were swapped in and that has not said so yet: brought by the swap with
/// the backup's data and removed by the restore's last statement, so that a restore that dies after its swap, however
/// far its drops got, is told by the next start, once.
constexpr std::string_view untold_restore_key = "sys_obnova_neohlasena";
/// The kind of the start's notice of a restore that it finished.
constexpr std::string_view start_notice_kind = "obnova";

void note_untold_restore(const Db& db, const std::string& loaded, const RestoreMark& mark) {
    db.execute(fmt::format("REPLACE INTO {}.`parametry` (`klic`, `hodnota`, `datovy_typ`, `popis`) VALUES (?, ?, "
                           "'TEXT', 'Obnova dat ze zálohy, jejíž dokončení program ještě neohlásil')",
                           backticked(loaded)),
               std::string(untold_restore_key), begun_as(mark));
}

bool restore_untold(const Db& db) {
    try {
        return db.exists("SELECT 1 FROM `parametry` WHERE `klic` = ?", std::string(untold_restore_key));
    } catch (const DbError& error) {
        // A database that the program has not made its tables in yet.
        if (error.is_missing_table_or_column()) return false;
        throw;
    }
}

/// How the note names its restore, while it stands.
std::optional<std::string> untold_restore(const Db& db) {
    if (!restore_untold(db)) return std::nullopt;
    return db.first<std::string>("SELECT COALESCE(`hodnota`, '') FROM `parametry` WHERE `klic` = ?",
                                 std::string(untold_restore_key));
}

/// The note, taken away: whoever removes it tells it.
std::optional<std::string> take_untold_restore(const Db& db) {
    const auto begun = untold_restore(db);
    if (!begun) return std::nullopt;
    if (db.execute("DELETE FROM `parametry` WHERE `klic` = ?", std::string(untold_restore_key)).rows == 0)
        return std::nullopt;
    return begun;
}

/// What the start tells of a restore that it finished.
std::string told_finished(const LeftRestore& left) {
    if (!left.mark) {
        return "Obnova dat ze zálohy, která byla přerušena, zanechala na serveru svou pracovní databázi; "
               "ta je nyní odstraněna a data databáze se tím nezměnila.";
    }
    return "Obnova " + begun_as(*left.mark) +
           (left.swapped ? " byla přerušena až po načtení dat: databáze obsahuje data ze zálohy."
                         : " nebyla dokončena: databáze zůstala ve stavu před obnovou.");
}

/// What the start tells of a restore that holds the lock still.
std::string told_running(const LeftRestore& left) {
    const std::string begun = left.mark ? "obnova " + begun_as(*left.mark) : "obnova dat ze zálohy";
    return fmt::format("Na serveru stále probíhá {}: {}", begun,
                       left.swapped ? "databáze už obsahuje data ze zálohy a obnova odstraňuje kopii dřívějších dat."
                                    : "databáze zatím obsahuje data před obnovou; po jejím skončení se přihlaste "
                                      "znovu.");
}

/// What a restore tells beside its counts.
struct RestoreNotes {
    DumpVersion version;
    /// The program's tables that the dump does not hold: as the program makes them.
    std::vector<std::string> tables_not_in_backup;
    std::int64_t secrets_cleared = 0;
    /// What an earlier restore, begun at this station or another and not finished, had left and this one closed.
    std::optional<LeftRestore> finished_first;
    /// What the practice holds once the backup's data are swapped in.
    TableCounts counts;
};

/// Gives the practice's database the program's tables with the dump's rows, brought to the newest schema, or fails
/// with the database as it was.
RestoreNotes replace_tables(const Db& db, const AppState& state, const ClientLogin& login, const fs::path& client,
                            const ZipReader& archive, const std::string& entry, const std::string& zip_path,
                            bool newest_expected) {
    const ReadingBounds bounds = on_failure(restore_failed, [&] { return reading_bounds(db); });
    RestoreNotes notes;
    // No restore runs beside this one: what one left, wherever it was begun, is closed first, as its station's next
    // start would close it.
    if (const auto closed = failure_of([&] {
            drop_emptied_side_databases(db, login.database);
            finish_cut_short_swaps(db, login.database);
            LeftRestore left = left_restore(db, login.database);
            const bool put_back = put_back_unswapped_mark(db, MarkOf::own_work);
            if (left.databases.empty() && !put_back) return;
            finish_left_restore(db, login.database, left);
            notes.finished_first = std::move(left);
        }))
        fail_unchanged("{}{} {}", restore_failed, sentence(*closed), left_unchanged);
    const RestoreMark mark{.practice = login.database,
                           .token = encode_hex(random_bytes(16)),
                           .computer = platform::computer_name(),
                           .zip_path = zip_path,
                           .started_at_cz = local_now().czech(),
                           .generation = random_uuid()};
    const RestoreDatabases names = restore_databases(login.database, mark.token);
    const std::vector<std::string> temporary = temporary_folders(db);
    const auto [character_set, collation] = db.one<std::tuple<std::string, std::string>>(
        "SELECT default_character_set_name, default_collation_name FROM information_schema.schemata "
        "WHERE schema_name = DATABASE()");
    const std::string created = fmt::format(" CHARACTER SET {} COLLATE {}", character_set, collation);
    // Whatever the dump holds runs with rights that end at the database that it is loaded into.
    const Loader loader = on_failure(restore_failed, [&] {
        if (auto made = made_loader(db, login, names)) return *made;
        return own_loader(db, login, names);
    });
    ClientLogin in_loaded = login;
    in_loaded.database = names.loaded;

    bool others_checked = false;
    // A swap that failed may have moved the practice's files and back.
    bool swap_failed = false;
    const auto undo = [&] {
        if (loader.made) drop_loading_account(db, login.database);
        if (!others_checked) return;
        failure_of([&] {
            // The practice's own tables wait in the copy of the earlier data until the swap is finished.
            if (swap_cut_short(db, names.earlier, names.loaded)) return;
            for (const std::string& database : {names.earlier, names.loaded}) {
                if (side_database(db, login.database, database).kind == SideDatabase::Kind::restores)
                    drop_side_database(db, login.database, database,
                                       swap_failed ? FolderGoes::once_replayed : FolderGoes::now);
            }
        });
    };
    const auto refuse = [&](std::string_view start, const StepFailure& failure) {
        undo();
        throw Failure(with_detail(fmt::format("{}{} {}{}", start, sentence(failure.cause), left_unchanged,
                                              failure.advice.empty() ? "" : " " + failure.advice),
                                  failure.detail),
                      left_as_it_was(failure.kind));
    };
    // From here on, every way out removes the account made for loading.
    if (const auto begun = step_failure(temporary, [&] {
            db.execute("SET SESSION lock_wait_timeout = 60, FOREIGN_KEY_CHECKS = 0");
            refuse_databases_of_others(db, login.database, names);
            others_checked = true;
            create_restore_database(db, names.loaded, created, mark);
        })) {
        refuse(restore_failed, *begun);
    }

    // The tables are the program's, as its schema of the dump's version has them; the dump brings rows. Where the
    // newest version is expected, its tables are made while the archive is read: none of the dump's statements
    // reaches a client before the whole dump is read and taken.
    std::optional<DumpSurvey> surveyed;
    std::optional<StepFailure> unread;
    std::optional<StepFailure> unmade;
    std::exception_ptr unexpected;
    std::exception_ptr unexpected_in_making;
    {
        std::optional<std::jthread> making;
        if (newest_expected) {
            making.emplace([&] {
                try {
                    unmade = step_failure(
                        temporary, [&] { state.create_schema(connection_to(in_loaded), newest_schema_version); });
                } catch (...) {
                    unexpected_in_making = std::current_exception();
                }
            });
        }
        try {
            unread = step_failure(temporary, [&] {
                surveyed.emplace(survey_dump(archive, entry, bounds, [&](const std::string& table) {
                    return columns_of(db, login.database, table);
                }));
            });
        } catch (...) {
            unexpected = std::current_exception();
        }
    }
    if (!unexpected) unexpected = unexpected_in_making;
    if (unexpected) {
        undo();
        std::rethrow_exception(unexpected);
    }
    if (unread) refuse(restore_failed, *unread);
    const DumpSurvey& survey = *surveyed;
    if (survey.stopped.damage) refuse(unpacking_failed, {*survey.stopped.damage});
    if (survey.stopped.refusal) refuse(restore_failed, {*survey.stopped.refusal});
    if (unmade) refuse(restore_failed, *unmade);

    JournalRows journal;
    if (const auto judged = step_failure(temporary, [&] {
            notes.version = dump_schema_version(loader, client, names.loaded, survey);
            if (!newest_expected || notes.version.version != newest_schema_version) {
                if (newest_expected) drop_tables_of(db, names.loaded);
                state.create_schema(connection_to(in_loaded), notes.version.version);
            }
            prepare_data_generation(db, names.loaded);
            refuse_what_the_program_lacks(db, names.loaded, survey);
            refuse_keys_into_program_tables(db, login.database, names.loaded);
            refuse_triggers_on_program_tables(db, login.database, names.loaded);
            journal = journal_of(db, names.loaded);
            db.execute(fmt::format("DELETE FROM {}.`db_migrace`", backticked(names.loaded)));
        })) {
        refuse(restore_failed, *judged);
    }

    std::optional<platform::Process> loading;
    if (const auto not_started = failure_of([&] {
            loading.emplace(loading_client(loader.login, client, names.loaded, "1G", Commits::as_the_text_says));
        }))
        refuse("Chyba při spuštění obnovy databáze (mariadb): ", {*not_started});
    std::optional<LoadOutcome> loaded;
    const auto broken = step_failure(
        temporary, [&] { loaded = load_rows(db, login.database, archive, entry, *loading, names, bounds); });
    loading.reset();
    if (loader.made) drop_loading_account(db, login.database);
    if (broken) refuse(restore_failed, *broken);
    if (loaded->read.damage) refuse(unpacking_failed, {*loaded->read.damage});
    if (loaded->read.refusal) refuse(restore_failed, {*loaded->read.refusal});
    if (!loaded->client.succeeded() || loaded->client_ended_early)
        refuse(restore_failed, client_failure(loaded->client, temporary));

    if (const auto kept = step_failure(temporary, [&] {
            put_back_journal(db, names.loaded, journal);
            keep_counters(db, names.loaded, survey);
            notes.secrets_cleared = clear_unopenable_secrets(db, names.loaded, survey);
        }))
        refuse(restore_failed, *kept);
    // Everything that the next connect would do to the data happens here, where a failure leaves the practice as
    // it was: the migrations to the newest version, the upkeep and what the program makes at its first use.
    if (const auto migrated = step_failure(temporary, [&] {
            const Db brought = connection_to(in_loaded);
            if (state.prepare_database) state.prepare_database(brought);
        })) {
        // A cause outside the backup (a lock, the server's disk) is told as such.
        if (!migrated->advice.empty()) refuse(restore_failed, *migrated);
        // The server's words name the key and the table it points at; a save's reading of them fits no restore.
        const std::string cause =
            replace_all(replace_all(migrated->detail.empty() ? migrated->cause : migrated->detail,
                                    backticked(names.loaded) + ".", ""),
                        parent_row_not_found, "řádek zálohy odkazuje na záznam, který záloha nemá");
        refuse(restore_failed, {notes.version.version < newest_schema_version
                                    ? fmt::format("data zálohy nelze převést ze schématu v{} na schéma v{}: {}",
                                                  notes.version.version, newest_schema_version, cause)
                                    : fmt::format("data zálohy nelze připravit pro tuto verzi programu: {}", cause)});
    }
    // Counted where no other station saves: once swapped, one that has logged in again may.
    notes.counts = count_loaded_tables(db, in_loaded);
    bool swap_unknown = false;
    bool cut_short = false;
    if (const auto swapped = step_failure(temporary, [&] {
            const std::vector<std::string> practice_tables = tables_of(db, login.database);
            for (const std::string& table : tables_of(db, names.loaded)) {
                if (survey.tables.contains(table) || table == "db_migrace" || table == data_mark_table) continue;
                if (contains_name(practice_tables, table)) {
                    notes.tables_not_in_backup.push_back(table);
                } else {
                    // Neither the practice nor the backup has it: the program makes it at its first use, as it
                    // will again.
                    db.execute(fmt::format("DROP TABLE {}.{}", backticked(names.loaded), backticked(table)));
                }
            }
            // With the data in one statement: no station sees the new data under the mark of the old.
            prepare_data_generation(db, names.loaded);
            renew_data_generation(db, names.loaded, mark.generation);
            note_untold_restore(db, names.loaded, mark);
            // What a start kept untold of the data before is untrue of the backup's, and one that the backup carries
            // is of older data still.
            drop_start_notices(db, names.loaded);
            create_restore_database(db, names.earlier, created, mark);
            // From here on every other station's write is refused; one that read the practice's mark before is
            // waited for, and lands in the data that it was meant for.
            mark_swap_pending(db);
            try {
                swap_failed = true;
                swap_tables(db, login.database, names);
                swap_failed = false;
            } catch (const SwapCutShort&) {
                cut_short = true;
                throw;
            } catch (const DbError& error) {
                // The server may have carried the statement out before it went.
                swap_unknown = error.is_connection_lost();
                if (!swap_unknown) failure_of([&] { put_back_unswapped_mark(db, MarkOf::own_work); });
                throw;
            }
        })) {
        if (cut_short) {
            throw Failure(with_detail(
                fmt::format("{}databázový server výměnu tabulek nedokončil a nepodařilo se ji ani vrátit: data před "
                            "obnovou i data ze zálohy jsou zatím v databázích vedle databáze praxe. Program výměnu "
                            "dokončí při příštím spuštění na kterékoli stanici, databáze pak bude obsahovat data ze "
                            "zálohy.",
                            restore_failed),
                swapped->detail));
        }
        if (swap_unknown) {
            undo();
            throw Failure(with_detail(
                fmt::format("{}spojení se serverem se přerušilo při výměně dat. Zda databáze obsahuje data ze zálohy, "
                            "nebo data před obnovou, řekne program při příštím spuštění.",
                            restore_failed),
                swapped->detail));
        }
        refuse(restore_failed, *swapped);
    }
    undo();
    // The restore's answer tells it from here on.
    failure_of([&] { take_untold_restore(db); });
    return notes;
}

/// What the summary adds to the counts: what the backup did not hold, and what could not be taken from it.
std::string told_beside(const RestoreNotes& notes) {
    std::string told;
    if (notes.finished_first) {
        told += fmt::format(
            " Na serveru zůstala nedokončená {}; tato obnova ji nejprve uzavřela a odstranila její pracovní databáze.",
            notes.finished_first->mark ? "obnova " + begun_as(*notes.finished_first->mark) : "obnova dat ze zálohy");
    }
    if (!notes.version.told) {
        told += fmt::format(" Záloha neuvádí verzi schématu databáze; data byla načtena jako schéma v{}.",
                            newest_schema_version);
    }
    if (!notes.tables_not_in_backup.empty()) {
        const bool one = notes.tables_not_in_backup.size() == 1;
        told += fmt::format(" Záloha neobsahovala {} {}; {}", one ? "tabulku" : "tabulky",
                            join(notes.tables_not_in_backup, ", "),
                            one ? "je nyní bez dat praxe, jak ji program zakládá."
                                : "jsou nyní bez dat praxe, jak je program zakládá.");
    }
    if (notes.secrets_cleared > 0) {
        told += fmt::format(
            " Záloha neobsahovala klíč, kterým jsou zapečetěna hesla služeb ({}); hesla byla vymazána a je třeba je "
            "zadat znovu.",
            notes.secrets_cleared);
    }
    return told;
}

/// The backup's data are in place, and the program could not reach them again: told by what the server says now.
Detailed unconnected_after_swap(const ClientLogin& login, const std::string& connect_said) {
    constexpr std::string_view in_place =
        "MariaDB databáze není po obnově připojena: data ze zálohy už v databázi jsou";
    std::optional<DbError> reached;
    try {
        connection_to(login);
    } catch (const DbError& error) {
        reached = error;
    } catch (const std::runtime_error&) {
    }
    if (reached && (reached->is_connection_lost() || reached->found_no_server())) {
        return with_detail(fmt::format("{}, databázový server však po výměně dat přestal odpovídat. Zkontrolujte, že "
                                       "databázový server běží (případně jej spusťte znovu), a program spusťte znovu; "
                                       "při spuštění řekne, co se s obnovou stalo.",
                                       in_place),
                           reached->what());
    }
    return with_detail(fmt::format("{}, program se k ní však znovu nepřipojil. Připojte se znovu, nebo program "
                                   "spusťte znovu.",
                                   in_place),
                       reached ? std::string(reached->what()) : connect_said);
}

}  // namespace

std::optional<Detailed> journal_refusal(const AppState& state, const DumpSurvey& survey) {
    if (survey.journal.empty()) return std::nullopt;
    const auto client = find_mariadb_client_tools({"mariadb", "mysql"});
    // Without the client no restore runs, and it says so itself.
    if (!client) return std::nullopt;
    const ClientLogin login = client_login(state);
    // The journal's own statements name no database: they change nothing of the practice.
    const JournalReading read = read_journal(loading_client(login, *client, login.database, "32M"), survey.journal);
    if (!read.succeeded) {
        const StepFailure failed = client_failure(read.outcome, {});
        return with_detail(fmt::format("{} {}", sentence(failed.cause), left_unchanged), failed.detail);
    }
    const auto refused = failure_of([&] { judged_version(read.newest); });
    if (!refused) return std::nullopt;
    return Detailed{fmt::format("{} {}", sentence(*refused), left_unchanged), {}};
}

DbRestoreResult restore_backup_zip(Call& call, const std::string& zip_path_text) {
    const std::string zip_path = trim(zip_path_text);
    if (!platform::is_file(zip_path)) fail("Vybraný soubor zálohy neexistuje: {}", zip_path);
    const ClientLogin login = client_login(call.state());
    const auto client = find_mariadb_client_tools({"mariadb", "mysql"});
    if (!client)
        fail("V počítači nebyl nalezen klientský nástroj mariadb / mysql. Zkontrolujte prosím instalaci MariaDB.");

    RestoreNotes notes;
    {
        // Taken before the swap: a session on data that another station has replaced meanwhile restores nothing.
        const std::optional<Db> own = call.has_database() ? std::optional(call.db()) : std::nullopt;
        // The archive's structure is checked as it opens, each entry's checksum as it is read.
        std::optional<ZipReader> archive;
        std::optional<std::string> entry;
        try {
            archive.emplace(zip_path);
            entry = dump_entry_of(archive->names());
        } catch (const std::runtime_error& unreadable) {
            fail_unchanged_by(unreadable, "{}{} {}", unpacking_failed, sentence(unreadable.what()), left_unchanged);
        }
        if (!entry)
            fail_unchanged("Rozbalený ZIP soubor neobsahuje žádný databázový soubor (.sql). {}", left_unchanged);
        // A damaged entry beside the dump makes the archive damaged, as its inspection says; the dump's own
        // checksum is checked as it is read.
        if (const auto damaged = failure_of([&] {
                for (const std::string& name : archive->names()) {
                    if (name != *entry) archive->read(name, archive->unpacking_bound(name));
                }
            }))
            fail_unchanged("{}{} {}", unpacking_failed, sentence(*damaged), left_unchanged);
        // A backup that this version of the program made is of its newest schema, as the dump's journal then says.
        const auto manifest = manifest_of(*archive, archive->names());
        const bool newest_expected = manifest && manifest->app_version == program_version;
        const Db db = restore_connection(login);
        const NamedLock whole_database(db, std::string(whole_database_lock), whole_database_lock_wait);
        // Another station's restore or take-over may have replaced the data while this one waited for the lock: a
        // session replaces only the data that it logged in on.
        if (const auto began_on = call.state().session_data.get()) {
            const bool replaced = on_failure(restore_failed, [&] { return replaced_since(db, *began_on); });
            if (replaced) fail_as(RefusalKind::data_replaced, data_replaced);
        }
        // From here until the restore ends, however it ends, every other station's write is refused: what it saved
        // would be gone with the swap.
        std::optional<ReplacingData> replacing;
        if (const auto unmarked = step_failure({}, [&] { replacing.emplace(db, Replacement::restore); })) {
            throw Failure(
                with_detail(fmt::format("{}{} {}{}", restore_failed, sentence(unmarked->cause), left_unchanged,
                                        unmarked->advice.empty() ? "" : " " + unmarked->advice),
                            unmarked->detail),
                left_as_it_was(unmarked->kind));
        }
        notes = replace_tables(db, call.state(), login, *client, *archive, *entry, zip_path, newest_expected);
        // Columns and tables that upkeep added may be missing from the dump.
        if (own) own->forget_upkeep();
    }
    call.release_db();
    connection::connect_database(call.state());

    // The backup's data are in place once the tables were swapped, whatever fails from here on.
    if (const auto lost = failure_of([&] { (void)call.db(); }))
        throw Failure(unconnected_after_swap(login, call.has_database() ? *lost : call.state().database.get().status));
    const TableCounts& counts = notes.counts;
    return {.zip_path = zip_path,
            .database_name = login.database,
            .patients_count = counts.patients,
            .visits_count = counts.visits,
            .procedures_count = counts.procedures,
            .prescriptions_count = counts.prescriptions,
            .documents_count = counts.documents,
            .summary_message =
                fmt::format(
                    "Obnova dat ze zálohy ({}) do databáze '{}' byla úspěšně dokončena: načteno {}, {}, {}, {} a {}.",
                    zip_path, login.database, counted(counts.patients, nouns::patient),
                    counted(counts.visits, nouns::visit), counted(counts.procedures, nouns::procedure),
                    counted(counts.prescriptions, nouns::prescription), counted(counts.documents, nouns::document)) +
                told_beside(notes)};
}

std::string finish_interrupted_restore(AppState& state, const Db& db) {
    const ClientLogin login = client_login(state);
    // Where an earlier version noted a restore under way; the server's databases tell it now.
    platform::remove_quietly(platform::program_data_dir() /
                             fmt::format("restore_{}.json", sanitize_token_underscore(login.database)));
    std::string notice;
    if (const auto e = failure_of([&] {
            const LeftRestore seen = left_restore(db, login.database);
            if (seen.emptied_waiting) notice = drop_emptied_side_databases(db, login.database);
            const bool untold = restore_untold(db);
            // A take-over's mark is the take-over's to clear.
            const DataMarks marks = stored_data_marks(db);
            const bool marked = marks.replacing == Replacement::restore;
            if (seen.databases.empty() && !untold && marks.state() != MarkState::swap_pending && !marked) return;
            // A restore that runs holds the lock. One past its swap only drops the copy of the earlier data, and the
            // server ends the statement of a program that died meanwhile before it lets the lock go: it is waited for.
            std::optional<NamedLock> whole_database;
            if (failure_of([&] {
                    whole_database.emplace(db, std::string(whole_database_lock),
                                           seen.swapped || untold ? swapped_restore_wait : 10s);
                })) {
                notice = told_running(seen);
                return;
            }
            // A server killed between the swap's two renames left the practice without its tables.
            finish_cut_short_swaps(db, login.database);
            const LeftRestore left = left_restore(db, login.database);
            const auto untold_begun = untold_restore(db);
            std::string told;
            if (!left.databases.empty()) {
                told = told_finished(left);
            } else if (untold_begun) {
                told =
                    "Obnova " + *untold_begun + " byla přerušena až po načtení dat: databáze obsahuje data ze zálohy.";
            } else if (swap_pending(db) || marked) {
                told = "Obnova dat ze zálohy byla přerušena před výměnou dat: databáze zůstala ve stavu před obnovou.";
            }
            // Told with the start's other notices, once the person has it: kept before the restore's traces go.
            if (!told.empty()) keep_start_notice(db, start_notice_kind, told);
            // A restore that died between the change of the mark and the swap: the other stations' sessions hold.
            put_back_unswapped_mark(db, MarkOf::own_work);
            if (stored_data_marks(db).replacing == Replacement::restore) clear_replacing(db, MarkOf::own_work);
            if (!left.databases.empty()) notice = finish_left_restore(db, login.database, left);
            (void)take_untold_restore(db);
            if (left.swapped || untold_begun) db.forget_upkeep();
        }))
        notice = fmt::format(
            "Pracovní databáze nedokončené obnovy dat ze zálohy se nepodařilo odstranit ({}); data databáze se tím "
            "nezměnila a program to zkusí znovu při příštím spuštění.",
            *e);
    return notice;
}

void finish_swap_cut_short(AppState& state, const Db& db) {
    const auto practice = db.first<std::string>("SELECT DATABASE()");
    if (!practice || cut_short_swaps(db, *practice).empty()) return;
    // One station finishes it, as the next start would; the others are told meanwhile. A restore that runs holds
    // the lock through its swap, whose two renames leave the practice without its tables for a moment too: its end
    // is waited for, and then nothing was cut short.
    std::optional<NamedLock> finishing;
    if (failure_of([&] { finishing.emplace(db, std::string(whole_database_lock), swap_end_wait); }))
        throw SwapBeingFinished();
    if (cut_short_swaps(db, *practice).empty()) return;
    const std::string left = finish_interrupted_restore(state, db);
    if (!cut_short_swaps(db, *practice).empty()) throw SwapBeingFinished(left);
}

}  // namespace talvoran::backup
