#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "records/json.h"
#include "records/writer.h"

namespace talvoran::test {
namespace {

struct Voucher {
    std::string state;

    template <class Fields>
    void describe(Fields& f) {
        f.field("stavPoukazu", state);
    }
};

struct Line {
    std::string code;
    double amount = 0;

    template <class Fields>
    void describe(Fields& f) {
        f.field("code", code);
        f.field("amount", amount);
    }
};

struct Reply {
    std::string name;
    std::optional<std::string> note;
    std::int64_t id = 0;
    std::optional<std::int64_t> patient_id;
    std::int32_t year = 0;
    std::uint16_t port = 0;
    std::uint64_t file_size = 0;
    std::uint8_t level = 0;
    bool done = false;
    double total = 0;
    std::vector<std::string> codes;
    std::vector<std::int64_t> ids;
    std::vector<Line> lines;
    Voucher voucher;
    std::optional<Voucher> epoukaz;
    TextsById numbers;
    std::string items_json;
    Json answer;

    template <class Fields>
    void describe(Fields& f) {
        f.field("name", name);
        f.field("note", note);
        f.field("id", id);
        f.field("patientId", patient_id);
        f.field("year", year);
        f.field("port", port);
        f.field("fileSize", file_size);
        f.field("level", level);
        f.field("done", done);
        f.field("total", total);
        f.field("codes", codes);
        f.field("ids", ids);
        f.field("lines", lines);
        f.field("voucher", voucher);
        f.field("epoukaz", epoukaz);
        f.field("numbers", numbers);
        f.column_only("polozky_json", items_json);
        f.field("answer", answer);
    }
};

struct Profile {
    std::string name;
    std::string host;

    template <class Fields>
    void describe(Fields& f) {
        f.field("name", name);
        f.field("host", host);
    }
};

struct Config {
    std::string host;
    std::uint16_t port = 3306;
    std::vector<Profile> profiles;
    std::vector<std::string> tags;

