#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "db/pool.h"
#include "platform/process.h"
#include "support/database_server.h"
#include "support/workstation.h"

using namespace talvoran;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_of(const std::function<void()>& work) {
    const auto started = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - started).count();
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

double status_mb(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(name + ":")) return std::stod(line.substr(name.size() + 1)) / 1024;
    }
    return 0;
}

/// Five procedures in March for each patient, as a practice records them.
void fill(const Db& db, int procedures) {
    const int patients = procedures / 5;
    db.execute(
        fmt::format("INSERT INTO pacienti (jmeno, prijmeni, rodne_cislo, pojistovna_kod) "
                    "SELECT 'Jan', CONCAT('Pacient', seq), LPAD(seq, 10, '0'), '111' FROM seq_1_to_{}",
                    patients));
    db.execute("INSERT INTO cis_vykony (kod, nazev, body) VALUES ('09543', 'Kontrola', 30)");
    db.execute(
        "INSERT INTO navstevy (pacient_id, datum, hlavni_diagnoza) SELECT id, '2026-03-02', 'I10' FROM pacienti");
    db.execute(
        "INSERT INTO ambulantni_vykony (pacient_id, navsteva_id, datum, kod_vykonu, pojistovna_kod) "
        "SELECT n.pacient_id, n.id, DATE_ADD('2026-03-01', INTERVAL s.seq * 5 DAY), '09543', '111' "
        "FROM navstevy n JOIN seq_1_to_5 s");
}

void unbill(const Db& db) {
    db.execute("DELETE FROM davky");
    db.execute("DELETE FROM davka_vykony");
    db.execute(
        "UPDATE ambulantni_vykony SET stav_vyuctovani = NULL, davka_rok = NULL, davka_cislo = NULL, "
        "doklad_cislo = NULL");
}

// The same rows as the batch holds, written and marked by two bare statements.
void bare_billing(const Db& db) {
    db.execute(R"(INSERT INTO davka_vykony (davka_id, datum_vykonu, kod_vykonu, pocet, body, diagnoza, cislo_pojistence)
        SELECT NULL, a.datum, a.kod_vykonu, a.pocet, c.body * a.pocet, n.hlavni_diagnoza, p.rodne_cislo
        FROM ambulantni_vykony a JOIN pacienti p ON p.id = a.pacient_id LEFT JOIN navstevy n ON n.id = a.navsteva_id
        LEFT JOIN cis_vykony c ON c.kod = a.kod_vykonu
        WHERE a.pojistovna_kod = '111' AND a.datum BETWEEN '2026-03-01' AND '2026-03-31')");
    db.execute(
        "UPDATE ambulantni_vykony SET stav_vyuctovani = 'U', davka_rok = 2026, davka_cislo = 1, "
        "doklad_cislo = 1001 WHERE pojistovna_kod = '111' AND datum BETWEEN '2026-03-01' AND '2026-03-31'");
}

int measure(std::uint16_t port, const std::string& database, int procedures) {
    test::Workstation workstation;
    const ServerLogin login{"127.0.0.1", port, "root", test::DatabaseServer::root_password, database};
    workstation.state().database.change([&](DatabaseState& state) { state.pool = Pool::open(login); });
    const Db bare = Pool::open(login)->acquire();
    const nlohmann::json input = {{"insuranceCode", "111"},
                                  {"batchType", "98"},
                                  {"batchCharacter", "P"},
                                  {"year", 2026},
                                  {"month", 3},
                                  {"pointValue", ""},
                                  {"icz", ""},
                                  {"branchCode", ""},
                                  {"collectUnbilledProcedures", true},
                                  {"notes", ""}};
    const auto command = [&] {
        const Reply reply = workstation.run("create_billing_batch", {{"input", input}});
        if (!reply.ok) throw std::runtime_error(reply.text);
    };
    command();  // the upkeep of a first connection
    unbill(bare);
    std::vector<double> bare_times, command_times;
    for (int round = 0; round < 3; ++round) {
        bare_times.push_back(seconds_of([&] { bare_billing(bare); }));
        unbill(bare);
        command_times.push_back(seconds_of(command));
        unbill(bare);
    }
    const double bare_s = median(bare_times), command_s = median(command_times);
    fmt::print(
        "{} procedures: bare {:.3f} s, create_billing_batch {:.3f} s: {:.2f} times (at most 5); peak {:.0f} MB\n",
        procedures, bare_s, command_s, command_s / bare_s, status_mb("VmHWM"));
    return 0;
}

}  // namespace

// Billing a month's procedures against the bare statements that copy and mark the same rows, at three sizes.
int main(int argc, char** argv) {
    try {
        if (argc == 5 && std::string_view(argv[1]) == "--measure") {
            return measure(static_cast<std::uint16_t>(std::stoi(argv[2])), argv[3], std::stoi(argv[4]));
        }
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        for (const int procedures : {5'000, 10'000, 20'000}) {
            const std::string database = test::create_migrated_database(server);
            fill(server.connect(database), procedures);
            const auto outcome = platform::run_process(
                {.path = platform::executable_path(),
                 .arguments = {"--measure", std::to_string(server.port()), database, std::to_string(procedures)}});
            fmt::print("{}{}", outcome.output, outcome.errors);
            if (!outcome.succeeded()) return outcome.exit_code;
        }
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
