#include <gmock/gmock.h>

#include "crypto/passwords.h"
#include "features/connection/db_config.h"
#include "platform/files.h"
#include "schema/schema.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

const std::string newest_version = std::to_string(newest_schema_version);

class SettingsCommandsTest : public CommandTest {
protected:
    SettingsCommandsTest() { sandbox.set_variable("TALVORAN_DB_PASSWORD", DatabaseServer::root_password); }

    std::string url() const { return server.url(database); }
    json status() { return computer->call("get_system_status"); }

    std::unique_ptr<Workstation> computer = std::make_unique<Workstation>();
};

TEST_F(SettingsCommandsTest, StatusWithoutADatabaseIsCompleteAndEmpty) {
    sandbox.set_variable("DATABASE_URL", "mysql://anna:ta@jne@db.ordinace:3307/praxe");
    computer = std::make_unique<Workstation>();
    EXPECT_EQ(computer->run("get_system_status").text,
              R"({"dbConnected":false,"dbUrlMasked":"mysql://****:****@db.ordinace:3307/praxe",)"
              R"("dbMessage":"Inicializace připojení k MariaDB...",)"
              R"("dbTrouble":{"kind":"","host":"","account":"","database":"","clause":""},)"
              R"("suklReady":true,"csszReady":true,)"
              R"("kdavkaReady":true,"programTitle":"Ortopedická ambulance","totalVisits":0,"totalProcedures":0,)"
              R"("totalZulp":0,"totalPrescriptions":0,"totalVaccinations":0,"totalSickLeaves":0,)"
              R"("activeSickLeaves":0,"needsFirstRunSetup":false})");
}

TEST_F(SettingsCommandsTest, StatusCountsRunningSickLeaveAndTakesTheTitleAsStored) {
    const std::int64_t patient = add_patient();
    db.execute("INSERT INTO navstevy (pacient_id, datum) VALUES (?, UTC_DATE()), (?, UTC_DATE())", patient, patient);
    db.execute(R"(INSERT INTO neschopenky
        (cislo_pn, ukoncena_stav, datum_ukonceni_rozhodnuti, neschopnost_do, typ_pn) VALUES
        ('1', 0, NULL, NULL, 'standard'), ('2', 0, NULL, UTC_DATE(), 'standard'),
        ('3', 0, NULL, UTC_DATE() - INTERVAL 1 DAY, 'standard'), ('4', 0, NULL, NULL, 'stornovaná'),
        ('5', 1, NULL, NULL, 'standard'), ('6', 0, UTC_DATE(), NULL, 'standard'))");
    db.execute("UPDATE parametry SET hodnota = '  Ambulance Nová  ' WHERE klic = 'titulek_programu'");
    json reply = computer->call("reconnect_database", {{"databaseUrl", url()}});
    EXPECT_EQ(reply["dbConnected"], true);
    EXPECT_EQ(reply["dbMessage"], "Připojeno k MariaDB " + database + " (schéma v" + newest_version + ")");
    EXPECT_EQ(reply["dbUrlMasked"], fmt::format("mysql://****:****@127.0.0.1:{}/{}", server.port(), database));
    EXPECT_EQ(reply["totalVisits"], 2);
    EXPECT_EQ(reply["totalSickLeaves"], 6);
    EXPECT_EQ(reply["activeSickLeaves"], 2);
    EXPECT_EQ(reply["programTitle"], "  Ambulance Nová  ");

    db.execute("UPDATE parametry SET hodnota = '   ' WHERE klic = 'titulek_programu'");
    db.execute("DROP TABLE ockovani_isin");
    reply = status();
    EXPECT_EQ(reply["programTitle"], "Ortopedická ambulance");
    EXPECT_EQ(reply["totalVisits"], 0) << "a failed count gives zeros";
    EXPECT_EQ(reply["dbConnected"], true);
}

TEST_F(SettingsCommandsTest, OffersTheFirstRunWhileTheAdministratorHasItsInitialPassword) {
    computer->call("reconnect_database", {{"databaseUrl", url()}});
    EXPECT_EQ(status()["needsFirstRunSetup"], true) << "as the upkeep leaves a new database";
    db.execute("UPDATE uzivatele SET username = ' TalVoran ', password_hash = '  '");
    EXPECT_EQ(status()["needsFirstRunSetup"], true);

    db.execute("UPDATE uzivatele SET password_hash = ?", hash_user_password("zvolene"));
    EXPECT_EQ(status()["needsFirstRunSetup"], false);
    sandbox.set_variable("TALVORAN_ADMIN_PASSWORD", " zvolene ");
    EXPECT_EQ(status()["needsFirstRunSetup"], true);

    const std::int64_t patient = add_patient();
    EXPECT_EQ(status()["needsFirstRunSetup"], false);
    db.execute("DELETE FROM pacienti WHERE id = ?", patient);
    db.execute("INSERT INTO uzivatele (username, password_hash, cele_jmeno) VALUES ('sestra', '', 'Sestra')");
    EXPECT_EQ(status()["needsFirstRunSetup"], false);
}

