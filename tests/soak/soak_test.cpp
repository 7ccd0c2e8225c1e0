#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "core/text.h"
#include "platform/process.h"
#include "support/database_server.h"
#include "support/driver_process.h"
#include "support/sandbox.h"
#include "support/timing.h"
#include "support/workstation.h"

// Eight workstations record visits, receipts and batches in one database while one of their programs and then the
// server die. What was answered as done must be there whole, nothing may be there by halves, no receipt number may
// be used twice and no care may be billed twice. Each workstation keeps only a few requests waiting, as a person
// waits for the screen, and its last quarter begins only once the server is back: what it asks from then on is
// done however long the restart took. TALVORAN_SOAK_ROUNDS makes the run longer than the default.
namespace talvoran::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr int drivers = 8;
/// How long the server stays dead before it is started again.
constexpr auto outage = 700ms;
constexpr int visit_procedures = 2;
/// Fewer than a program's connections, so that a request never waits for one of them.
constexpr std::size_t waiting_at_most = 4;

int rounds() {
    const char* given = std::getenv("TALVORAN_SOAK_ROUNDS");
    return given ? std::max(40, std::atoi(given)) : 60;
}

std::string marker(int driver, int round) {
    return fmt::format("soak {} {}", driver, round);
}

/// What one workstation was asked, by request id.
struct Asked {
    std::string command;
    std::string marker;
    int round = 0;
    /// Once the server that died answers again.
    bool after_restart = false;
};

class SoakTest : public testing::Test {
protected:
    SoakTest() : database(create_migrated_database(server)), db(server.connect(database)) {
        db.execute("INSERT INTO cis_vykony (kod, nazev, body) VALUES ('09543', 'Kontrola', 30), ('09511', 'Jiný', 10)");
        db.execute(
            "UPDATE pracoviste SET icz = '21345678', icp = '21345001', variabilni_symbol = '7654321', ico = "
            "'11111111' WHERE id = 1");
        for (int driver = 0; driver < drivers; ++driver) {
            patients.push_back(db.insert("pacienti", {{"jmeno", "Jan"},
                                                      {"prijmeni", fmt::format("Soak{}", driver)},
                                                      {"rodne_cislo", fmt::format("80010{:04}", driver)},
                                                      {"pojistovna_kod", "111"}}));
        }
    }

