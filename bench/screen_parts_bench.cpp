/*
 * Breaks down where the time of each heavy screen goes. It first drives the real window: a script
 * put into the page times a click until the content's frame and notes the commands asked and the
 * replies heard. Those commands, kept by screen and build and split into waves, are then run again
 * in this process without the window, and their reads, caught from the server's log, are run bare.
 * Both halves use one generated practice, and the second lives on what the first recorded, so the
 * windows come first.
 */
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "features/patients/patient_list.h"
#include "figure.h"
#include "reference_practice.h"
#include "support/sandbox.h"
#include "window_bench.h"

using namespace talvoran;
using nlohmann::json;

namespace {

// Used for the runs of a screen in the window and again for the medians without it; run `runs - 1`
// is the one profiled and printed in detail.
constexpr int runs = 5;

// The page's side of a screen's time: each command's message out, each reply's parts heard (when, for how long, how
// large), when the content entered the page, the layout that it forced, and the frame that drew it.
constexpr char parts_clock[] = R"(
window.partsClock = {
    start() {
        const transport = qt.webChannelTransport;
        if (!this.send) { this.send = transport.send; this.hear = transport.onmessage; }
        const began = (this.began = performance.now());
        const calls = (this.calls = {});
        this.largest = '';
        transport.send = (data) => {
            const message = JSON.parse(data);
            // invoke(id, command, args), invokeReading(id, command, args, fields) or invokeLater(id, command, args, later)
            if (message.type === 6 && Array.isArray(message.args) && message.args.length >= 3 && typeof message.args[1] === 'string')
                calls[message.args[0]] = {command: message.args[1], args: message.args[2], fields: message.args[3] ?? '',
                    asked: performance.now() - began, heard: []};
            this.send.call(transport, data);
        };
        transport.onmessage = (message) => {
            const at = performance.now();
            this.hear.call(transport, message);
            const took = performance.now() - at;
            const id = /^\{"args":\[(\d+),/.exec(message.data.slice(0, 40))?.[1];
            if (id && calls[id]) {
                calls[id].heard.push([at - began, took, message.data.length]);
                if (/^\{"args":\[\d+,(true|false)/.test(message.data.slice(0, 40))) calls[id].answered = true;
            }
            if (message.data.length > this.largest.length) this.largest = message.data;
        };
    },
    /// Every command asked for since the start has answered.
    answered() { const calls = Object.values(this.calls); return calls.length > 0 && calls.every((call) => call.answered); },
    stop() {
        qt.webChannelTransport.send = this.send;
        qt.webChannelTransport.onmessage = this.hear;
        return Object.values(this.calls);
    },
    /// The largest message of the last measurement read again alone: the channel's envelope, then the reply in it.
    parses() {
        const text = this.largest;
        if (!text) return [0, 0, 0, 0];
        let at = performance.now();
        const envelope = JSON.parse(text);
        const channel = performance.now() - at;
        const inner = (envelope.args ?? []).find((arg) => typeof arg === 'string' && arg.length > 1000) ?? '';
        const rows = inner.startsWith('#');
        at = performance.now();
        const value = inner ? JSON.parse(rows ? inner.slice(1) : inner) : null;
        const parse = performance.now() - at;
        // A list in rows form made into objects again, as the page's bridge does.
        at = performance.now();
        const lists = !rows ? [] : Array.isArray(value) ? [value]
            : Object.values(value).filter((field) => field && Array.isArray(field['#rows'])).map((field) => field['#rows']);
        for (const value of lists) {
            const keys = value[0].filter((key) => typeof key === 'string');
            const shape = JSON.parse(`{${value[0].map((key) => typeof key === 'string' ? `${JSON.stringify(key)}:0`
                : JSON.stringify(key).slice(1, -1)).join(',')}}`);
            const records = [];
            for (let row = 1; row < value.length; ++row) records.push({...shape});
            for (let key = 0; key < keys.length; ++key)
                for (let row = 1; row < value.length; ++row) records[row - 1][keys[key]] = value[row][key];
        }
        return [text.length, channel, parse, performance.now() - at];
    },
};
window.measureParts = (click, content) => new Promise((done) => {
    partsClock.start();
    const began = partsClock.began;
    let found = null;
    const finish = () => {
        const shownAt = performance.now();
        void document.body.offsetHeight;
        const laidOut = performance.now();
        requestAnimationFrame(() => {
            const framed = performance.now();
            setTimeout(() => done({ms: performance.now() - began, shown: shownAt - began, layout: laidOut - shownAt,
                framed: framed - began, calls: partsClock.stop(), what: describe(found)}), 0);
        });
    };
    const look = () => {
        if (found) return;
        found = content();
        if (found) { observer.disconnect(); finish(); }
    };
    const observer = new MutationObserver(look);
    observer.observe(document.body, {subtree: true, childList: true, attributes: true, characterData: true});
    setTimeout(() => { if (!found) { observer.disconnect(); const calls = partsClock.stop(); done({ms: -1, what: document.querySelector('main')?.innerHTML.slice(0, 1500) ?? '',
        calls: calls.map((call) => `${call.command} asked at ${call.asked.toFixed(0)} ms, ${call.answered ? 'answered' : 'unanswered'}, heard ${call.heard.map((heard) => heard[0].toFixed(0)).join(' ')}`)}); } }, 30000);
    click();
    look();
});
window.screenContent = '[role=option], [data-patient], [data-visit], .admin-screen .actions button, .tab-body > p.muted, [role=grid], .list-state.empty, [role=alert], .error, form, table, dl, canvas';
window.shownIn = (parts) => {
    if (!parts.length || parts.some((part) => part.matches('.list-state:not(.empty)') || part.querySelector('.list-state:not(.empty)'))) return null;
    for (const part of parts) {
        const found = part.matches(screenContent) ? part : part.querySelector(screenContent);
        if (found) return found;
    }
    return null;
};
window.menuScreen = (button) => document.getElementById(button)?.getAttribute('aria-current') === 'page'
    ? shownIn([document.querySelector('main.screen')].filter(Boolean)) : null;
true)";

// One screen to measure: `before` is not timed, while `click` and `content` are JavaScript that
// goes into one call of `measureParts`.
struct Screen {
    std::string name;
    /// Brings the window to where the click starts from.
    std::function<void(test::DevTools&)> before;
    // Statements run as the body of a function; the time starts just before them.
    std::string click;
    // An expression tried right after the click and again at each change of the document, until it
    // gives something true. It should give the element found, since that is what gets described in
    // the output.
    std::string content;
};

/// One command as the page asked for it.
struct Asked {
    std::string command;
    // JSON text as the page sent it, parsed again when the reads' values are worked out.
    std::string arguments;
    /// The fields of a list's records that the page reads, separated by commas; empty for all.
    std::string fields;
    /// The commands of one wave are asked together, each wave once the one before has answered.
    int wave = 0;
};

// The vectors have one entry for each run, in milliseconds, while `bytes`, `asked` and `what` are
// overwritten and so tell of the last run.
struct ScreenTimes {
    // All but `layout`, `hearing` and `after_heard` count from the click. `after_heard` is from
    // the last reply heard to the content, and is negative where the content showed before all
    // replies were in.
    std::vector<double> total, shown, layout, framed, first_asked, last_heard, hearing, after_heard;
    std::size_t bytes = 0;
    std::vector<Asked> asked;
    std::string what;
};

/// Where the page's thread spent a sampled profile: each function's own time, the longest first, then where it was
/// when.
void print_page_profile(const json& profile) {
    // Samples name a node by its number, so the names are gathered first under that number.
    std::map<int, std::string> name_of;
    for (const json& node : profile.at("nodes")) {
        const json& frame = node.at("callFrame");
        std::string name = frame.at("functionName").get<std::string>();
        const std::string url = frame.at("url").get<std::string>();
        if (name.empty()) name = "(anonymous)";
        if (!url.empty())
            name += fmt::format(" {}:{}", url.substr(url.find_last_of('/') + 1), frame.at("lineNumber").get<int>() + 1);
        name_of[node.at("id").get<int>()] = name;
    }
    // Keyed by name, so a function called from several places, which has a node for each, is added
    // up into one time.
    std::map<std::string, double> own;
    const json& samples = profile.at("samples");
    // In microseconds. With deltas 0, 100, 300 and samples A, B, C, A gets 0.1 ms and B 0.3 ms; C
    // has no delta after it and gets none.
    const json& deltas = profile.at("timeDeltas");
    // Each delta is the time before its sample; the sample's function had the thread for the next delta.
    for (std::size_t i = 0; i + 1 < samples.size(); ++i)
        own[name_of[samples[i].get<int>()]] += deltas[i + 1].get<double>() / 1000;
    // The time goes first in the pair, so sorting from the back puts the longest first.
    std::vector<std::pair<double, std::string>> longest;
    for (const auto& [name, ms] : own) longest.emplace_back(ms, name);
    std::sort(longest.rbegin(), longest.rend());
    if (longest.size() > 25) longest.resize(25);
    fmt::print("  the page's thread in its last run, sampled:\n");
    for (const auto& [ms, name] : longest) fmt::print("    {:7.1f} ms  {}\n", ms, name);

    // And in order: each stretch of a quarter of a millisecond or more that the thread spent in one place (the
    // innermost three functions), from the profile's start, so that the click, the reply, the layout and the frame
    // show one after another.
    std::map<int, int> caller;
    // Nodes list their children only; turned round, the list lets `place` walk upwards. The root
    // stays without a caller, where that walk ends.
    for (const json& node : profile.at("nodes"))
        for (const json& child : node.value("children", json::array()))
            caller[child.get<int>()] = node.at("id").get<int>();
    // Gives the function with up to two of its callers, the outermost first, as in `a > b > c`.
    const auto place = [&](int id) {
        std::string text = name_of[id];
        for (int depth = 1; depth < 3 && caller.contains(id); ++depth) {
            id = caller[id];
            text = name_of[id] + " > " + text;
        }
        return text;
    };
    fmt::print("  the page's thread in its last run, in order:\n");
    double at = 0, began = 0;
    std::string stretch;
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
        // Adds the delta of sample `i` itself, so `at` is the moment when that sample was taken.
        at += deltas[i].get<double>() / 1000;
        std::string now = place(samples[i].get<int>());
        if (now == stretch) continue;
        // A stretch is printed once the place changes: one from 12.0 to 12.2 ms is too short, and
        // idle time is left out. The empty text before the first sample is no stretch.
        if (!stretch.empty() && at - began >= 0.25 && !stretch.ends_with("(idle)"))
            fmt::print("    at {:7.1f} ms {:5.1f} ms  {}\n", began, at - began, stretch);
        stretch = std::move(now), began = at;
    }
}

ScreenTimes measure_screen(test::DevTools& page, const Screen& screen) {
    ScreenTimes times;
    // PROFILE=1 samples the page's thread through the last run of each screen.
    const bool profile = std::getenv("PROFILE") != nullptr;
    for (int run = 0; run < runs; ++run) {
        // Goes before each run, as the click of the run before has left the window on the measured
        // screen.
        screen.before(page);
        const bool profiled = profile && run == runs - 1;
        if (profiled) {
            // Started after `before`, so the samples cover the click and what follows, not the way
            // there. The interval is in microseconds and has to be set before the start.
            page.call("Profiler.enable", json::object());
            page.call("Profiler.setSamplingInterval", {{"interval", 100}});
            page.call("Profiler.start", json::object());
        }
        // The doubled braces come out of the formatting as single ones. The call gives a promise,
        // which is fulfilled after the frame that follows the content.
        const json measured =
            page.evaluate(fmt::format("measureParts(() => {{ {} }}, () => {})", screen.click, screen.content));
        if (profiled) {
            print_page_profile(page.call("Profiler.stop", json::object()).at("profile"));
            page.call("Profiler.disable", json::object());
        }
        // The page gives -1 after 30 s without content. Its `calls` are then ready-made texts
        // rather than objects, so this check has to come before they are taken apart.
        if (measured.at("ms").get<double>() < 0)
            fail("{}: no content after 30 s: {}; the commands: {}", screen.name, measured.at("what"),
                 measured.at("calls").dump());
        // A start later than any real time, so that the first command asked replaces it.
        double first = 1e9, last = 0, hearing = 0;
        std::size_t bytes = 0;
        // The commands that the content waited for, those heard from before it showed (or all, where it showed
        // before any answer), in waves: a command asked once all of the wave before had answered starts the next.
        std::vector<std::tuple<double, double, Asked>> waited;
        for (const json& call : measured.at("calls")) {
            first = std::min(first, call.at("asked").get<double>());
            double answered = 0, began = 1e9;
            // Each part heard is a triple: when it came, how long the page took over it, and its
            // length in characters.
            for (const json& heard : call.at("heard")) {
                began = std::min(began, heard.at(0).get<double>());
                // A reply counts as answered when the page is done with its last part: one that
                // came at 40 ms and took 5 gives 45.
                answered = std::max(answered, heard.at(0).get<double>() + heard.at(1).get<double>());
                hearing += heard.at(1).get<double>();
                bytes += heard.at(2).get<std::size_t>();
            }
            last = std::max(last, answered);
            // The last run's messages, each as when it came + how long the page took to hear it, and its size.
            if (run == runs - 1 && !call.at("heard").empty()) {
                std::string line;
                for (const json& heard : call.at("heard"))
                    line += fmt::format(" {:.0f}+{:.1f} ms {:.2f} MB;", heard.at(0).get<double>(),
                                        heard.at(1).get<double>(), heard.at(2).get<double>() / 1e6);
                fmt::print("  {} asked at {:.0f} ms, heard at{}\n", call.at("command").get<std::string>(),
                           call.at("asked").get<double>(), line);
            }
            // A command whose first part came after the content cannot have helped to draw it, so
            // it is left out of the reads and commands compared later.
            if (answered > 0 && began <= measured.at("shown").get<double>())
                waited.emplace_back(call.at("asked").get<double>(), answered,
                                    Asked{call.at("command"), call.at("args"), call.value("fields", "")});
        }
        // Content drawn from what the page held already waits for no answer. The commands are then
        // all kept, with an answer so late that none starts a new wave.
        if (waited.empty()) {
            for (const json& call : measured.at("calls"))
                waited.emplace_back(call.at("asked").get<double>(), 1e9,
                                    Asked{call.at("command"), call.at("args"), call.value("fields", "")});
        }
        std::sort(waited.begin(), waited.end(),
                  [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
        // Cleared in each run, so the commands of the last one stay.
        times.asked.clear();
        double wave_answered = 0;
        int wave = 0;
        for (auto& [asked, answered, call] : waited) {
            // With A asked at 2 and answered at 40, B asked at 3 and answered at 60, and C asked
            // at 65, A and B are wave 0 and C is wave 1. Asked at 50, C would still be in wave 0,
            // as B was not answered yet.
            if (!times.asked.empty() && asked >= wave_answered) ++wave, wave_answered = 0;
            wave_answered = std::max(wave_answered, answered);
            call.wave = wave;
            times.asked.push_back(std::move(call));
        }
        times.total.push_back(measured.at("ms"));
        times.shown.push_back(measured.at("shown"));
        times.layout.push_back(measured.at("layout"));
        times.framed.push_back(measured.at("framed"));
        // Without a command `first` still has its starting value, so 0 is entered.
        times.first_asked.push_back(times.asked.empty() ? 0 : first);
        times.last_heard.push_back(last);
        times.hearing.push_back(hearing);
        times.after_heard.push_back(measured.at("shown").get<double>() - last);
        times.bytes = bytes;
        times.what = measured.at("what");
    }
    return times;
}

/// The reads that one command sent, in order, as the server's log recorded them.
std::vector<std::string> reads_of(const test::DatabaseServer& server, const std::function<void()>& command) {
    // The log is the whole server's, so nothing else may send statements while `command` runs; the
    // windows are closed by then.
    const Db root = server.connect();
    // Empties the log, so that statements from before this command are not found in it.
    root.execute("TRUNCATE mysql.general_log");
    root.execute("SET GLOBAL log_output = 'TABLE', general_log = 1");
    command();
    // Switched off before the log is read, which keeps the query below and later work out of it.
    root.execute("SET GLOBAL general_log = 0");
    return root.all<std::string>(
        "SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE command_type IN ('Query', 'Execute') "
        "AND TRIM(LEADING '\n' FROM TRIM(argument)) REGEXP '^[[:space:]]*(SELECT|WITH)' ORDER BY event_time");
}

std::string iso_of(const std::string& date) {
    const auto parsed = parse_date_ymd_or_dmy(date);
    return parsed.iso();
}

/// The values that the command bound to one of its reads, which the server's log shows only as marks: the
/// period's bounds, the day, the patient, or the first patients of the list's order.
Params params_of_read(const Asked& asked, const std::string& sql, const std::vector<std::int64_t>& order) {
    // Each mark in the text needs one value, and the number of marks also tells the reads of one
    // command apart.
    const auto marks = static_cast<std::size_t>(std::count(sql.begin(), sql.end(), '?'));
    const json args = json::parse(asked.arguments);
    Params params;
    if (marks == 0) return params;
    if (asked.command == "get_clinic_period_stats" && marks == 17) {
        const std::string first = iso_of(args.at("dateFrom")), last = iso_of(args.at("dateTo"));
        // Seven pairs of bounds, today and one more pair make 7 * 2 + 1 + 2 = 17 values, in the
        // order of the marks.
        for (int i = 0; i < 7; ++i) params.emplace_back(first), params.emplace_back(last);
        params.emplace_back(local_today());
        params.emplace_back(first), params.emplace_back(last);
    } else if (asked.command == "get_calendar_events" && marks == 6) {
        // A bound that the page did not send, or sent as null, becomes a null value.
        const auto bound = [&](const char* key) {
            return args.value(key, json()).is_string() ? Param(iso_of(args.at(key))) : Param();
        };
        params = {bound("fromDate"), bound("fromDate"), bound("toDate"), bound("toDate"), Param(), Param()};
    } else if (asked.command == "get_patients") {
        // The read with one mark takes the day; the others take patients, as many as there are
        // marks, from the top of the list.
        if (marks == 1) return {Param(local_today())};
        for (std::size_t i = 0; i < marks && i < order.size(); ++i) params.emplace_back(order[i]);
    } else if (args.contains("patientId")) {
        params.assign(marks, Param(args.at("patientId").get<std::int64_t>()));
    } else {
        params.assign(marks, Param());
    }
    // Catches a read that these cases do not fit, such as 50 marks when `order` has only 20
    // patients. The statement is cut to 200 characters in the message.
    if (params.size() != marks) fail("{}: {} values for {} marks in {:.200}", asked.command, params.size(), marks, sql);
    return params;
}

/// Runs each group of work on a thread of its own, all at once; the time until the last ends.
double together_ms(std::size_t groups, const std::function<void(std::size_t)>& work) {
    // The clock starts before the threads do, so starting them is part of the time. All are joined
    // before the return, so `work` may use the caller's locals by reference.
    const auto began = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < groups; ++i) threads.emplace_back(work, i);
    for (auto& thread : threads) thread.join();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
}

double median_of(int count, const std::function<double()>& once) {
    // No run is left out for warming, so a caller that wants a warm start does one beforehand.
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(once());
    return bench::median(values);
}

/// A line of /proc/PID/status in MB, such as the peak resident size "VmHWM".
double status_mb(long pid, const std::string& name) {
    std::ifstream status(fmt::format("/proc/{}/status", pid));
    for (std::string line; std::getline(status, line);) {
        // The kernel gives the value in kB after the colon: `VmHWM: 204800 kB` becomes 200.
        // `std::stod` skips the blanks before the number and stops at the unit.
        if (line.starts_with(name + ":")) return std::stod(line.substr(name.size() + 1)) / 1024;
    }
    // Reached where the process or the line does not exist.
    return 0;
}

std::string load_now() {
    std::ifstream loadavg("/proc/loadavg");
    // The averages over the last one and five minutes, printed so that a figure taken on a busy
    // machine can be told.
    std::string one, five;
    loadavg >> one >> five;
    return one + " " + five;
}

}  // namespace

// Where the time of each heavy screen goes, in the real window on the reference practice: the click until the first
// command leaves the page, the command's reads run bare, the command in the program, its reply's size and the page's
// hearing of it, the page's work until the content is in, the layout, and the frame. With `--program PATH` the
// window is another build of the program, so that two builds are measured on one practice.
int main(int argc, char** argv) {
    // Whole lines go out at once even into a pipe, so a long run can be followed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        std::vector<std::string> programs;
        // Arguments are read in pairs, and `--program` may come more than once: each one adds a
        // build to measure.
        for (int i = 1; i + 1 < argc; i += 2)
            if (std::string_view(argv[i]) == "--program") programs.emplace_back(argv[i + 1]);
        if (programs.empty()) programs.push_back(test::built_program("talvoran").string());
        // SCREENS names the first letters of the screens to measure; PICTURES a folder for a picture of the whole
        // screen, the window's frame with it, after each.
        const std::string only = std::getenv("SCREENS") ? std::getenv("SCREENS") : "";
        const std::string pictures = std::getenv("PICTURES") ? std::getenv("PICTURES") : "";

        test::Sandbox sandbox;
        // Set before any window starts, so that a program started later finds a folder of the
        // sandbox there.
        sandbox.set_variable("APPDATA", (sandbox.home() / "appdata").string());
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        test::Workstation workstation(server, practice.database);
        // The first screen types this password again after its logout, so it has to be set before
        // any window opens.
        bench::set_administrator_password(workstation);
        // RECEIPTS gives the practice that many receipts, which it otherwise lacks, so that Pokladna lists some.
        if (const char* receipts = std::getenv("RECEIPTS"); receipts && std::atoi(receipts) > 0) {
            workstation.call("get_patient_cash_receipts", {{"patientId", 0}});  // the receipt tables
            bench::add_receipts(server.connect(practice.database), std::atoi(receipts));
        }
        // Without its slash, the number serves as the search text that leaves this one patient in
        // the list.
        const auto number = server.connect(practice.database)
                                .one<std::string>("SELECT REPLACE(rodne_cislo, '/', '') FROM pacienti WHERE id = ?",
                                                  practice.busiest_patient_id);
        // The year before that of the newest visit, so that all twelve of its months lie behind
        // the end of the data.
        const auto year = server.connect(practice.database).one<int>("SELECT YEAR(MAX(datum)) - 1 FROM navstevy");

        const auto patients_shown =
            std::string("document.getElementById('patient-count')?.textContent.includes(' z 20000')");
        const auto patients_asked = std::string("!document.querySelector('#patient-list[aria-busy=true]')");
        // Waits for both signs: the count can already be shown while the rows are still being
        // asked for.
        const auto to_patients = [&](test::DevTools& page) {
            page.evaluate("press('#menu-patients')");
            page.wait_for(patients_shown);
            page.wait_for(patients_asked);
        };
        // The 900-visit patient chosen in the list, the card not yet opened.
        const auto to_the_patient = [&](test::DevTools& page) {
            // The button exists only in some states of the window, so it is pressed where it is
            // found and otherwise passed over.
            if (page.evaluate("!!document.getElementById('back-to-list')") == true)
                page.evaluate("press('#back-to-list')");
            to_patients(page);
            page.evaluate(fmt::format("search('#search', '{}')", number));
            // One match of all, which makes sure that the row pressed next is the patient searched
            // for.
            page.wait_for("document.getElementById('patient-count')?.textContent.startsWith('1 z')");
            page.evaluate("press('[data-patient]')");
        };
        const auto to_calendar = [&](test::DevTools& page) {
            if (page.evaluate("!!document.getElementById('calendar-week')") == true) return;
            page.evaluate("press('#menu-calendar')");
            page.wait_for("!!document.getElementById('calendar-week')");
        };
        // Each `before` finds its own way from wherever the window stands, because `SCREENS` may
        // leave out the screens in between. The first six bytes of a name select it there.
        const std::vector<Screen> screens = {
            {"Pacienti (20,000), the whole list after the login",
             [&](test::DevTools& page) {
                 // Lets the list's running request end, so that it does not reach into the next
                 // login.
                 page.wait_for(patients_asked);
                 page.evaluate("press('#logout')");
                 page.wait_for("!!document.getElementById('login')");
                 page.evaluate(fmt::format("type('[name=username]', 'talvoran') && type('[name=password]', '{}')",
                                           bench::administrator_password));
                 // The workplace field is waited for, so the measured click sends a form that has
                 // it.
                 page.wait_for("!!document.querySelector('[name=workplaceId]')");
             },
             "press('#login-submit')", patients_shown + " && menuScreen('menu-patients')"},
            {"Pacienti (20,000), the held list shown again",
             [&](test::DevTools& page) {
                 to_patients(page);
                 page.evaluate("press('#menu-calendar')");
                 // The other screen has to be there in full, or the way back would be measured
                 // from the list itself.
                 page.wait_for("!!menuScreen('menu-calendar')");
             },
             "press('#menu-patients')", "document.querySelector('#patient-list [data-patient]')"},
            {"Pacienti (20,000), the rows asked anew",
             [&](test::DevTools& page) {
                 to_patients(page);
                 page.evaluate("press('#menu-calendar')");
                 page.wait_for("!!menuScreen('menu-calendar')");
                 // Cleared for each run: the content counts only after the list has been seen busy
                 // and then idle again. Without the flag the rows still held would end the
                 // measurement at once.
                 page.evaluate("window.busySeen = false; true");
             },
             "press('#menu-patients')",
             "(document.querySelector('#patient-list[aria-busy=true]') && (window.busySeen = true), window.busySeen && "
             "document.querySelector('#patient-list:not([aria-busy=true]) [data-patient]'))"},
            {"The card of the 900-visit patient", [&](test::DevTools& page) { to_the_patient(page); },
             "press('#open-patient')", "document.querySelector('#visit-list [data-visit]')"},
            {"Recepty of the card of the 900-visit patient",
             [&](test::DevTools& page) {
                 // Opens the card and waits for its visits, so only the change of tab is left to
                 // measure.
                 to_the_patient(page);
                 page.evaluate("press('#open-patient')");
                 page.wait_for("!!document.querySelector('#visit-list [data-visit]')");
             },
             "press('#tab-prescriptions')", "document.querySelector('#prescription-list [role=option]')"},
            {"Diář, the week",
             [&](test::DevTools& page) {
                 if (page.evaluate("!!document.getElementById('back-to-list')") == true)
                     page.evaluate("press('#back-to-list')");
                 to_patients(page);
             },
             "press('#menu-calendar')", "menuScreen('menu-calendar')"},
            {"Diář, the month",
             [&](test::DevTools& page) {
                 to_calendar(page);
                 page.evaluate("press('#calendar-week')");
                 // Waits for the week's entries, so that their loading does not fall into the time
                 // of the month.
                 page.wait_for("!!document.querySelector('.calendar-grid.week [data-event]')");
             },
             "press('#calendar-month')",
             // The week's list reaches a month back, so the month's first entries show before its own list comes.
             "document.querySelector('.calendar-grid.month [data-event]')"},
            // Last month, whole (some 1,500 entries), from the month before it: the list held reaches only into the
            // first days of the new month's grid, so its second half shows with its own list.
            {"Diář, last month from the month before",
             [&](test::DevTools& page) {
                 to_calendar(page);
                 page.evaluate("press('#calendar-month')");
                 // Today is the fixed starting point, as the run before may have left the calendar
                 // on last month; two steps back from it lead to the month before last.
                 page.evaluate("press('#calendar-today')");
                 page.wait_for("!!document.querySelector('.calendar-grid.month [data-event]')");
                 page.evaluate("press('#calendar-previous')");
                 page.evaluate("press('#calendar-previous')");
                 // `monthShown` gives a day with entries from the 15th on, outside the reach of
                 // the list held before. In March 2025 `lastMonth` is 2025-02 and `monthBefore`
                 // 2025-01; in January the `Date` constructor carries a month of -1 over to
                 // December of the year before.
                 page.evaluate(
                     "window.monthShown = (month) => [...document.querySelectorAll('.calendar-grid.month "
                     ".calendar-day:not(.other-month)')].find((day) => day.dataset.day.slice(0, 7) === month && "
                     "Number(day.dataset.day.slice(8)) >= 15 && day.querySelector('[data-event]')); "
                     "window.lastMonth = ((d) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}`)("
                     "new Date(new Date().getFullYear(), new Date().getMonth() - 1, 1)); "
                     "window.monthBefore = ((d) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}`)("
                     "new Date(new Date().getFullYear(), new Date().getMonth() - 2, 1)); true");
                 page.wait_for("!!monthShown(monthBefore)");
             },
             "press('#calendar-next')", "monthShown(lastMonth)"},
            {"Pokladna", to_patients, "press('#menu-practice-cash')", "menuScreen('menu-practice-cash')"},
            {"A year's statistics by month",
             [&](test::DevTools& page) {
                 if (page.evaluate("!!document.getElementById('report-counts')") != true) {
                     page.evaluate("press('#menu-reports')");
                     page.wait_for("!!document.getElementById('report-counts')");
                 }
                 // Going to another report and back takes the statistics form away, so that each
                 // run starts from a fresh one.
                 page.evaluate("press('#report-counts')");
                 page.wait_for("!document.getElementById('statistics-period')");
                 page.evaluate("press('#report-statistics')");
                 page.wait_for("!!document.getElementById('statistics-period')");
                 // `{0}` stands twice for the same year, and both fields take the date with the
                 // day first.
                 page.evaluate(
                     fmt::format("type('#statistics-period [name=from]', '1.1.{0}') && "
                                 "type('#statistics-period [name=to]', '31.12.{0}')",
                                 year));
                 page.wait_for("document.querySelector('#statistics-period [name=to]').value.startsWith('31.12.')");
             },
             "press('#statistics-period [type=submit]')",
             "document.querySelector('#statistics-months tbody tr:nth-child(12)')"},
        };

        const test::Desktop desktop;
        // Each build's own commands: two builds may ask for a screen differently.
        std::map<std::string, std::vector<std::pair<std::string, std::vector<Asked>>>> asked_by_screen;
        std::map<std::string, std::vector<std::pair<std::string, double>>> shown_by_screen;
        for (const std::string& program : programs) {
            fmt::print("program {}, load {}\n", program, load_now());
            // Lives for one pass of the loop, so a build's window is closed before the next one
            // opens and before the server's log is read.
            bench::LoggedInWindow window(desktop, server.url(practice.database), program);
            auto& page = window.page();
            // Defines `measureParts` and its helpers in the page, so it has to come before the
            // first screen.
            page.evaluate(parts_clock);
            page.wait_for(patients_shown);
            page.wait_for(patients_asked);
            // Collects the garbage first, so the size counts what the page still holds on to.
            const auto heap = [&] {
                page.call("HeapProfiler.collectGarbage", json::object());
                return page.call("Runtime.getHeapUsage", json::object()).at("usedSize").get<double>() / 1e6;
            };
            for (const Screen& screen : screens) {
                // `SCREENS="Pacien Poklad"` measures the screens of these two beginnings; empty,
                // it lets all through.
                if (!only.empty() && only.find(screen.name.substr(0, 6)) == std::string::npos) continue;
                const ScreenTimes times = measure_screen(page, screen);
                asked_by_screen[screen.name].emplace_back(program, times.asked);
                std::string names;
                for (const Asked& each : times.asked) names += " " + each.command;
                fmt::print("{}: asked{}\n", screen.name, names);
                const double total = bench::median(times.total);
                shown_by_screen[screen.name].emplace_back(program, total);
                if (!pictures.empty()) {
                    const auto name = fmt::format("{}/{}x{}-{}", pictures, desktop.width(), desktop.height(),
                                                  screen.name.substr(0, 20));
                    // A separate program next to this one takes the picture, run on the same
                    // desktop as the window.
                    desktop.run((platform::executable_path().parent_path() / "screen_picture").string(),
                                {name + ".png"});
                    // The page as the engine draws it, beside what the screen shows of it.
                    std::ofstream(name + "-page.png", std::ios::binary) << page.screenshot();
                }
                // The frame's wait for its start (the screen's refresh, or the frame before it being drawn).
                std::vector<double> until_frame;
                // With the frame at 120 ms, the content at 90 and a layout of 10, the frame began
                // 20 ms after the layout's end.
                for (std::size_t i = 0; i < times.total.size(); ++i)
                    until_frame.push_back(times.framed[i] - times.shown[i] - times.layout[i]);
                // The parts are medians of their own, so they need not add up to the median of the
                // whole.
                fmt::print(
                    "{}: {:.0f} ms (fastest {:.0f}, slowest {:.0f}; content {})\n  the first command asked at "
                    "{:.1f} ms; the last reply heard at {:.0f} ms; hearing it {:.1f} ms, {:.2f} MB in messages; then "
                    "the page until the content {:.0f} ms; layout {:.1f} ms; the frame {:.0f} ms, {:.0f} ms of it "
                    "until the frame began\n",
                    screen.name, total, *std::min_element(times.total.begin(), times.total.end()),
                    *std::max_element(times.total.begin(), times.total.end()), times.what,
                    bench::median(times.first_asked), bench::median(times.last_heard), bench::median(times.hearing),
                    static_cast<double>(times.bytes) / 1e6, bench::median(times.after_heard),
                    bench::median(times.layout), total - bench::median(times.shown) - bench::median(times.layout),
                    bench::median(until_frame));
                fmt::print("  each run: {:.0f}\n", fmt::join(times.total, ", "));
                // DUMP names a folder for the largest message of each screen, to see what a reply carries.
                if (const char* dump = std::getenv("DUMP"))
                    std::ofstream(fmt::format("{}/{}.txt", dump, screen.name.substr(0, 20)))
                        << page.evaluate("partsClock.largest").get<std::string>();
                // Only said: a message that it cannot take apart ends no measurement.
                const json parses =
                    page.evaluate("(() => { try { return partsClock.parses(); } catch { return [0, 0, 0, 0]; } })()");
                // Four zeros mean that there was no message or that it could not be taken apart.
                fmt::print(
                    "  its largest message, {:.2f} MB, read alone: the channel's envelope {:.1f} ms, the reply "
                    "in it {:.1f} ms, its rows made objects {:.1f} ms\n",
                    parses.at(0).get<double>() / 1e6, parses.at(1).get<double>(), parses.at(2).get<double>(),
                    parses.at(3).get<double>());
            }
            if (only.empty() || only.find("Pacien") != std::string::npos) {
                // A keystroke in the list's search, from the input until the frame after the list has changed.
                if (page.evaluate("!!document.getElementById('back-to-list')") == true)
                    page.evaluate("press('#back-to-list')");
                to_patients(page);
                std::vector<double> keystrokes;
                // Typing and deleting by a name and by a number, narrowing and widening the list.
                // The last text is empty, so the whole list is back at the end.
                for (const char* text : {"n", "no", "nov", "nova", "nov", "no", "n", "", "8", "85", "855", ""}) {
                    // The setter is taken from `HTMLInputElement.prototype`, past any `value` that
                    // the page's own code may have put on the element itself, and the event then
                    // tells the page of the change.
                    keystrokes.push_back(page.evaluate(fmt::format(
                        R"((() => new Promise((done) => {{
                            const e = document.getElementById('search'), began = performance.now();
                            Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(e, '{}');
                            e.dispatchEvent(new Event('input', {{bubbles: true}}));
                            requestAnimationFrame(() => setTimeout(() => done(performance.now() - began), 0));
                        }}))())",
                        text)));
                }
                fmt::print("a keystroke in the list's search: median {:.1f} ms, slowest {:.1f} ms; load {}\n",
                           bench::median(keystrokes), *std::max_element(keystrokes.begin(), keystrokes.end()),
                           load_now());
            }
            // The process is asked while the window is still open; its peak covers the login and
            // all screens so far.
            fmt::print(
                "the page's heap after the screens: {:.1f} MB; the program's peak resident size {:.0f} MB; "
                "load {}\n",
                heap(), status_mb(window.process_id(), "VmHWM"), load_now());
        }

        // The program's side of each screen's commands, without the window: all of a screen's commands at once, as
        // the page asks for them, against their reads run bare, each command's on a connection of its own.
        const auto order = server.connect(practice.database)
                               .all<std::int64_t>(fmt::format("SELECT CAST(p.id AS SIGNED) FROM pacienti p{}",
                                                              patients::in_list_order));
        // Kept over all screens and only ever added to, up to the largest number of commands that
        // one screen asks.
        std::vector<Db> bare;
        for (const auto& screen_asked : asked_by_screen)
            for (const auto& program_asked : screen_asked.second) {
                // Plain references, which the lambdas below may capture.
                const std::string& name = screen_asked.first;
                const std::string& asker = program_asked.first;
                const std::vector<Asked>& asked = program_asked.second;
                // A screen drawn from what the page holds asks for nothing: it has no reads to stand beside.
                if (asked.empty()) {
                    // Entries are kept for each build, so the one that asked is picked by its
                    // name.
                    for (const auto& [program, ms] : shown_by_screen[name])
                        if (program == asker)
                            fmt::print("summary: {}: {:.0f} ms, without a command; {}\n", name, ms, program);
                    continue;
                }
                // As the window asks: in rows form, with the parts that go ahead of the reply.
                const auto run = [&](const Asked& each) {
                    // Parts sent ahead go through the callback, so their size is added to the
                    // reply's to get all that would reach the page.
                    std::size_t ahead = 0;
                    std::vector<std::string> fields;
                    // A record's members that the page hears after the others are no fields: the command answers whole.
                    const auto& commands = workstation.dispatcher().table().commands();
                    const auto command = commands.find(each.command);
                    const bool is_list = command != commands.end() && command->second.reply != nullptr &&
                                         command->second.reply->kind == ValueType::list;
                    if (!each.fields.empty() && is_list)
                        for (const std::string_view field : split(each.fields, ',')) fields.emplace_back(field);
                    const Reply reply = workstation.dispatcher().run(
                        each.command, each.arguments, [&](const std::string& part) { ahead += part.size(); }, true,
                        fields);
                    if (!reply.ok) fail("{}: {}", each.command, reply.text);
                    return ahead + reply.text.size();
                };
                // Wave by wave, the commands of each at once.
                const auto in_waves = [&](const std::function<void(std::size_t)>& work) {
                    // Waves were numbered in rising order, so the last command has the highest;
                    // `asked` is not empty here.
                    for (int wave = 0; wave <= asked.back().wave; ++wave) {
                        std::vector<std::size_t> of_wave;
                        for (std::size_t i = 0; i < asked.size(); ++i)
                            if (asked[i].wave == wave) of_wave.push_back(i);
                        // Returns once all threads have ended, so a wave starts only after the one
                        // before has answered, as in the page.
                        together_ms(of_wave.size(), [&](std::size_t j) { work(of_wave[j]); });
                    }
                };
                const auto commands = [&] { in_waves([&](std::size_t i) { run(asked[i]); }); };
                // A first run outside the measurement, so that connections and caches are warm for
                // the ones that count.
                commands();
                std::vector<std::vector<std::pair<std::string, Params>>> reads;
                std::size_t bytes = 0, statements = 0;
                for (const Asked& each : asked) {
                    reads.emplace_back();
                    // One command at a time, so that the reads found in the log can be told to be
                    // its own. Their marks are filled in here, outside the timing.
                    for (const std::string& sql : reads_of(server, [&] { bytes += run(each); }))
                        reads.back().emplace_back(sql, params_of_read(each, sql, order));
                    statements += reads.back().size();
                }
                while (bare.size() < reads.size()) bare.push_back(server.connect(practice.database));
                const auto run_reads = [&] {
                    const auto began = std::chrono::steady_clock::now();
                    // Command `i` has connection `bare[i]`, so no two threads share one, and its
                    // reads run one after another.
                    in_waves([&](std::size_t i) {
                        // Rows are fetched and dropped: the time is that of the query and the
                        // transfer, without making a reply.
                        for (const auto& [sql, params] : reads[i]) bare[i].each_row(sql, params, [](const Row&) {});
                    });
                    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
                };
                run_reads();
                const double reads_ms = median_of(runs, run_reads);
                const double commands_ms = median_of(runs, [&] {
                    const auto began = std::chrono::steady_clock::now();
                    commands();
                    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
                });
                // Each command alone, once a name, against its own reads.
                std::map<std::string, std::size_t> first_of;
                // `try_emplace` keeps the first: a command asked as number 0 and again as number 2
                // is measured with the arguments of number 0.
                for (std::size_t i = 0; i < asked.size(); ++i) first_of.try_emplace(asked[i].command, i);
                for (const auto& named : first_of) {
                    const std::string& command = named.first;
                    const std::size_t i = named.second;
                    const double alone = median_of(runs, [&] {
                        const auto began = std::chrono::steady_clock::now();
                        run(asked[i]);
                        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                            .count();
                    });
                    const double own_reads = median_of(runs, [&] {
                        const auto began = std::chrono::steady_clock::now();
                        // One connection will do, as nothing runs beside it.
                        for (const auto& [sql, params] : reads[i]) bare[0].each_row(sql, params, [](const Row&) {});
                        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                            .count();
                    });
                    fmt::print("  {} alone: {:.1f} ms, its {} reads bare {:.1f} ms\n", command, alone, reads[i].size(),
                               own_reads);
                }
                std::string names;
                for (const Asked& each : asked) names += (names.empty() ? "" : ", ") + each.command;
                fmt::print(
                    "{}: {} ({} reads): the reads bare {:.1f} ms, the commands {:.1f} ms ({:.2f} times), "
                    "replies {:.2f} MB; load {}\n",
                    name, names, statements, reads_ms, commands_ms, commands_ms / reads_ms,
                    static_cast<double>(bytes) / 1e6, load_now());
                // The reads stand as the floor: 30 ms of commands over 24 ms of reads is a ratio
                // of 1.25.
                bench::print_figure({.name = name + ": its commands in the program, against their reads run bare",
                                     .measured = commands_ms,
                                     .unit = "ms",
                                     .bare = reads_ms});
                for (const auto& [program, ms] : shown_by_screen[name]) {
                    if (program != asker) continue;
                    fmt::print(
                        "summary: {}: {:.0f} ms, {:.2f} times its reads ({:.0f} ms bare), the commands {:.0f} ms; "
                        "{}\n",
                        name, ms, ms / reads_ms, reads_ms, commands_ms, program);
                    bench::print_figure({.name = name + " on screen, against the reads beneath it",
                                         .measured = ms,
                                         .unit = "ms",
                                         .bare = reads_ms});
                }
            }
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
