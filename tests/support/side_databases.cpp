/*
 * Asks the server which databases still hold something, and makes it write a checkpoint. The
 * checkpoint changes a global setting while it runs, which every client of that server shares.
 */
#include "support/side_databases.h"

#include <fmt/format.h>

#include <tuple>

#include "support/timing.h"

namespace talvoran::test {

bool emptied_side_database(const Db& root, const std::string& name) {
    const auto tables =
        root.all<std::string>("SELECT table_name FROM information_schema.tables WHERE table_schema = ?", name);
    // Checked before the mark is read, as that query would fail without its table. A database with
    // no table at all is not emptied either.
    if (tables.size() != 1 || tables[0] != "znacka_obnovy") return false;
    return root.first<std::string>(fmt::format("SELECT token FROM `{}`.znacka_obnovy WHERE id = 1", name)) ==
           std::optional<std::string>("vyprazdnena");
}

std::int64_t side_databases_holding_anything(const Db& root, const std::string& prefix_pattern) {
    std::int64_t holding = 0;
    for (const std::string& name : root.all<std::string>(
             "SELECT schema_name FROM information_schema.schemata WHERE schema_name LIKE ?", prefix_pattern)) {
        if (!emptied_side_database(root, name)) ++holding;
    }
    return holding;
}

void checkpoint_the_server(const Db& root) {
    const auto positions = [&] {
        return root.one<std::tuple<std::int64_t, std::int64_t>>(
            "SELECT (SELECT variable_value FROM information_schema.global_status WHERE variable_name = "
            "'INNODB_LSN_CURRENT'), (SELECT variable_value FROM information_schema.global_status WHERE variable_name "
            "= 'INNODB_LSN_LAST_CHECKPOINT')");
    };
    // Fixed before the flush, so that later writes do not move the goal: with 5000 logged, a
    // checkpoint at 5000 suffices even if the log has reached 5300.
    const std::int64_t logged = std::get<0>(positions());
    const auto dirty = root.one<std::string>("SELECT @@GLOBAL.innodb_max_dirty_pages_pct");
    // With no dirty page allowed the server flushes them all and writes its checkpoint after.
    root.execute("SET GLOBAL innodb_max_dirty_pages_pct = 0");
    try {
        wait_until("the server's checkpoint", [&] { return std::get<1>(positions()) >= logged; });
    } catch (...) {
        // `wait_until` throws at its limit, and the global setting would outlast this connection.
        root.execute("SET GLOBAL innodb_max_dirty_pages_pct = " + dirty);
        throw;
    }
    root.execute("SET GLOBAL innodb_max_dirty_pages_pct = " + dirty);
}

}  // namespace talvoran::test
