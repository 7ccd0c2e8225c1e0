/*
 * Times one run of the generator at its default size, then prints row counts to show how large the
 * practice came out. The server, the generation and the counting all sit in one try block, so an
 * exception from any of them ends in the same handler and a non-zero exit status.
 */
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <exception>

#include "figure.h"
#include "reference_practice.h"

using namespace talvoran;

// Builds the reference practice on a server of its own and says how long that took.
int main() {
    try {
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto started = std::chrono::steady_clock::now();
        const auto practice = bench::generate_reference_practice(server);
        // The clock stops before connecting and counting, so the figure covers the generator call
        // alone.
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;

        const Db db = server.connect(practice.database);
        // A table name cannot be bound as a parameter, so it is formatted into the text; pass
        // literals only.
        const auto count = [&](const char* table) {
            return db.one<std::int64_t>(fmt::format("SELECT COUNT(*) FROM {}", table));
        };
        fmt::print("patients {}, visits {}, procedures {}, prescriptions {} with {} items\n", count("pacienti"),
                   count("navstevy"), count("ambulantni_vykony"), count("recepty"), count("recept_polozky"));
        fmt::print(
            "patient {} has {} visits\n", practice.busiest_patient_id,
            db.one<std::int64_t>("SELECT COUNT(*) FROM navstevy WHERE pacient_id = ?", practice.busiest_patient_id));
        fmt::print("generated in {:.1f} s, migration included\n", took.count());
        bench::print_figure({.name = "Building the reference practice", .measured = took.count(), .unit = "s"});
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