    template <class Fields>
    void describe(Fields& f) {
        f.field("host", host);
        f.field("port", port);
        f.field("profiles", profiles);
        f.field("tags", tags);
    }
};

TEST(WriterTest, WritesEveryKeyInDeclarationOrder) {
    EXPECT_EQ(to_json(Reply{}),
              R"({"name":"","note":null,"id":0,"patientId":null,"year":0,"port":0,"fileSize":0,"level":0,)"
              R"("done":false,"total":0.0,"codes":[],"ids":[],"lines":[],"voucher":{"stavPoukazu":""},)"
              R"("epoukaz":null,"numbers":{},"answer":null})");

    Reply full{.name = "Novák",
               .note = "",
               .id = -9223372036854775807 - 1,
               .patient_id = 7,
               .year = 2026,
               .port = 65535,
               .file_size = 18446744073709551615u,
               .level = 255,
               .done = true,
               .total = 100,
               .codes = {"A", "B"},
               .ids = {1, 2},
               .lines = {{"09513", 99.9}},
               .voucher = {"NOVY"},
               .epoukaz = Voucher{"SCHVALENY"},
               .numbers = {{1, "2026/0001"}},
               .items_json = "[]",
               .answer = parse_json(R"({"b": [true, null, 1.5], "a": "x"})")};
    EXPECT_EQ(to_json(full),
              R"({"name":"Novák","note":"","id":-9223372036854775808,"patientId":7,"year":2026,"port":65535,)"
              R"("fileSize":18446744073709551615,"level":255,"done":true,"total":100.0,"codes":["A","B"],)"
              R"("ids":[1,2],"lines":[{"code":"09513","amount":99.9}],"voucher":{"stavPoukazu":"NOVY"},)"
              R"("epoukaz":{"stavPoukazu":"SCHVALENY"},"numbers":{"1":"2026/0001"},)"
              R"("answer":{"a":"x","b":[true,null,1.5]}})");
}

TEST(WriterTest, WritesAListOfRecordsAsItsKeysAndThenEachRecordsValues) {
    const std::vector<Config> configs = {
        {.host = "a\"b", .port = 1, .profiles = {{"p", "h"}}, .tags = {"x"}},
        {.host = "", .port = 2, .profiles = {}, .tags = {}},
    };
    EXPECT_EQ(to_json_rows(configs), R"([["host","port","profiles","tags"],["a\"b",1,[{"name":"p","host":"h"}],["x"]],)"
                                     R"(["",2,[],[]]])");
    // A key that only a row has is left out, as an object leaves it out.
    EXPECT_EQ(to_json_rows(std::vector<Reply>(1)),
              R"([["name","note","id","patientId","year","port","fileSize","level","done","total","codes","ids",)"
              R"("lines","voucher","epoukaz","numbers","answer"],["",null,0,null,0,0,0,0,false,0.0,[],[],[],)"
              R"({"stavPoukazu":""},null,{},null]])");
    EXPECT_EQ(to_json_rows(std::vector<Profile>{}), R"([["name","host"]])");
    // A plain value that every row holds stands once in the keys' row; lists never do, nor a list of one row.
    const std::vector<Config> alike = {
        {.host = "h", .port = 1, .profiles = {}, .tags = {}},
        {.host = "h", .port = 2, .profiles = {}, .tags = {}},
        {.host = "h", .port = 3, .profiles = {}, .tags = {}},
    };
    EXPECT_EQ(to_json_rows(alike), R"([[{"host":"h"},"port","profiles","tags"],[1,[],[]],[2,[],[]],[3,[],[]]])");
    EXPECT_EQ(to_json_rows(std::vector<Config>(alike.begin(), alike.begin() + 1)),
              R"([["host","port","profiles","tags"],["h",1,[],[]]])");
    EXPECT_EQ(to_json_rows(std::vector<Profile>{{"a", ""}, {"b", ""}}, {"host"}), R"([[{"host":""}],[],[]])");
    // A record: each of its lists of records so, and every other value as it stands.
    EXPECT_EQ(to_json_rows(configs[0]), R"({"host":"a\"b","port":1,"profiles":{"#rows":[["name","host"],["p","h"]]},)"
                                        R"("tags":["x"]})");
    EXPECT_EQ(to_json_rows(std::string("#")), R"("#")");
}

TEST(WriterTest, WritesTheShortestDecimalThatReadsBack) {
    const std::pair<double, std::string> cases[] = {
        {100, "100.0"},
        {99.9, "99.9"},
        {0, "0.0"},
        {-0.5, "-0.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {-2.5e300, "-2.5e300"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& [number, expected] : cases) EXPECT_EQ(to_json(number), expected) << number;
}

TEST(WriterTest, EscapesOnlyWhatJsonRequires) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\"b\\c\nd\te", R"("a\"b\\c\nd\te")"},
        {"\b\f\r", R"("\b\f\r")"},
        {std::string("\x01\x1f\0", 3), R"("\u0001\u001f\u0000")"},
        {"Příliš žluťoučký kůň / \x7f", "\"Příliš žluťoučký kůň / \x7f\""},
        {"\xff\xc3", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {R"({"valuesJson":[1]})", R"("{\"valuesJson\":[1]}")"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(to_json(text), expected) << text;
}

TEST(WriterTest, IndentsFilesByTwoBlanksALevel) {
    const Config config{.host = "localhost", .profiles = {{"Ordinace", "10.0.0.5"}}};
    EXPECT_EQ(to_json(config, JsonLayout::indented),
              "{\n"
              "  \"host\": \"localhost\",\n"
              "  \"port\": 3306,\n"
              "  \"profiles\": [\n"
              "    {\n"
              "      \"name\": \"Ordinace\",\n"
              "      \"host\": \"10.0.0.5\"\n"
              "    }\n"
              "  ],\n"
              "  \"tags\": []\n"
              "}");
    EXPECT_EQ(to_json(Config{}, JsonLayout::indented),
              "{\n  \"host\": \"\",\n  \"port\": 3306,\n  \"profiles\": [],\n  \"tags\": []\n}");
}

}  // namespace
}  // namespace talvoran::test
