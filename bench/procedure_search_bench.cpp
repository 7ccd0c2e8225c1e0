/*
 * Times the procedure search through the workstation's dispatcher against the same kind of select
 * sent straight to the database, over a generated codebook of 10,000 rows. Server, migrated
 * database, codebook and workstation are set up in that order, and one search runs first so that
 * its upkeep stays out of the figures. Then a later search has its statements counted, and three
 * queries are timed on both sides. The ratios and the DDL count are reported beside their aims but
 * do not affect the exit code.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "figure.h"
#include "support/workstation.h"

using namespace talvoran;

namespace {

using Clock = std::chrono::steady_clock;

// The middle of the sorted times; the 41 runs used below give index 20, with twenty times on
// either side. At least one run is required.
template <class Work>
double median_ms(int runs, Work&& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto started = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/// A procedure codebook of the real one's size, and a workplace that may perform every thirtieth procedure.
void fill_codebook(const Db& db) {
    std::string values;
    for (int code = 0; code < 10000; ++code) {
        // Codes step by seven, from 00000 to 69993, so they are unique and fit the five-digit
        // format. The remainders vary the optional columns: every fifth row has a place
        // restriction and every ninth a price.
        values += fmt::format("{}('{:05}', 'Výkon číslo {} vyšetření', {}, '{:03}', {}, NULL, {}, {})",
                              values.empty() ? "" : ", ", code * 7, code, code % 900, code % 40,
                              code % 5 ? "NULL" : "'A'", code % 60, code % 9 ? "NULL" : "12.5");
        // One INSERT carries 1000 rows. The last batch goes out at code 9999, so the loop's end
        // must stay a multiple of 1000 or the remaining rows are not sent.
        if (code % 1000 == 999) {
            db.execute(
                "INSERT INTO cis_vykony (kod, nazev, body, odbornost_autorska, omezeni_mistem, "
                "omezeni_odbornosti, trvani_vykonu_min, pma_kc) VALUES " +
                values);
            values.clear();
        }
    }
    // Codes are multiples of 7, so a multiple of 210 is every thirtieth row, 334 in all.
    db.execute(
        "INSERT INTO pracoviste_vykony (pracoviste_id, kod_vykonu) "
        "SELECT 1, kod FROM cis_vykony WHERE CAST(kod AS UNSIGNED) % 210 = 0");
}

}  // namespace

// The visit screen's procedure search, as it runs on every keystroke, against its bare query.
int main() {
    try {
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const std::string database = test::create_migrated_database(server);
        const Db db = server.connect(database);
        fill_codebook(db);
        test::Workstation workstation(server, database);

        // The query is pasted into the JSON as it is, so it must hold no quotes or backslashes.
        // The doubled braces are how fmt writes single ones.
        const auto search = [&](std::string_view query) {
            const Reply reply =
                workstation.dispatcher().run("search_visit_procedures_codebook",
                                             fmt::format(R"({{"workplaceId":1,"query":"{}","limit":15}})", query));
            if (!reply.ok) fail("{}", reply.text);
        };
        search("0");  // the first search of a connected database does its upkeep
        const auto later = server.count_statements([&] { search("01"); });

        // What the search sends for its rows, by itself and without the dispatcher.
        const std::string select =
            "SELECT v.kod AS code, v.nazev AS name, COALESCE(v.odbornost_autorska, '') AS col1, "
            "CONCAT(COALESCE(v.body, 0), ' b.') AS col2, CASE WHEN COALESCE(v.pma_kc, 0) > 0 "
            "THEN CONCAT(REPLACE(CAST(CAST(v.pma_kc AS DECIMAL(12, 2)) AS CHAR), '.', ','), ' Kč') ELSE '' END AS "
            "col3, "
            "CONCAT(COALESCE(v.trvani_vykonu_min, 0), ' min') AS col4, "
            "TRIM(BOTH ' / ' FROM CONCAT_WS(' / ', NULLIF(TRIM(COALESCE(v.omezeni_mistem, '')), ''), "
            "NULLIF(TRIM(COALESCE(v.omezeni_odbornosti, '')), ''))) AS col5, "
            "CASE WHEN pv.kod IS NOT NULL THEN 'POVOLENO' ELSE 'MIMO_PRAC' END AS badge FROM `cis_vykony` v LEFT JOIN "
            "(SELECT DISTINCT TRIM(kod_vykonu) AS kod FROM `pracoviste_vykony` WHERE pracoviste_id = ?) pv "
            "ON pv.kod = v.kod "
            "WHERE (? = '' OR v.kod LIKE ? OR v.nazev LIKE ? OR v.odbornost_autorska LIKE ?) "
            "ORDER BY (pv.kod IS NOT NULL) DESC, (v.kod = ?) DESC, (v.kod LIKE ?) DESC, v.kod ASC LIMIT ?";
        // The parameters follow the order of the eight placeholders. Workplace 1 and limit 15 must
        // match the request in search, or the two sides would time different work. Rows are read
        // and dropped.
        const auto bare = [&](const std::string& query) {
            db.each_row(
                select,
                params_of(1, query, "%" + query + "%", "%" + query + "%", "%" + query + "%", query, query + "%", 15),
                [](const Row&) {});
        };
        for (const std::string query : {"", "01", "vyšetření 12"}) {
            const double search_ms = median_ms(41, [&] { search(query); });
            const double bare_ms = median_ms(41, [&] { bare(query); });
            fmt::print("search \"{}\": {:.2f} ms, its bare select {:.2f} ms; ratio {:.2f} (at most 1.5)\n", query,
                       search_ms, bare_ms, search_ms / bare_ms);
            bench::print_figure({.name = fmt::format("Procedure search \"{}\"", query),
                                 .measured = search_ms,
                                 .unit = "ms",
                                 .bare = bare_ms,
                                 .aim = "ratio <= 1.5"});
        }
        fmt::print("a later search: {} statements, {} of them DDL\n", later.statements, later.ddl);
        bench::print_figure(
            {.name = "DDL in a later procedure search", .measured = static_cast<double>(later.ddl), .aim = "<= 0"});
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
