#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <limits>
#include <mutex>
#include <thread>

#include "app/assembly.h"
#include "core/text.h"
#include "db/named_lock.h"
#include "db/parameters.h"
#include "features/connection/db_config.h"
#include "platform/files.h"
#include "records/record.h"
#include "support/command_test.h"
#include "support/loopback.h"

// Every command of the table, with each of its arguments missing, of the wrong type, empty, huge or full of quotes,
// with a database and without one. Each must answer a value or one error text, in time, and give nothing away.
namespace talvoran::test {
namespace {

using namespace std::chrono_literals;

// A command may wait for a lock that another command of the run holds, as long as the program waits for the longest
// of them, the whole database's; the margin is for its own work on a busy machine.
constexpr auto call_limit = std::max(record_lock_wait, whole_database_lock_wait) + 30s;
constexpr int worker_count = 8;
/// How far into records and lists the bad values go; the arguments themselves are level 0.
constexpr int deepest_member = 2;
/// A text of 1 MB goes only this far in, which keeps the run short.
constexpr int deepest_huge_text = 1;

/// Texts that become raw JSON, which no JSON library would write, once the arguments are text.
constexpr std::string_view raw_mark = "@@raw:";
std::string raw(std::string_view json_text) {
    return fmt::format("{}{}@@", raw_mark, json_text);
}

/// Stand for a text of 1 MB until the call, so that the cases take little room, and for bytes that are no UTF-8.
constexpr std::string_view huge_text_mark = "@@huge@@";
constexpr std::string_view invalid_text_mark = "@@invalid@@";

std::string with_raw_parts(std::string text) {
    const std::string opening = '"' + std::string(raw_mark);
    for (std::size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at)) {
        const std::size_t end = text.find("@@\"", at + opening.size());
        if (end == std::string::npos) throw std::logic_error("a raw part without its end");
        std::string inner = text.substr(at + opening.size(), end - at - opening.size());
        if (inner == huge_text_mark) inner = '"' + std::string(1 << 20, 'x') + '"';
        if (inner == invalid_text_mark) inner = "\"a\xff\xfe\xc3(\"";
        text.replace(at, end + 3 - at, inner);
        at += inner.size();
    }
    return text;
}

struct BadValue {
    std::string label;
    /// Nothing: the member is left out.
    std::optional<json> value;
};

const ValueType& without_optional(const ValueType& type) {
    return type.kind == ValueType::optional ? without_optional(type.element()) : type;
}

/// A value that the command would take, so that the one bad value is what it meets.
json plausible(const ValueType& declared, std::string_view key) {
    const ValueType& type = without_optional(declared);
    const std::string name = to_lower(key);
    switch (type.kind) {
        case ValueType::text:
            if (name.find("date") != std::string::npos || name.find("datum") != std::string::npos) return "2026-01-05";
            if (name.find("time") != std::string::npos || name.find("cas") != std::string::npos) return "10:20";
            if (name.find("username") != std::string::npos) return "talvoran";
            // Only this computer: a name would ask the name server, which an offline computer cannot reach.
            if (name.find("host") != std::string::npos) return "127.0.0.1";
            if (name == "databaseurl") return "mysql://talvoran:heslo@127.0.0.1:9/talvoran";
            if (name.ends_with("url")) return "https://127.0.0.1:9/";
            return "Test";
        case ValueType::flag:
            return false;
        case ValueType::integer:
            return name == "id" ? 0 : 1;  // a record of its own, and the seeded ones that it refers to
        case ValueType::floating:
        case ValueType::decimal:
            return 1.5;
        case ValueType::list:
            return json::array({plausible(type.element(), key)});
        case ValueType::record: {
            json object = json::object();
            for (const Field& field : type.fields().all()) {
                if (!field.key.empty()) object[field.key] = plausible(*field.type, field.key);
            }
            return object;
        }
        case ValueType::texts_by_id:
            return {{"1", "Test"}};
        case ValueType::optional:
        case ValueType::json:
            break;
    }
    return json::object();
}

std::vector<BadValue> bad_values(const ValueType& declared, bool with_huge_text) {
    std::vector<BadValue> values{
        {"missing", std::nullopt}, {"null", nullptr}, {"array", json::array()}, {"object", json::object()}};
    const ValueType& type = without_optional(declared);
    const auto add = [&](std::initializer_list<BadValue> more) { values.insert(values.end(), more); };
    switch (type.kind) {
        case ValueType::text:
            add({{"number", 7},
                 {"flag", true},
                 {"empty text", ""},
                 {"blanks", "  \t\n "},
                 {"apostrophe", "O'Brien'"},
                 {"quotes", "\"x\" \"\""},
                 {"backslash", "a\\b\\"},
                 {"comment", "x -- y"},
                 {"statement", "'; DROP TABLE x; --"},
                 {"always true", "' OR '1'='1"},
                 {"percent", "%"},
                 {"underscore", "_"},
                 {"NUL", std::string("a\0b", 3)},
                 {"invalid UTF-8", raw(invalid_text_mark)},
                 {"outside the basic plane", "\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E"},
                 // Upwards from the working folder and from the home (which a relative backup path starts from),
                 // but still in the sandbox: a command that writes where it is told to must never reach the
                 // computer's own files.
                 {"path upwards", "../work/../upwards"}});
            if (with_huge_text) add({{"1 MB text", raw(huge_text_mark)}});
            break;
        case ValueType::integer:
            add({{"text", "abc"},
                 {"digits as text", "1"},
                 {"flag", true},
                 {"fraction", 1.5},
                 {"negative", -1},
                 {"zero", 0},
                 {"no such id", 987654321},
                 {"largest", std::numeric_limits<std::int64_t>::max()},
                 {"smallest", std::numeric_limits<std::int64_t>::min()},
                 {"beyond 64 bits", raw("18446744073709551616")},
                 {"exponent", raw("1e400")}});
            break;
        case ValueType::floating:
        case ValueType::decimal:
            add({{"text", "abc"},
                 {"flag", true},
                 {"negative", -1},
                 {"zero", 0},
                 {"huge", 1e308},
                 {"tiny", -1e-300},
                 {"beyond double", raw("1e400")}});
            break;
        case ValueType::flag:
            add({{"text", "true"}, {"number", 1}});
            break;
        case ValueType::list:
        case ValueType::record:
            add({{"text", "x"}, {"number", 7}});
            break;
        case ValueType::texts_by_id:
            add({{"text", "x"}, {"key not a number", {{"abc", "x"}}}, {"number as value", {{"1", 7}}}});
            break;
        case ValueType::optional:
        case ValueType::json:
            add({{"text", "x"}, {"number", 7}});
            break;
    }
    return values;
}

struct Case {
    std::string label;
    std::string arguments;
};

/// Each bad value at `pointer` of `arguments`, and then in each member of what stands there.
void add_cases(std::vector<Case>& cases, json& arguments, const json::json_pointer& pointer, const ValueType& type,
               int depth) {
    const json original = arguments[pointer];
    for (const BadValue& bad : bad_values(type, depth <= deepest_huge_text)) {
        if (bad.value) {
            arguments[pointer] = *bad.value;
        } else if (json& parent = arguments[pointer.parent_pointer()]; parent.is_array()) {
            parent.erase(std::stoul(pointer.back()));
        } else {
            parent.erase(pointer.back());
        }
        cases.push_back({fmt::format("{} {}", pointer.to_string(), bad.label), arguments.dump()});
        arguments[pointer] = original;
    }
    if (depth >= deepest_member) return;
    const ValueType& inner = without_optional(type);
    if (inner.kind == ValueType::record) {
        for (const Field& field : inner.fields().all()) {
            if (!field.key.empty()) add_cases(cases, arguments, pointer / field.key, *field.type, depth + 1);
        }
    } else if (inner.kind == ValueType::list && without_optional(inner.element()).kind != ValueType::json) {
        add_cases(cases, arguments, pointer / 0, inner.element(), depth + 1);
    }
}

struct CommandCases {
    std::string name;
    std::vector<Case> cases;
};

std::vector<CommandCases> all_cases() {
    std::vector<CommandCases> all;
    const CommandTable table = build_command_table();
    for (const auto& [name, command] : table.commands()) {
        json arguments = json::object();
        for (const auto& parameter : command.parameters) {
            arguments[std::string(parameter.key)] = plausible(*parameter.type, parameter.key);
        }
        CommandCases each{name, {{"plausible arguments", arguments.dump()}, {"no arguments", "{}"}}};
        each.cases.push_back({"arguments not an object", "[1, \"x\"]"});
        each.cases.push_back({"arguments not JSON", "{\"a\": "});
        for (const auto& parameter : command.parameters) {
            add_cases(each.cases, arguments, json::json_pointer("/" + std::string(parameter.key)), *parameter.type, 0);
        }
        all.push_back(std::move(each));
    }
    // The longest first, so that none is left to run alone at the end.
    std::ranges::sort(all, std::greater(), [](const CommandCases& each) { return each.cases.size(); });
    return all;
}

struct Secret {
    std::string name;
    std::string value;
};

/// What each worker is doing, for a call that does not come back or brings the program down.
struct Watch {
    std::atomic<std::int64_t> started_ms{0};
    std::mutex mutex;
    std::string doing;
};
Watch watches[worker_count];
/// The test's own standard error, while the commands' goes to a file.
int test_errors = STDERR_FILENO;

void say(const std::string& line) {
    [[maybe_unused]] const auto written = write(test_errors, line.data(), line.size());
}

void tell_what_ran(int) {
    for (Watch& watch : watches) {
        if (watch.started_ms == 0) continue;
        say("while running " + watch.doing + "\n");
    }
}

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class BadArgumentsTest : public CommandTest {
protected:
    const ClosedPort closed;
    BadArgumentsTest() {
        for (const char* program : {"xdg-open", "pkexec", "java", "rustdesk", "mariadb", "mysql", "mariadb-dump",
                                    "mysqldump", "mariadbd", "mariadb-install-db", "print-program"}) {
            const fs::path path =
                sandbox.write(fs::path("bin") / program,
                              fmt::format("#!/bin/sh\nprintf '%s\\n' \"{} $*\" >> \"$HOME/started.log\"\n", program));
            fs::permissions(path, fs::perms::owner_all);
        }
        sandbox.set_variable("TALVORAN_PRINT_PROGRAM", (sandbox.home() / "bin" / "print-program").string());
        // Nothing listens there, so a service call fails at once.
        const std::string nowhere = fmt::format("https://127.0.0.1:{}", closed.port());
        sandbox.set_variable("TALVORAN_CODEBOOK_URL", nowhere);
        sandbox.set_variable("TALVORAN_REGISTER_URL", nowhere);
        for (const char* service : {"sarze", "isin", "cssz", "eet", "erp", "sukl", "npez"}) {
            for (const char* mode : {"test", "provoz"}) {
                set_parameter(db, fmt::format("{}_url_{}", service, mode), nowhere, "VARCHAR", "");
            }
        }
        db.execute("UPDATE parametry SET hodnota = ? WHERE klic LIKE '%url%'", nowhere);

        add_patient("O'Brien", "780121/1234");
        db.execute("CREATE TABLE x (id INT PRIMARY KEY, note VARCHAR(100))");
        db.execute("INSERT INTO x VALUES (1, 'an ''x'' that no command knows'), (2, '%_\\\\')");
        setting_up_secrets();
    }

    void setting_up_secrets() {
        const auto administrator =
            db.one<std::int64_t>("SELECT CAST(id AS SIGNED) FROM uzivatele WHERE username = 'talvoran'");
        call("save_app_user_access", {{"input",
                                       {{"actorUsername", "talvoran"},
                                        {"userId", administrator},
                                        {"username", "talvoran"},
                                        {"role", "Správce"},
                                        {"newPassword", secret("login password")},
                                        {"erpAccountPassword", secret("service password")}}}});
        call("save_clinic_facility", {{"item",
                                       {{"id", 0},
                                        {"icz", "12345678"},
                                        {"icp", "87654321"},
                                        {"pcz", "001"},
                                        {"ico", "12345678"},
                                        {"specialtyCode", "001"},
                                        {"specialtyPrescription", "001"},
                                        {"name", "Ambulance"},
                                        {"facilityType", "ambulance"},
                                        {"variableSymbol", ""},
                                        {"stampText", ""},
                                        {"eetCertPassword", secret("certificate password")}}}});
        ASSERT_EQ(count("uzivatele WHERE erp_heslo_uctu <> ''"), 1);
        ASSERT_EQ(count("pracoviste WHERE eet_cert_heslo <> ''"), 1);
        secrets.push_back({"database password", DatabaseServer::root_password});
    }

    std::string secret(const std::string& name) {
        secrets.push_back({name, fmt::format("S3cret-{}-{}", secrets.size(), name.substr(0, name.find(' ')))});
        return secrets.back().value;
    }

    /// Runs every case on `worker_count` threads, each command on a workstation of its own.
    void run_all(bool connected) {
        // A saved connection is where every workstation made after it goes: the command that saves one is taken last,
        // and each run starts without one.
        std::vector<CommandCases> commands = all_cases();
        std::ranges::stable_partition(commands, [](const CommandCases& each) { return each.name != "save_db_config"; });
        platform::remove_quietly(connection::shared_config_path());
        std::atomic<std::size_t> next{0};
        std::atomic<int> finished{0};
        const auto work = [&](Watch& watch) {
            for (std::size_t index; (index = next++) < commands.size();) {
                const CommandCases& command = commands[index];
                // What the test itself fails at is told by its command, not by an end of the whole program.
                try {
                    auto workstation =
                        connected ? std::make_unique<Workstation>(server, database) : std::make_unique<Workstation>();
                    for (const Case& each : command.cases) {
                        {
                            const std::lock_guard lock(watch.mutex);
                            watch.doing = command.name + ' ' + each.label;
                        }
                        watch.started_ms = now_ms();
                        const Reply reply = workstation->dispatcher().run(command.name, with_raw_parts(each.arguments));
                        watch.started_ms = 0;
                        judge(command.name + ' ' + each.label, reply);
                    }
                } catch (const std::exception& failed) {
                    watch.started_ms = 0;
                    const std::lock_guard lock(faults_mutex);
                    faults.push_back(fmt::format("{}: the test could not go on: {:.300}", command.name, failed.what()));
                }
            }
            ++finished;
        };
        std::vector<std::thread> threads;
        for (Watch& watch : watches) threads.emplace_back(work, std::ref(watch));
        while (finished < worker_count) {
            std::this_thread::sleep_for(100ms);
            for (Watch& watch : watches) {
                const std::int64_t started = watch.started_ms;
                if (started == 0 || now_ms() - started < std::chrono::milliseconds(call_limit).count()) continue;
                const std::lock_guard lock(watch.mutex);
                say(fmt::format("No answer within {}s: {}\nThe server meanwhile:\n{}\n", call_limit.count(),
                                watch.doing, join(server_activity(), "\n")));
                // The call cannot be taken back, and nothing after it would end.
                std::_Exit(1);
            }
        }
        for (std::thread& thread : threads) thread.join();
    }

    std::vector<std::string> server_activity() const {
        std::vector<std::string> lines;
        failure_of([&] {
            lines = rows(
                "SELECT id, command, time, COALESCE(state, ''), LEFT(COALESCE(info, ''), 300) FROM "
                "information_schema.processlist WHERE command <> 'Sleep' OR info IS NOT NULL");
        });
        return lines;
    }

    void judge(const std::string& what, const Reply& reply) {
        std::vector<std::string> found;
        if (reply.ok && !json::accept(reply.text)) found.push_back("answered text that is no JSON");
        if (!reply.ok && trim_view(reply.text).empty()) found.push_back("failed without a text");
        if (!reply.ok && reply.text.starts_with("Interní chyba")) found.push_back("let an exception escape");
        for (const Secret& secret : secrets) {
            if (reply.text.find(secret.value) != std::string::npos) found.push_back("revealed the " + secret.name);
        }
        if (found.empty()) return;
        const std::lock_guard lock(faults_mutex);
        faults.push_back(fmt::format("{}: {}: {:.300}", what, join(found, ", "), reply.text));
    }

    /// The columns of every table, as "table.column".
    std::vector<std::string> columns() const {
        return db.all<std::string>(
            "SELECT CONCAT(table_name, '.', column_name) FROM information_schema.columns WHERE table_schema = "
            "DATABASE() ORDER BY 1");
    }

    /// Tables and files that hold a secret in the clear.
    std::vector<std::string> where_secrets_lie() const {
        std::vector<std::string> places;
        for (const auto& table : db.all<std::string>("SHOW TABLES")) {
            const auto names = db.all<std::string>(
                "SELECT CONCAT('`', column_name, '`') FROM information_schema.columns WHERE table_schema = DATABASE() "
                "AND table_name = ?",
                table);
            for (const Secret& secret : secrets) {
                const auto rows = db.one<std::int64_t>(
                    fmt::format("SELECT COUNT(*) FROM `{}` WHERE LOCATE(?, CONCAT_WS('|', {})) > 0", table,
                                join(names, ", ")),
                    secret.value);
                if (rows > 0) places.push_back(fmt::format("the table {} holds the {}", table, secret.name));
            }
        }
        for (const auto& entry : fs::recursive_directory_iterator(sandbox.home())) {
            if (!entry.is_regular_file() || entry.file_size() > (64 << 20)) continue;
            const std::string content = platform::read_file(entry.path());
            for (const Secret& secret : secrets) {
                if (content.find(secret.value) != std::string::npos)
                    places.push_back(fmt::format("the file {} holds the {}", entry.path().string(), secret.name));
            }
        }
        return places;
    }

    std::vector<Secret> secrets;
    std::mutex faults_mutex;
    std::vector<std::string> faults;
};

/// Whatever a command writes to the standard error goes to a file, which the test reads for secrets.
class CapturedErrors {
public:
    explicit CapturedErrors(const fs::path& file) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        test_errors = saved_;
        const int opened = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(opened, 0);
        dup2(opened, STDERR_FILENO);
        close(opened);
    }
    ~CapturedErrors() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        test_errors = STDERR_FILENO;
    }

