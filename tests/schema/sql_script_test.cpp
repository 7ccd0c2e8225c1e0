/*
 * Pins down how an SQL script is cut into statements and what a failing statement does to the
 * rest. The cutter looks at lines and not at SQL syntax: a statement ends where a line ends in a
 * semicolon. The cutting is checked on plain strings, the failure on a real database.
 */
#include <gmock/gmock.h>

#include "schema/sql_script.h"
#include "support/database_server.h"

namespace talvoran::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// `statements` lists the expected pieces in order, without their closing semicolons. `name` is
// printed when a case fails.
struct SplitCase {
    const char* name;
    const char* script;
    std::vector<std::string> statements;
};

TEST(SqlScript, SplitsAtLinesEndingInASemicolon) {
    // In the case "SELECT 1; -- first" the line ends in comment text, so the cut comes one line
    // later and the piece keeps a semicolon inside it.
    const SplitCase cases[] = {
        {"comment lines inside a statement are dropped",
         "CREATE TABLE t (\n  -- the key\n  id INT,\n  --\n  x INT\n);\n",
         {"CREATE TABLE t (\n  id INT,\n  x INT\n)"}},
        {"a comment line ending in a semicolon ends nothing", "SELECT 1\n-- done;\n, 2;\n", {"SELECT 1\n, 2"}},
        {"a semicolon followed by a comment ends nothing",
         "SELECT 1; -- first\nSELECT 2;\n",
         {"SELECT 1; -- first\nSELECT 2"}},
        {"trailing blanks after the semicolon", "SELECT 1;  \t\nSELECT 2;", {"SELECT 1", "SELECT 2"}},
        {"a semicolon inside a line ends nothing", "SELECT ';' AS a,\n 2;", {"SELECT ';' AS a,\n 2"}},
        {"a run of semicolons is removed whole", "SELECT 1;;\n", {"SELECT 1"}},
        {"carriage returns before line feeds", "SELECT 1\r\n, 2;\r\nSELECT 3;\r\n", {"SELECT 1\n, 2", "SELECT 3"}},
        {"empty statements are not sent", ";\n  ;\nSELECT 1;\n", {"SELECT 1"}},
        {"the database's own statements are skipped", "CREATE DATABASE x;\nUSE x;\nSELECT 1;\n", {"SELECT 1"}},
        {"only in capitals", "use x;\ncreate database y;\n", {"use x", "create database y"}},
        {"text after the last semicolon never runs", "SELECT 1;\nSELECT 2\n", {"SELECT 1"}},
        {"block comments get no special treatment", "/* a; */\nSELECT 1;\n", {"/* a; */\nSELECT 1"}},
    };
    for (const SplitCase& split : cases) {
        EXPECT_THAT(split_sql_script(split.script), ElementsAreArray(split.statements)) << split.name;
    }
}

TEST(SqlScript, FirstFailingStatementEndsTheScriptAndThoseBeforeItStay) {
    DatabaseServer& server = DatabaseServer::shared();
    const Db db = server.connect(server.create_empty_database());
    const auto failure = failure_of([&] {
        // The fifth statement repeats key 1 and fails. Rows 1, 2 and 3 remain because no
        // transaction around the script takes them back, and 4 is never inserted.
        execute_sql_script(db,
                           "CREATE TABLE t (id INT PRIMARY KEY);\n"
                           "INSERT INTO t VALUES (1);\n"
                           "INSERT INTO t VALUES (2);\n"
                           "INSERT INTO t VALUES (3);\n"
                           "INSERT INTO t VALUES (1);\n"
                           "INSERT INTO t VALUES (4);\n");
    });
    EXPECT_THAT(failure.value_or(""), testing::HasSubstr("Duplicate entry"));
    EXPECT_THAT(db.all<std::int64_t>("SELECT id FROM t ORDER BY id"), ElementsAre(1, 2, 3));
}

}  // namespace
}  // namespace talvoran::test
