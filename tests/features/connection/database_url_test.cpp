#include <gmock/gmock.h>

#include "features/connection/database_url.h"
#include "support/sandbox.h"

namespace talvoran::test {
namespace {

using connection::build_database_url;
using connection::DbConnectionConfig;
using connection::parse_database_url;

struct ParsedUrl {
    std::string url;
    std::string user;
    std::string password;
    std::string host;
    std::uint16_t port;
    std::string database;
};

class DatabaseUrlTest : public testing::Test {
protected:
    DatabaseUrlTest() { sandbox.set_variable("TALVORAN_DB_PASSWORD", "vychozi-heslo"); }

    Sandbox sandbox;
};

TEST_F(DatabaseUrlTest, TakesTheUrlApartAsWrittenWithDefaultsForWhatIsMissing) {
    const std::vector<ParsedUrl> cases = {
        {"", "talvoran", "vychozi-heslo", "localhost", 3306, "talvoranais"},
        {"  mysql://anna:tajne@db.ordinace:3307/praxe  ", "anna", "tajne", "db.ordinace", 3307, "praxe"},
        {"anna:tajne@db.ordinace:3307/praxe", "anna", "tajne", "db.ordinace", 3307, "praxe"},
        {"MYSQL://anna:tajne@db:1/x", "MYSQL", "//anna:tajne", "db", 1, "x"},
        {"mysql://anna:ta:j@ne@db/praxe?ssl=1", "anna", "ta:j@ne", "db", 3306, "praxe"},
        {"mysql://anna@db:70000/", "anna", "", "db", 3306, "talvoranais"},
        {"mysql://a:b@db:-1", "a", "b", "db", 3306, "talvoranais"},
        {"mysql://a:b@db:abc/x", "a", "b", "db", 3306, "x"},
        {"mysql://a:b@db:+0/x", "a", "b", "db", 0, "x"},
        {"mysql://a:b@[::1]:3310/x", "a", "b", "[::1]", 3310, "x"},
        {"mysql://a:b@[::1]/x", "a", "b", "[:", 3306, "x"},
        {"mysql://:heslo@db/x", "talvoran", "heslo", "db", 3306, "x"},
        {"mysql://a:b@:3310/?x", "a", "b", "localhost", 3310, "talvoranais"},
    };
    for (const ParsedUrl& expected : cases) {
        SCOPED_TRACE(expected.url);
        const DbConnectionConfig parsed = parse_database_url(expected.url);
        EXPECT_EQ(parsed.username, expected.user);
        EXPECT_EQ(parsed.password, expected.password);
        EXPECT_EQ(parsed.host, expected.host);
        EXPECT_EQ(parsed.port, expected.port);
        EXPECT_EQ(parsed.database, expected.database);
        EXPECT_EQ(parsed.config_path, (sandbox.home() / ".local/share/TalvoranAIS/db_config.json").string());
    }
}

TEST_F(DatabaseUrlTest, BuildsEveryPartWithItsDefault) {
    EXPECT_EQ(build_database_url({}), "mysql://talvoran:@localhost:3306/talvoranais");
    EXPECT_EQ(build_database_url(
                  {.host = " db ", .port = 3310, .database = " praxe ", .username = " anna ", .password = " p@ss:' "}),
              "mysql://anna: p@ss:' @db:3310/praxe");
    const DbConnectionConfig round_trip = parse_database_url(build_database_url({.password = "a@b:c"}));
    EXPECT_EQ(round_trip.password, "a@b:c");
}

TEST_F(DatabaseUrlTest, TakesTheFirstUsableDatabaseOption) {
    using Arguments = std::vector<std::string>;
    const auto name = [](const Arguments& arguments) {
        return connection::db_name_from_args(arguments).value_or("(none)");
    };
    EXPECT_EQ(name({"--db", "!!!", "--db", "archiv2"}), "archiv2");
    EXPECT_EQ(name({"--db=*?", " -d= Archiv_3 "}), "Archiv_3");
    EXPECT_EQ(name({"--DB=archiv", "-d"}), "(none)");
    EXPECT_EQ(name({"-d", " my db! "}), "mydb");
    EXPECT_EQ(name({}), "(none)");
}

}  // namespace
}  // namespace talvoran::test
