/*
 * Times the drug search command as the workstation runs it and, beside it, the same SQL statement
 * sent straight to the database, so that the gap between them is the command's own cost. The first
 * search is taken alone, before anything else has searched the list. Two rounds then alternate the
 * bare statement and the command for each word, which exposes both to the same state of the
 * machine. The aims are only printed: the program returns 0 even when they are missed, and 1 after
 * an exception.
 */
#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "db/pool.h"
#include "features/codebooks/codebook_search.h"
#include "figure.h"
#include "measuring.h"
#include "reference_practice.h"
#include "support/workstation.h"

using namespace talvoran;
using namespace talvoran::bench;

// The prescription form's drug search on the reference practice's 60,000 drugs against its statement run bare: each
// word matches a sixth of the list, as a common one does, and one matches nothing, so that every drug is looked at.
int main() {
    try {
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = generate_reference_practice(server);
        test::Workstation workstation(server, practice.database);
        const Db bare = server.connect(practice.database);
        const std::string statement = codebooks::codebook_search_statement("recept_leky");
        // A failed reply is thrown and ends the program, so a search that broke off early cannot
        // pass for a fast one.
        const auto command = [&](const std::string& typed) {
            const Reply reply = workstation.run("search_external_codebook",
                                                {{"codebookKey", "recept_leky"}, {"query", typed}, {"limit", 30}});
            if (!reply.ok) throw std::runtime_error(reply.text);
        };
        // This must stay the first search of the run, since any earlier one would already have
        // read the list.
        const double first_ms = seconds_of([&] { command("par"); }) * 1000;
        std::vector<double> commands, statements, misses, missed_statements;
        // Two rounds of six words give the twelve samples behind each median, and one search
        // without a match per round gives the other two.
        for (int round = 0; round < 2; ++round) {
            for (const std::string typed : {"par", "iba", "hel", "nol", "age", "apo"}) {
                const std::string pattern = "%" + typed + "%";
                // The parameters are the word itself, its pattern three times and the limit of 30
                // that the command also gets: "par" is sent with "%par%". A change to the
                // statement's placeholders has to be followed here.
                statements.push_back(seconds_of([&] {
                                         bare.each_row(statement, {typed, pattern, pattern, pattern, 30}, {});
                                     }) *
                                     1000);
                commands.push_back(seconds_of([&] { command(typed); }) * 1000);
            }
            missed_statements.push_back(seconds_of([&] {
                                            bare.each_row(statement, {"xyz", "%xyz%", "%xyz%", "%xyz%", 30}, {});
                                        }) *
                                        1000);
            misses.push_back(seconds_of([&] { command("xyz"); }) * 1000);
        }
        fmt::print("the first search, reading the list: {:.0f} ms\n", first_ms);
        fmt::print("a search: {:.1f} ms, its statement bare {:.1f} ms (medians of 12)\n", median(commands),
                   median(statements));
        fmt::print("a search that finds nothing: {:.1f} ms, its statement bare {:.1f} ms (medians of 2)\n",
                   median(misses), median(missed_statements));
        print_figure({.name = "A drug search of 60,000 drugs, against its statement, median of 12",
                      .measured = median(commands),
                      .unit = "ms",
                      .bare = median(statements),
                      .aim = "< 20"});
        print_figure({.name = "A drug search that finds nothing, against its statement, median of 2",
                      .measured = median(misses),
                      .unit = "ms",
                      .bare = median(missed_statements),
                      .aim = "< 20"});
        // Neither bare nor aim is set, so the printed line has no "bare" key and an empty aim.
        print_figure({.name = "The first drug search after the lists were loaded, reading them",
                      .measured = first_ms,
                      .unit = "ms"});
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
