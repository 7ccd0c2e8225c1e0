/*
 * Compares the create_billing_batch command with hand-written SQL that produces the same batch,
 * for months of 5,000, 10,000 and 20,000 procedures. The parent process starts the database, adds
 * the months and then runs itself again with --measure for each size, so that every size gets a
 * memory peak of its own. The child alternates the two ways, undoes the billing after each and
 * checks that both wrote the same counts. It answers with one line of four numbers on standard
 * output, which the parent parses into figures; its progress goes to standard error to keep that
 * line alone.
 */
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "db/bulk_insert.h"
#include "db/pool.h"
#include "figure.h"
#include "measuring.h"
#include "platform/process.h"
#include "reference_practice.h"
#include "support/workstation.h"

using namespace talvoran;
using namespace talvoran::bench;

namespace {

// The reference practice ends in December 2026, so each size bills a month of its own after it.
constexpr int year = 2027;
constexpr std::string_view insurer = "111";

// One test load: the month of the year above that it fills, and how many procedures that month
// gets.
struct Size {
    int month = 1;
    int procedures = 0;
};
// Each size doubles the one before and has its own month, so the date ranges never overlap. main
// takes the first as the smallest and the last as the largest, so keep them ascending.
constexpr std::array<Size, 3> sizes = {{{1, 5'000}, {2, 10'000}, {3, 20'000}}};

// Finds a line such as "VmHWM:   204800 kB" and returns 200: std::stod skips the blanks, stops
// before the unit, and the division turns kB into MB. A name that is not in the file gives 0.
double status_mb(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(name + ":")) return std::stod(line.substr(name.size() + 1)) / 1024;
    }
    return 0;
}

Date first_of(int month) {
    return {year, month, 1};
}

// The day before the first of the next month, so February 2027 gives 1 March less a day, the 28th.
// The month after has to lie in the same year, which holds for the months 1 to 3 in sizes.
Date last_of(int month) {
    return Date{year, month + 1, 1}.plus_days(-1);
}

/// A month of the insurer's care: two procedures a visit and about three visits for two patients, so that the
/// documents grow with the procedures as in a practice.
void add_month(const Db& db, Size size) {
    // The second and third months find the codes already there and add nothing.
    db.execute(
        "INSERT INTO cis_vykony (kod, nazev, body) SELECT * FROM (SELECT '09543', 'Kontrola', 30 UNION ALL "
        "SELECT '01021', 'Komplexní vyšetření', 555) codes WHERE NOT EXISTS (SELECT 1 FROM cis_vykony "
        "WHERE kod IN ('09543', '01021'))");
    const auto patients =
        db.all<std::int64_t>("SELECT CAST(id AS SIGNED) FROM pacienti WHERE pojistovna_kod = ? ORDER BY id", insurer);
    // For 5,000 procedures this is 1,666 patients for 2,500 visits, and fewer if the insurer has
    // fewer. It is the divisor in the loop below, so the practice must have patients of this
    // insurer.
    const auto patients_of_month = std::min<std::size_t>(patients.size(), size.procedures / 3);
    BulkInsert visits(db,
                      "INSERT INTO navstevy (pacient_id, pracoviste_id, typ_navstevy, datum, cas, hlavni_diagnoza)");
    // Visits go round the patients in turn, so the first ones get a second visit once all have had
    // one. The remainder by 28 keeps the date inside any month, February included.
    for (int visit = 0; visit < size.procedures / 2; ++visit) {
        visits.add({patients[static_cast<std::size_t>(visit) % patients_of_month], 1, "A",
                    first_of(size.month).plus_days(visit % 28), "08:00:00", visit % 3 == 0 ? "I10" : "J06.9"});
    }
    // The next statement reads the visits back from the table, so rows still waiting in the buffer
    // would get no procedures.
    visits.flush();
    // The join with the two-row sequence makes two procedures of each visit, one of each code:
    // 2,500 visits give 5,000. The date range keeps the other months' visits out.
    db.execute(
        "INSERT INTO ambulantni_vykony (navsteva_id, pacient_id, pracoviste_id, pojistovna_kod, datum, kod_vykonu, "
        "pocet) SELECT n.id, n.pacient_id, 1, ?, n.datum, IF(s.seq = 1, '01021', '09543'), 1 "
        "FROM navstevy n JOIN seq_1_to_2 s WHERE n.datum BETWEEN ? AND ?",
        insurer, first_of(size.month), last_of(size.month));
}

// Puts the month back to unbilled, so that the next run finds the same work. The batches go for
// the whole year, the marks only for this month; with the state NULL again, the care meets the
// condition in due once more.
void unbill(const Db& db, Size size) {
    db.execute("DELETE FROM davky WHERE rok = ?", year);
    db.execute(
        "UPDATE ambulantni_vykony SET stav_vyuctovani = NULL, davka_rok = NULL, davka_cislo = NULL, "
        "doklad_cislo = NULL WHERE datum BETWEEN ? AND ?",
        first_of(size.month), last_of(size.month));
}

// As the command's own condition, but written so that the billing index serves all of it.
constexpr std::string_view due = R"(a.pojistovna_kod = ? AND a.uctovat_pojistovne = TRUE
    AND (a.stav_vyuctovani IS NULL OR a.stav_vyuctovani IN ('', 'O')) AND a.datum BETWEEN ? AND ?)";

// The batch that the command makes, written by the bare database: its header, a document per patient, a line per
// procedure, and the care marked with its document.
void bare_billing(const Db& db, Size size) {
    // Document numbers are built from this as number * 1000 + position: in month 1, position 17
    // becomes 901017. The documents and the marks on the care use the same formula and must stay
    // in step.
    const std::int64_t number = 900 + size.month;
    const std::int64_t batch = db.insert("davky", {{"pracoviste_kod", "1"},
                                                   {"pojistovna_kod", std::string(insurer)},
                                                   {"typ_vety", "D"},
                                                   {"charakter_davky", "P"},
                                                   {"typ_davky", "98"},
                                                   {"icz", "00000000"},
                                                   {"pobocka_kod", "7600"},
                                                   {"rok", year},
                                                   {"mesic", size.month},
                                                   {"cislo_davky", number},
                                                   {"druh_pojisteni", "1"},
                                                   {"obdobi_od", first_of(size.month)},
                                                   {"obdobi_do", last_of(size.month)},
                                                   {"hodnota_bodu", "1"}});
    const Date from = first_of(size.month), to = last_of(size.month);
    // The care due, read once, with its patient's place in the batch; then the id of the document made at each place.
    // Every later statement finds a row by its key.
    db.execute("DROP TEMPORARY TABLE IF EXISTS billed_care, billed_documents");
    // DENSE_RANK gives all care of one patient the same position and leaves no gaps: patients 5, 5
    // and 9 get 1, 1 and 2. The parameters follow the order of the placeholders in due.
    db.execute(fmt::format(R"(CREATE TEMPORARY TABLE billed_care (id BIGINT NOT NULL PRIMARY KEY,
        position BIGINT NOT NULL, KEY (position)) ENGINE = MEMORY
    SELECT CAST(a.id AS SIGNED) AS id, DENSE_RANK() OVER (ORDER BY a.pacient_id) AS position
    FROM ambulantni_vykony a WHERE {})",
                           due),
               insurer, from, to);
    // One document per position, thus per patient. MIN picks one value for the group: the insured
    // number is the same in all its rows, and of the diagnoses I10 sorts before J06.9. A point is
    // worth 1 here, so price and points are the same sum; a visit with codes of 555 and 30 points
    // adds 585.
    db.execute(R"(INSERT INTO davka_doklady (davka_id, typ_vety, cislo_dokladu, poradi_v_davce, pojistovna_kod,
        cislo_pojistence, zakladni_diagnoza, celkem_cena_kc, celkem_body)
    SELECT ?, 'A', ? * 1000 + b.position, b.position, ?, REPLACE(MIN(p.rodne_cislo), '/', ''), MIN(n.hlavni_diagnoza),
        SUM(COALESCE(c.body, 0) * a.pocet), SUM(COALESCE(c.body, 0) * a.pocet)
    FROM billed_care b STRAIGHT_JOIN ambulantni_vykony a ON a.id = b.id JOIN pacienti p ON p.id = a.pacient_id
    LEFT JOIN navstevy n ON n.id = a.navsteva_id LEFT JOIN cis_vykony c ON c.kod = a.kod_vykonu
    GROUP BY b.position ORDER BY b.position)",
               batch, number, insurer);
    // The ids exist only once the documents are inserted, so this map from position to id has to
    // come after them. The insured number is not among the declared columns; the SELECT adds it,
    // and the lines below take it from here.
    db.execute(
        "CREATE TEMPORARY TABLE billed_documents (position BIGINT NOT NULL PRIMARY KEY, id BIGINT NOT NULL) "
        "ENGINE = MEMORY SELECT poradi_v_davce AS position, CAST(id AS SIGNED) AS id, cislo_pojistence "
        "FROM davka_doklady WHERE davka_id = ?",
        batch);
    // One line per procedure, tied to its document through the position. The left joins keep care
    // that has no visit or no known code, which then counts 0 points.
    db.execute(R"(INSERT INTO davka_vykony (doklad_id, davka_id, datum_vykonu, kod_vykonu, pocet, body, diagnoza,
        cislo_pojistence)
    SELECT d.id, ?, a.datum, a.kod_vykonu, a.pocet, COALESCE(c.body, 0) * a.pocet, n.hlavni_diagnoza,
        d.cislo_pojistence
    FROM billed_care b STRAIGHT_JOIN ambulantni_vykony a ON a.id = b.id JOIN billed_documents d ON d.position = b.position
    LEFT JOIN navstevy n ON n.id = a.navsteva_id LEFT JOIN cis_vykony c ON c.kod = a.kod_vykonu
    ORDER BY a.datum, a.id)",
               batch);
    // From here on the care no longer meets the condition in due, so another run would find
    // nothing until unbill has run.
    db.execute(R"(UPDATE billed_care b STRAIGHT_JOIN ambulantni_vykony a ON a.id = b.id
    SET a.stav_vyuctovani = 'U', a.davka_rok = ?, a.davka_cislo = ?, a.doklad_cislo = ? * 1000 + b.position)",
               year, number, number);
    // Temporary tables live as long as the connection, which all rounds share. Dropping them is
    // part of the timed work.
    db.execute("DROP TEMPORARY TABLE billed_care, billed_documents");
}

