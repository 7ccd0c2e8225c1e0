#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "app/assembly.h"

#include "core/failure.h"
#include "db/transaction.h"
#include "features/printing/direct_print.h"
#include "platform/process.h"
#include "platform/temporary_copies.h"
#include "print_scheduler.h"
#include "support/command_test.h"
#include "support/loopback.h"
#include "support/timing.h"

namespace talvoran::test {
namespace {

json prescription_job(const std::string& printer = "") {
    json job = json::parse(to_json(printing::DirectPrintPrescriptionInput{}));
    job["printerName"] = printer;
    job["visualTemplate"] = "MODERN_CLEAN";
    job["patientSurnameFirst"] = "Nováková Růžena";
    return job;
}

/// A print scheduler that answers slowly: a port of 127.0.0.1 that passes each connection on to the socket of a real
/// one, and each answer back only after `delay`, however little it says. After `answered` answers, counted over
/// all connections, it falls silent: it takes every request and answers none.
class SlowScheduler {
public:
    SlowScheduler(std::string socket_path, std::chrono::milliseconds delay, int answered = -1)
        : socket_path_(std::move(socket_path)), delay_(delay), answered_(answered), serving_([this] { serve(); }) {}
    SlowScheduler(const SlowScheduler&) = delete;
    SlowScheduler& operator=(const SlowScheduler&) = delete;
    ~SlowScheduler() {
        stopping_ = true;
        serving_.join();
    }

    std::uint16_t port() const { return listener_.port(); }
    /// The answers that it held back.
    int answers() const { return answers_; }

private:
    void serve() {
        std::vector<std::thread> relays;
        while (!stopping_) {
            pollfd waiting{listener_.descriptor(), POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) continue;
            const int client = accept4(listener_.descriptor(), nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) relays.emplace_back([this, client] { relay(client); });
        }
        for (auto& relay : relays) relay.join();
    }

    void relay(int client) {
        const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
        socket_path_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            std::vector<char> buffer(1 << 16);
            // Once silent, nothing more of the scheduler's reaches the client.
            bool silent = false;
            for (bool open = true; open && !stopping_;) {
                pollfd ends[] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
                if (poll(ends, 2, 50) <= 0) continue;
                for (int from = 0; from < 2 && open; ++from) {
                    if (!(ends[from].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                    const ssize_t got = read(ends[from].fd, buffer.data(), buffer.size());
                    if (got <= 0) {
                        open = false;
                        break;
                    }
                    std::size_t passed = static_cast<std::size_t>(got);
                    if (from == 1 && silent) continue;
                    if (from == 1) {
                        // Each answer begins with its status line; a "100 Continue" only lets the request's body
                        // follow, and may come in one read with the answer after it or apart, as the machine's
                        // timing has it.
                        const std::string_view read_now(buffer.data(), passed);
                        for (auto at = read_now.find("HTTP/1.1 "); at != std::string_view::npos;
                             at = read_now.find("HTTP/1.1 ", at + 1)) {
                            if (read_now.substr(at + 9).starts_with("100")) continue;
                            if (answered_ >= 0 && answers_ >= answered_) {
                                silent = true;
                                passed = at;
                                break;
                            }
                            ++answers_;
                            std::this_thread::sleep_for(delay_);
                        }
                        if (silent && passed == 0) continue;
                    }
                    open = write(ends[1 - from].fd, buffer.data(), passed) == static_cast<ssize_t>(passed);
                }
            }
        }
        close(server);
        close(client);
    }

    Listener listener_;
    std::string socket_path_;
    std::chrono::milliseconds delay_;
    int answered_;
    std::atomic<bool> stopping_ = false;
    std::atomic<int> answers_ = 0;
    std::thread serving_;
};

class PrintCommandsTest : public CommandTest {
protected:
    PrintCommandsTest() {
        sandbox.set_variable("CUPS_SERVER", scheduler.address());
        sandbox.set_variable("TALVORAN_PRINT_PROGRAM", built_program(printing::print_program_name).string());
    }

    bool print_folder_is_empty() const { return fs::is_empty(printing::print_folder()); }

