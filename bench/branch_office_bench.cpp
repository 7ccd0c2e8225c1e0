#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/text.h"
#include "delaying_proxy.h"
#include "desktop.h"
#include "devtools.h"
#include "figure.h"
#include "reference_practice.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/timing.h"
#include "window_bench.h"

using namespace talvoran;
using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int runs = 3;

/// What a person waits for in one start of the window, in milliseconds, with the round trips to the database of each.
struct Waits {
    double start = 0, login = 0, card = 0, visit = 0;
    int start_trips = 0, login_trips = 0, card_trips = 0, visit_trips = 0;
};

/// With BRANCH_OFFICE_TRIPS set, the round trips of what was measured, by what the program asked.
void print_trips(const char* what, bench::DelayingProxy* proxy) {
    if (!proxy || !std::getenv("BRANCH_OFFICE_TRIPS")) return;
    const auto trips = proxy->trips();
    fmt::print("  {}: {} round trips\n", what, trips.total);
    for (const std::string& trip : trips.in_order) fmt::print("    {}\n", trip);
}

double ms_of(const json& measured) {
    const double ms = measured.at("ms");
    if (ms < 0) fail("nothing after 30 s: {}", measured.at("what").dump());
    return ms;
}

/// One start of the program against `database_url`: its start until the login form, the login until the patient
/// list's first rows, the first card (the busiest patient's) until its visits, and a new visit with a bundle of two
/// procedures and one material until its form closes.
Waits one_start(const test::Desktop& desktop, const std::string& database_url, bench::DelayingProxy* proxy,
                const std::string& birth_number, const std::string& bundle) {
    Waits waits;
    const auto trips = [&] { return proxy ? proxy->trips().total : 0; };
    if (proxy) proxy->reset();
    const std::uint16_t port = test::reserved_port();
    const auto began = Clock::now();
    platform::Process program(
        platform::Program{.path = test::built_program("talvoran"),
                          .environment = {{"DISPLAY", desktop.display()},
                                          {"QTWEBENGINE_REMOTE_DEBUGGING", fmt::format("127.0.0.1:{}", port)},
                                          {"DATABASE_URL", database_url},
                                          {"QTWEBENGINE_DISABLE_SANDBOX", geteuid() == 0 ? "1" : ""}}});
    try {
        const auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - began).count(); };
        test::DevTools page(port, test::page_url);
        const double attached = since();
        double waiting = -1;
        test::wait_until("the login form", [&] {
            const json shown =
                page.evaluate("document.getElementById('login') ? 2 : document.getElementById('status') ? 1 : 0");
            if (shown == 1 && waiting < 0) waiting = since();
            return shown == 2;
        });
        waits.start = since();
        waits.start_trips = trips();
        print_trips("the start", proxy);
        // Where the start's time went: the page's engine up, the page drawn and waiting for the connect, the login.
        fmt::print(
            "  a start: the page attached after {:.0f} ms, waiting for the connect after {:.0f} ms, the login "
            "form after {:.0f} ms\n",
            attached, waiting, waits.start);

        page.evaluate(test::typing_helpers);
        page.evaluate(bench::clocks);
        page.evaluate(fmt::format("type('[name=username]', 'talvoran') && type('[name=password]', '{}')",
                                  bench::administrator_password));
        page.wait_for("!!document.querySelector('[name=workplaceId]')");
        // As a person takes a moment to type the password: the work that the connect leaves running in the background
        // (the patients' counts made anew) has ended, as it has before a person's press.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        if (proxy) proxy->reset();
        waits.login = ms_of(page.evaluate(
            "measure(() => press('#login-submit'), () => document.querySelector('#patient-list [data-patient]'))"));
        waits.login_trips = trips();
        print_trips("the login", proxy);

        page.wait_for("!document.querySelector('#patient-list[aria-busy=true]')");
        page.evaluate(fmt::format("type('#search', '{}')", birth_number));
        page.wait_for("document.getElementById('patient-count')?.textContent.startsWith('1 z')");
        page.evaluate("press('[data-patient]')");
        if (proxy) proxy->reset();
        waits.card = ms_of(page.evaluate(
            "measure(() => press('#open-patient'), () => document.querySelector('#visit-list [data-visit]'))"));
        waits.card_trips = trips();
        print_trips("the first card", proxy);

        page.wait_for("ready('#new-visit')");
        page.evaluate("press('#new-visit')");
        page.wait_for(fmt::format(
            "[...document.querySelectorAll('#bundle-pick option')].some((option) => option.text === '{}')", bundle));
        page.evaluate(fmt::format(R"((() => {{ const pick = document.getElementById('bundle-pick');
            pick.value = [...pick.options].find((option) => option.text === '{}').value;
            pick.dispatchEvent(new Event('change', {{bubbles: true}}));
            return type('#visit-form [name=dekurz]', 'Kontrola, bez obtíží.'); }})())",
                                  bundle));
        page.wait_for(
            "document.querySelectorAll('#visit-procedures tbody tr').length === 2 && "
            "document.querySelectorAll('#visit-materials tbody tr').length === 1 && ready('#save-visit')");
        // As a person looks the form over before the save: the workplace's check of the codes, which the form asks as
        // soon as they are in it, has answered.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        if (proxy) proxy->reset();
        waits.visit =
            ms_of(page.evaluate("measure(() => press('#save-visit'), () => !document.getElementById('visit-form') && "
                                "document.getElementById('visit-list'))"));
        waits.visit_trips = trips();
        print_trips("the visit's save", proxy);
    } catch (...) {
        program.kill();
        throw;
    }
    program.kill();
    return waits;
}

