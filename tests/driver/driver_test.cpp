#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/text.h"
#include "platform/process.h"
#include "support/database_server.h"
#include "support/driver_process.h"
#include "support/sandbox.h"
#include "support/timing.h"
#include "support/workstation.h"

namespace talvoran::test {
namespace {

using nlohmann::json;

class DriverTest : public testing::Test {
protected:
    /// What the driver wrote for this input, line by line, once it has ended by itself: after its last reply, each
    /// within a reply's wait.
    std::vector<json> run_driver(const std::string& input, std::vector<std::string> arguments = {}) {
        const auto requests = 1 + std::ranges::count(input, '\n');
        const auto outcome = platform::run_process(
            {.path = built_program("talvoran-driver"), .arguments = std::move(arguments), .input = input},
            requests * driver_reply_wait);
        EXPECT_FALSE(outcome.timed_out);
        EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
        // Every line is whole, and is one of the protocol's objects.
        if (!outcome.output.empty()) {
            EXPECT_THAT(outcome.output, testing::EndsWith("\n"));
        }
        std::vector<json> lines;
        for (const auto line : split(outcome.output, '\n')) {
            if (!line.empty()) lines.push_back(json::parse(line));
        }
        return lines;
    }

    Sandbox sandbox;
    DatabaseServer& server = DatabaseServer::shared();
};

TEST_F(DriverTest, ConnectsFirstAndWritesNothingButReplies) {
    const std::string database = create_migrated_database(server);
    sandbox.set_variable("DATABASE_URL", server.url(database));
    sandbox.stand_in("xdg-open");
    const auto lines = run_driver(R"({"id":1,"command":"get_system_status","args":{}}
{"id":2,"command":"open_external_url","args":{"url":"https://www.example.cz"}}
{"id":3,"command":"Get_system_status"}
)");
    ASSERT_EQ(lines.size(), 3);
    std::map<int, json> by_id;
    for (const json& line : lines) by_id[line.at("id").get<int>()] = line;
    EXPECT_EQ(by_id[1]["ok"]["dbConnected"], true);
    EXPECT_THAT(by_id[1]["ok"]["dbMessage"].get<std::string>(), testing::StartsWith("Připojeno k MariaDB "));
    EXPECT_EQ(by_id[2], (json{{"id", 2}, {"ok", true}}));
    EXPECT_EQ(by_id[3], (json{{"id", 3}, {"error", "Command Get_system_status not found"}}));
    EXPECT_THAT(sandbox.arguments_of("xdg-open"), testing::ElementsAre("https://www.example.cz"));
}

TEST_F(DriverTest, TakesTheDatabaseNameFromItsCommandLine) {
    const std::string database = create_migrated_database(server);
    sandbox.set_variable("DATABASE_URL", server.url("jina_databaze"));
    const auto lines = run_driver(R"({"id":1,"command":"get_system_status"})", {"--db", database});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]["ok"]["dbConnected"], true);
    EXPECT_THAT(lines[0]["ok"]["dbUrlMasked"].get<std::string>(), testing::EndsWith("/" + database));
}

TEST_F(DriverTest, EndsAtOnceWithoutInput) {
    sandbox.set_variable("DATABASE_URL", "mysql://talvoran:heslo@127.0.0.1:1/talvoran");
    EXPECT_THAT(run_driver(""), testing::IsEmpty());
}

TEST_F(DriverTest, OpenedCopiesGoWhenTheProgramEndsAndWhatADeadRunLeftGoesAtTheNextStart) {
    const std::string database = create_migrated_database(server);
    sandbox.stand_in("xdg-open");
    const Db db = server.connect(database);
    const auto document = [&](const std::string& name) {
        db.execute("INSERT INTO dokumenty (nazev, cesta_k_souboru, obsah_binarni) VALUES (?, ?, ?)", name, name,
                   Blob{"obsah " + name});
        return db.one<std::int64_t>("SELECT CAST(LAST_INSERT_ID() AS SIGNED)");
    };
    const fs::path documents = platform::user_runtime_dir() / "TalvoranAIS_Dokumenty";
    const fs::path checker = platform::user_runtime_dir() / "TalvoranAIS_VZPKontrol";
    const fs::path earlier_document = sandbox.write(documents / "dok_1_stary.pdf", "starý");
    const fs::path earlier_input = sandbox.write(checker / "KDAVKA.111", "rodná čísla");
    // Earlier versions kept their copies in folders of the temporary folder that every account shared.
    const fs::path earlier_shared_document = sandbox.write("tmp/TalvoranAIS_Dokumenty/dok_2_stary.pdf", "starý");
    const fs::path earlier_dump =
        sandbox.write("tmp/TalvoranAIS_Obnova/TalvoranAIS_Restore_1_x/restore.sql", "pacienti");
    int drivers = 0;
    const auto start = [&] {
        return std::make_unique<DriverProcess>(sandbox.home(), fmt::format("driver{}", ++drivers),
                                               server.url(database));
    };
    const auto open = [&](DriverProcess& driver, std::int64_t id) {
        driver.send(id, "open_patient_document_os", {{"documentId", id}});
        fs::path copy;
        wait_until("the copy", [&] {
            const auto replies = driver.replies();
            if (!replies.contains(id)) return false;
            copy = replies.at(id).at("ok").get<std::string>();
            return true;
        });
        EXPECT_TRUE(platform::is_file(copy)) << copy;
        return copy;
    };

    const auto first = start();
    const fs::path first_copy = open(*first, document("prvni.pdf"));
    EXPECT_FALSE(platform::path_exists(earlier_document));
    EXPECT_FALSE(platform::path_exists(earlier_input));
    EXPECT_FALSE(platform::path_exists(earlier_shared_document.parent_path()));
    EXPECT_FALSE(platform::path_exists(earlier_dump.parent_path().parent_path()));
    EXPECT_TRUE(platform::is_folder(checker));

    // A run that starts and ends meanwhile takes its own copy alone.
    const auto second = start();
    const fs::path second_copy = open(*second, document("druhy.pdf"));
    second->finish();
    EXPECT_FALSE(platform::path_exists(second_copy));
    EXPECT_TRUE(platform::is_file(first_copy));

    first->kill();
    EXPECT_TRUE(platform::is_file(first_copy));
    sandbox.set_variable("DATABASE_URL", server.url(database));
    run_driver("");
    EXPECT_FALSE(platform::path_exists(first_copy));
    EXPECT_TRUE(platform::is_folder(documents));
}

