#include "features/backup/restore.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <optional>

#include "core/database_url.h"
#include "core/dates.h"
#include "core/encodings.h"
#include "core/failure.h"
#include "core/text.h"
#include "crypto/hashes.h"
#include "crypto/random.h"
#include "db/data_generation.h"
#include "db/error.h"
#include "db/named_lock.h"
#include "db/pool.h"
#include "features/backup/backup.h"
#include "features/backup/dump_screening.h"
#include "features/backup/zip_archive.h"
#include "features/connection/account.h"
#include "features/connection/connect.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/temporary_copies.h"
#include "records/reader.h"
#include "records/writer.h"

namespace talvoran::backup {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view restore_failed = "Chyba při obnově databáze ze zálohy: ";
constexpr std::string_view unpacking_failed = "Nelze rozbalit ZIP soubor zálohy: ";
constexpr std::string_view left_unchanged = "Databáze zůstala beze změny.";

std::string stamp() {
    const LocalTime now = local_now();
    return now.format("%Y%m%d_%H%M%S_") + fmt::format("{:03}", now.millisecond);
}

/// A cause, ended as a sentence, before what the restore adds.
std::string sentence(std::string cause) {
    if (!cause.ends_with('.')) cause += '.';
    return cause;
}

std::string backticked(std::string_view name) {
    return fmt::format("`{}`", replace_all(name, "`", "``"));
}

/// The dump at the archive's top level: ours by its fixed name, or else the first file ending in ".sql".
std::optional<std::string> dump_entry_of(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        if (name == dump_entry) return name;
    }
    for (const auto& name : names) {
        if (!contains(name, "/") && to_lower(name).ends_with(".sql") && name.size() > 4) return name;
    }
    return std::nullopt;
}

std::string read_part(std::ifstream& in, std::streamoff from, std::size_t size) {
    std::string part(size, '\0');
    in.seekg(from);
    in.read(part.data(), static_cast<std::streamsize>(size));
    part.resize(static_cast<std::size_t>(in.gcount()));
    in.clear();
    return part;
}

/// A dump that the tool began but did not finish was cut short, on writing or since.
void refuse_cut_dump(const fs::path& dump) {
    constexpr std::size_t edge = 4096;
    std::ifstream in(dump, std::ios::binary);
    const auto size = static_cast<std::streamoff>(fs::file_size(dump));
    const std::string head = read_part(in, 0, edge);
    if (!contains(head, "-- MariaDB dump") && !contains(head, "-- MySQL dump")) return;
    const std::string tail = read_part(in, std::max<std::streamoff>(0, size - static_cast<std::streamoff>(edge)), edge);
    if (!contains(tail, "-- Dump completed")) {
        fail("{}soubor SQL v záloze je neúplný (chybí jeho závěr), databáze zůstala beze změny.", restore_failed);
    }
}

struct ScreenedDump {
    fs::path path;
    /// The tables that it makes anew: every other table of the practice is there before it runs.
    std::vector<std::string> created_tables;
};

