#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "features/backup/dump_reader.h"
#include "fuzz_input.h"

namespace {

struct Reading {
    std::optional<std::string> refusal;
    std::string text;
};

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
// the server is itself a dump that it accepts and writes again unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talvoran::fuzz::Input input(data, size);
    const std::size_t piece = 1 + input.choose(64);
    const std::string_view dump = input.rest();
    const Reading whole = read(dump, dump.size() + 1);
    const Reading pieces = read(dump, piece);
    if (whole.refusal != pieces.refusal || (!whole.refusal && whole.text != pieces.text)) __builtin_trap();
    if (!whole.refusal) {
        const Reading again = read(whole.text, whole.text.size() + 1);
        if (again.refusal || again.text != whole.text) __builtin_trap();
    }
    return 0;
}