    json visit(int driver, int round) const {
        return {
            {"input",
             {{"patientId", patients[driver]},
              {"date", fmt::format("2026-03-{:02}", 1 + round % 28)},
              {"time", "08:30"},
              {"primaryDiagnosis", "I10"},
              {"dekurz", marker(driver, round)},
              {"procedures", {{{"code", "09543"}, {"diagnosis", "I10"}}, {{"code", "09511"}, {"diagnosis", "I10"}}}},
              {"zulpItems", {{{"groupCode", "3"}, {"code", "0012345"}, {"quantity", "1"}, {"priceKc", "12.50"}}}}}}};
    }
    json receipt(int driver, int round) const {
        return {{"input",
                 {{"patientId", patients[driver]},
                  {"issueDate", "2026-03-05"},
                  {"issueTime", "10:20"},
                  {"receivedByName", marker(driver, round)},
                  {"items",
                   {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 300}},
                    {{"purpose", "Potvrzení"}, {"amount", 50}}}}}}};
    }
    static json batch() {
        return {{"input",
                 {{"insuranceCode", "111"},
                  {"batchType", "98"},
                  {"batchCharacter", "P"},
                  {"year", 2026},
                  {"month", 3},
                  {"pointValue", ""},
                  {"icz", ""},
                  {"branchCode", ""},
                  {"collectUnbilledProcedures", true},
                  {"skipIfEmpty", true},
                  {"notes", ""}}}};
    }

    /// One workstation's day: a visit and a receipt each round, a batch every fourth. The fourth workstation's
    /// program is killed a quarter of the way and started again, before the server dies.
    void work(int driver) {
        const auto start = [&](int life) {
            return std::make_unique<DriverProcess>(sandbox.home(), fmt::format("driver{}-{}", driver, life),
                                                   server.url(database));
        };
        int life = 0;
        auto program = start(life);
        std::map<long, Asked> asked;
        const auto collect = [&] {
            for (auto& [id, reply] : program->replies()) {
                const auto found = asked.find(id);
                if (found == asked.end()) continue;
                outcomes.change([&](auto& all) { all.push_back({found->second, std::move(reply)}); });
            }
            asked.clear();
        };
        for (int round = 0; round < rounds(); ++round) {
            if (driver == 3 && round == rounds() / 4) {
                program->kill();
                collect();
                program = start(++life);
                // Its program connects before it answers anything.
                (void)program->run(1, "get_system_status", json::object());
                restarted_program_answered = true;
            }
            if (round == rounds() * 3 / 4) {
                // Set once the server's start has answered or failed, within its own wait after the kill's pause.
                wait_until(
                    "the server is back", [&] { return server_back.load(); },
                    std::chrono::ceil<std::chrono::seconds>(outage) + server_start_wait + 10s);
            }
            wait_until(
                "the workstation's answers",
                [&] {
                    const auto& answered = program->answered();
                    return std::ranges::count_if(asked, [&](const auto& one) {
                               return !answered.contains(one.first);
                           }) <= static_cast<std::ptrdiff_t>(waiting_at_most);
                },
                driver_reply_wait);
            if (driver == 0) rounds_of_first = round;
            const long id = round * 10;
            const auto ask = [&](long request, std::string_view command, const json& arguments) {
                asked[request] = {std::string(command), marker(driver, round), round, server_back.load()};
                program->send(request, command, arguments);
            };
            ask(id, "create_patient_visit", visit(driver, round));
            ask(id + 1, "save_patient_cash_receipt", receipt(driver, round));
            if (round % 4 == 3) ask(id + 2, "create_billing_batch", batch());
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        program->finish();
        collect();
    }

    std::int64_t count(std::string_view from) const {
        return db.one<std::int64_t>(fmt::format("SELECT COUNT(*) FROM {}", from));
    }
    std::vector<std::string> texts(std::string_view sql) const { return db.all<std::string>(sql); }

    struct Outcome {
        Asked asked;
        json reply;
    };

    Sandbox sandbox;
    DatabaseServer server;
    const std::string database;
    Db db;
    std::vector<std::int64_t> patients;
    Guarded<std::vector<Outcome>> outcomes;
    std::atomic<int> rounds_of_first = 0;
    std::atomic<bool> restarted_program_answered = false;
    /// Also once the server has failed to come back, so that no workstation waits for it.
    std::atomic<bool> server_back = false;
};

