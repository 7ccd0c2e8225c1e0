#include <gmock/gmock.h>

#include "features/connection/db_config.h"
#include "platform/files.h"
#include "records/reader.h"
#include "support/sandbox.h"

namespace talvoran::test {
namespace {

using connection::DbConnectionConfig;
using connection::load_db_config;
using testing::HasSubstr;
using testing::StartsWith;

class DbConfigTest : public testing::Test {
protected:
    DbConfigTest() {
        sandbox.set_variable("TALVORAN_DB_PASSWORD", "vychozi-heslo");
        sandbox.set_variable("APPDATA", (sandbox.home() / "roaming").string());
    }

    fs::path shared_file() const { return sandbox.home() / ".local/share/TalvoranAIS/db_config.json"; }
    fs::path legacy_file() const { return sandbox.home() / "roaming/TalvoranAIS/db_config.json"; }

    static std::string file_text(const std::string& host, const std::string& password = "heslo") {
        return R"({"host": ")" + host + R"(", "port": 3307, "database": "praxe", "username": "anna", "password": ")" +
               password + R"("})";
    }

    Sandbox sandbox;
};

TEST_F(DbConfigTest, WithoutAnyFileComesFromTheEnvironmentOrTheLocalDefault) {
    DbConnectionConfig config = load_db_config({});
    EXPECT_EQ(config.host, "localhost");
    EXPECT_EQ(config.port, 3306);
    EXPECT_EQ(config.database, "talvoranais");
    EXPECT_EQ(config.username, "talvoran");
    EXPECT_EQ(config.password, "vychozi-heslo");
    EXPECT_EQ(config.config_path, shared_file().string());
    EXPECT_TRUE(config.profiles.empty());
    EXPECT_FALSE(connection::db_config_exists());

    sandbox.set_variable("DATABASE_URL", "mysql://eva:x@db.ordinace:3310/archiv");
    config = load_db_config({"--db", "archiv2"});
    EXPECT_EQ(config.host, "db.ordinace");
    EXPECT_EQ(config.database, "archiv2");
    EXPECT_FALSE(platform::path_exists(shared_file()));
}

TEST_F(DbConfigTest, WithoutTheSettingTheDefaultPasswordIsPrivateToTheInstallationAndStable) {
    sandbox.set_variable("TALVORAN_DB_PASSWORD", std::nullopt);
    const std::string first = connection::default_database_password();
    EXPECT_THAT(first, testing::MatchesRegex("[0-9a-f]{24}"));
    EXPECT_EQ(connection::default_database_password(), first);
    EXPECT_TRUE(platform::is_file(shared_file().parent_path() / "db_config.key"));

    // A damaged key is never replaced, and the program still starts.
    sandbox.write(".local/share/TalvoranAIS/db_config.key", "krátký");
    EXPECT_TRUE(failure_of([] { connection::default_database_password(); }));
    EXPECT_EQ(load_db_config({}).password, "");
    EXPECT_EQ(platform::read_file(shared_file().parent_path() / "db_config.key"), "krátký");
}

