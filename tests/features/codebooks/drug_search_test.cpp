#include <gmock/gmock.h>

#include <array>
#include <tuple>

#include "codebook_files.h"
#include "core/text.h"
#include "features/codebooks/codebook_import.h"
#include "features/codebooks/codebook_search.h"
#include "features/connection/connect.h"
#include "records/writer.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

// The prescription form's drug searches answer from the agency's list that the program holds. These prove them equal,
// hit for hit and in order, to their statements run by the server, after each load of the codebooks and by whichever
// workstation loaded.
class DrugSearchTest : public CommandTest {
protected:
    /// The agency's list: names with Czech and other letters in both cases, with the registration, supply and
    /// dispensing that decide where a drug may be prescribed, some of them twice under other codes.
    static std::string agency_list(int version) {
        static constexpr std::array<const char*, 16> stems = {
            "PARALEN",    "Paralen Plus", "ČAJ ŠÍPKOVÝ", "chlorid", "CHLORHEXIDIN",     "Řepík",
            "rebarbora",  "ŽALUDEČNÍ",    "Zinek",       "Ibalgin", "IBUPROFEN Ůčinný", "Muß Extrakt",
            "Über dávka", "aqua ěčř",     "ACC 200 mg",  "Ca-C"};
        std::string file = "KOD_SUKL;X;NAZEV\n";
        for (int i = 0; i < 240; ++i) {
            std::array<std::string, 35> fields;
            fields[0] = std::to_string(1000 + i * 7);
            fields[2] = fmt::format("{} {}", stems[static_cast<std::size_t>((i + version) % 16)], i % 5 == 0 ? 50 : i);
            fields[7] = i % 3 ? "TBL NOB 20" : "";
            fields[11] = i % 17 == 0 ? "X" : (i % 4 ? "R" : "");
            fields[14] = fmt::format("N02BE{:02}", i % 30);
            fields[22] = i % 11 == 0 ? "H" : (i % 7 == 0 ? "F" : (i % 13 == 0 ? "w" : "R"));
            fields[23] = i % 19 == 0 ? "A1" : "";
            fields[34] = i % 9 == 0 ? "N" : (i % 10 == 0 ? "ne" : "");
            std::string line = fields[0];
            for (std::size_t f = 1; f < fields.size(); ++f) line += ";" + fields[f];
            file += line + "\n";
        }
        return file;
    }
    /// The insurer's list, which reimburses every fifth drug of the agency's, and another each version.
    static std::string insurer_list(int version) {
        std::string file;
        for (int i = 0; i < 240; i += 5) {
            std::array<std::string, 43> fields;
            fields[0] = std::to_string(1000 + (i + version) * 7);
            fields[1] = "Z insurer";
            fields[12] = i % 10 ? "12,50" : "0";
            std::string line = fields[0];
            for (std::size_t f = 1; f < fields.size(); ++f) line += "," + fields[f];
            file += line + "\n";
        }
        return file;
    }
    void load(const std::string& code, const std::string& content, const std::string& delimiter) {
        sandbox.write(code + ".txt", in_code_page(content, CodePage::cp1250));
        codebooks::import_external_codebook_files(db, sandbox.home(),
                                                  {code, code + ".txt", {}, "1", "CP1250", delimiter, ""});
    }
    void load_version(int version) {
        load("sukllp", agency_list(version), ";");
        load("leky", insurer_list(version), ",");
    }