/// Takes the dump out of the archive, under a name of our own so that no entry's name can point elsewhere, and
/// reads it as it comes out.
ScreenedDump unpack_screened_dump(const fs::path& archive, const fs::path& folder) {
    std::optional<ZipReader> reader;
    on_failure(unpacking_failed, [&] { reader.emplace(archive); });
    const auto entry = dump_entry_of(reader->names());
    if (!entry) fail("Rozbalený ZIP soubor neobsahuje žádný databázový soubor (.sql).");
    const fs::path dump = folder / "restore.sql";
    DumpScreening screening;
    // The dump may take half of the disk's free space: the server needs room to load it too.
    std::error_code error;
    const std::uint64_t free_space = fs::space(folder, error).available;
    const std::uint64_t limit = error ? std::uint64_t{0} : free_space / 2;
    on_failure(unpacking_failed, [&] {
        reader->extract(*entry, dump, limit, [&](std::string_view part) {
            screening.feed(part);
            return !screening.has_refused();
        });
    });
    reader.reset();
    const auto refused = screening.refusal();
    if (!refused) refuse_cut_dump(dump);
    if (refused) {
        fail("{}soubor SQL v záloze obsahuje {} ({}), databáze zůstala beze změny.", restore_failed,
             screening.refused_because(), *refused);
    }
    return {dump, screening.created_tables()};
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

/// Runs the dump in `database` until its first failing statement. The client may not reach files or run programs,
/// and it dies with the thread that waits for it.
platform::Outcome load_dump(const ClientLogin& login, const fs::path& client, const fs::path& dump,
                            const std::string& database) {
    // `login` is the loader's, whose rights end at the database that it loads into.
    platform::Program load{
        .path = client,
        .arguments = {"--no-defaults", "--host=" + address_of_host(login.host), fmt::format("--port={}", login.port),
                      "--user=" + login.user, "--default-character-set=utf8mb4", "--max-allowed-packet=512M",
                      "--sandbox", "--local-infile=0", "--init-command=SET FOREIGN_KEY_CHECKS=0, SESSION sql_mode=''",
                      "--", database},
        .input_file = dump,
        .ends_with_starter = true};
    if (!login.password.empty()) load.environment["MYSQL_PWD"] = login.password;
    return on_failure("Chyba při spuštění obnovy databáze (mariadb): ", [&] { return platform::run_process(load); });
}

/// The databases beside the practice's own that a restore works in: the dump is loaded into the first, and the
/// practice's tables are swapped with it in one statement, leaving the earlier ones in the second.
struct RestoreDatabases {
    std::string loaded;
    std::string earlier;
};

RestoreDatabases restore_databases(const std::string& database) {
    // A name has at most 64 characters.
    const std::string base = truncate_chars(database, 44);
    return {base + "__obnova", base + "__pred_obnovou"};
}

/// Said in a file outside the database while a restore changes it, so that the next start can finish the work and
/// tell what the practice has.
struct RestoreUnderWay {
    std::string host;
    std::int64_t port = 0;
    std::string database;
    std::string zip_path;
    std::string started_at_cz;
    /// "loading" until the dump is loaded, then "swapping".
    std::string phase;

    void describe(Fields& f) {
        f.record("RestoreUnderWay");
        f.required("host", host);
        f.required("port", port);
        f.required("database", database);
        f.required("zipPath", zip_path);
        f.required("startedAtCz", started_at_cz);
        f.required("phase", phase);
    }
};

fs::path marker_path(const std::string& database) {
    return platform::program_data_dir() / fmt::format("restore_{}.json", sanitize_token_underscore(database));
}

void write_marker(const RestoreUnderWay& marker) {
    const fs::path path = marker_path(marker.database);
    platform::create_folders(path.parent_path());
    platform::write_file(path, to_json(marker, JsonLayout::indented));
}

std::vector<std::string> tables_of(const Db& db, const std::string& database) {
    return db.all<std::string>(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = ? "
        "AND table_type IN ('BASE TABLE', 'SEQUENCE', 'SYSTEM VERSIONED') ORDER BY table_name",
        database);
}

void drop_restore_databases(const Db& db, const RestoreDatabases& names) {
    db.execute("DROP DATABASE IF EXISTS " + backticked(names.loaded));
    db.execute("DROP DATABASE IF EXISTS " + backticked(names.earlier));
}

/// Copies into `loaded` each table of the practice that is neither there yet nor in `skipped`, with its rows and
/// keys, so that keys between them and the loaded tables still find each other after the swap.
void copy_other_tables(const Db& db, const std::string& database, const std::string& loaded,
                       std::vector<std::string> skipped = {}) {
    std::ranges::copy(tables_of(db, loaded), std::back_inserter(skipped));
    for (const std::string& table : tables_of(db, database)) {
        if (std::find(skipped.begin(), skipped.end(), table) != skipped.end()) continue;
        const auto shape = db.one<std::tuple<std::string, std::string>>(
            fmt::format("SHOW CREATE TABLE {}.{}", backticked(database), backticked(table)));
        const auto columns = db.one<std::string>(
            "SELECT GROUP_CONCAT(CONCAT('`', REPLACE(column_name, '`', '``'), '`') ORDER BY ordinal_position) "
            "FROM information_schema.columns WHERE table_schema = ? AND table_name = ? AND is_generated = 'NEVER'",
            database, table);
        db.execute("USE " + backticked(loaded));
        db.execute(std::get<1>(shape));
        db.execute(fmt::format("INSERT INTO {0} ({1}) SELECT {1} FROM {2}.{0}", backticked(table), columns,
                               backticked(database)));
        db.execute("USE " + backticked(database));
    }
}

/// One statement, which the server carries out whole or not at all, even when it dies.
void swap_tables(const Db& db, const std::string& database, const RestoreDatabases& names) {
    std::vector<std::string> moves;
    for (const std::string& table : tables_of(db, database)) {
        moves.push_back(
            fmt::format("{0}.{1} TO {2}.{1}", backticked(database), backticked(table), backticked(names.earlier)));
    }
    for (const std::string& table : tables_of(db, names.loaded)) {
        moves.push_back(
            fmt::format("{0}.{1} TO {2}.{1}", backticked(names.loaded), backticked(table), backticked(database)));
    }
    if (!moves.empty()) db.execute("RENAME TABLE " + join(moves, ", "));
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
    std::string escaped;
    for (const char c : name) {
        if (c == '_' || c == '%' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return backticked(escaped);
}

/// Whether a grant's database pattern covers `name`: "_" stands for any one character, "\" takes the next as it is.
bool pattern_covers(std::string_view pattern, std::string_view name) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i, ++at) {
        if (at == name.size()) return false;
        if (pattern[i] == '\\' && i + 1 < pattern.size()) {
            if (pattern[++i] != name[at]) return false;
        } else if (pattern[i] != '_' && pattern[i] != name[at]) {
            return false;
        }
    }
    return at == name.size();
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
        // A pattern with "%" covers other practices' databases too.
        if (!covers_ours || contains(replace_all(pattern, "\\%", ""), "%"))
            beyond.push_back(right + " ON `" + pattern + "`.*");
        if (grantable == "YES") beyond.push_back("GRANT OPTION ON `" + pattern + "`.*");
    }
    for (const auto& database :
         db.all<std::string>("SELECT TABLE_SCHEMA FROM information_schema.TABLE_PRIVILEGES WHERE GRANTEE = ? UNION "
                             "SELECT TABLE_SCHEMA FROM information_schema.COLUMN_PRIVILEGES WHERE GRANTEE = ?",
                             grantee, grantee)) {
        if (std::find(databases.begin(), databases.end(), database) == databases.end())
            beyond.push_back("práva na tabulky databáze `" + database + "`");
    }
    std::sort(beyond.begin(), beyond.end());
    beyond.erase(std::unique(beyond.begin(), beyond.end()), beyond.end());
    if (!beyond.empty()) {
        fail(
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
        lacking.push_back(missing.size() == loading_rights.size()
                              ? fmt::format("všechna práva na {}", backticked(databases[i]))
                              : fmt::format("práva {} na {}", join(missing, ", "), backticked(databases[i])));
        grants.push_back(fmt::format("GRANT ALL PRIVILEGES ON {}.* TO {};", granted_database(databases[i]), account));
    }
    if (!lacking.empty()) {
        fail(
            "účet {} nemá práva na databáze, do kterých obnova zálohu nejprve načte, aby se databáze praxe změnila "
            "celá, nebo vůbec: chybí mu {}. Správce databázového serveru je přidá příkazy: {} {}",
            account, join(lacking, " a "), join(grants, " "), left_unchanged);
    }
    return Loader{.login = login, .made = false};
}

/// Gives the practice's database the dump's tables, or fails with the database as it was.
void replace_tables(const Db& db, const ClientLogin& login, const fs::path& client, const ScreenedDump& dump,
                    const std::string& zip_path) {
    const RestoreDatabases names = restore_databases(login.database);
    RestoreUnderWay marker{.host = login.host,
                           .port = login.port,
                           .database = login.database,
                           .zip_path = zip_path,
                           .started_at_cz = local_now().czech(),
                           .phase = "loading"};
    const auto [character_set, collation] = db.one<std::tuple<std::string, std::string>>(
        "SELECT default_character_set_name, default_collation_name FROM information_schema.schemata "
        "WHERE schema_name = DATABASE()");
    const std::string created = fmt::format(" CHARACTER SET {} COLLATE {}", character_set, collation);
    // Whatever the dump says runs with rights that end at the database that it is loaded into.
    const Loader loader = on_failure(restore_failed, [&] {
        if (auto made = made_loader(db, login, names)) return *made;
        return own_loader(db, login, names);
    });

    const auto undo = [&] {
        if (loader.made) drop_loading_account(db, login.database);
        if (!failure_of([&] { drop_restore_databases(db, names); }))
            platform::remove_quietly(marker_path(login.database));
    };
    // From here on, every way out removes the account made for loading.
    if (const auto begun = failure_of([&] {
            write_marker(marker);
            db.execute("SET SESSION lock_wait_timeout = 60, FOREIGN_KEY_CHECKS = 0");
            drop_restore_databases(db, names);
            db.execute("CREATE DATABASE " + backticked(names.loaded) + created);
        })) {
        undo();
        fail("{}{} {}", restore_failed, sentence(*begun), left_unchanged);
    }
    // A dump of another tool may change tables that it does not create: it meets them as in the practice's own
    // database.
    if (const auto copied =
            failure_of([&] { copy_other_tables(db, login.database, names.loaded, dump.created_tables); })) {
        undo();
        fail("{}{} {}", restore_failed, sentence(*copied), left_unchanged);
    }

    std::optional<platform::Outcome> outcome;
    const auto not_started = failure_of([&] { outcome = load_dump(loader.login, client, dump.path, names.loaded); });
    if (loader.made) drop_loading_account(db, login.database);
    if (not_started) {
        undo();
        fail("{} {}", sentence(*not_started), left_unchanged);
    }
    const platform::Outcome& loaded = *outcome;
    if (!loaded.succeeded()) {
        undo();
        fail("{}{} {}", restore_failed, sentence(client_errors(loaded)), left_unchanged);
    }
    const auto swapped = failure_of([&] {
        copy_other_tables(db, login.database, names.loaded);
        // With the data in one statement: no station sees the new data under the mark of the old.
        prepare_data_generation(db, names.loaded);
        renew_data_generation(db, names.loaded);
        marker.phase = "swapping";
        write_marker(marker);
        db.execute("CREATE DATABASE " + backticked(names.earlier) + created);
        swap_tables(db, login.database, names);
    });
    if (swapped) {
        undo();
        fail("{}{} {}", restore_failed, sentence(*swapped), left_unchanged);
    }
    undo();
}

Db restore_connection(const ClientLogin& login) {
    return on_failure(restore_failed, [&] {
        return Pool::open({login.host, login.port, login.user, login.password, login.database},
                          {.connections = 1, .wait = 10s})
            ->acquire();
    });
}

}  // namespace

