#include <gmock/gmock.h>

#include "features/codebooks/vaccine_batches.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using codebooks::normalize_sukl_batch_date;
using codebooks::parse_sukl_vaccine_batches;
using codebooks::SuklVaccineBatch;

TEST(VaccineBatchDates, AreBroughtToTheIsoForm) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"2024-05-31T00:00:00+02:00", "2024-05-31"},
        {"31.05.2024", "2024-05-31"},
        {"31/5/2024", "2024-05-31"},
        {"31. 5. 2024", "2024-05-31"},
        {"5.3.2024", "2024-03-05"},
        {"+5.3.2024", "2024-03-05"},
        {"31.2.2024", "2024-02-31"},
        {"0.1.2024", std::nullopt},
        {"1.13.2024", std::nullopt},
        {"1.1.1899", std::nullopt},
        {"2024-5-3", std::nullopt},
        {"31052024", std::nullopt},
        {"NuLL", std::nullopt},
        {"?", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(normalize_sukl_batch_date(text), expected) << text;
}

std::vector<std::string> batches_of(const codebooks::BatchReplyOutcome& outcome) {
    std::vector<std::string> found;
    for (const SuklVaccineBatch& b : std::get<std::vector<SuklVaccineBatch>>(outcome))
        found.push_back(b.kod_sukl + "|" + b.sarze + "|" + b.nazev + "|" + b.expirace.value_or("-"));
    return found;
}

TEST(VaccineBatchReplies, TakeTheirItemsFromEitherShape) {
    const std::string items =
        R"([{"sarze": " AB1 ", "kod": "0001", "kodSUKL": "0002", "expirace": "31.12.2026"},
            {"sarze": 5, "Sarze": "X"}, {"sarze": "C3"}, "text", {"Sarze": "D4", "nazev": "Vakcína", "expirace": 20261231}])";
    EXPECT_THAT(batches_of(parse_sukl_vaccine_batches(" {\"data\": " + items + "}\n", "u", "0009")),
                ElementsAre("0002|AB1||2026-12-31", "0009|C3||-", "0009|D4|Vakcína|-"));
    EXPECT_EQ(batches_of(parse_sukl_vaccine_batches(items, "u", "")), std::vector<std::string>{"0002|AB1||2026-12-31"});
    EXPECT_TRUE(
        std::holds_alternative<codebooks::NoBatchList>(parse_sukl_vaccine_batches(R"({"items": []})", "u", "")));
    EXPECT_TRUE(std::holds_alternative<codebooks::NoBatchList>(parse_sukl_vaccine_batches(R"({"data": {}})", "u", "")));
    const auto fault = parse_sukl_vaccine_batches("[] navíc", "https://sukl", "");
    ASSERT_TRUE(std::holds_alternative<codebooks::BatchReplyFault>(fault));
    EXPECT_THAT(std::get<codebooks::BatchReplyFault>(fault).text,
                StartsWith("Odpověď ze serveru SÚKL (https://sukl) není platný JSON: "));
}

class VaccineBatchStoreTest : public CommandTest {};

TEST_F(VaccineBatchStoreTest, AcceptedRepliesAreStoredAndFailuresCountOnlyAlone) {
    const std::vector<codebooks::BatchReply> replies = {
        {"0157626", "u", std::nullopt, R"([{"sarze": "A1"}, {"sarze": "A1", "expirace": "1.1.2030"},
                                           {"sarze": "B2", "nazev": "Vlastní"}])"},
        {"0211814", "u", "spojení selhalo", ""},
        {"0000000", "u", std::nullopt, R"({"data": [{"sarze": "C3"}]})"},
    };
    EXPECT_EQ(codebooks::store_sukl_vaccine_batches(db, replies, "test", "https://sarze/", {"0157626", "0211814"}), 4u);
    EXPECT_THAT(rows("SELECT kod_sukl, sarze, nazev, COALESCE(expirace, 'NULL') FROM cis_sukl_sarze ORDER BY sarze"),
                ElementsAre("0157626|A1|ADACEL|2030-01-01", "0157626|B2|Vlastní|NULL", "0000000|C3|0000000|NULL"));
    EXPECT_THAT(rows("SELECT verze, zdroj_url FROM cis_verze WHERE ciselnik_kod = 'suklsarze'"),
                ElementsAre(local_today().iso() + " (test)|https://sarze/0157626,0211814"));

    EXPECT_EQ(failure_of([&] {
                  codebooks::store_sukl_vaccine_batches(db, {{"1", "u", "první", ""}, {"2", "u", "druhá", ""}}, "test",
                                                        "b", {});
              }),
              "druhá");
    EXPECT_EQ(codebooks::store_sukl_vaccine_batches(db, {{"", "u", std::nullopt, "[]"}}, "test", "b", {}), 0u);
}

}  // namespace
}  // namespace talvoran::test
