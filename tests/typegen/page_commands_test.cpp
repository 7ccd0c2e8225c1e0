#include <gmock/gmock.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "app/assembly.h"
#include "platform/files.h"

namespace talvoran::test {
namespace {

/// Commands that no screen calls, and why none needs to.
const std::map<std::string, std::string, std::less<>> uncalled = {
    {"get_billing_batches",
     "every batch at once: the batch screens page through get_billing_batches_page, "
     "which gives the filters and the totals too"},
    {"get_billing_invoices",
     "every invoice at once: the invoice screen pages through get_billing_invoices_page, "
     "which gives the filters, the totals and the years too"},
};

struct PageCalls {
    /// Each command that the page names, with the first file that calls it.
    std::map<std::string, std::string, std::less<>> commands;
    /// Calls whose command is not written where they are made, so that no one can read it there.
    std::set<std::string> unreadable;
};

/// Command names are written in lower case with underscores.
bool is_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

/// Every `invoke(` and `invokeInParts(` of the page's own code, its tests and the generated types left out.
PageCalls page_calls(const fs::path& sources) {
    PageCalls calls;
    for (const auto& entry : fs::recursive_directory_iterator(sources)) {
        const fs::path& path = entry.path();
        const std::string relative = path.lexically_relative(sources).generic_string();
        const std::string name = path.filename().string();
        if (!entry.is_regular_file() || relative.starts_with("generated/") ||
            name.find(".test.") != std::string::npos || (path.extension() != ".ts" && path.extension() != ".tsx") ||
            relative == "common/bridge.ts") {
            continue;
        }
        const std::string text = platform::read_file(path);
        // A long list drawn as it comes is asked for with `invokeInParts`.
        for (const std::string_view call : {"invoke(", "invokeInParts("}) {
            for (auto at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
                if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) continue;
                auto start = text.find_first_not_of(" \t\r\n", at + call.size());
                const char quote = start == std::string::npos ? '\0' : text[start];
                if (quote != '\'' && quote != '"' && quote != '`') {
                    calls.unreadable.insert(relative);
                    continue;
                }
                ++start;
                auto end = start;
                while (end < text.size() && is_name_character(text[end])) ++end;
                if (end == text.size() || text[end] != quote) {
                    calls.unreadable.insert(relative);
                    continue;
                }
                calls.commands.emplace(text.substr(start, end - start), relative);
            }
        }
    }
    return calls;
}

TEST(PageCommandsTest, ThePageCallsEveryCommandOfTheProgramThatAPersonTriggers) {
    const CommandTable table = build_command_table();
    const PageCalls calls = page_calls(TALVORAN_PAGE_SOURCES);
    ASSERT_GT(calls.commands.size(), 100u) << "the page's calls were not found in " << TALVORAN_PAGE_SOURCES;
    EXPECT_THAT(calls.unreadable, testing::IsEmpty()) << "call each command by its written name";

    for (const auto& [command, file] : calls.commands) {
        EXPECT_TRUE(table.commands().contains(command)) << file << " calls " << command << ", which the program lacks";
    }
    for (const auto& [command, _] : table.commands()) {
        const bool called = calls.commands.contains(command);
        const bool listed = uncalled.contains(command);
        EXPECT_TRUE(called || listed) << command << " is reached from no screen";
        EXPECT_FALSE(called && listed) << command << " is called by " << calls.commands.at(command)
                                       << ": take it off the list of commands that no screen needs";
    }
    for (const auto& [command, _] : uncalled) {
        EXPECT_TRUE(table.commands().contains(command)) << command << " is listed but the program lacks it";
    }
}

}  // namespace
}  // namespace talvoran::test
