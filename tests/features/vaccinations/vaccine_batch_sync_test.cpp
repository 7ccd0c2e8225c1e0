/*
 * Runs sync_sukl_vaccine_batches against a local TLS server that plays the agency, then checks the
 * requests it sent, the reply it gave and the rows left in cis_sukl_sarze. The fixture points the
 * test address at that server and registers one vaccine with three codes, so a test sets the
 * agency's answer and then calls the command.
 */
#include <fmt/core.h>

#include "db/parameters.h"
#include "support/command_test.h"
#include "support/test_certificates.h"
#include "support/web_peer.h"

namespace talvoran::test {
namespace {

class VaccineBatchSyncTest : public CommandTest {
protected:
    VaccineBatchSyncTest() {
        sandbox.set_variable("SSL_CERT_FILE", sandbox.write("autority.pem", servers.own().certificate_pem()).string());
        set_parameter(db, "sarze_url_test", agency.url(""), "VARCHAR", "");
        call("sync_sukl_vaccine_batches", {{"modeOverride", "test"}});  // makes sure of the codebook tables
        db.execute("DELETE FROM cis_sukl_sarze");
        // ZKVAK stands for three agency codes: one with no end date, one that ended in 2001 and
        // one beginning with 9999.
        db.execute(
            "INSERT INTO cis_uzis_ockovaci_latka (kod, nazev, kod_sukl, platnost_do) VALUES "
            "('ZKVAK', 'Zkušební vakcína', '0000222', NULL), ('ZKVAK', 'Zkušební vakcína', '0000111', "
            "'2001-01-01'), ('ZKVAK', 'Zkušební vakcína', '9999001', NULL)");
        // The set-up call above may already have reached the agency, so paths() starts counting
        // from here.
        before = agency.requests().size();
    }
    json sync(const json& code) {
        return call("sync_sukl_vaccine_batches", {{"suklCode", code}, {"modeOverride", "Test"}});
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> found;
        const auto requests = agency.requests();
        for (std::size_t i = before; i < requests.size(); ++i) {
            found.push_back(requests[i].head.substr(0, requests[i].head.find(" HTTP")));
        }
        return found;
    }