DbRestoreResult restore_backup_zip(Call& call, const std::string& zip_path_text) {
    const std::string zip_path = trim(zip_path_text);
    if (!platform::is_file(zip_path)) fail("Vybraný soubor zálohy neexistuje: {}", zip_path);
    const ClientLogin login = client_login(call.state());
    const auto client = find_mariadb_client_tools({"mariadb", "mysql"});
    if (!client)
        fail("V počítači nebyl nalezen klientský nástroj mariadb / mysql. Zkontrolujte prosím instalaci MariaDB.");

    {
        // Taken before the swap: a session on data that another station has replaced meanwhile restores nothing.
        const std::optional<Db> own = call.has_database() ? std::optional(call.db()) : std::nullopt;
        const auto work = on_failure("Nelze vytvořit dočasnou složku pro rozbalení zálohy: ", [&] {
            return platform::TemporaryFolder(fmt::format("TalvoranAIS_Restore_{}_", stamp()),
                                             platform::claimed_temp_dir(restore_work_folder));
        });
        const ScreenedDump dump = unpack_screened_dump(zip_path, work.path());
        const Db db = restore_connection(login);
        const NamedLock whole_database(db, std::string(whole_database_lock));
        replace_tables(db, login, *client, dump, zip_path);
        // Columns and tables that upkeep added may be missing from the dump.
        if (own) own->forget_upkeep();
    }
    call.release_db();
    connection::connect_database(call.state());

    const Db db = call.db("MariaDB databáze není po obnově připojena.");
    const TableCounts counts = count_tables(db);
    return {.zip_path = zip_path,
            .database_name = login.database,
            .patients_count = counts.patients,
            .visits_count = counts.visits,
            .procedures_count = counts.procedures,
            .prescriptions_count = counts.prescriptions,
            .documents_count = counts.documents,
            .summary_message = fmt::format(
                "Obnova dat ze zálohy ({}) do databáze '{}' byla úspěšně dokončena: načteno {} pacientů, {} návštěv, "
                "{} výkonů, {} receptů a {} dokumentů.",
                zip_path, login.database, counts.patients, counts.visits, counts.procedures, counts.prescriptions,
                counts.documents)};
}

