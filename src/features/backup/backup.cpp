/*
 * Writes a backup zip without holding the dump in memory. create_backup_zip_body settles the
 * target path, takes the lock on the whole database, starts the dump tool and hands write_zip two
 * reading callbacks. The first passes the tool's output on while its rows are counted; the second
 * builds the manifest from those counts, so the dump must be packed before it. The archive grows
 * in a pending file that replaces the target only at the commit. The other functions work out the
 * login, names and folders, and pick the dump out of an archive.
 */
#include "features/backup/backup.h"

#include <fmt/format.h>

#include <algorithm>

#include "commands/outside_failures.h"
#include "core/database_url.h"
#include "core/dates.h"
#include "core/failure.h"
#include "core/plural.h"
#include "core/text.h"
#include "core/version.h"
#include "db/data_generation.h"
#include "db/error.h"
#include "db/named_lock.h"
#include "db/temporary_space.h"
#include "features/backup/dump_rows.h"
#include "features/backup/server_causes.h"
#include "features/backup/zip_archive.h"
#include "features/connection/database_url.h"
#include "platform/files.h"
#include "platform/process.h"
#include "records/writer.h"
#include "schema/schema.h"

namespace talvoran::backup {
namespace {

// The tool's output need not be valid text in the program's encoding, so it is converted with loss
// rather than refused.
std::string tool_errors(const platform::Outcome& outcome) {
    return trim(bytes_to_text_lossy(outcome.errors));
}

/// `tables` of the database, or all of them where it names none.
platform::Program dump_program(const ClientLogin& login, const fs::path& tool, const std::vector<std::string>& output,
                               const std::vector<std::string>& tables = {}) {
    // The client tools accept --no-defaults only as the first argument, so nothing may be put
    // before it. --single-transaction reads InnoDB tables from one snapshot while others go on
    // writing, --quick fetches rows one at a time instead of a table at once, and --hex-blob
    // writes binary columns as hexadecimal digits.
    platform::Program dump{
        .path = tool,
        // An option file read first could replace the password or the server.
        .arguments = {"--no-defaults", "--host=" + address_of_host(login.host), fmt::format("--port={}", login.port),
                      "--user=" + login.user, "--default-character-set=utf8mb4", "--single-transaction", "--quick",
                      "--hex-blob", "--skip-triggers", "--add-drop-table", "--max-allowed-packet=512M"}};
    // Further options must stand before the "--" added next, because whatever follows it is read
    // as a name.
    dump.arguments.insert(dump.arguments.end(), output.begin(), output.end());
    // After "--" a name that begins with a dash is not taken for an option. The first name is the
    // database and the rest are its tables, so the order of these insertions matters.
    dump.arguments.insert(dump.arguments.end(), {"--", login.database});
    dump.arguments.insert(dump.arguments.end(), tables.begin(), tables.end());
    // The password goes through the environment, so it does not show among the process's
    // arguments. Without a password the variable is not set here.
    if (!login.password.empty()) dump.environment["MYSQL_PWD"] = login.password;
    return dump;
}

/// The program's own tables that the practice's database holds. A table, view, trigger or routine that the
/// practice's administrator made there is not the program's: the restore would refuse it, so the backup leaves it out.
std::vector<std::string> own_tables(const Db& db) {
    // The binary search below needs this list in ascending order; in an unsorted list it could
    // miss a table, which would then be absent from the backup without a message.
    const std::vector<std::string> program = program_tables();
    std::vector<std::string> held;
    for (auto& table : db.all<std::string>("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                           "DATABASE() AND table_type = 'BASE TABLE' ORDER BY table_name")) {
        if (std::binary_search(program.begin(), program.end(), table)) held.push_back(std::move(table));
    }
    return held;
}

// Returns quietly after a successful run and otherwise throws with the tool's own text. The causes
// are tried from the most specific: a full temporary folder, then a full disk, then whatever else
// the tool said. The first two tell the user what to free, so their order decides which advice is
// shown.
void fail_unless_dumped(const platform::Outcome& outcome) {
    if (outcome.succeeded()) return;
    const std::string errors = tool_errors(outcome);
    if (ran_out_of_temporary_space(0, errors, {})) {
        throw Failure(with_detail(
            "Chyba při exportu databáze (mariadb-dump): databázovému serveru došlo místo pro jeho dočasné soubory "
            "(jeho dočasná složka je plná); záloha se nevytvořila a data databáze se nezměnila. Uvolněte místo v "
            "dočasné složce databázového serveru (nastavení tmpdir) a zálohu spusťte znovu.",
            errors));
    }
    if (ran_out_of_disk_space(0, errors)) {
        throw Failure(with_detail(
            "Chyba při exportu databáze (mariadb-dump): databázový server nemohl zapsat svůj soubor, nejčastěji "
            "proto, že je jeho disk plný; záloha se nevytvořila a data databáze se nezměnila. Uvolněte místo na disku "
            "databázového serveru a zálohu spusťte znovu.",
            errors));
    }
    // The error code is taken out of the tool's text. When there is none, or it is not one that
    // cuts the connection, the refusal is of the kind "other".
    const auto code = dump_error_code(errors);
    const bool cut = code && DbError::cuts_connection(*code);
    throw Failure(fmt::format("Chyba při exportu databáze (mariadb-dump): {}", errors),
                  {.kind = cut ? RefusalKind::no_connection : RefusalKind::other});
}

}  // namespace

// Sorts the candidates into those at the top level and those in folders, and looks at the second
// list only when the first is empty. So "a.sql" beside "x/b.sql" gives "a.sql", while "x/a.sql"
// beside "y/b.sql" fails, since nothing tells which one is the backup.
std::optional<std::string> dump_entry_of(const std::vector<std::string>& entry_names) {
    // A practice that zips the folder holding its backup gets the dump one folder down; what another computer's
    // zip tool adds beside a file ("__MACOSX/", "._name") is no dump.
    std::vector<std::string> at_top;
    std::vector<std::string> in_folders;
    for (const auto& name : entry_names) {
        const auto slash = name.rfind('/');
        const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
        // The bare name ".sql" is 4 characters long and has nothing before its ending, so it does
        // not count. The ending is compared without regard to case, so "DUMP.SQL" does.
        if (base.size() <= 4 || !to_lower(base).ends_with(".sql")) continue;
        if (base.starts_with("._") || name.starts_with("__MACOSX/")) continue;
        (slash == std::string::npos ? at_top : in_folders).push_back(name);
    }
    const std::vector<std::string>& found = at_top.empty() ? in_folders : at_top;
    if (found.size() > 1) {
        std::vector<std::string> quoted;
        for (const auto& name : found) quoted.push_back("„" + name + "“");
        // The last name is taken off the list because the sentence joins it with "a" instead of a
        // comma: three files read as „x“, „y“ a „z“. At least two names are here, so one remains
        // to be joined.
        const std::string last = quoted.back();
        quoted.pop_back();
        fail(
            "archiv je poškozený: obsahuje více databázových souborů (.sql), {} a {}, a nelze určit, který je "
            "záloha",
            join(quoted, ", "), last);
    }
    if (found.empty()) return std::nullopt;
    return found.front();
}

// Blank parts of the address fall back to defaults, and port 0 stands for a port that was not
// given, so 3306 is used. The password is passed as it is, since blanks may belong to it.
ClientLogin client_login(const AppState& state) {
    const auto config = connection::parse_database_url(state.database.get().url);
    return {.host = trim_or(config.host, "localhost"),
            .port = config.port == 0 ? std::uint16_t{3306} : config.port,
            .database = trim_or(config.database, "talvoranais"),
            .user = trim_or(config.username, "talvoran"),
            .password = config.password};
}

// The order of the names is the order of preference: a later one is looked for only when the
// earlier ones were not found.
std::optional<fs::path> find_mariadb_client_tools(const std::vector<std::string_view>& names) {
    for (const std::string_view name : names) {
        if (auto found = platform::find_program(name)) return found;
    }
    return std::nullopt;
}

TableCounts counted_rows(const DumpRowCount& rows) {
    return {.patients = rows.rows_of("pacienti"),
            .visits = rows.rows_of("navstevy"),
            .procedures = rows.rows_of("ambulantni_vykony"),
            .prescriptions = rows.rows_of("recepty"),
            .documents = rows.rows_of("dokumenty")};
}

// A failing query leaves the count at the 0 it started with, so a caller cannot tell a missing
// table from an empty one.
std::int64_t count_rows(const Db& db, std::string_view database, std::string_view table) {
    std::int64_t count = 0;
    // A backtick inside the database's name is doubled so that it does not end the quoted name:
    // a`b becomes `a``b`. Without a database the query goes to the connected one.
    const std::string in = database.empty() ? "" : fmt::format("`{}`.", replace_all(database, "`", "``"));
    failure_of([&] { count = db.one<std::int64_t>(fmt::format("SELECT COUNT(*) FROM {}`{}`", in, table)); });
    return count;
}

// No table list is passed, so the tool dumps everything in the database, unlike the zip backup,
// which names its tables. The tool writes the file itself, and its exit is judged before the file
// is looked for.
void dump_database(const ClientLogin& login, const fs::path& tool, const fs::path& file) {
    const auto dump = dump_program(login, tool, {"--result-file=" + file.string()});
    fail_unless_dumped(on_failure(starting_mariadb_dump, [&] { return platform::run_process(dump); }));
    // A successful exit alone is not taken as proof that the file exists.
    if (!platform::is_file(file)) fail("Soubor SQL exportu nebyl vytvořen.");
}

// The time runs from the year down to the seconds, so the names of one database's backups sort by
// age, and backups made in different seconds get different names.
std::string default_backup_file_name(const AppState& state) {
    const auto config = connection::parse_database_url(state.database.get().url);
    return fmt::format("Zaloha_{}_{}.zip", sanitize_token_underscore(config.database),
                       local_now().format("%Y%m%d_%H%M%S"));
}

// A blank name, a missing folder and a path that is a file all lead to the documents folder rather
// than to a failure.
fs::path backup_folder(const std::optional<std::string>& folder) {
    const std::string named = folder ? trim(*folder) : std::string();
    return !named.empty() && platform::is_folder(named) ? fs::path(named) : platform::documents_dir();
}

std::string proposed_backup_path(const AppState& state, const std::optional<std::string>& folder) {
    return (backup_folder(folder) / default_backup_file_name(state)).string();
}

// The order of the steps matters. What can be refused cheaply, such as a missing tool or a folder
// in the way, is checked before the dump starts, and the target is not replaced until both entries
// are written. A failure before the commit therefore leaves an earlier backup in place.
DbBackupResult create_backup_zip_body(Call& call, const std::string& target_zip_path) {
    std::string zip_path = trim(target_zip_path);
    if (zip_path.empty()) fail("Není zadána cílová cesta pro uložení ZIP souboru zálohy.");
    // "zaloha" becomes "zaloha.zip", while "zaloha.ZIP" stays as typed. The path completed here is
    // also the one that the result reports.
    if (!to_lower(zip_path).ends_with(".zip")) zip_path += ".zip";
    // A bare name goes where the proposed one would, never into whatever folder the program was started from.
    if (fs::path(zip_path).is_relative()) zip_path = (platform::documents_dir() / zip_path).string();
    const fs::path target = zip_path;

    const Db db = call.db();
    const ClientLogin login = client_login(call.state());
    // A local that lives to the end of the function, so the lock covers the dump, the packing and
    // the commit.
    const NamedLock whole_database(db, std::string(whole_database_lock), whole_database_lock_wait);

    const auto tool = find_mariadb_client_tools({"mariadb-dump", "mysqldump"});
    if (!tool) {
        fail("V počítači nebyl nalezen nástroj mariadb-dump (ani mysqldump). Zkontrolujte prosím instalaci MariaDB.");
    }

    // Taken once, so that the ISO and the Czech form in the manifest name the same moment.
    const LocalTime now = local_now();
    // The five counts stay at 0 here; they are known only after the dump has been read, and
    // read_manifest fills them in.
    DbBackupManifest manifest{.app_name = "Talvoran AIS",
                              .app_version = std::string(program_version),
                              .database_name = login.database,
                              .created_at_iso = now.format("%Y-%m-%dT%H:%M:%S"),
                              .created_at_cz = now.czech(),
                              .sql_file_name = std::string(dump_entry)};

    // The folder must exist before the pending file can be created in it.
    if (target.has_parent_path()) {
        on_failure(creating_backup_folder, [&] { platform::create_folders(target.parent_path()); });
    }
    // A folder that bears the archive's name could not be replaced at the commit. Asking now
    // spares the user a whole dump that would end in that failure.
    if (platform::is_folder(target))
        throw Failure(overwriting_backup_zip(target) + std::strerror(EISDIR), file_refusal(EISDIR, target.string()));

    // The dump goes into the archive as it comes, and the earlier archive stays until the new one is whole.
    auto program = dump_program(login, *tool, {}, own_tables(db));
    program.streams_output = true;
    std::optional<platform::Process> dump;
    on_failure(starting_mariadb_dump, [&] { dump.emplace(program); });
    // Tells the handler around write_zip whether the failure came from the tool, whose message is
    // already complete.
    bool dump_failed = false;
    // Other stations save while the dump runs: the counts are of the rows that it wrote.
    DumpRowCountAside rows;
    // Called by write_zip until it returns 0. An empty read is the end of the tool's output, and
    // only then can its exit be judged. A failed exit throws out of write_zip, so a dump that was
    // cut short does not pass for a finished entry.
    const auto read_dump = [&](char* buffer, std::size_t size) {
        const std::size_t count = dump->read_output(buffer, size);
        if (count == 0) {
            const auto outcome = dump->finish();
            // Set before the next line may throw, because the handler reads it afterwards.
            dump_failed = !outcome.succeeded();
            fail_unless_dumped(outcome);
        }
        rows.add({buffer, count});
        return count;
    };
    // Filled by read_manifest and used again for the result's summary, so it has to outlive the
    // packing.
    TableCounts counts;
    // Packed after the dump, once its rows are counted.
    std::optional<std::string> manifest_text;
    std::size_t manifest_sent = 0;
    // The first call builds the text and later calls hand out the next part of it. With a text of
    // 600 bytes and a buffer of 256 the calls return 256, 256, 88 and then 0, which ends the
    // entry.
    const auto read_manifest = [&](char* buffer, std::size_t size) {
        if (!manifest_text) {
            counts = counted_rows(rows.counted());
            manifest.patients_count = counts.patients;
            manifest.visits_count = counts.visits;
            manifest.procedures_count = counts.procedures;
            manifest.prescriptions_count = counts.prescriptions;
            manifest.documents_count = counts.documents;
            manifest_text = to_json(manifest, JsonLayout::indented);
        }
        const std::size_t count = std::min(size, manifest_text->size() - manifest_sent);
        std::copy_n(manifest_text->data() + manifest_sent, count, buffer);
        manifest_sent += count;
        return count;
    };
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::optional<platform::PendingFile> packed;
    try {
        // What a backup killed before left there holds the practice's data too.
        platform::remove_abandoned_pending_files(folder, [](std::string_view name) {
            return name.empty() || to_lower(std::string(name)).ends_with(".zip");
        });
        packed.emplace(target);
    } catch (const std::runtime_error& cause) {
        // The folder is there, so what the system names is that it takes no file (a disk or place only for reading).
        throw Failure(with_detail(fmt::format("Do složky „{}“ nelze zapisovat: záloha se nevytvořila, data v databázi "
                                              "zůstala beze změny a dřívější soubor zálohy na tomto místě zůstal, "
                                              "jak byl.",
                                              folder.string()),
                                  cause.what()),
                      refusal_of(cause));
    }
    try {
        // The entries are read in this order. With the manifest first, its counts would be taken
        // before the dump had been read.
        write_zip(packed->path(), {}, {},
                  {{std::string(dump_entry), read_dump}, {std::string(manifest_entry), read_manifest}});
    } catch (const std::runtime_error& cause) {
        // The tool's failure already carries its own explanation, so it passes unchanged; other
        // failures get the text about creating the zip.
        if (dump_failed) throw;
        fail_again(cause, "Chyba při vytváření ZIP souboru zálohy: {}", cause.what());
    }
    // Reached only when both entries were written without a failure; until here the file at the
    // target is the earlier one, if there was one.
    on_failure(overwriting_backup_zip(target), [&] { packed->commit(); });

    // The backup is finished by now, so a size that cannot be read is reported as 0 instead of
    // turning the success into a failure.
    std::error_code size_error;
    const std::uintmax_t size = fs::file_size(target, size_error);
    const std::uint64_t bytes = size_error ? 0 : size;
    // The size is divided by 1048576, that is 1024 × 1024, so 5242880 bytes are shown as 5.00 MB.
    return {
        .zip_path = zip_path,
        .file_size_bytes = bytes,
        .database_name = login.database,
        .created_at_cz = manifest.created_at_cz,
        .patients_count = counts.patients,
        .visits_count = counts.visits,
        .summary_message = fmt::format(
            "Záloha databáze '{}' byla úspěšně uložena do souboru {} ({:.2f} MB • {}, {}, {}, {}, {}).", login.database,
            zip_path, static_cast<double>(bytes) / 1048576.0, counted(counts.patients, nouns::patient),
            counted(counts.visits, nouns::visit), counted(counts.procedures, nouns::procedure),
            counted(counts.prescriptions, nouns::prescription), counted(counts.documents, nouns::document))};
}

}  // namespace talvoran::backup