    PrintScheduler scheduler;
};

TEST_F(PrintCommandsTest, AnswersPrintsAndListsAsTheInterfaceExpects) {
    EXPECT_EQ(call("get_system_printers"), json::parse(R"({"defaultPrinter":"pdf","printers":["pdf"]})"));
    EXPECT_EQ(call("print_prescription_direct", {{"input", prescription_job()}}), nullptr);
    EXPECT_EQ(call("print_visit_report_direct", {{"input", {{"reportId", 5}}}}), nullptr);
    EXPECT_EQ(call("ensure_printer_a4_portrait", {{"printerName", nullptr}}), nullptr);
    EXPECT_EQ(scheduler.spooled(2).size(), 2u);
    EXPECT_TRUE(print_folder_is_empty());
}

TEST_F(PrintCommandsTest, RefusesBadArgumentsAndReportsFailedPrints) {
    EXPECT_EQ(error_of("print_prescription_direct"),
              "invalid args `input` for command `print_prescription_direct`: command print_prescription_direct "
              "missing required key input");
    EXPECT_THAT(error_of("print_visit_report_direct", {{"input", {{"printerName", "x"}}}}),
                StartsWith("invalid args `input` for command `print_visit_report_direct`: missing field `reportId`"));
    EXPECT_THAT(error_of("ensure_printer_a4_portrait", {{"printerName", 5}}),
                StartsWith("invalid args `printerName` for command `ensure_printer_a4_portrait`: "));

    EXPECT_EQ(error_of("print_prescription_direct", {{"input", prescription_job("nikde")}}),
              "Přímý tisk na tiskárnu selhal: Tiskárna „nikde“ neexistuje. ");
    EXPECT_TRUE(print_folder_is_empty());

    // A print program that cannot start leaves no patient data behind either.
    sandbox.set_variable("TALVORAN_PRINT_PROGRAM", (sandbox.home() / "missing").string());
    EXPECT_THAT(error_of("print_visit_report_direct", {{"input", {{"reportId", 1}}}}),
                StartsWith("Chyba při volání přímého tisku sestavy: "));
    EXPECT_THAT(error_of("get_system_printers"), StartsWith("Chyba při zjišťování tiskáren: "));
    EXPECT_EQ(call("ensure_printer_a4_portrait"), nullptr);
    EXPECT_TRUE(print_folder_is_empty());
    EXPECT_TRUE(scheduler.spooled(0).empty());

    // Without a window there is no page to print.
    EXPECT_EQ(error_of("show_print_ui_dialog"), "Nelze získat CoreWebView2.");
}

// A print of a stored record reads it again under a lock: a delete that another station has made but not yet
// committed is waited for, and then refused, rather than printed from what the database showed before it.
TEST_F(PrintCommandsTest, WaitsForADeleteUnderWayAndThenPrintsNothing) {
    const auto patient = add_patient();
    const std::int64_t visit = call(
        "create_patient_visit", {{"input", {{"patientId", patient}, {"date", "2026-05-04"}, {"time", "08:00"}}}})["id"];
    EXPECT_EQ(call("print_visit_report_direct", {{"input", {{"reportId", 2}}}, {"visitId", visit}}), nullptr);
    ASSERT_EQ(scheduler.spooled(1).size(), 1u);

    const Db other = server.connect(database);
    auto deleting = std::make_unique<Transaction>(other);
    other.execute("DELETE FROM navstevy WHERE id = ?", visit);
    auto printed = std::async(std::launch::async, [&] {
        return workstation.run("print_visit_report_direct", {{"input", {{"reportId", 2}}}, {"visitId", visit}});
    });
    // The print waits for the row that the delete holds: one that ended first never waited for it.
    wait_until("the print waits for the row", [&] {
        if (printed.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            fail("the print never waited for the row: {}", printed.get().text);
        return count("information_schema.PROCESSLIST WHERE INFO LIKE '%navstevy%LOCK IN SHARE MODE'") > 0;
    });
    deleting->commit();
    const Reply reply = printed.get();
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, "Návštěvu mezitím smazala jiná stanice; nic se nevytisklo.");
    EXPECT_EQ(scheduler.spooled(1).size(), 1u);
    EXPECT_TRUE(print_folder_is_empty());
}

// A scheduler out of reach is not a computer without printers, and one that takes the connection and says nothing
// is given up within seconds, while no lock of the printed record keeps another station waiting.
TEST_F(PrintCommandsTest, TellsASchedulerOutOfReachOrSilentAndHoldsNoRecordWhileItWaits) {
    const std::string unreachable =
        "Tisková služba tohoto počítače není dostupná: neběží, nebo je nastavena jiná "
        "adresa. Podrobnosti: 127.0.0.1:";
    const ClosedPort closed;
    sandbox.set_variable("CUPS_SERVER", fmt::format("127.0.0.1:{}", closed.port()));
    EXPECT_THAT(error_of("get_system_printers"), StartsWith("Nelze načíst seznam tiskáren: " + unreachable));
    EXPECT_THAT(error_of("print_prescription_direct", {{"input", prescription_job("pdf")}}),
                StartsWith("Přímý tisk na tiskárnu selhal: " + unreachable));
    const auto listed =
        platform::run_process({.path = built_program(printing::print_program_name), .arguments = {"--list-printers"}});
    EXPECT_EQ(listed.exit_code, 1);
    EXPECT_EQ(listed.output, "");
    EXPECT_THAT(listed.errors, StartsWith(unreachable));

    const auto patient = add_patient();
    const json visit_input = {{"patientId", patient}, {"date", "2026-05-04"}, {"time", "08:00"}};
    const std::int64_t visit = call("create_patient_visit", {{"input", visit_input}})["id"];
    const Listener silent;
    sandbox.set_variable("CUPS_SERVER", fmt::format("127.0.0.1:{}", silent.port()));
    auto printed = std::async(std::launch::async, [&] {
        return workstation.run("print_visit_report_direct",
                               {{"input", {{"reportId", 2}}}, {"visitId", visit}, {"patientId", patient}});
    });
    // Once the print has checked the visit and waits for the scheduler, another station saves the patient and
    // deletes the visit at once.
    while (print_folder_is_empty())
        ASSERT_NE(printed.wait_for(std::chrono::milliseconds(20)), std::future_status::ready) << printed.get().text;
    const auto other = another_workstation();
    other->call("update_patient_list_note", {{"patientId", patient}, {"note", "volala"}});
    other->call("delete_patient_visit", {{"visitId", visit}});
    EXPECT_NE(printed.wait_for(std::chrono::seconds(0)), std::future_status::ready)
        << "the delete waited for the print";
    const Reply reply = printed.get();
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text,
              "Přímý tisk sestavy na tiskárnu selhal: Tisková služba tohoto počítače neodpověděla do 5 s. K tisku "
              "se nic nezařadilo; zkuste to prosím za chvíli znovu. ");
    EXPECT_TRUE(print_folder_is_empty());