std::string finish_interrupted_restore(AppState& state, const Db& db) {
    const ClientLogin login = client_login(state);
    const fs::path path = marker_path(login.database);
    const auto text = platform::try_read_file(path);
    if (!text) return {};
    const auto marker = try_from_json_text<RestoreUnderWay>(*text);
    if (!marker) {
        platform::remove_quietly(path);
        return {};
    }
    if (marker->database != login.database || marker->host != login.host || marker->port != login.port) return {};

    std::string notice;
    failure_of([&] {
        // A restore that still runs holds the lock.
        const NamedLock whole_database(db, std::string(whole_database_lock), 0s);
        const RestoreDatabases names = restore_databases(login.database);
        const bool swapped = marker->phase == "swapping" && tables_of(db, names.loaded).empty();
        drop_loading_account(db, login.database);
        drop_restore_databases(db, names);
        platform::remove_quietly(path);
        if (swapped) db.forget_upkeep();
        notice = swapped ? fmt::format(
                               "Obnova dat ze zálohy ({}) spuštěná {} byla přerušena až po načtení dat: "
                               "databáze obsahuje data ze zálohy.",
                               marker->zip_path, marker->started_at_cz)
                         : fmt::format(
                               "Obnova dat ze zálohy ({}) spuštěná {} nebyla dokončena: databáze zůstala ve "
                               "stavu před obnovou.",
                               marker->zip_path, marker->started_at_cz);
    });
    return notice;
}

}  // namespace talvoran::backup
