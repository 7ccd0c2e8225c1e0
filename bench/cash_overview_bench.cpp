/*
 * Times one command, get_patient_cash_receipts, against the statements it rests on, sent directly
 * over a plain connection. A first call of the command has to come before the filling, since it
 * creates the tables that fill_practice writes to. After the filling, main picks a patient, runs
 * both sides once untimed and then nine times in turn, and compares the medians. Last, EXPLAIN
 * tells whether either receipt list makes the server sort. An exception anywhere ends the run with
 * exit code 1.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "core/dates.h"
#include "db/pool.h"
#include "features/cash/receipt_overview.h"
#include "figure.h"
#include "measuring.h"
#include "support/database_server.h"
#include "support/workstation.h"

using namespace talvoran;
using namespace talvoran::bench;

namespace {

constexpr int receipts = 100'000;
// Receipts are dealt out by seq % patients, so each of these patients gets 100,000 / 5,000 = 20 of
// them.
constexpr int patients = 5'000;

/// Receipts of some years at three workplaces, a few of them waiting for their fiscal code.
void fill_practice(const Db& db) {
    // The receipts go to workplaces 1 to 3 (1 + seq % 3), so 2 and 3 are added here, while 1 is
    // taken to be there already. IGNORE passes over an id that exists.
    for (int id = 2; id <= 3; ++id)
        db.execute("INSERT IGNORE INTO pracoviste (id, icz, icp, odbornost_kod, nazev) VALUES (?, '1', '1', '001', ?)",
                   id, fmt::format("Pracoviště {}", id));
    // seq_1_to_N is a virtual table of MariaDB's Sequence engine, so a single statement makes all
    // the rows. The birth numbers are ten digits and distinct: seq 1 gives 7800000001.
    db.execute(fmt::format(
        "INSERT INTO pacienti (jmeno, prijmeni, rodne_cislo, pojistovna_kod) SELECT 'Jan', CONCAT('Pacient', seq), "
        "CONCAT('78', LPAD(seq, 8, '0')), '111' FROM seq_1_to_{}",
        patients));
    // The receipts compute their patient as this id plus 0 to 4,999, so the patients' ids must run
    // from the lowest without a gap.
    const auto first_patient = db.one<std::int64_t>("SELECT CAST(MIN(id) AS SIGNED) FROM pacienti");
    // Everything follows from seq, so each run gets the same data. For seq 500: the number is
    // 2023-3-000500, the workplace 3, and the date 3500 % 2500 = 1000 days after 2020-01-01. As
    // 500 % 500 is 0, this receipt is also one of the 200 marked OFFLINE_BKP. LPAD cuts longer
    // values, so the numbers stay distinct only up to 999,999 receipts. The doubled braces are
    // single ones in the stored JSON.
    db.execute(fmt::format(
        "INSERT INTO pokladni_doklady (cislo_dokladu, pacient_id, pracoviste_id, ico_pracoviste, datum_vystaveni, "
        "cas_vystaveni, castka_celkem, ucel_souhrn, polozky_json, bkp, eet_stav) SELECT CONCAT(2020 + seq % 7, '-', "
        "1 + seq % 3, '-', LPAD(seq, 6, '0')), {} + seq % {}, 1 + seq % 3, '12345678', '2020-01-01' + INTERVAL "
        "(seq * 7 % 2500) DAY, '10:20', 300, 'Výpis ze zdravotní dokumentace', "
        "'[{{\"purpose\":\"Výpis ze zdravotní dokumentace\",\"amount\":300.0}}]', IF(seq % 500 = 0, 'B', ''), "
        "IF(seq % 500 = 0, 'OFFLINE_BKP', 'MIMO_EET') FROM seq_1_to_{}",
        first_patient, patients, receipts));
}

/// The statements that the overview runs, each as it stands, on a connection of their own.
void run_bare(const Db& db, std::int64_t patient, int year) {
    // The same order is written out again in main for the EXPLAIN check; the two must stay alike,
    // or the check looks at other statements than the timed ones.
    const std::string order = "ORDER BY pd.datum_vystaveni DESC, pd.id DESC";
    std::size_t rows = 0;
    // The only placeholder of this statement stands inside cash_receipt_columns, so its parameter
    // also comes first in the patient's list below.
    db.each_row(fmt::format("{}{} LIMIT 1000", cash::cash_receipt_columns, order), {std::string()},
                [&](const Row&) { ++rows; });
    db.each_row(fmt::format("{}WHERE pd.pacient_id = ? {}", cash::cash_receipt_columns, order),
                {std::string(), patient}, [&](const Row&) { ++rows; });
    // UNION drops duplicates, so a workplace is asked about once, even if it is known only from
    // receipts. A receipt without a workplace counts as workplace 1.
    const auto workplaces = db.all<std::int64_t>(
        "SELECT CAST(id AS SIGNED) FROM pracoviste UNION SELECT DISTINCT CAST(COALESCE(pracoviste_id, 1) AS SIGNED) "
        "FROM pokladni_doklady ORDER BY 1");
    for (const std::int64_t workplace : workplaces) {
        const std::string prefix = fmt::format("{}-{}-", year, workplace);
        // Finds the highest serial number under the prefix. For "2024-2-", 7 characters long,
        // SUBSTRING starts at the 8th, so 2024-2-000123 yields 123; with no matching receipt
        // COALESCE gives 0. The byte length serves as the character count because the prefix is
        // plain ASCII.
        db.one<std::int64_t>(
            "SELECT CAST(COALESCE(MAX(CAST(SUBSTRING(cislo_dokladu, ? + 1) AS UNSIGNED)), 0) AS SIGNED) FROM "
            "pokladni_doklady WHERE pracoviste_id = ? AND cislo_dokladu LIKE CONCAT(?, '%')",
            static_cast<std::int64_t>(prefix.size()), workplace, prefix);
    }
    db.each_row("SELECT id, nazev, castka, poradi FROM pokladni_cenik ORDER BY poradi, id", {},
                [&](const Row&) { ++rows; });
    db.one<std::int64_t>(
        fmt::format("SELECT CAST(COUNT(*) AS SIGNED) FROM pokladni_doklady WHERE {}", cash::pending_eet_condition()));
}

// Looks for "filesort" in each column of the plan, which is where MariaDB reports a sort that no
// index spares it. NULL columns are read as empty text. The parameters must be those of the query
// itself, since EXPLAIN keeps its placeholders.
bool sorts_a_table(const Db& db, const std::string& query, const Params& params) {
    bool sorts = false;
    db.each_row("EXPLAIN " + query, params, [&](const Row& row) {
        for (std::size_t i = 0; i < row.size(); ++i)
            if (row.get<std::optional<std::string>>(i).value_or("").find("filesort") != std::string::npos) sorts = true;
    });
    return sorts;
}

}  // namespace

// The receipt overview at 100,000 receipts against the statements it runs, run bare.
int main() {
    try {
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const std::string database = test::create_migrated_database(server);
        const Db db = server.connect(database);
        test::Workstation workstation(server, database);
        // The first call creates the tables and their indexes.
        workstation.call("get_patient_cash_receipts", {{"patientId", 1}});
        fill_practice(db);
        // Refreshes the table's index statistics after the bulk insert, so that the optimizer
        // plans for the filled table.
        db.execute("ANALYZE TABLE pokladni_doklady");
        // The generated patients tie at 20 receipts each, so which of them comes first is up to
        // the server.
        const auto busiest = db.one<std::int64_t>(
            "SELECT CAST(pacient_id AS SIGNED) FROM pokladni_doklady GROUP BY pacient_id ORDER BY COUNT(*) DESC LIMIT "
            "1");
        const int year = local_today().year;
        std::size_t reply_size = 0;
        const auto command = [&] {
            const Reply reply = workstation.run("get_patient_cash_receipts", {{"patientId", busiest}});
            // A failed command stops the benchmark; otherwise a quick error would be timed as a
            // quick reply.
            if (!reply.ok) throw std::runtime_error(reply.text);
            reply_size = reply.text.size();
        };
        const auto bare = [&] { run_bare(db, busiest, year); };
        // One untimed run of each side, so that neither pays for cold caches in the first round.
        command();
        bare();
        std::vector<double> bare_times, command_times;
        // The two sides take turns, so a slower spell of the machine falls on both rather than
        // skewing the ratio.
        for (int round = 0; round < 9; ++round) {
            bare_times.push_back(seconds_of(bare));
            command_times.push_back(seconds_of(command));
        }
        const double bare_s = median(bare_times), command_s = median(command_times);
        fmt::print("get_patient_cash_receipts: {} receipts, patient {} with {} of them, reply {:.2f} MB\n", receipts,
                   busiest, db.one<std::int64_t>("SELECT COUNT(*) FROM pokladni_doklady WHERE pacient_id = ?", busiest),
                   reply_size / 1e6);
        fmt::print("bare statements {:.1f} ms, command {:.1f} ms (medians of 9): {:.2f} times (at most 1.5)\n",
                   bare_s * 1000, command_s * 1000, command_s / bare_s);
        const std::string order = "ORDER BY pd.datum_vystaveni DESC, pd.id DESC";
        const bool practice_sorts =
            sorts_a_table(db, fmt::format("{}{} LIMIT 1000", cash::cash_receipt_columns, order), {std::string()});
        const bool patient_sorts =
            sorts_a_table(db, fmt::format("{}WHERE pd.pacient_id = ? {}", cash::cash_receipt_columns, order),
                          {std::string(), busiest});
        fmt::print("sorts a whole table: practice list {}, patient list {}\n", practice_sorts ? "yes" : "no",
                   patient_sorts ? "yes" : "no");
        bench::print_figure({.name = fmt::format("The receipt overview at {} receipts, median of 9", receipts),
                             .measured = command_s * 1000,
                             .unit = "ms",
                             .bare = bare_s * 1000,
                             .aim = "ratio <= 1.5"});
        // Each bool counts as 0 or 1, so the figure runs from 0 (neither list sorts) to 2 (both
        // do).
        bench::print_figure({.name = "Whole-table sorts of the practice's and the patient's receipt lists",
                             .measured = static_cast<double>(practice_sorts) + static_cast<double>(patient_sorts),
                             .aim = "<= 0"});
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
