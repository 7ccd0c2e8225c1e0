#include <gmock/gmock.h>

#include "features/backup/server_causes.h"

// The dump tool's failure carries the client's error number in its own forms: a cut connection is told by it.
namespace talvoran::test {
namespace {

using backup::dump_error_code;

TEST(DumpErrorsTest, TheDumpToolsErrorNumberIsReadInEachOfItsForms) {
    const std::pair<std::string, std::optional<unsigned>> cases[] = {
        {R"x(mariadb-dump: Got error: 2002: "Can't connect to server on '127.0.0.1' (115)" when trying to connect)x",
         2002},
        {"mariadb-dump: Error 2013: Lost connection to server during query when dumping table `pacienti` at row: 12",
         2013},
        {"mariadb-dump: Couldn't execute 'SHOW CREATE TABLE `pacienti`': Server has gone away (2006)", 2006},
        {"mariadb-dump: unknown option '--x'", std::nullopt},
    };
    for (const auto& [errors, code] : cases) EXPECT_EQ(dump_error_code(errors), code) << errors;
}

}  // namespace
}  // namespace talvoran::test
