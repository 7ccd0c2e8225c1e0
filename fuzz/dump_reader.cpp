/*
 * Checks two properties of the dump reader: that cutting the dump into pieces changes nothing, and
 * that its output keeps one statement a line. The same dump is read twice, whole and in pieces,
 * and a broken property traps, since a wrong result would not crash by itself.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "features/backup/dump_reader.h"
#include "fuzz_input.h"

namespace {

// After a refusal, the text still holds what was written before it.
struct Reading {
    std::optional<std::string> refusal;
    std::string text;
};

// The piece must be at least 1, or the loop would never advance.
Reading read(std::string_view dump, std::size_t piece) {
    using namespace talvoran;
    Reading reading;
    backup::DumpReader reader(
        {.write = [&](std::string_view part) { reading.text += part; }, .meets_table = [](const std::string&) {}},
        101100);
    reading.refusal = failure_of([&] {
        for (std::size_t at = 0; at < dump.size(); at += piece) reader.feed(dump.substr(at, piece));
        reader.finish();
    });
    return reading;
}

}  // namespace

// A backup's dump from outside, in pieces of a chosen size: it reads as it does whole, and what the reader writes for
// the server holds one statement a line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talvoran::fuzz::Input input(data, size);
    const std::size_t piece = 1 + input.choose(64);
    const std::string_view dump = input.rest();
    // One more than the size feeds everything at once and keeps the step above zero for an empty
    // dump.
    const Reading whole = read(dump, dump.size() + 1);
    const Reading pieces = read(dump, piece);
    // Refusals must match in wording too. The texts count only when both reads succeed, as a
    // refused one may stop after a different amount of output.
    if (whole.refusal != pieces.refusal || (!whole.refusal && whole.text != pieces.text)) __builtin_trap();
    if (!whole.refusal) {
        std::string_view text = whole.text;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            if (end == std::string_view::npos) __builtin_trap();
            const std::string_view line = text.substr(0, end);
            // Blank lines pass: "A;\n\nB;\n" is accepted, while "A\nB;\n" traps at "A".
            if (!line.empty() && line.back() != ';') __builtin_trap();
            text.remove_prefix(end + 1);
        }
    }
    return 0;
}
