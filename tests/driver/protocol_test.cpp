#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <future>
#include <nlohmann/json.hpp>
#include <sstream>

#include "commands/app_state.h"
#include "core/text.h"
#include "platform/files.h"
#include "protocol.h"
#include "support/answer_wait.h"
#include "support/sandbox.h"

namespace talvoran::test {
namespace {

using nlohmann::json;

std::promise<void> released;
std::shared_future<void> release_signal;
std::promise<void> input_ended;
std::shared_future<void> input_end_signal;

/// The driver's input, which says when the driver has read to its end.
class InputTellingItsEnd : public std::stringbuf {
public:
    explicit InputTellingItsEnd(const std::string& text) : std::stringbuf(text, std::ios::in) {}

protected:
    int_type underflow() override {
        const int_type next = std::stringbuf::underflow();
        if (traits_type::eq_int_type(next, traits_type::eof()) && !told_) {
            told_ = true;
            input_ended.set_value();
        }
        return next;
    }

private:
    bool told_ = false;
};

// A driver that ran one command at a time would never see the release while it holds. The release, or the input's
// end below, comes as soon as the driver reads the next request and answers it, within a reply's wait.
bool hold(Call&) {
    return release_signal.wait_for(program_answer_wait) == std::future_status::ready;
}

bool release(Call&) {
    released.set_value();
    return true;
}

// Answers only once the driver has read its input to the end.
std::string finish_late(Call&) {
    return input_end_signal.wait_for(program_answer_wait) == std::future_status::ready ? "hotovo" : "nedočteno";
}

bool report(Call& call, std::int64_t steps) {
    for (std::int64_t step = 1; step <= steps; ++step)
        call.window().send_event("progress", fmt::format("{{\"step\":{}}}", step));
    return true;
}

std::string choose(Call& call) {
    const auto path = call.window().ask_for_path({.kind = platform::FileDialog::open_file, .title = "Vyberte soubor"});
    return path.value_or("").string();
}

std::int64_t count(Call&, std::int64_t value) {
    return value;
}

void break_down(Call&) {
    throw std::logic_error("rozbité");
}

void refuse_value(Call&) {
    throw Failure("Text v poli „Pohlaví“ je delší, než databáze dovolí; nic se neuložilo.",
                  {.kind = RefusalKind::value_refused, .fields = {{"sex", "Pohlaví", "Ž"}}});
}

CommandTable test_commands() {
    CommandTable table;
    table.add("hold", hold);
    table.add("release", release);
    table.add("finish_late", finish_late);
    table.add("report", report, {"steps"});
    table.add("choose", choose);
    table.add("count", count, {"value"});
    table.add("break_down", break_down);
    table.add("refuse_value", refuse_value);
    return table;
}

class ProtocolTest : public testing::Test {
protected:
    ProtocolTest() {
        released = {};
        release_signal = released.get_future().share();
        input_ended = {};
        input_end_signal = input_ended.get_future().share();
    }

    /// Every line that the driver wrote, once all of its commands have ended.
    std::vector<json> serve(const std::string& input) {
        const fs::path file = sandbox.home() / "output";
        const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        {
            driver::LineWriter output(descriptor);
            driver::DriverWindow window(output);
            Dispatcher dispatcher(test_commands(), state, window);
            InputTellingItsEnd text(input);
            std::istream lines(&text);
            driver::serve(lines, dispatcher, output);
        }
        close(descriptor);
        const std::string text = platform::read_file(file);
        std::vector<json> written;
        for (const auto line : split(text, '\n')) {
            if (!line.empty()) written.push_back(json::parse(line));
        }
        return written;
    }

    Sandbox sandbox;
    AppState state;
};

TEST_F(ProtocolTest, RunsCommandsAtOnceAndAnswersUnderTheirIds) {
    const auto lines = serve(R"({"id":1,"command":"hold"}
{"id":"druhý","command":"release","args":{}}
)");
    EXPECT_THAT(lines,
                testing::UnorderedElementsAre(json{{"id", "druhý"}, {"ok", true}}, json{{"id", 1}, {"ok", true}}));
}

TEST_F(ProtocolTest, FinishesWhatRunsWhenInputEnds) {
    EXPECT_THAT(serve(R"({"id":7,"command":"finish_late"})"), testing::ElementsAre(json{{"id", 7}, {"ok", "hotovo"}}));
}

TEST_F(ProtocolTest, WritesEventsBeforeTheReplyOfTheirCommand) {
    EXPECT_THAT(
        serve(R"({"id":1,"command":"report","args":{"steps":2}})"),
        testing::ElementsAre(json{{"event", "progress"}, {"payload", {{"step", 1}}}},
                             json{{"event", "progress"}, {"payload", {{"step", 2}}}}, json{{"id", 1}, {"ok", true}}));
}

TEST_F(ProtocolTest, AnswersEveryFailureAsTheErrorOfItsLine) {
    const auto lines = serve(R"({"id":1,"command":"choose"}

{"id":2,"command":"count","args":{"value":7.0}}
{"id":3,"command":"count","args":{"value":7}}
{"id":4,"command":"break_down"}
{"id":5,"command":"no_such_command"}
{"id":6,"command":42}
{"id":8,"command":"refuse_value"}
{"id":7,"command":"count","args":{"value":1}
[1,2]
)");
    std::map<std::string, json> by_id;
    std::string unreadable;
    for (const json& line : lines) {
        by_id[line["id"].dump()] = line;
        if (line["id"].is_null()) unreadable += line["error"].get<std::string>() + "; ";
    }
    EXPECT_EQ(lines.size(), 9);
    EXPECT_EQ(by_id["1"], (json{{"id", 1}, {"error", "program běží bez okna"}}));
    EXPECT_EQ(by_id["2"], (json{{"id", 2},
                                {"error",
                                 "invalid args `value` for command `count`: invalid type: floating point "
                                 "`7.0`, expected i64"}}));
    EXPECT_EQ(by_id["3"], (json{{"id", 3}, {"ok", 7}}));
    EXPECT_EQ(by_id["4"], (json{{"id", 4}, {"error", "Interní chyba příkazu break_down: rozbité"}}));
    EXPECT_EQ(by_id["5"], (json{{"id", 5}, {"error", "Command no_such_command not found"}}));
    EXPECT_EQ(by_id["6"], (json{{"id", 6}, {"error", "a request names its command as a string"}}));
    // A refusal of a kind carries it and its fields beside the text.
    EXPECT_EQ(
        by_id["8"],
        (json{{"id", 8},
              {"error", "Text v poli „Pohlaví“ je delší, než databáze dovolí; nic se neuložilo."},
              {"refusal",
               {{"kind", "valueRefused"},
                {"fields",
                 {{{"key", "sex"}, {"label", "Pohlaví"}, {"stored", "Ž"}, {"changedHere", false}, {"read", nullptr}}}},
                {"sentence", ""},
                {"detail", ""}}}}));
    EXPECT_THAT(unreadable, testing::AllOf(testing::HasSubstr("EOF while parsing"),
                                           testing::HasSubstr("a request is a JSON object")));
}

}  // namespace
}  // namespace talvoran::test
