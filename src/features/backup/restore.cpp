#include "features/backup/restore.h"

#include <fmt/format.h>

#include <fstream>
#include <optional>

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "db/named_lock.h"
#include "features/backup/backup.h"
#include "features/backup/zip_archive.h"
#include "features/connection/connect.h"
#include "platform/files.h"
#include "platform/process.h"

namespace talvoran::backup {
namespace {

constexpr std::string_view restore_failed = "Chyba při obnově databáze ze zálohy: ";

std::string stamp() {
    const LocalTime now = local_now();
    return now.format("%Y%m%d_%H%M%S_") + fmt::format("{:03}", now.millisecond);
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

/// A failed load may have left tables of its own, and ones whose shape the earlier tables' keys no longer fit.
constexpr std::string_view drop_everything = R"(
SET SESSION group_concat_max_len = 67108864;
SELECT IFNULL(CONCAT('DROP VIEW IF EXISTS ', GROUP_CONCAT(CONCAT('`', REPLACE(table_name, '`', '``'), '`'))), 'DO 0')
  INTO @drop_views FROM information_schema.tables WHERE table_schema = DATABASE() AND table_type = 'VIEW';
PREPARE dropping FROM @drop_views;
EXECUTE dropping;
SELECT IFNULL(CONCAT('DROP TABLE IF EXISTS ', GROUP_CONCAT(CONCAT('`', REPLACE(table_name, '`', '``'), '`'))), 'DO 0')
  INTO @drop_tables FROM information_schema.tables WHERE table_schema = DATABASE() AND table_type = 'BASE TABLE';
PREPARE dropping FROM @drop_tables;
EXECUTE dropping;
)";

/// Runs the statements until the first that fails. They may not reach files or run programs.
platform::Outcome run_client(const ClientLogin& login, const fs::path& client, const fs::path& dump,
                             std::string_view statements = {}) {
    platform::Program load{
        .path = client,
        .arguments = {"--no-defaults", "--host=" + login.host, fmt::format("--port={}", login.port),
                      "--user=" + login.user, "--default-character-set=utf8mb4", "--max-allowed-packet=512M",
                      "--sandbox", "--local-infile=0", "--init-command=SET FOREIGN_KEY_CHECKS=0, SESSION sql_mode=''",
                      "--", login.database},
        .input = std::string(statements),
        .input_file = dump};
    if (!login.password.empty()) load.environment["MYSQL_PWD"] = login.password;
    return on_failure("Chyba při spuštění obnovy databáze (mariadb): ", [&] { return platform::run_process(load); });
}

/// Gives the tables the archive's content, or fails with them as they were.
void replace_tables(const ClientLogin& login, const fs::path& archive) {
    const auto client = find_mariadb_client_tools({"mariadb", "mysql"});
    if (!client)
        fail("V počítači nebyl nalezen klientský nástroj mariadb / mysql. Zkontrolujte prosím instalaci MariaDB.");
    const auto dump_tool = find_mariadb_client_tools({"mariadb-dump", "mysqldump"});
    if (!dump_tool) {
        fail("V počítači nebyl nalezen nástroj mariadb-dump (ani mysqldump). Zkontrolujte prosím instalaci MariaDB.");
    }

    const auto work = on_failure("Nelze vytvořit dočasnou složku pro rozbalení zálohy: ", [&] {
        return platform::TemporaryFolder(fmt::format("TalvoranAIS_Restore_{}_", stamp()));
    });
    // Only the dump is taken out, under a name of our own, so that no entry's name can point elsewhere.
    const fs::path dump = work.path() / "restore.sql";
    std::optional<ZipReader> reader;
    on_failure("Nelze otevřít ZIP soubor zálohy: ", [&] { reader.emplace(archive); });
    const auto entry = dump_entry_of(reader->names());
    if (!entry) fail("Rozbalený ZIP soubor neobsahuje žádný databázový soubor (.sql).");
    on_failure("Nelze rozbalit ZIP soubor zálohy: ", [&] { reader->extract(*entry, dump); });
    reader.reset();
    refuse_cut_dump(dump);

    const fs::path safety = work.path() / "before_restore.sql";
    on_failure(fmt::format("{}současná data nelze předem zazálohovat: ", restore_failed),
               [&] { dump_database(login, *dump_tool, safety); });

    const auto loaded = run_client(login, *client, dump);
    if (loaded.succeeded()) return;
    const std::string cause = trim(bytes_to_text_lossy(loaded.errors));
    const auto reloaded = failure_of([&] {
        auto outcome = run_client(login, *client, {}, drop_everything);
        if (outcome.succeeded()) outcome = run_client(login, *client, safety);
        if (!outcome.succeeded()) fail("{}", trim(bytes_to_text_lossy(outcome.errors)));
    });
    if (!reloaded) fail("{}{} Databáze zůstala beze změny.", restore_failed, cause);

    // The data must not be lost with the work folder.
    const fs::path kept =
        platform::private_temp_dir("TalvoranAIS_Restore") / fmt::format("pred_obnovou_{}.sql", stamp());
    fs::rename(safety, kept);
    fail("{}{} Původní data se nepodařilo vrátit ({}); jejich výpis je uložen v souboru {}.", restore_failed, cause,
         *reloaded, kept.string());
}

}  // namespace

DbRestoreResult restore_backup_zip(Call& call, const std::string& zip_path_text) {
    const std::string zip_path = trim(zip_path_text);
    if (!platform::is_file(zip_path)) fail("Vybraný soubor zálohy neexistuje: {}", zip_path);
    const ClientLogin login = client_login(call.state());
    {
        std::optional<NamedLock> whole_database;
        if (call.has_database()) {
            whole_database.emplace(call.db(), std::string(whole_database_lock));
        }
        replace_tables(login, zip_path);
        // Columns and tables that upkeep added may be missing from the dump.
        if (call.has_database()) call.db().forget_upkeep();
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

}  // namespace talvoran::backup
