/*
 * Measures how long the card's opening and each kind of save take over a slow line, and how many
 * round trips they need. The `near` workstation talks to the server directly and prepares data;
 * the `far` one goes through the delaying proxy and is the one measured. Each kind is measured on
 * a warm connection and again on one just made. A compared save sends what the run before it left
 * as the state it read, so its runs build on one another and keep their order. Results are
 * gathered and printed at the end.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "commands/app_state.h"
#include "db/data_generation.h"
#include "delaying_proxy.h"
#include "figure.h"
#include "reference_practice.h"
#include "support/workstation.h"

using namespace talvoran;
using test::json;

namespace {

using Clock = std::chrono::steady_clock;

// A round trip thus costs 40 ms, so 25 of them alone use up the 1000 ms that the figures aim at.
constexpr std::chrono::milliseconds each_way{20};

struct Measured {
    std::string name;
    double median_ms = 0;
    bench::DelayingProxy::Trips trips;
};

/// Runs `work` once to warm the connection, then `runs` times: the median time, and the round trips of the last run.
/// `before_each`, where given, runs before each of them and is not measured.
Measured measure(bench::DelayingProxy& proxy, std::string name, int runs, const std::function<void(int)>& work,
                 const std::function<void()>& before_each = {}) {
    if (before_each) before_each();
    // The warming run gets -1, so a save that builds its text from the turn writes something else
    // in it than in turn 0.
    work(-1);
    std::vector<double> times;
    Measured measured{.name = std::move(name)};
    for (int i = 0; i < runs; ++i) {
        if (before_each) before_each();
        // Reset after `before_each`, so the round trips of connecting anew are not counted.
        proxy.reset();
        const auto started = Clock::now();
        work(i);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        // Overwritten by each run, so the last one's trips stay.
        measured.trips = proxy.trips();
    }
    std::sort(times.begin(), times.end());
    // The middle of the sorted times, `times[2]` of 5; of an even number it would be the upper of
    // the two middle ones.
    measured.median_ms = times[times.size() / 2];
    return measured;
}

void print(const Measured& measured) {
    fmt::print("{}: {:.0f} ms, {} round trips\n", measured.name, measured.median_ms, measured.trips.total);
    std::vector<std::pair<int, std::string>> kinds;
    // The count goes first in the pair, so the kinds can be listed from the most frequent down.
    for (const auto& [kind, count] : measured.trips.by_kind) kinds.emplace_back(count, kind);
    std::sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [count, kind] : kinds) fmt::print("  {:3} {}\n", count, kind);
    // Set to anything, even to nothing, the variable has each trip listed in its order.
    if (std::getenv("TRIPS_IN_ORDER") != nullptr) {
        fmt::print("  in order:\n");
        for (const std::string& trip : measured.trips.in_order) fmt::print("    {}\n", trip);
    }
}

}  // namespace

// The round trips and the time of each kind of save, and of the card's opening, from a workstation whose every packet
// takes 20 ms each way to the server and back.
int main() {
    try {
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        bench::DelayingProxy proxy(server.port(), each_way);
        ServerLogin far_login = server.login(practice.database);
        // All but the port stays as for a direct login, so the same database is reached by way of
        // the proxy.
        far_login.port = proxy.port();
        test::Workstation near(server, practice.database);
        test::Workstation far;
        const auto far_pool = Pool::open(far_login);
        far.state().database.change([&](DatabaseState& current) {
            current = DatabaseState{far_pool, server.url(practice.database)};
        });
        // As after a login: every command checks that the data are those its session began on, and every write too.
        const std::string data = data_generation(far_pool->acquire());
        far.state().session_data.change([&](std::optional<std::string>& began_on) { began_on = data; });
        // Leaves the pool one idle connection, which has prepared none of the command's statements yet.
        const auto connect_anew = [&] {
            {
                // The connections are held at the same time so that the pool cannot hand out one
                // of them twice. The inner block ends before `acquire_new`, so by then the marked
                // ones have been given back.
                std::vector<Db> held;
                for (int i = 0; i < 12; ++i) held.push_back(far_pool->acquire());
                for (const Db& db : held) db.close_after_use();
            }
            (void)far_pool->acquire_new();
        };
        const auto call = [&](std::string_view command, const json& arguments) {
            const Reply reply = far.run(command, arguments);
            // A refused command ends the run, as its time would say nothing about a save.
            if (!reply.ok) fail("{} failed: {}", command, reply.text);
            return json::parse(reply.text);
        };
        constexpr int runs = 5;
        const std::int64_t patient = practice.busiest_patient_id;
        std::vector<Measured> all;

        // The station's first command after its start: what the pool's first use adds.
        proxy.reset();
        // Timed by hand, since `measure` would first do a run of its own to warm the connection.
        const auto first_started = Clock::now();
        (void)call("get_patient_clinical_card", {{"patientId", patient}});
        all.push_back({.name = "The card's opening, 900 visits, the station's first command",
                       .median_ms = std::chrono::duration<double, std::milli>(Clock::now() - first_started).count(),
                       .trips = proxy.trips()});
        const auto open_card = [&](int) { (void)call("get_patient_clinical_card", {{"patientId", patient}}); };
        all.push_back(measure(proxy, "The card's opening, 900 visits", runs, open_card));
        all.push_back(measure(proxy, "The card's opening, 900 visits, just connected", runs, open_card, connect_anew));

        // Has no `id`, so each run of `add_contact` adds one more contact.
        const json new_contact = {{"patientId", patient},    {"lastName", "Nováková"}, {"firstName", "Jana"},
                                  {"relationship", "dcera"}, {"street", "Polní 3"},    {"city", "Brno"},
                                  {"zip", "60200"},          {"phone", "777 123 456"}, {"email", ""},
                                  {"status", "Aktivní"}};
        const auto add_contact = [&](int) { (void)call("save_patient_contact", {{"input", new_contact}}); };
        all.push_back(measure(proxy, "A new contact's save", runs, add_contact));
        all.push_back(measure(proxy, "A new contact's save, just connected", runs, add_contact, connect_anew));

        json contact = near.call("save_patient_contact", {{"input", new_contact}});
        json contact_input = new_contact;
        contact_input["id"] = contact["id"];
        // `read` is copied before the phone is changed, so it is what the last save sent. Turn -1
        // writes 777 000 009 and turn 4 writes 777 000 014; the second measurement starts at 009
        // again, so each save has a change to store.
        const auto save_contact = [&](int turn) {
            json read = contact_input;
            contact_input["phone"] = fmt::format("777 000 {:03}", turn + 10);
            (void)call("save_patient_contact", {{"input", contact_input}, {"read", read}});
        };
        all.push_back(measure(proxy, "A contact's save, compared", runs, save_contact));
        all.push_back(measure(proxy, "A contact's save, compared, just connected", runs, save_contact, connect_anew));

        json card = near.call("get_patient_clinical_card", {{"patientId", patient}})["anamnesis"];
        // Here too `card` keeps each change for the next turn, whose `read` is then what this one
        // sent.
        const auto save_card = [&](int turn) {
            json read = card;
            card["poznamky"] = fmt::format("Kontrola {}", turn);
            (void)call("update_patient_card", {{"input", card}, {"read", read}});
        };
        all.push_back(measure(proxy, "The card's save, compared", runs, save_card));
        all.push_back(measure(proxy, "The card's save, compared, just connected", runs, save_card, connect_anew));

        const Db db = server.connect(practice.database);
        // The patient's newest visit by id is the one saved again.
        const std::int64_t visit_id =
            db.one<std::int64_t>("SELECT CAST(MAX(id) AS SIGNED) FROM navstevy WHERE pacient_id = ?", patient);
        const json whole = near.call("get_patient_clinical_card", {{"patientId", patient}});
        json visit;
        for (const json& row : whole["visits"])
            if (row["id"] == visit_id) visit = row;
        visit["patientId"] = patient;
        // The card lists the lines of all visits together, each with its `visitId`, while the save
        // takes a visit's own lines inside it.
        for (const char* list : {"procedures", "zulpItems"}) {
            visit[list] = json::array();
            for (const json& line : whole[list])
                if (line["visitId"] == visit_id) visit[list].push_back(line);
        }
        const std::string visit_name = fmt::format("A visit's save, compared, {} procedures and {} material lines",
                                                   visit["procedures"].size(), visit["zulpItems"].size());
        const auto save_visit = [&](int turn) {
            json read = visit;
            visit["dekurz"] = fmt::format("Kontrola za týden ({})", turn);
            (void)call("create_patient_visit", {{"input", visit}, {"read", read}});
        };
        all.push_back(measure(proxy, visit_name, runs, save_visit));
        all.push_back(measure(proxy, visit_name + ", just connected", runs, save_visit, connect_anew));

        // A prescription of two items, as its form sends it back with what it read.
        json prescription = near.call(
            "save_patient_prescription",
            {{"input",
              {{"patientId", patient},
               {"items",
                {{{"codeSukl", "0012345"}, {"name", "Paralen 500"}, {"quantity", "1"}, {"dosage", "1-0-1"}},
                 {{"codeSukl", "0054321"}, {"name", "Ibalgin 400"}, {"quantity", "2"}, {"dosage", "0-0-1"}}}}}}});
        // The reply serves as the next input; the patient is set on it, as on the visit above.
        prescription["patientId"] = patient;
        const auto save_prescription = [&](int turn) {
            json read = prescription;
            prescription["noteRcp"] = fmt::format("Kontrola {}", turn);
            (void)call("save_patient_prescription", {{"input", prescription}, {"read", read}});
        };
        all.push_back(measure(proxy, "A prescription's save, compared, 2 items", runs, save_prescription));
        all.push_back(measure(proxy, "A prescription's save, compared, 2 items, just connected", runs,
                              save_prescription, connect_anew));

        fmt::print("each way {} ms, so {} ms a round trip; median of {}\n", each_way.count(), 2 * each_way.count(),
                   runs);
        for (const Measured& measured : all) print(measured);
        // Two figures for each: the time has an aim, the round trips none, so those are reported
        // without a verdict.
        for (const Measured& measured : all) {
            bench::print_figure({.name = fmt::format("{} at 20 ms each way", measured.name),
                                 .measured = measured.median_ms,
                                 .unit = "ms",
                                 .aim = "<= 1000"});
            bench::print_figure({.name = fmt::format("Round trips of {}", measured.name),
                                 .measured = static_cast<double>(measured.trips.total)});
        }
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