    // The order of these members matters: the authority issues the certificate that the agency's
    // server starts with.
    const Authority servers{"Autorita serverů"};
    const Issued server = servers.server();
    WebPeer agency{WebPeer::Tls{server.certificate_pem(), server.key_pem(), std::nullopt}};
    std::size_t before = 0;
};

// 0000222 is asked for twice, by itself and through ZKVAK, yet is fetched once. The 500 for
// 0000111 does not fail the command, because the other code was answered.
TEST_F(VaccineBatchSyncTest, FetchesTheAgencysCodesOfARegisterVaccine) {
    agency.answer([](const WebPeer::Request& request) {
        if (request.head.starts_with("GET /vakciny/sarze/0000111 ")) return http_answer(500, "");
        return http_answer(200, R"({"data":[{"sarze":" S1 ","propustenoDne":"15.3.2024","expirace":"null"},)"
                                R"({"Sarze":"S2","kodSUKL":"0000333","nazev":"Jiná"},{"nazev":"bez šarže"},7]})");
    });
    const auto reply = sync(" /ZKVAK,0000222,/ ");
    EXPECT_THAT(paths(), ElementsAre("GET /vakciny/sarze/0000222", "GET /vakciny/sarze/0000111"))
        << "valid codes first, each once, never a 9999 code";
    EXPECT_THAT(reply, Has({{"codebookKey", "cis_sukl_sarze"},
                            {"endpointUrl", agency.url("/vakciny/sarze/0000222,0000111")},
                            {"erpMode", "Test"},
                            {"fetchedCount", 2},
                            {"totalInDb", 2}}));
    // The message shows the code without its outer blanks and slashes but keeps the trailing
    // comma.
    EXPECT_EQ(reply["message"],
              fmt::format("Číselník Šarže vakcín SÚKL (kód SÚKL ZKVAK,0000222,) byl aktualizován z {} "
                          "(režim Test): staženy 2 šarže, celkem 2 šarže v databázi.",
                          agency.url("/vakciny/sarze/0000222,0000111")));
    // Four entries arrive and two are stored: one has no batch number and 7 is not an object. S1
    // takes code and name from the request, S2 brings its own; the text "null" becomes a real
    // NULL.
    EXPECT_THAT(rows("SELECT kod_sukl, sarze, nazev, COALESCE(propusteno_dne, 'NULL'), COALESCE(expirace, 'NULL') "
                     "FROM cis_sukl_sarze ORDER BY sarze"),
                ElementsAre("0000222|S1|Zkušební vakcína|2024-03-15|NULL", "0000333|S2|Jiná|NULL|NULL"));
    EXPECT_THAT(rows("SELECT zdroj_url FROM cis_verze WHERE ciselnik_kod = 'suklsarze'"),
                ElementsAre(agency.url("/vakciny/sarze/")));
}

TEST_F(VaccineBatchSyncTest, TheBatchesAreWrittenInATransactionPassingOverARefusedOne) {
    agency.answer([](const WebPeer::Request&) {
        // Each answer holds one 70-character batch number and S0 to S499. Two codes are fetched,
        // so 2 × 500 = 1000 rows remain, the same numbers being kept under either code.
        std::string batches = R"({"sarze":")" + std::string(70, 'S') + R"("})";
        for (int i = 0; i < 500; ++i) batches += fmt::format(R"(,{{"sarze":"S{}"}})", i);
        return http_answer(200, R"({"data":[)" + batches + "]}");
    });
    // Each written batch notes whether it was written inside a transaction that the command opened.
    db.execute("CREATE TABLE zapisy (v_transakci INT)");
    db.execute(
        "CREATE TRIGGER zapis_sarze AFTER INSERT ON cis_sukl_sarze FOR EACH ROW "
        "INSERT INTO zapisy VALUES (@@in_transaction)");
    EXPECT_THAT(sync("ZKVAK"), Has({{"fetchedCount", 1000}}));
    EXPECT_THAT(rows("SELECT v_transakci, COUNT(*) FROM zapisy GROUP BY v_transakci"), ElementsAre("1|1000"));
    EXPECT_EQ(count("cis_sukl_sarze"), 1000) << "the over-long batch number alone is refused, once a code";
}

TEST_F(VaccineBatchSyncTest, FailsOnlyWhenNoTargetAnswered) {
    agency.answer(200, R"({"zprava":"žádná data"})");
    // Slashes and blanks alone mean no code, so the bare address is asked. Valid JSON without a
    // data list counts as an answer with zero batches.
    EXPECT_THAT(sync(" / "), Has({{"endpointUrl", agency.url("/vakciny/sarze/")}, {"fetchedCount", 0}}));
    EXPECT_THAT(sync(nullptr)["message"].get<std::string>(), HasSubstr("(všechny vakcíny)"));
    EXPECT_THAT(paths(), ElementsAre("GET /vakciny/sarze/", "GET /vakciny/sarze/"));

    // The single target now returns text that is not JSON, so nothing has answered and the command
    // fails.
    agency.answer(200, "nejde");
    EXPECT_THAT(
        error_of("sync_sukl_vaccine_batches", {{"suklCode", "1234"}, {"modeOverride", "test"}}),
        StartsWith(fmt::format("Odpověď ze serveru SÚKL ({}) není platný JSON: ", agency.url("/vakciny/sarze/1234"))));
    EXPECT_THAT(error_of("sync_sukl_vaccine_batches", {{"modeOverride", "provoz"}}), Not(IsEmpty()))
        << "no production address is set";
    EXPECT_EQ(count("cis_sukl_sarze"), 0);
}

}  // namespace
}  // namespace talvoran::test