/// Prints "procedures bare command peak" for one size, from a process of its own so that its peak is its own.
int measure(std::uint16_t port, const std::string& database, Size size) {
    test::Workstation workstation;
    const ServerLogin login{"127.0.0.1", port, "root", test::DatabaseServer::root_password, database};
    // The workstation starts without a database; putting a pool into its state connects the
    // command to the server that the parent started.
    workstation.state().database.change([&](DatabaseState& state) { state.pool = Pool::open(login); });
    const Db bare = Pool::open(login)->acquire();
    const nlohmann::json input = {{"insuranceCode", insurer},
                                  {"batchType", "98"},
                                  {"batchCharacter", "P"},
                                  {"year", year},
                                  {"month", size.month},
                                  {"pointValue", ""},
                                  {"icz", ""},
                                  {"branchCode", ""},
                                  {"collectUnbilledProcedures", true},
                                  {"notes", ""}};
    // A refused command comes back as a reply and not as an exception, so it is turned into one
    // here; otherwise a quick refusal would count as a fast run.
    const auto command = [&] {
        const Reply reply = workstation.run("create_billing_batch", {{"input", input}});
        if (!reply.ok) throw std::runtime_error(reply.text);
    };
    command();  // the upkeep of a first connection
    // The command has just billed the month, and without this the first bare run would find no
    // care due.
    unbill(bare, size);
    std::vector<double> bare_times, command_times;
    // What a batch of the year holds: its documents, its lines and the care marked billed. The bare work bounds the
    // command only where it writes the same.
    const auto written = [&] {
        // One string, so that a single comparison covers all three counts. For 5,000 procedures
        // and enough patients it reads "1666 documents, 5000 lines, 5000 marked".
        return bare.one<std::string>(
            "SELECT CONCAT((SELECT COUNT(*) FROM davka_doklady d JOIN davky b ON b.id = d.davka_id WHERE b.rok = ?), "
            "' documents, ', (SELECT COUNT(*) FROM davka_vykony v JOIN davky b ON b.id = v.davka_id WHERE b.rok = ?), "
            "' lines, ', (SELECT COUNT(*) FROM ambulantni_vykony WHERE stav_vyuctovani = 'U' AND davka_rok = ?), "
            "' marked')",
            year, year, year);
    };
    // The order matters: the counts are read before unbill removes what they count, and unbill
    // runs before the other way starts. Only the two billing calls are inside the clock.
    for (int round = 0; round < 3; ++round) {
        bare_times.push_back(seconds_of([&] { bare_billing(bare, size); }));
        const std::string by_bare = written();
        unbill(bare, size);
        command_times.push_back(seconds_of(command));
        const std::string by_command = written();
        unbill(bare, size);
        if (by_bare != by_command)
            throw std::runtime_error(fmt::format("the bare work wrote {}, the command {}", by_bare, by_command));
    }
    for (std::size_t round = 0; round < bare_times.size(); ++round) {
        fmt::print(stderr, "{} procedures, round {}: bare {:.3f} s, create_billing_batch {:.3f} s: {:.2f}\n",
                   size.procedures, round + 1, bare_times[round], command_times[round],
                   command_times[round] / bare_times[round]);
    }
    // The parent reads these four values by position, so their order must match the extraction in
    // main. VmHWM is the highest resident memory since the process began, the first unmeasured
    // command included.
    fmt::print("{} {} {} {}\n", size.procedures, median(bare_times), median(command_times), status_mb("VmHWM"));
    return 0;
}

