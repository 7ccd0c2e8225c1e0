/*
 * Measures what it costs to take a prescription from the print call to the scheduler's queue, set
 * against starting a bare Qt program. The sandbox variables direct printing to the test scheduler
 * and the built print program, one untimed print warms things up, then each side runs 15 times and
 * the medians are compared. Exceptions are printed to stderr and give exit code 1; a ratio over
 * the aim still returns 0.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/failure.h"
#include "features/printing/direct_print.h"
#include "figure.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "print_scheduler.h"
#include "support/sandbox.h"

using namespace talvoran;

namespace {

using Clock = std::chrono::steady_clock;

// Sorts the times and takes index runs / 2: with 15 runs that is index 7, the eighth smallest, so
// a few slow runs hardly move the result. An even count gives the upper of the two middle times.
// There must be at least one run, since the index is read without a check.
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

printing::DirectPrintPrescriptionInput prescription() {
    printing::DirectPrintPrescriptionInput job;
    job.paper_size = "A6_PORTRAIT";
    job.visual_template = "CLASSIC_VZP";
    job.print_mode = "ERECEPT_SLIP";
    job.patient_surname_first = "Nováková Růžena";
    job.patient_birth_number = "7651011234";
    job.barcode_value = "ABCD1234EFGH";
    job.items.assign(3, {.code_sukl = "0012345", .name = "PARALEN 500 MG", .dosage_ds = "1-1-1"});
    return job;
}

}  // namespace

// One prescription from the command's body to the scheduler's queue, against a bare Qt program that draws one line.
int main() {
    try {
        test::Sandbox sandbox;
        const test::PrintScheduler scheduler;
        sandbox.set_variable("CUPS_SERVER", scheduler.address());
        sandbox.set_variable("TALVORAN_PRINT_PROGRAM", test::built_program(printing::print_program_name).string());
        const platform::Program bare{.path = platform::executable_path().parent_path() / "bare_qt_line"};

        constexpr int runs = 15;
        printing::print_prescription(prescription());  // the first run pays for the page cache
        const double print_ms = median_ms(runs, [] { printing::print_prescription(prescription()); });
        const double bare_ms = median_ms(runs, [&] {
            // A failed run would still yield a time, so it ends the bench instead of entering the
            // median.
            if (!platform::run_process(bare).succeeded()) fail("the bare Qt program failed");
        });
        // The untimed print and the 15 timed ones make 16.
        if (scheduler.spooled(runs + 1).size() != runs + 1) fail("not every prescription was spooled");

        std::printf("A prescription spooled, median of %d:   %.1f ms\n", runs, print_ms);
        std::printf("A bare Qt program drawing one line:    %.1f ms\n", bare_ms);
        std::printf("Ratio:                                 %.2f (aim: at most 3)\n", print_ms / bare_ms);
        bench::print_figure({.name = "A prescription from the command to the print queue, against a bare Qt program",
                             .measured = print_ms,
                             .unit = "ms",
                             .bare = bare_ms,
                             .aim = "ratio <= 3"});
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
