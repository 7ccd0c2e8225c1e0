/*
 * Times four kinds of save against a generated reference practice, comparing a merging save with a
 * plainer one, and prints both medians with their ratio. For each kind, main prepares a row and a
 * small function that builds the save's arguments for a given turn. That function keeps the row in
 * memory and changes it on each call, so the arguments must be sent in the order they are built.
 * measure() runs both variants in turn and returns their medians. All four measurements share one
 * patient, one workstation and one database, and nothing is printed until the last has finished.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/assembly.h"
#include "commands/app_state.h"
#include "commands/call.h"
#include "figure.h"
#include "records/json.h"
#include "reference_practice.h"
#include "support/workstation.h"

using namespace talvoran;
using test::json;

namespace {

using Clock = std::chrono::steady_clock;

// Takes the list by value, so sorting leaves the caller's order alone. With 41 samples it returns
// index 20, which has twenty values on either side; with an even count it returns the upper of the
// middle two. The list must not be empty.
double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/// A save that carries what its screen read, through the dispatcher, which first takes what another station stored in
/// the fields left as read, and the same handler called as the dispatcher called it before: each save changes one
/// field of the row as it stands, the two taking turns, so that both meet the same row and the same cache.
struct Pair {
    double merged_ms = 0;
    double before_ms = 0;
};

// Makes two timed saves per run, one of each variant, so 41 runs make 82 saves and 41 samples a
// side. The command must be in the table, since the found entry is used without a check. The
// arguments function receives a turn number, and by its parity can tell which variant it is
// building for.
Pair measure(test::Workstation& workstation, const CommandTable& table, std::string_view command,
             const std::function<json(int)>& arguments, int runs) {
    const auto& handler = table.commands().find(command)->second;
    const auto merged = [&](const std::string& text) {
        const Reply reply = workstation.dispatcher().run(command, text);
        if (!reply.ok) fail("{}", reply.text);
    };
    // Calls the handler directly with a fresh Call on the same workstation's state and window.
    // Parsing the text is part of the timed work here, because the dispatcher also starts from
    // text. The handler's lists are declared before it runs.
    const auto before = [&](const std::string& text) {
        Json values = parse_json(text);
        Arguments taken(command, values);
        Call call(workstation.state(), workstation.window());
        call.declare_lists(declared_lists(handler));
        handler.run(call, taken);
    };
    std::vector<double> merged_times;
    std::vector<double> before_times;
    for (int i = 0; i < runs; ++i) {
        // Even runs start with the merge and odd runs without it, giving merged, bare, bare,
        // merged and so on. Neither variant then always gains from following the other.
        for (const bool with_merge : {i % 2 == 0, i % 2 != 0}) {
            // Merged saves get even turns and bare ones odd: run 3 sends bare turn 7 first, then
            // merged turn 6. The text is built before the clock starts, so building it costs
            // neither side.
            const std::string text = arguments(2 * i + (with_merge ? 0 : 1)).dump();
            const auto started = Clock::now();
            with_merge ? merged(text) : before(text);
            (with_merge ? merged_times : before_times)
                .push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        }
    }
    return {median(merged_times), median(before_times)};
}

}  // namespace

// A card's save and a visit's save on the reference practice, with the merge of what another station stored against
// the same save without it.
int main() {
    try {
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        test::Workstation workstation(server, practice.database);
        const Db db = server.connect(practice.database);
        const CommandTable table = build_command_table();
        constexpr int runs = 41;

        const std::int64_t patient = practice.busiest_patient_id;
        json card = workstation.call("get_patient_clinical_card", {{"patientId", patient}})["anamnesis"];
        // The copy must be taken before the change: it is the card as the previous save left it,
        // which is what a screen would have read. Changing the captured card then makes this
        // turn's input the next turn's copy.
        const auto card_save = [&](int turn) {
            json read = card;
            card["poznamky"] = fmt::format("Kontrola {}", turn);
            return json{{"input", card}, {"read", read}};
        };
        // An untimed save first, so that whatever only a first save has to set up stays out of the
        // samples. Turn -1 gives a text that the timed turns, 0 to 81, never produce. The save
        // must really be sent, as the card in memory has already moved on to it.
        workstation.dispatcher().run("update_patient_card", card_save(-1).dump());
        const Pair card_times = measure(workstation, table, "update_patient_card", card_save, runs);

        // Takes the patient's visit with the highest id. The cast makes the result signed, to
        // match the type it is read into.
        const std::int64_t visit_id =
            db.one<std::int64_t>("SELECT CAST(MAX(id) AS SIGNED) FROM navstevy WHERE pacient_id = ?", patient);
        // Read again after the card's saves, so the visit is built from what is stored now.
        const json whole = workstation.call("get_patient_clinical_card", {{"patientId", patient}});
        json visit;
        for (const json& row : whole["visits"])
            if (row["id"] == visit_id) visit = row;
        visit["patientId"] = patient;
        // The clinical card returns these lines for all visits in flat lists. The visit's save
        // takes them nested, so those with this visit's id are gathered under it, and a visit
        // without any gets an empty array.
        for (const char* list : {"procedures", "zulpItems"}) {
            visit[list] = json::array();
            for (const json& line : whole[list])
                if (line["visitId"] == visit_id) visit[list].push_back(line);
        }
        // Works as card_save does, with the visit and its nested lines in both the copy and the
        // input.
        const auto visit_save = [&](int turn) {
            json read = visit;
            visit["dekurz"] = fmt::format("Kontrola za týden ({})", turn);
            return json{{"input", visit}, {"read", read}};
        };
        workstation.dispatcher().run("create_patient_visit", visit_save(-1).dump());
        const Pair visit_times = measure(workstation, table, "create_patient_visit", visit_save, runs);

        // A billing document of eight procedures of the patient, in a month of its own, whose header is changed: sent
        // with what was read, each line is compared with its own row; the bare save sends nothing read and rewrites.
        const auto insurer =
            db.one<std::string>("SELECT COALESCE(pojistovna_kod, '111') FROM pacienti WHERE id = ?", patient);
        // Any code already used in the practice will do; the eight rows below share it.
        const auto code = db.one<std::string>("SELECT kod_vykonu FROM ambulantni_vykony LIMIT 1");
        // The days run from 2031-01-01 to 2031-01-08, inside the month that the batch below is
        // made for. The rows carry the same insurer code as the batch, with 111 standing in when
        // the patient has none.
        for (int day = 1; day <= 8; ++day) {
            db.insert("ambulantni_vykony", {{"pacient_id", patient},
                                            {"datum", fmt::format("2031-01-{:02}", day)},
                                            {"kod_vykonu", code},
                                            {"pojistovna_kod", insurer},
                                            {"uctovat_pojistovne", true}});
        }
        const json batch = workstation.call("create_billing_batch", {{"input",
                                                                      {{"insuranceCode", insurer},
                                                                       {"batchType", "98"},
                                                                       {"batchCharacter", "P"},
                                                                       {"year", 2031},
                                                                       {"month", 1},
                                                                       {"pointValue", ""},
                                                                       {"icz", ""},
                                                                       {"branchCode", ""},
                                                                       {"collectUnbilledProcedures", true},
                                                                       {"notes", ""}}}});
        // The document is read back through the program, so its lines have the shape and ids that
        // a screen would send.
        json document = workstation.call("get_billing_batch_detail", {{"batchId", batch["id"]}})["documents"].at(0);
        document["documentId"] = document["id"];
        // Relies on measure() giving even turns to the merged variant. The symbol runs from 5000
        // to 5081 in the timed turns, so no two of them send the same one.
        const auto document_save = [&](int turn) {
            json read = document;
            document["variableSymbol"] = fmt::format("{}", 5000 + turn);
            // The bare turns are the odd ones.
            return turn % 2 == 0 ? json{{"input", document}, {"read", read}} : json{{"input", document}};
        };
        // Turn -2 rather than -1, because an even turn also carries what was read; it sends the
        // symbol 4998.
        workstation.dispatcher().run("update_billing_document", document_save(-2).dump());
        const Pair document_times = measure(workstation, table, "update_billing_document", document_save, runs);

        // A receipt of five lines whose payment is changed: sent with what was read, its lines are merged one by one
        // with those stored; the bare save sends nothing read and writes the lines as sent.
        json lines = json::array();
        // Five lines with amounts from 100 to 500.
        for (int line = 1; line <= 5; ++line)
            lines.push_back({{"purpose", fmt::format("Položka {}", line)}, {"amount", 100 * line}});
        workstation.call("save_patient_cash_receipt",
                         {{"input", {{"patientId", patient}, {"issueDate", "2031-01-05"}, {"items", lines}}}});
        json receipt = workstation.call("get_patient_cash_receipts", {{"patientId", patient}})["receipts"].at(0);
        receipt["patientId"] = patient;
        const auto receipt_save = [&](int turn) {
            json read = receipt;
            receipt["paymentMethod"] = turn % 4 < 2 ? "Hotově" : "Platební kartou";
            return turn % 2 == 0 ? json{{"input", receipt}, {"read", read}} : json{{"input", receipt}};
        };
        const Pair receipt_times = measure(workstation, table, "save_patient_cash_receipt", receipt_save, runs);

        fmt::print("the card's save of patient {}: {:.2f} ms with the merge, {:.2f} ms without; ratio {:.2f}\n",
                   patient, card_times.merged_ms, card_times.before_ms, card_times.merged_ms / card_times.before_ms);
        fmt::print(
            "a visit's save with {} procedures and {} material lines: {:.2f} ms with the merge, {:.2f} ms "
            "without; ratio {:.2f}\n",
            visit["procedures"].size(), visit["zulpItems"].size(), visit_times.merged_ms, visit_times.before_ms,
            visit_times.merged_ms / visit_times.before_ms);
        // The ratio is merged time over bare time: 6.0 ms against 5.0 ms gives 1.20, just on the
        // aim. The aim is handed over as text, and main does not compare it with the result
        // itself.
        bench::print_figure({.name = fmt::format("The card's save with the merge, median of {}", runs),
                             .measured = card_times.merged_ms,
                             .unit = "ms",
                             .bare = card_times.before_ms,
                             .aim = "ratio <= 1.2"});
        bench::print_figure({.name = fmt::format("A visit's save with the merge, median of {}", runs),
                             .measured = visit_times.merged_ms,
                             .unit = "ms",
                             .bare = visit_times.before_ms,
                             .aim = "ratio <= 1.2"});
        fmt::print(
            "a billing document's save with {} procedure lines: {:.2f} ms with each line compared, {:.2f} ms sent "
            "without what was read; ratio {:.2f}\n",
            document["procedures"].size(), document_times.merged_ms, document_times.before_ms,
            document_times.merged_ms / document_times.before_ms);
        bench::print_figure(
            {.name = fmt::format("A billing document's save with its lines compared, median of {}", runs),
             .measured = document_times.merged_ms,
             .unit = "ms",
             .bare = document_times.before_ms,
             .aim = "ratio <= 1.2"});
        fmt::print(
            "a receipt's save with {} lines: {:.2f} ms with each line merged, {:.2f} ms sent without what was read; "
            "ratio {:.2f}\n",
            receipt["items"].size(), receipt_times.merged_ms, receipt_times.before_ms,
            receipt_times.merged_ms / receipt_times.before_ms);
        bench::print_figure({.name = fmt::format("A receipt's save with its lines merged, median of {}", runs),
                             .measured = receipt_times.merged_ms,
                             .unit = "ms",
                             .bare = receipt_times.before_ms,
                             .aim = "ratio <= 1.2"});
        return 0;
    } catch (const std::exception& failure) {
        // A standard exception from any step ends the whole run with exit code 1, and since
        // printing comes last, a failed measurement leaves no figures from the earlier ones.
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