struct Measured {
    int procedures = 0;
    double bare_s = 0;
    double command_s = 0;
    double peak_mb = 0;
};

}  // namespace

// Billing a month's procedures on the reference practice against the bare statements that write the same batch, at
// three sizes.
int main(int argc, char** argv) {
    try {
        // The child's branch, taken before a server is started, because the child connects to the
        // parent's by port. Six arguments are the program, the flag, port, database, month and
        // procedures.
        if (argc == 6 && std::string_view(argv[1]) == "--measure") {
            return measure(static_cast<std::uint16_t>(std::stoi(argv[2])), argv[3],
                           {.month = std::stoi(argv[4]), .procedures = std::stoi(argv[5])});
        }
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        const Db db = server.connect(practice.database);
        // All months are added before the first measurement, so each size is billed in a database
        // of the same content.
        for (const Size size : sizes) add_month(db, size);
        std::vector<Measured> measured;
        for (const Size size : sizes) {
            const auto outcome =
                platform::run_process({.path = platform::executable_path(),
                                       .arguments = {"--measure", std::to_string(server.port()), practice.database,
                                                     std::to_string(size.month), std::to_string(size.procedures)}});
            // Printed before the exit code is looked at, so a failing child's message still
            // reaches the reader.
            fmt::print("{}", outcome.errors);
            if (!outcome.succeeded()) return outcome.exit_code;
            Measured one;
            // A line "5000 0.41 0.62 87.5" fills procedures, bare_s, command_s and peak_mb in that
            // order.
            std::istringstream(outcome.output) >> one.procedures >> one.bare_s >> one.command_s >> one.peak_mb;
            fmt::print(
                "{} procedures: bare {:.3f} s, create_billing_batch {:.3f} s: {:.2f} times (at most 2); "
                "peak {:.0f} MB (under 200)\n",
                one.procedures, one.bare_s, one.command_s, one.command_s / one.bare_s, one.peak_mb);
            bench::print_figure({.name = fmt::format("Billing a month of {} procedures on the reference practice, "
                                                     "median of 3",
                                                     one.procedures),
                                 .measured = one.command_s,
                                 .unit = "s",
                                 .bare = one.bare_s,
                                 .aim = "ratio <= 2"});
            measured.push_back(one);
        }
        const Measured& largest = measured.back();
        const Measured& smallest = measured.front();
        // Command time per procedure at the largest size over that at the smallest. With 0.5 s for
        // 5,000 and 2.4 s for 20,000 it is 0.00012 / 0.0001, or 1.2.
        const double growth = (largest.command_s / largest.procedures) / (smallest.command_s / smallest.procedures);
        fmt::print("time per procedure at {} against at {}: {:.2f} times (linear: near 1)\n", largest.procedures,
                   smallest.procedures, growth);
        bench::print_figure({.name = fmt::format("Billing time per procedure at {} over that at {}: linear near 1",
                                                 largest.procedures, smallest.procedures),
                             .measured = growth,
                             .aim = "<= 1.5"});
        bench::print_figure({.name = fmt::format("Peak memory of billing {} procedures", largest.procedures),
                             .measured = largest.peak_mb,
                             .unit = "MB",
                             .aim = "< 200"});
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
