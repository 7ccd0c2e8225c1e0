#include <gmock/gmock.h>

#include "records/reader.h"
#include "records/writer.h"

namespace talvoran::test {
namespace {

struct Printers {
    std::string default_printer;
    std::vector<std::string> printers;

    template <class Fields>
    void describe(Fields& f) {
        f.record("SystemPrintersInfo");
        f.required("defaultPrinter", default_printer);
        f.required("printers", printers);
    }
};

struct ManifestEntry {
    std::string code;
    std::string file_name;
    std::optional<std::string> extra_file_name;
    std::string version;
    std::string encoding;
    std::string delimiter;
    std::string valid_from;

    template <class Fields>
    void describe(Fields& f) {
        f.record("CodebookManifestEntry");
        f.required("code", code);
        f.required("fileName", file_name);
        f.required("extraFileName", extra_file_name);
        f.required("version", version);
        f.required("encoding", encoding);
        f.required("delimiter", delimiter);
        f.required("validFrom", valid_from);
    }
};

struct Manifest {
    std::string base_url;
    std::string generated_at;
    std::optional<std::string> interface_version;
    std::vector<ManifestEntry> codebooks;

    template <class Fields>
    void describe(Fields& f) {
        f.record("CodebookManifest");
        f.required("baseUrl", base_url);
        f.required("generatedAt", generated_at);
        f.defaulted("vzpDataInterfaceVersion", interface_version);
        f.required("codebooks", codebooks);
    }
};

template <class T>
std::string read(std::string_view text) {
    std::string written;
    const auto failure = failure_of([&] { written = to_json(from_json_text<T>(text)); });
    return failure.value_or(written);
}

std::string nested(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
}

struct Case {
    std::string text;
    std::string (*read)(std::string_view);
    std::string expected;
};

TEST(TextReaderTest, ReadsRecordsAndSaysWhereTheyFail) {
    const auto printers = read<Printers>;
    const auto manifest = read<Manifest>;
    const std::string entry =
        R"({"code": "VZP", "fileName": "v.csv", "version": "1", "encoding": "cp852", "delimiter": ";",)";
    const Case cases[] = {
        {" \n{\"printers\": [], \"defaultPrinter\": \"\"}\n", printers, R"({"defaultPrinter":"","printers":[]})"},
        {R"({"printers": []})", printers, "missing field `defaultPrinter` at line 1 column 16"},
        {R"({"defaultPrinter": "A4", "printers": ["A4", 7]})", printers,
         "invalid type: integer `7`, expected a string at line 1 column 45"},
        {R"(["Kancelář", ["Kancelář"]])", printers, R"({"defaultPrinter":"Kancelář","printers":["Kancelář"]})"},
        {R"(["Kancelář"])", printers,
         "invalid length 1, expected struct SystemPrintersInfo with 2 elements at line 1 "
         "column 14"},
        {R"("A4")", printers, R"(invalid type: string "A4", expected struct SystemPrintersInfo at line 1 column 4)"},
        {R"({"baseUrl": "u", "generatedAt": "g", "vzpDataInterfaceVersion": null, "codebooks": []})", manifest,
         R"({"baseUrl":"u","generatedAt":"g","vzpDataInterfaceVersion":null,"codebooks":[]})"},
        {R"({"baseUrl": "u", "generatedAt": "g", "vzpDataInterfaceVersion": 5, "codebooks": []})", manifest,
         "invalid type: integer `5`, expected a string at line 1 column 65"},
        {R"({"b\u0061seUrl": "u", "generatedAt": "g", "codebooks": [)" + entry + R"( "validFrom": "x"}]})", manifest,
         R"({"baseUrl":"u","generatedAt":"g","vzpDataInterfaceVersion":null,"codebooks":[{"code":"VZP",)"
         R"("fileName":"v.csv","extraFileName":null,"version":"1","encoding":"cp852","delimiter":";",)"
         R"("validFrom":"x"}]})"},
        {"{\"baseUrl\": \"u\", \"generatedAt\": \"g\", \"codebooks\": [\n" + entry + "\n\"extraFileName\": null}]}",
         manifest, "missing field `validFrom` at line 3 column 22"},
        {"{\"baseUrl\": \"u\",\n \"baseUrl\": \"v\"}", manifest, "duplicate field `baseUrl` at line 2 column 15"},
        // Repeated keys that the record does not know do no harm.
        {R"({"x": 1, "x": 2, "baseUrl": "u", "generatedAt": "g", "codebooks": []})", manifest,
         R"({"baseUrl":"u","generatedAt":"g","vzpDataInterfaceVersion":null,"codebooks":[]})"},
        {R"(["u", "g", null, []] [])", manifest, "trailing characters at line 1 column 22"},
        {R"(["u", "g", null, [], 5])", manifest, "trailing characters at line 1 column 22"},
        {R"(["u", "g", []])", manifest, R"(invalid type: sequence, expected a string at line 1 column 13)"},
        {"", manifest, "EOF while parsing a value at line 1 column 0"},
        {"\xEF\xBB\xBF[]", manifest, "expected value at line 1 column 1"},
        {R"({"baseUrl": "u",})", manifest, "trailing comma at line 1 column 17"},
        {R"({"baseUrl" "u"})", manifest, "expected `:` at line 1 column 12"},
        {R"({"baseUrl": "u)", manifest, "EOF while parsing a string at line 1 column 14"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.expected) << c.text;
}

TEST(TextReaderTest, ReadsAListAndAtMost127Levels) {
    EXPECT_EQ(to_json(from_json_text<std::vector<Printers>>(R"([["A", []], {"defaultPrinter": "B", "printers": []}])")),
              R"([{"defaultPrinter":"A","printers":[]},{"defaultPrinter":"B","printers":[]}])");
    EXPECT_EQ(to_json(from_json_text<Json>(nested(127))), nested(127));
    EXPECT_EQ(failure_of([] { from_json_text<Json>(nested(128)); }), "recursion limit exceeded at line 1 column 128");
}

}  // namespace
}  // namespace talvoran::test