TEST_F(SettingsCommandsTest, ShowsTheConfigurationWithoutItsPassword) {
    computer->call("reconnect_database", {{"databaseUrl", "mysql://eva:x@db.ordinace:3310/archiv"}});
    json view = computer->call("get_db_config");
    EXPECT_EQ(view, json::parse(R"({"host":"db.ordinace","port":3310,"database":"archiv","username":"eva",
        "passwordSet":true,"configPath":")" +
                                (sandbox.home() / ".local/share/TalvoranAIS/db_config.json").string() +
                                R"(","profiles":[]})"));

    connection::save_db_config_file({.host = "db", .database = "praxe", .username = "anna"});
    computer = std::make_unique<Workstation>(std::vector<std::string>{"--db", "archiv2"});
    view = computer->call("get_db_config");
    EXPECT_EQ(view["database"], "archiv2");
    EXPECT_EQ(view["passwordSet"], false);
}

TEST_F(SettingsCommandsTest, SavingWithAnEmptyPasswordKeepsTheStoredOneAndReconnects) {
    connection::save_db_config_file({.host = "127.0.0.1",
                                     .port = server.port(),
                                     .database = database,
                                     .username = "root",
                                     .password = DatabaseServer::root_password});
    const json config = {{"host", "127.0.0.1"},  {"port", server.port()},
                         {"database", database}, {"username", "root"},
                         {"password", ""},       {"profiles", json::array({json::array({"Archiv", "archiv"})})}};
    const json reply = computer->call("save_db_config", {{"config", config}});
    EXPECT_EQ(reply["dbConnected"], true);
    const auto saved = connection::load_db_config({});
    EXPECT_EQ(saved.password, DatabaseServer::root_password);
    ASSERT_EQ(saved.profiles.size(), 1u);
    EXPECT_EQ(saved.profiles[0].database, "archiv");

    json unreachable = config;
    unreachable["host"] = "127.0.0.2";
    unreachable["password"] = "nove";
    const json failed = computer->call("save_db_config", {{"config", unreachable}});
    EXPECT_EQ(failed["dbConnected"], false);
    EXPECT_THAT(failed["dbMessage"].get<std::string>(), StartsWith("Nepřipojeno k MariaDB ("));
    EXPECT_EQ(connection::load_db_config({}).password, "nove");
}

TEST_F(SettingsCommandsTest, RefusesArgumentsOfTheWrongShape) {
    EXPECT_THAT(computer->error_of("reconnect_database"),
                StartsWith("invalid args `databaseUrl` for command `reconnect_database`: "));
    EXPECT_THAT(computer->error_of("save_db_config", {{"config", {{"host", "db"}, {"port", 70000}}}}),
                StartsWith("invalid args `config` for command `save_db_config`: "));
    EXPECT_THAT(computer->error_of("save_db_config",
                                   {{"config", {{"host", "db"}, {"port", 1}, {"database", "x"}, {"username", "u"}}}}),
                HasSubstr("missing field `password`"));
    const json valid = {{"host", "db"}, {"port", 3306}, {"database", "x"}, {"username", "u"}, {"password", ""}};
    const std::vector<std::pair<json, std::string>> wrong = {
        {{{"port", 70000}}, "invalid value"},
        {{{"port", -1}}, "invalid value"},
        {{{"port", 3306.0}}, "invalid type"},
        {{{"port", "3306"}}, "invalid type"},
        {{{"profiles", nullptr}}, "invalid type: null, expected a sequence"},
        {{{"profiles", {5}}}, "invalid type"},
    };
    for (const auto& [change, message] : wrong) {
        json config = valid;
        config.update(change);
        EXPECT_THAT(computer->error_of("save_db_config", {{"config", config}}), HasSubstr(message)) << change;
    }
    EXPECT_THAT(computer->error_of("save_db_config", {{"config", {"db", 1, "x", "u", "", "", json::array(), 8}}}),
                HasSubstr("invalid length 8, expected fewer elements in array"));
    EXPECT_FALSE(platform::path_exists(sandbox.home() / ".local/share/TalvoranAIS/db_config.json"));
}

TEST_F(SettingsCommandsTest, LeavesAServerThatItDoesNotManageAsItIs) {
    connection::save_db_config_file({.host = "127.0.0.1",
                                     .port = server.port(),
                                     .database = database,
                                     .username = "root",
                                     .password = DatabaseServer::root_password});
    EXPECT_THAT(workstation.error_of("enable_mariadb_lan_access"),
                StartsWith("Přístup pro další stanice v síti LAN se nepodařilo povolit: "));
    const json status = workstation.call("check_mariadb_status");
    EXPECT_EQ(status["serviceName"], "MySQL");
    EXPECT_EQ(status["serviceRunning"], true);
    EXPECT_EQ(status["lanAccessEnabled"], false);
    EXPECT_EQ(status["lanFirewallAllowed"], false);
}

}  // namespace
}  // namespace talvoran::test