TEST_F(DbConfigTest, SavesWithTheProtectedPasswordAndReadsItBack) {
    const std::string url = connection::save_db_config_file(
        {.host = "db",
         .port = 3307,
         .database = "praxe",
         .username = "anna",
         .password = "ta'j\\ne",
         .profiles = {{"", " Test DB! "}, {"Archiv", "***"}, {" Archiv 2 ", "archiv_2"}}});
    EXPECT_EQ(url, "mysql://anna:ta'j\\ne@db:3307/praxe");

    const std::string text = platform::read_file(shared_file());
    EXPECT_THAT(text, Not(HasSubstr("ta'j")));
    EXPECT_THAT(text, HasSubstr("\"password\": \"dpapi:"));
    EXPECT_THAT(text, StartsWith("{\n  \"host\": \"db\",\n  \"port\": 3307,\n"));
    EXPECT_EQ(fs::status(shared_file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    const DbConnectionConfig loaded = load_db_config({"-d=archiv2"});
    EXPECT_EQ(loaded.password, "ta'j\\ne");
    EXPECT_EQ(loaded.database, "archiv2");
    EXPECT_EQ(loaded.config_path, shared_file().string());
    ASSERT_EQ(loaded.profiles.size(), 2u);
    EXPECT_EQ(loaded.profiles[0].label, "TestDB");
    EXPECT_EQ(loaded.profiles[0].database, "TestDB");
    EXPECT_EQ(loaded.profiles[1].label, "Archiv 2");
    EXPECT_EQ(platform::read_file(shared_file()), text);
}

TEST_F(DbConfigTest, WritesTheFileForPeopleToRead) {
    connection::save_db_config_file({.host = "db", .port = 3307, .database = "praxe", .username = "anna"});
    EXPECT_EQ(platform::read_file(shared_file()),
              "{\n  \"host\": \"db\",\n  \"port\": 3307,\n  \"database\": \"praxe\",\n  \"username\": \"anna\",\n"
              "  \"password\": \"\",\n  \"configPath\": \"" +
                  shared_file().string() + "\",\n  \"profiles\": []\n}");
    connection::save_db_config_file({.host = "db", .profiles = {{"Archiv", "archiv"}}});
    EXPECT_THAT(platform::read_file(shared_file()),
                HasSubstr("  \"profiles\": [\n    {\n      \"label\": \"Archiv\",\n      \"database\": \"archiv\"\n"
                          "    }\n  ]\n}"));
}

TEST_F(DbConfigTest, APasswordSealedElsewhereReadsEmptyAndAClearOneAsItStands) {
    sandbox.write(".local/share/TalvoranAIS/db_config.json", file_text("db", "dpapi:Y2l6aSBrbGljCg=="));
    EXPECT_EQ(load_db_config({}).password, "");
    sandbox.write(".local/share/TalvoranAIS/db_config.json", file_text("db", "v-cistem-textu"));
    EXPECT_EQ(load_db_config({}).password, "v-cistem-textu");
}

TEST_F(DbConfigTest, PassesOverAFileThatDoesNotDecode) {
    sandbox.write("roaming/TalvoranAIS/db_config.json", file_text("stary"));
    const std::vector<std::string> broken = {
        "{\"host\": ",
        "\xEF\xBB\xBF" + file_text("novy"),
        file_text("novy") + " {}",
        R"({"host": "novy", "port": 3307, "database": "praxe", "username": "anna"})",
        R"({"host": "novy", "host": "novy", "port": 3307, "database": "praxe", "username": "anna", "password": ""})",
    };
    for (const std::string& text : broken) {
        SCOPED_TRACE(text);
        sandbox.write(".local/share/TalvoranAIS/db_config.json", text);
        const DbConnectionConfig config = load_db_config({});
        EXPECT_EQ(config.host, "stary");
        EXPECT_EQ(config.config_path, shared_file().string());
        // The older file has been copied over the broken one and stays where it was.
        EXPECT_EQ(load_db_config({}).host, "stary");
        EXPECT_TRUE(platform::is_file(legacy_file()));
    }

    sandbox.write(".local/share/TalvoranAIS/db_config.json", file_text("novy") + "\n  \r\n");
    EXPECT_EQ(load_db_config({}).host, "novy");
}

TEST_F(DbConfigTest, SavesToTheOlderPlaceWhenTheSharedOneCannotBeWritten) {
    // A file where the shared folder should be.
    sandbox.write(".local/share/TalvoranAIS", "");
    EXPECT_EQ(connection::save_db_config_file({.host = "db", .database = "praxe"}), "mysql://talvoran:@db:3306/praxe");
    const DbConnectionConfig loaded = load_db_config({});
    EXPECT_EQ(loaded.host, "db");
    EXPECT_EQ(loaded.config_path, legacy_file().string());

    sandbox.set_variable("APPDATA", std::nullopt);
    const std::string error = failure_of([] { connection::save_db_config_file({.host = "jiny"}); }).value_or("");
    EXPECT_THAT(error, StartsWith("Nelze vytvořit složku pro konfigurační soubor (" +
                                  shared_file().parent_path().string() + "): "));
}

}  // namespace
}  // namespace talvoran::test