struct Spread {
    double median = 0, fastest = 0, slowest = 0;
};

Spread spread_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

}  // namespace

// What a person at a branch office waits for, in the real window on the reference practice with its busiest patient
// at 240 visits: every packet between the program and the database held 20 ms and 150 ms each way, beside the same
// on this machine's loopback. Each figure is the median of three starts of the window, with the fastest and the
// slowest, and the database round trips of the last.
int main() {
    try {
        test::Sandbox sandbox;
        sandbox.set_variable("APPDATA", (sandbox.home() / "appdata").string());
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server, {.busiest_patient_visits = 240});
        test::Workstation workstation(server, practice.database);
        bench::set_administrator_password(workstation);
        const Db db = server.connect(practice.database);
        const std::string birth_number = db.one<std::string>(
            "SELECT REPLACE(rodne_cislo, '/', '') FROM pacienti WHERE id = ?", practice.busiest_patient_id);
        // Two procedures and one material, put into a new visit as a bundle, as a nurse does.
        const std::string bundle = "Kontrola s odběrem";
        const json made =
            workstation.call("save_procedure_bundle",
                             {{"input", {{"name", bundle}, {"defaultDiagnosis", "Z00.0"}, {"sortOrder", nullptr}}}});
        const auto add_item = [&](const char* type, const char* group, const std::string& code) {
            const json item = {{"input",
                                {{"bundleId", made.at("id")},
                                 {"itemType", type},
                                 {"groupCode", group},
                                 {"code", code},
                                 {"name", ""},
                                 {"quantity", "1"},
                                 {"unitPriceKc", ""},
                                 {"diagnosis", ""},
                                 {"sortOrder", nullptr}}}};
            const Reply reply = workstation.run("save_procedure_bundle_item", item);
            if (!reply.ok) fail("the bundle's item {}: {}", item.dump(), reply.text);
        };
        for (const auto& code : db.all<std::string>("SELECT kod FROM cis_vykony ORDER BY kod LIMIT 2"))
            add_item("V", "", code);
        add_item("Z", "1", db.one<std::string>("SELECT kod_polozky FROM ambulantni_zulp_zum ORDER BY id LIMIT 1"));

        const test::Desktop desktop;
        const std::string url = server.url(practice.database);
        // Warms the engine's and the server's caches; not counted.
        (void)one_start(desktop, url, nullptr, birth_number, bundle);
        std::vector<int> delays = {0, 20, 150};
        // BRANCH_OFFICE_DELAYS="0,20" measures those alone.
        if (const char* asked = std::getenv("BRANCH_OFFICE_DELAYS")) {
            delays.clear();
            for (const auto& each : split(asked, ',')) delays.push_back(std::stoi(std::string(each)));
        }
        for (const int each_way : delays) {
            std::unique_ptr<bench::DelayingProxy> proxy;
            std::string database_url = url;
            if (each_way > 0) {
                proxy = std::make_unique<bench::DelayingProxy>(server.port(), std::chrono::milliseconds(each_way));
                database_url = replace_all(url, fmt::format(":{}/", server.port()), fmt::format(":{}/", proxy->port()));
            }
            std::vector<Waits> all;
            for (int run = 0; run < runs; ++run)
                all.push_back(one_start(desktop, database_url, proxy.get(), birth_number, bundle));
            const std::string where = each_way > 0 ? fmt::format("{} ms each way", each_way) : "the loopback";
            const auto figure = [&](const char* what, double Waits::*field, int Waits::*trips, const char* aim) {
                std::vector<double> values;
                for (const Waits& one : all) values.push_back(one.*field);
                const Spread spread = spread_of(values);
                fmt::print("{}, {}: median {:.0f} ms ({:.0f}-{:.0f}), {} round trips\n", what, where, spread.median,
                           spread.fastest, spread.slowest, all.back().*trips);
                bench::print_figure({.name = fmt::format("{}, {}, median of {}", what, where, runs),
                                     .measured = spread.median,
                                     .unit = "ms",
                                     .aim = each_way == 20 ? aim : ""});
            };
            figure("The window's start to its login form", &Waits::start, &Waits::start_trips, "<= 1500");
            figure("The login to the patient list", &Waits::login, &Waits::login_trips, "<= 1000");
            figure("The first card after a start (240 visits)", &Waits::card, &Waits::card_trips, "<= 1000");
            figure("A new visit with two procedures and one material, the press to the form closing", &Waits::visit,
                   &Waits::visit_trips, "<= 1000");
        }
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