    /// Every query against the server's own answer, for both searches and at two limits.
    void expect_as_the_server_answers(Workstation& at, const std::string& after) {
        static constexpr std::array<const char*, 30> queries = {
            "",  "a", "A", "á", "c", "č", "Č",   "ch",   "CH",    "h",    "r",  "ř",      "Ř",   "s", "ss",
            "ß", "ü", "u", "ů", "e", "ě", "par", "PARA", " ibu ", "1007", "00", "n02be1", "xyz", "-", "50"};
        for (const std::string key : {"recept_leky", "recept_modry_pruh"}) {
            const std::string statement = codebooks::codebook_search_statement(key);
            for (const char* typed : queries) {
                for (const std::int64_t limit : {10, 300}) {
                    SCOPED_TRACE(fmt::format("{}: {} '{}' {}", after, key, typed, limit));
                    const std::string q = trim(typed);
                    const std::string pattern = "%" + q + "%";
                    json expected = json::array();
                    for (const auto& row :
                         db.all<codebooks::CodebookSearchRow>(statement, q, pattern, pattern, pattern, limit)) {
                        expected.push_back(json::parse(to_json(row)));
                    }
                    const json answer =
                        at.call("search_external_codebook", {{"codebookKey", key}, {"query", typed}, {"limit", limit}});
                    EXPECT_EQ(answer["rows"], expected);
                }
            }
        }
        EXPECT_EQ(at.call("search_external_codebook",
                          {{"codebookKey", "recept_modry_pruh"}, {"query", ""}, {"limit", 10}})["totalCount"],
                  count("cis_sukl_lp WHERE UPPER(COALESCE(typ_vydeje, '')) = 'F' OR "
                        "TRIM(COALESCE(zavislost_skupina, '')) <> ''"));
    }
};

TEST_F(DrugSearchTest, FindsWhatTheServerFindsInItsOrderAfterEveryLoad) {
    load_version(0);
    const json first =
        call("search_external_codebook", {{"codebookKey", "recept_leky"}, {"query", "č"}, {"limit", 10}});
    EXPECT_EQ(first["totalCount"], 240);
    EXPECT_FALSE(first["rows"].empty());
    expect_as_the_server_answers(workstation, "the first load");

    // Another workstation loads new versions of both lists; this one holds the old ones until then.
    auto other = another_workstation();
    load_version(3);
    expect_as_the_server_answers(workstation, "a load by this workstation");
    expect_as_the_server_answers(*other, "a load seen by another workstation");

    // As a restore leaves the lists: written without a load, the upkeep to be done again.
    db.execute("UPDATE cis_sukl_lp SET nazev = CONCAT('Ab ', nazev) WHERE kod_sukl LIKE '%5'");
    workstation.state().database.get().pool->acquire().forget_upkeep();
    expect_as_the_server_answers(workstation, "a restore");
}

// Reading the list takes a while on a practice's 60,000 drugs: the program does it once it has connected, beside the
// screens, so that the first keystroke finds it read.
TEST_F(DrugSearchTest, TheListIsReadAheadOfTheFirstSearchOnceTheProgramConnects) {
    load_version(2);
    Workstation started;
    EXPECT_TRUE(connection::connect_database(started.state(), server.url(database)).connected);
    started.state().background.wait();
    const auto search = [&] {
        started.call("search_external_codebook", {{"codebookKey", "recept_leky"}, {"query", "par"}, {"limit", 30}});
    };
    const StatementCounts first = server.count_statements(search);
    EXPECT_EQ(first.statements, server.count_statements(search).statements);
    EXPECT_EQ(first.ddl, 0);
}

TEST_F(DrugSearchTest, WildcardsAndEscapesAreMatchedAsTheServerMatchesThem) {
    load_version(1);
    for (const char* typed : {"%", "_", "P_R", "par%n", "\\", "a\\%"}) {
        SCOPED_TRACE(typed);
        const std::string pattern = fmt::format("%{}%", typed);
        const auto expected = db.all<std::tuple<std::string>>(codebooks::codebook_search_statement("recept_leky"),
                                                              std::string(typed), pattern, pattern, pattern, 300);
        const json rows = call("search_external_codebook",
                               {{"codebookKey", "recept_leky"}, {"query", typed}, {"limit", 300}})["rows"];
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]["code"], std::get<0>(expected[i]));
    }
}

}  // namespace
}  // namespace talvoran::test
