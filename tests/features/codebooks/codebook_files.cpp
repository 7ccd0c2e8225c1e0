/*
 * Prepares input for codebook tests: text as bytes of a given code page, and zip archives with
 * arbitrary contents, packed by a Python script.
 */
#include "codebook_files.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/text.h"
#include "platform/process.h"

namespace talvoran::test {

std::string in_code_page(std::string_view text, CodePage page) {
    std::string bytes;
    while (!text.empty()) {
        const char32_t c = take_char(text);
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else {
            // A letter the page lacks fails the test, but "?" takes its place so that the
            // conversion finishes.
            const auto encoded = encode_char(c, page);
            EXPECT_TRUE(encoded) << "no such letter in the code page";
            bytes.push_back(encoded.value_or('?'));
        }
    }
    return bytes;
}

void write_zip(const fs::path& archive, const std::vector<std::pair<std::string, std::string>>& entries) {
    // The contents travel as hexadecimal digits, so that they may be any bytes.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [name, content] : entries) {
        std::string digits;
        // Two digits per byte, so 10 becomes "0a"; `unsigned char` keeps bytes from 0x80 up from
        // turning negative.
        for (const unsigned char byte : content) digits += fmt::format("{:02x}", byte);
        list.push_back({name, digits});
    }
    const std::string script =
        "import json, sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    for name, content in json.load(sys.stdin):\n"
        "        z.writestr(name, bytes.fromhex(content))\n";
    platform::Program program{"python3", {"-c", script, archive.string()}};
    program.input = list.dump();
    const auto outcome = platform::run_process(program);
    // A fatal assertion leaves only this function; the caller carries on unless it checks for
    // failure.
    ASSERT_TRUE(outcome.succeeded()) << outcome.errors;
}

}  // namespace talvoran::test