    // A printer named, as the screens name the one chosen, is no reason to wait longer, nor is the list.
    const std::string silence =
        "Tisková služba tohoto počítače neodpověděla do 5 s. K tisku se nic nezařadilo; zkuste to prosím za chvíli "
        "znovu.";
    EXPECT_EQ(error_of("print_visit_report_direct", {{"input", {{"reportId", 2}, {"printerName", "pdf"}}}}),
              "Přímý tisk sestavy na tiskárnu selhal: " + silence + " ");
    EXPECT_EQ(error_of("print_prescription_direct", {{"input", prescription_job("pdf")}}),
              "Přímý tisk na tiskárnu selhal: " + silence + " ");
    EXPECT_EQ(error_of("get_system_printers"), "Nelze načíst seznam tiskáren: " + silence);
    EXPECT_EQ(call("ensure_printer_a4_portrait", {{"printerName", "pdf"}}), nullptr);
    EXPECT_TRUE(print_folder_is_empty());

    // Printed again once the scheduler answers, the report comes out once.
    const std::int64_t again = call("create_patient_visit", {{"input", visit_input}})["id"];
    sandbox.set_variable("CUPS_SERVER", scheduler.address());
    EXPECT_EQ(call("print_visit_report_direct", {{"input", {{"reportId", 2}}}, {"visitId", again}}), nullptr);
    EXPECT_EQ(scheduler.spooled(1).size(), 1u);
}

// Only silence is given up: a scheduler that answers every request, though slowly, is waited for however long the
// whole print takes.
TEST_F(PrintCommandsTest, WaitsForASchedulerThatAnswersSlowly) {
    const SlowScheduler slow(scheduler.address(), std::chrono::seconds(1));
    sandbox.set_variable("CUPS_SERVER", fmt::format("127.0.0.1:{}", slow.port()));
    EXPECT_EQ(call("print_visit_report_direct", {{"input", {{"reportId", 2}, {"printerName", "pdf"}}}}), nullptr);
    EXPECT_EQ(scheduler.spooled(1).size(), 1u);
    // Held back longer, all told, than a scheduler's silence is waited for.
    EXPECT_GT(slow.answers(), 5);
}

// A scheduler that answers a question or two and then says nothing more: every later request is given up within
// the same seconds, the library's own tries again included, rather than when the print program's run is ended.
TEST_F(PrintCommandsTest, GivesUpASchedulerThatFallsSilentAfterItsFirstAnswers) {
    const std::string stopped =
        "Tisková služba tohoto počítače přestala odpovídat: na dotaz neodpověděla do 5 s. K tisku se nic "
        "nezařadilo; zkuste to prosím za chvíli znovu. ";
    struct Case {
        std::string command;
        std::string printer;
        int answered;
        std::string told;
    };
    const std::string report = "Přímý tisk sestavy na tiskárnu selhal: ";
    const std::string prescription = "Přímý tisk na tiskárnu selhal: ";
    for (const Case& c : std::vector<Case>{
             // Silent once it has given the default printer, or the list of printers.
             {"print_visit_report_direct", "pdf", 1, report + stopped},
             {"print_prescription_direct", "pdf", 2, prescription + stopped},
             // Silent where it would say who is the default, after a list without the printer asked for.
             {"print_prescription_direct", "nikde", 2, prescription + stopped},
             // A printer that the scheduler does not know is told at once, not looked for elsewhere.
             {"print_visit_report_direct", "nikde", 3, report + "Tiskárna „nikde“ neexistuje. "},
         }) {
        const SlowScheduler stops(scheduler.address(), std::chrono::milliseconds(0), c.answered);
        sandbox.set_variable("CUPS_SERVER", fmt::format("127.0.0.1:{}", stops.port()));
        const json input = c.command == "print_prescription_direct" ? prescription_job(c.printer)
                                                                    : json{{"reportId", 2}, {"printerName", c.printer}};
        EXPECT_EQ(error_of(c.command, {{"input", input}}), c.told) << c.command << " " << c.answered;
    }
    EXPECT_TRUE(scheduler.spooled(0).empty());
    EXPECT_TRUE(print_folder_is_empty());
}

TEST_F(PrintCommandsTest, RefusesAPrintFolderThatIsNotTheUsersOwn) {
    fs::create_directories(sandbox.home() / "elsewhere");
    fs::create_directory_symlink(sandbox.home() / "elsewhere", platform::user_runtime_dir() / "TalvoranAIS_Print");
    EXPECT_THAT(error_of("print_prescription_direct", {{"input", prescription_job()}}),
                StartsWith("Nelze vytvořit dočasnou složku pro tisk: "));
    EXPECT_TRUE(fs::is_empty(sandbox.home() / "elsewhere"));
}

// A doctor's and a nurse's login on one computer: the folders that another account left in the temporary folder,
// under the names of the working folders or of the account's own, are neither used nor a reason to refuse.
TEST_F(PrintCommandsTest, EachAccountWorksInFoldersOfItsOwnWhateverAnotherLeftInTheTemporaryFolder) {
    const fs::path temporary = fs::temp_directory_path();
    std::vector<fs::path> left;
    for (const std::string& name :
         std::vector<std::string>{"TalvoranAIS_Dokumenty", "TalvoranAIS_VZPKontrol", "TalvoranAIS_Obnova",
                                  "TalvoranAIS_Print", fmt::format("TalvoranAIS-{}", geteuid())}) {
        // Only the superuser can give a folder to another account; any account can leave a link to its own.
        const fs::path folder = temporary / name;
        if (geteuid() == 0) {
            sandbox.write(folder / "cizi.pdf", "druhého účtu");
            ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
            ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
            left.push_back(folder / "cizi.pdf");
        } else {
            sandbox.write(sandbox.home() / "cizi" / name / "cizi.pdf", "druhého účtu");
            fs::create_directory_symlink(sandbox.home() / "cizi" / name, folder);
            left.push_back(sandbox.home() / "cizi" / name / "cizi.pdf");
        }
    }
    claim_temporary_folders();

    EXPECT_EQ(call("print_prescription_direct", {{"input", prescription_job()}}), nullptr);
    EXPECT_EQ(scheduler.spooled(1).size(), 1u);
    sandbox.stand_in("xdg-open");
    const std::int64_t document = db.insert(
        "dokumenty", {{"pacient_id", add_patient()}, {"nazev", "zprava.pdf"}, {"obsah_binarni", Blob{"zpráva"}}});
    const fs::path copy = call("open_patient_document_os", {{"documentId", document}}).get<std::string>();
    EXPECT_EQ(platform::read_file(copy), "zpráva");
    for (const fs::path& folder :
         {copy.parent_path(), printing::print_folder(), platform::claimed_temp_dir("TalvoranAIS_VZPKontrol")}) {
        struct stat status {};
        ASSERT_EQ(lstat(folder.c_str(), &status), 0) << folder;
        EXPECT_TRUE(S_ISDIR(status.st_mode)) << folder;
        EXPECT_EQ(status.st_uid, geteuid()) << folder;
        EXPECT_EQ(status.st_mode & 0777, 0700) << folder;
        EXPECT_FALSE(folder.string().starts_with((temporary / "TalvoranAIS_").string())) << folder;
    }
    EXPECT_EQ(copy.parent_path().parent_path(), platform::user_runtime_dir());
    for (const fs::path& file : left) EXPECT_EQ(platform::read_file(file), "druhého účtu") << file;
}

TEST(PrintProgramTest, AnswersThroughItsExitCodeAndOutputs) {
    Sandbox sandbox;
    const PrintScheduler scheduler;
    sandbox.set_variable("CUPS_SERVER", scheduler.address());
    const fs::path empty = sandbox.write("null.json", "null");
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        std::string output, errors;
    };
    const Case cases[] = {
        {{}, 1, "", "Neznámé parametry.\r\n"},
        {{"--PRINT", empty.string()}, 1, "", "Neznámé parametry.\r\n"},
        {{"--print"}, 1, "", "Neznámé parametry.\r\n"},
        {{"--print", empty.string()}, 2, "", "Prázdná tisková data.\r\n"},
        {{"--print-visit", empty.string()}, 2, "", "Prázdná tisková data sestavy.\r\n"},
        {{"--ensure-a4", "nikde"}, 0, "OK\r\n", ""},
        {{"--list-printers", "navíc"}, 0, "{\"defaultPrinter\":\"pdf\",\"printers\":[\"pdf\"]}\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const auto outcome =
            platform::run_process({.path = built_program(printing::print_program_name), .arguments = c.arguments});
        EXPECT_EQ(outcome.exit_code, c.exit_code);
        EXPECT_EQ(outcome.output, c.output);
        EXPECT_EQ(outcome.errors, c.errors);
    }
    const auto missing = platform::run_process(
        {.path = built_program(printing::print_program_name), .arguments = {"--print", "/nonexistent.json"}});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.output, "");
    EXPECT_THAT(missing.errors, EndsWith("\r\n"));
    EXPECT_TRUE(scheduler.spooled(0).empty());

    // A member missing from the job, or from one of its items, keeps its empty value.
    const fs::path sparse = sandbox.write(
        "sparse.json", R"({"visualTemplate":"MODERN_CLEAN","items":[{"codeSukl":"0012345","name":"PARALEN 500 MG"}]})");
    const auto printed =
        platform::run_process({.path = built_program(printing::print_program_name), .arguments = {"--print", sparse}});
    EXPECT_EQ(printed.exit_code, 0) << printed.errors;
    EXPECT_EQ(printed.errors, "");
    EXPECT_EQ(scheduler.spooled(1).size(), 1u);
}

}  // namespace
}  // namespace talvoran::test