private:
    int saved_;
};

/// The folder that each sandbox lies in, as the test program found it.
const fs::path temporary_folder = fs::temp_directory_path();

TEST_F(BadArgumentsTest, EveryCommandAnswersOnceInTimeAndKeepsTheDatabaseWhole) {
    const auto began = fs::file_time_type::clock::now();
    const auto columns_before = columns();
    const auto untouched = rows("CHECKSUM TABLE x, db_migrace");
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
        struct sigaction action {};
        action.sa_handler = tell_what_ran;
        action.sa_flags = SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
    sandbox.set_variable("PATH", (sandbox.home() / "bin").string());
    {
        const CapturedErrors errors(sandbox.home() / "errors.txt");
        run_all(true);
        run_all(false);
    }

    EXPECT_THAT(faults, IsEmpty());
    std::vector<std::string> lost;
    std::ranges::set_difference(columns_before, columns(), std::back_inserter(lost));
    EXPECT_THAT(lost, IsEmpty()) << "columns that are gone";
    EXPECT_EQ(rows("CHECKSUM TABLE x, db_migrace"), untouched);
    EXPECT_THAT(where_secrets_lie(), IsEmpty());
    // The path upwards stayed within the sandbox.
    for (const char* name : {"upwards", "upwards.zip", "work"}) {
        std::error_code missing;
        const auto written = fs::last_write_time(temporary_folder / name, missing);
        EXPECT_TRUE(missing || written < began) << (temporary_folder / name).string() << " was written";
    }
    // The stand-ins were met, so the programs were really asked for.
    const std::string started = platform::try_read_file(sandbox.home() / "started.log").value_or("");
    for (const char* program : {"print-program --list-printers", "xdg-open /", "mariadb-dump --no-defaults"})
        EXPECT_THAT(started, HasSubstr(program));
}

}  // namespace
}  // namespace talvoran::test