// Where another account, or a link, holds the account's own folder's name, each run works in a folder made fresh:
// it goes when the run ends, and what a killed run left there goes at the next start, while a running one keeps
// its own.
TEST_F(DriverTest, FreshFoldersGoWithTheRunThatMadeThemOrAtTheNextStart) {
    const std::string database = create_migrated_database(server);
    sandbox.stand_in("xdg-open");
    const Db db = server.connect(database);
    db.execute("INSERT INTO dokumenty (nazev, cesta_k_souboru, obsah_binarni) VALUES ('z.pdf', 'z.pdf', ?)",
               Blob{"zpráva"});
    const std::int64_t document = db.one<std::int64_t>("SELECT CAST(LAST_INSERT_ID() AS SIGNED)");

    const fs::path temporary = sandbox.home() / "tmp";
    const std::string named = fmt::format("TalvoranAIS-{}", geteuid());
    if (geteuid() == 0) {
        fs::create_directories(temporary / named);
        ASSERT_EQ(chown((temporary / named).c_str(), 65534, 65534), 0);
    } else {
        fs::create_directories(sandbox.home() / "cizi");
        fs::create_directory_symlink(sandbox.home() / "cizi", temporary / named);
    }
    // What a version that marked nothing left, and a link that only looks like such a folder.
    const fs::path earlier =
        sandbox.write(fmt::format("tmp/{}-a1B2c3/TalvoranAIS_Dokumenty/dok_1_stary.pdf", named), "rodná čísla");
    fs::create_directory_symlink(sandbox.home() / "cizi", temporary / (named + "-linkaa"));
    const auto fresh_folders = [&] {
        std::set<fs::path> found;
        for (const auto& entry : fs::directory_iterator(temporary)) {
            if (entry.path().filename().string().starts_with(named + "-") && !entry.is_symlink()) {
                found.insert(entry.path());
            }
        }
        return found;
    };
    int drivers = 0;
    const auto start = [&] {
        return std::make_unique<DriverProcess>(sandbox.home(), fmt::format("driver{}", ++drivers),
                                               server.url(database));
    };
    const auto copy_opened = [&](DriverProcess& driver) {
        const fs::path copy = driver.run(1, "open_patient_document_os", {{"documentId", document}})["ok"];
        EXPECT_TRUE(platform::is_file(copy)) << copy;
        return copy;
    };

    const auto first = start();
    const fs::path first_copy = copy_opened(*first);
    const fs::path first_folder = first_copy.parent_path().parent_path();
    EXPECT_THAT(fresh_folders(), testing::ElementsAre(first_folder));
    EXPECT_FALSE(platform::path_exists(earlier.parent_path().parent_path()));

    const auto second = start();
    const fs::path second_folder = copy_opened(*second).parent_path().parent_path();
    EXPECT_NE(second_folder, first_folder);
    second->finish();
    EXPECT_THAT(fresh_folders(), testing::ElementsAre(first_folder));

    first->kill();
    EXPECT_TRUE(platform::is_file(first_copy));
    sandbox.set_variable("DATABASE_URL", server.url(database));
    run_driver("");
    EXPECT_THAT(fresh_folders(), testing::IsEmpty());
    EXPECT_TRUE(fs::is_symlink(temporary / (named + "-linkaa")));
    EXPECT_TRUE(fs::exists(temporary / named));
}

}  // namespace
}  // namespace talvoran::test
