/*
 * Compares the program's import of a generated procedure list with LOAD DATA of the same file,
 * then two codebook searches with their own SELECT. The program runs as two processes: the first
 * starts the server, creates the database, writes the file and starts itself again with --measure,
 * and the second does the measuring. This way the peak memory reported is that of the importing
 * process, without the generating of the file. The searches come after the imports because they
 * read the rows that the last import left.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/code_pages.h"
#include "core/text.h"
#include "db/pool.h"
#include "features/codebooks/codebook_import.h"
#include "features/codebooks/codebook_search.h"
#include "figure.h"
#include "measuring.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/database_server.h"
#include "support/workstation.h"

using namespace talvoran;
using namespace talvoran::bench;

namespace {

// The codes are written with five digits, so they stay of one width and distinct up to 100,000.
constexpr int codes = 90000;

// Reads a line such as "VmHWM:   204800 kB": the text after the colon goes to stod, which skips
// the blanks and stops at the unit, and 204800 / 1024 gives 200 MB. Without such a line the result
// is 0.
double status_mb(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(name + ":")) return std::stod(line.substr(name.size() + 1)) / 1024;
    }
    return 0;
}

/// A procedure list of the insurer's size, in its code page.
std::string procedure_file() {
    std::string text;
    for (int i = 0; i < codes; ++i) {
        // Sixteen fields, in the order of the column list of LOAD DATA below. Row 1234 starts
        // 01234,235,H,234 241 and has the price "234,34". The quoted fields hold commas, so both
        // readers have to respect the quotes, and the price has a decimal comma.
        text += fmt::format(
            "{:05},{:03},H,{:03} {:03},Vyšetření a ošetření č. {} – kontrolní,\"Vysvětlivka, "
            "která má čárku {}\",Z,{},{},{},\"{},{:02}\",K,{},P,{},{}\r\n",
            i, i % 999, i % 500, (i + 7) % 500, i, i, i % 60, i % 45, i % 300, i % 1000, i % 100, i % 900, i % 100,
            100 - i % 100);
    }
    std::string bytes;
    std::string_view rest = text;
    while (!rest.empty()) {
        // take_char also removes the character from the front of rest, which is what ends the
        // loop. ASCII is copied as it is, other characters go through the code page, and one that
        // has no byte there becomes a question mark.
        const char32_t c = take_char(rest);
        bytes.push_back(c < 0x80 ? static_cast<char>(c) : encode_char(c, CodePage::cp852).value_or('?'));
    }
    return bytes;
}

// These counters are the whole server's and only grow, so a single value says little: callers take
// one before and one after and use the difference. DDL from any other connection in between would
// count as well.
std::int64_t ddl_count(const Db& db) {
    std::int64_t total = 0;
    db.each_row(
        "SHOW GLOBAL STATUS WHERE Variable_name IN ('Com_create_table', 'Com_alter_table', "
        "'Com_create_index', 'Com_drop_table', 'Com_drop_index')",
        {}, [&](const Row& row) { total += std::stoll(row.get<std::string>(1)); });
    return total;
}

// Runs in the second process. The database must already be migrated and the file written; the
// server belongs to the first process, which waits until this one ends.
int measure(std::uint16_t port, const std::string& database, const fs::path& file) {
    const ServerLogin login{"127.0.0.1", port, "root", test::DatabaseServer::root_password, database};
    const Db db = Pool::open(login)->acquire();
    // The yardstick: the mariadb client loads the file, so its start and login are part of the
    // time. --local-infile lets the client send a file from its own side. The price is read into
    // @pma first, so that its decimal comma can become a point: 234,34 is stored as 234.34.
    const auto load_data = [&] {
        const auto outcome = platform::run_process(
            {.path = "mariadb",
             .arguments = {"--local-infile=1", "-h", "127.0.0.1", "-P", std::to_string(port), "-uroot",
                           std::string("-p") + test::DatabaseServer::root_password, database, "-e",
                           fmt::format("LOAD DATA LOCAL INFILE '{}' REPLACE INTO TABLE cis_vykony CHARACTER SET cp852 "
                                       "FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"' LINES TERMINATED BY "
                                       "'\\r\\n' (kod, odbornost_autorska, omezeni_mistem, omezeni_odbornosti, nazev, "
                                       "vysvetlivky, zum_zulp_indikace, trvani_vykonu_min, cas_nositele_min, pmz_body, "
                                       "@pma, priznak_kapitace, body, kategorie_uhrady, castecna_uhrada_mat_proc, "
                                       "castecna_uhrada_bod_proc) SET pma_kc = REPLACE(@pma, ',', '.')",
                                       file.string())}});
        if (!outcome.succeeded()) throw std::runtime_error(outcome.errors);
    };
    // The entry names the file without its folder, as the import is given the folder separately.
    const codebooks::CodebookManifestEntry entry{"vykony", file.filename().string(), {}, "1", "CP852", ",", ""};
    std::uint64_t imported = 0;
    const auto import = [&] { imported = codebooks::import_external_codebook_files(db, file.parent_path(), entry); };

    std::vector<double> load_times, import_times;
    for (int round = 0; round < 3; ++round) {
        // The table is emptied before each load, so both sides insert into an empty table instead
        // of replacing rows. The import goes second in each round, so its rows are the ones left
        // for the searches.
        db.execute("TRUNCATE TABLE cis_vykony");
        load_times.push_back(seconds_of(load_data));
        db.execute("TRUNCATE TABLE cis_vykony");
        import_times.push_back(seconds_of(import));
    }
    const double load_s = median(load_times), import_s = median(import_times);
    for (std::size_t round = 0; round < load_times.size(); ++round) {
        fmt::print("round {}: import {:.2f} s, LOAD DATA {:.2f} s: {:.2f}\n", round + 1, import_times[round],
                   load_times[round], import_times[round] / load_times[round]);
    }
    fmt::print(
        "import of {} procedures ({} rows read): {:.2f} s, LOAD DATA of the same file {:.2f} s (medians of 3): "
        "{:.2f} times LOAD DATA (at most 1.5)\n",
        codes, imported, import_s, load_s, import_s / load_s);
    // VmHWM is the highest resident memory of this process so far, so it is read before the
    // searches can add to it. The mariadb client is a process of its own and is not included.
    fmt::print("memory at the peak of the imports: {:.0f} MB (under 200)\n", status_mb("VmHWM"));
    bench::print_figure(
        {.name = fmt::format("Importing {} procedure codes from a CP852 file, against `LOAD DATA`", codes),
         .measured = import_s,
         .unit = "s",
         .bare = load_s,
         .aim = "ratio <= 1.5"});
    bench::print_figure(
        {.name = "Peak memory of that import", .measured = status_mb("VmHWM"), .unit = "MB", .aim = "< 200"});

    test::Workstation workstation;
    // Points the workstation at the database that was just filled, so that the command and the
    // bare query read the same rows.
    workstation.state().database.change([&](DatabaseState& state) { state.pool = Pool::open(login); });
    for (const std::string key : {"cis_vykony", "doprava"}) {
        const std::string query = key == "doprava" ? "návštěvní" : "kontrolní 8";
        const auto command = [&] {
            const Reply reply =
                workstation.run("search_external_codebook", {{"codebookKey", key}, {"query", query}, {"limit", 300}});
            if (!reply.ok) throw std::runtime_error(reply.text);
        };
        const std::string select = codebooks::codebook_search_statement(key);
        const std::string pattern = "%" + query + "%";
        const auto bare = [&] {
            std::size_t rows = 0;
            // The values follow the statement's placeholders: the query as typed, three times the
            // pattern for LIKE, and the same limit of 300 that the command gets.
            db.each_row(select, {query, pattern, pattern, pattern, 300}, [&](const Row&) { ++rows; });
        };
        // Splits the DDL into the first call and the rest. With counters of 40 before, 42 after
        // the first call and 42 at the end, the first call made 2 and the later ones 42 - 40 - 2 =
        // 0.
        const std::int64_t ddl_before = ddl_count(db);
        command();
        const std::int64_t ddl_first = ddl_count(db) - ddl_before;
        bare();
        std::vector<double> bare_times, command_times;
        // Bare query and command alternate, so that a change in the machine's load touches both
        // medians alike.
        for (int round = 0; round < 15; ++round) {
            bare_times.push_back(seconds_of(bare));
            command_times.push_back(seconds_of(command));
        }
        const std::int64_t ddl_later = ddl_count(db) - ddl_before - ddl_first;
        const double bare_s = median(bare_times), command_s = median(command_times);
        fmt::print(
            "search {} for '{}': bare query {:.4f} s, command {:.4f} s (medians of 15): {:.2f} times the bare "
            "query (at most 1.5); DDL: {} on the first call of the connected database, {} on the 15 after\n",
            key, query, bare_s, command_s, command_s / bare_s, ddl_first, ddl_later);
        bench::print_figure({.name = fmt::format("Codebook search of `{}`", key),
                             .measured = command_s * 1000,
                             .unit = "ms",
                             .bare = bare_s * 1000,
                             .aim = "ratio <= 1.5"});
        bench::print_figure({.name = fmt::format("DDL in later searches of `{}`", key),
                             .measured = static_cast<double>(ddl_later),
                             .aim = "<= 0"});
    }
    return 0;
}

}  // namespace

// Imports a procedure list of the insurer's size against LOAD DATA of the same file, and measures a search against its
// own statement run bare.
int main(int argc, char** argv) {
    try {
        // Five arguments with the program's own name: --measure, the port, the database and the
        // file, in the order in which main passes them below.
        if (argc == 5 && std::string_view(argv[1]) == "--measure")
            return measure(static_cast<std::uint16_t>(std::stoi(argv[2])), argv[3], argv[4]);
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const std::string database = test::create_migrated_database(server);
        const platform::TemporaryFolder folder("talvoran-codebook-bench-");
        const fs::path file = folder.path() / "VYKONY.626";
        platform::write_file(file, procedure_file());
        // Waits for the second process to end, so the server and the temporary folder outlive it.
        // Its output is printed only then, and its exit code becomes this one's, so a failed
        // measurement fails the benchmark.
        const auto outcome =
            platform::run_process({.path = platform::executable_path(),
                                   .arguments = {"--measure", std::to_string(server.port()), database, file.string()}});
        fmt::print("{}{}", outcome.output, outcome.errors);
        return outcome.exit_code;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
