/*
 * Reads a text as JSON in two ways and writes back whatever was accepted: first into the typed
 * records below, then as a plain value of any shape. The written text is not compared with the
 * input; the run looks for crashes and foreign exceptions on both paths.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "records/json.h"
#include "records/reader.h"
#include "records/writer.h"

namespace talvoran::fuzz {
namespace {

// Used both as a list's element and as an optional single record, so nested reading is reached
// from two places.
struct Line {
    std::string code;
    std::optional<double> amount;
    std::vector<std::int32_t> counts;

    // Has one field of each sort: required, optional and defaulted.
    void describe(Fields& f) {
        f.record("Line");
        f.required("code", code);
        f.optional("amount", amount);
        f.defaulted("counts", counts);
    }
};

// Every kind of field that records hold, so that the text reader walks each of its paths.
struct Document {
    std::int64_t id = 0;
    std::uint64_t size = 0;
    bool done = false;
    std::string note;
    std::string loose;
    Decimal price;
    std::optional<std::string> label;
    std::vector<Line> lines;
    std::optional<Line> first;

    void describe(Fields& f) {
        f.record("Document");
        f.required("id", id);
        f.defaulted("size", size);
        f.defaulted("done", done);
        // These two are both strings but carry different modifiers, so each modifier's handling of
        // odd values is tried.
        f.defaulted("note", note).null_as_empty();
        f.defaulted("loose", loose).lenient();
        f.defaulted("price", price);
        f.optional("label", label);
        f.defaulted("lines", lines);
        f.optional("first", first);
    }
};

}  // namespace
}  // namespace talvoran::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talvoran;
    const auto text = fuzz::Input(data, size).rest();
    fuzz::refusal_allowed([&] {
        const auto document = from_json_text<fuzz::Document>(text);
        to_json(document);
    });
    // A scope of its own, so that JSON which does not fit Document, such as a bare array, still
    // gets parsed and written here.
    fuzz::refusal_allowed([&] { to_json(parse_json(text)); });
    return 0;
}