TEST_F(SoakTest, WhatWasAnsweredAsDoneSurvivesADyingWorkstationAndServer) {
    std::vector<std::thread> workstations;
    for (int driver = 0; driver < drivers; ++driver) workstations.emplace_back([this, driver] { work(driver); });
    // A third of the way the server dies. It is started again from this thread, which it must not outlive.
    while (rounds_of_first < rounds() / 3 || !restarted_program_answered) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    server.kill();
    const auto died = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(outage);
    const auto restart_failed = failure_of([&] { server.start(); });
    server_back = true;
    const auto away = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - died);
    for (auto& thread : workstations) thread.join();
    ASSERT_EQ(restart_failed, std::nullopt);
    db = server.connect(database);

    // Every visit, whether or not its answer arrived, is whole and saved once.
    EXPECT_THAT(texts(fmt::format(R"(SELECT n.zaznam_dekurz FROM navstevy n
        WHERE (SELECT COUNT(*) FROM ambulantni_vykony v WHERE v.navsteva_id = n.id) <> {}
           OR (SELECT COUNT(*) FROM ambulantni_zulp_zum z WHERE z.navsteva_id = n.id) <> 1)",
                                  visit_procedures)),
                testing::IsEmpty());
    EXPECT_THAT(texts("SELECT zaznam_dekurz FROM navstevy GROUP BY zaznam_dekurz HAVING COUNT(*) > 1"),
                testing::IsEmpty());
    EXPECT_EQ(count("ambulantni_vykony WHERE navsteva_id NOT IN (SELECT id FROM navstevy)"), 0);
    // Every receipt is whole, saved once, and has a number of its own.
    EXPECT_THAT(texts("SELECT prijal_jmeno FROM pokladni_doklady WHERE castka_celkem <> 350 OR polozky_json IS NULL"),
                testing::IsEmpty());
    EXPECT_THAT(texts("SELECT prijal_jmeno FROM pokladni_doklady GROUP BY prijal_jmeno HAVING COUNT(*) > 1"),
                testing::IsEmpty());
    EXPECT_THAT(texts("SELECT cislo_dokladu FROM pokladni_doklady GROUP BY pracoviste_id, cislo_dokladu "
                      "HAVING COUNT(*) > 1"),
                testing::IsEmpty());

    int refused = 0;
    int done_after_restart = 0;
    std::set<std::int64_t> batches_done;
    for (const auto& [asked, reply] : outcomes.get()) {
        if (!reply.contains("ok")) {
            ++refused;
            // With the server back, a save is done; only a batch with nothing left to bill is not.
            if (asked.after_restart &&
                !(asked.command == "create_billing_batch" && reply["error"] == "EMPTY_BATCH_SKIPPED")) {
                ADD_FAILURE() << asked.marker << " " << asked.command << " after the restart: " << reply.dump();
            }
            continue;
        }
        if (asked.after_restart) ++done_after_restart;
        const json& ok = reply["ok"];
        if (asked.command == "create_patient_visit") {
            EXPECT_EQ(count(fmt::format("navstevy WHERE id = {} AND zaznam_dekurz = '{}'", ok["id"].get<std::int64_t>(),
                                        asked.marker)),
                      1)
                << asked.marker;
        } else if (asked.command == "save_patient_cash_receipt") {
            EXPECT_EQ(count(fmt::format("pokladni_doklady WHERE prijal_jmeno = '{}'", asked.marker)), 1)
                << asked.marker;
        } else if (ok.is_object() && ok.contains("id")) {
            batches_done.insert(ok["id"].get<std::int64_t>());
            EXPECT_EQ(count(fmt::format("davka_doklady WHERE davka_id = {}", ok["id"].get<std::int64_t>())),
                      ok["documentCount"].get<std::int64_t>());
        }
    }
    // The run proves something only when much was done and the deaths were felt. Each workstation's last quarter
    // is asked after the restart, its visits and receipts at least.
    EXPECT_GE(done_after_restart, drivers * (rounds() - rounds() * 3 / 4) * 2);
    std::cout << fmt::format("figures: the server was away {} ms; {} answers, {} refused, {} done after its restart\n",
                             away.count(), outcomes.get().size(), refused, done_after_restart);
    EXPECT_GT(batches_done.size(), 1U);
    EXPECT_GT(refused, 0);

    // What is left is billed by one more batch; then every procedure is on exactly one batch.
    Workstation last(server, database);
    (void)last.run("create_billing_batch", batch());
    EXPECT_EQ(count("ambulantni_vykony WHERE stav_vyuctovani <> 'U' OR davka_cislo IS NULL"), 0);
    EXPECT_EQ(count("davka_vykony"), count("ambulantni_vykony"));
    EXPECT_EQ(count("ambulantni_vykony a WHERE NOT EXISTS (SELECT 1 FROM davky d WHERE d.pojistovna_kod = '111' AND "
                    "d.rok = a.davka_rok AND d.cislo_davky = a.davka_cislo)"),
              0);
    EXPECT_THAT(texts("SELECT CAST(cislo_davky AS CHAR) FROM davky GROUP BY pojistovna_kod, rok, cislo_davky "
                      "HAVING COUNT(*) > 1"),
                testing::IsEmpty());
}

}  // namespace
}  // namespace talvoran::test
