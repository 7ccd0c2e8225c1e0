/*
 * Starts the measuring programs one after another, takes the lines of their output that begin with
 * `figure ` as JSON, and prints a Markdown table with a verdict on each aim. Progress and all
 * other lines go to the error stream, so standard output carries the table alone. A program that
 * fails gets a row of its own and turns the exit code to 1; a missed aim does not.
 */
#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/folders.h"
#include "platform/process.h"

using namespace talvoran;

namespace {

using namespace std::chrono_literals;

// The cells of one line of the table, already formatted; an empty one stands for a value that the
// figure lacks.
struct Row {
    std::string program;
    std::string name;
    std::string measured;
    std::string bare;
    std::string ratio;
    std::string aim;
    std::string outcome;
};

/// Counts as they are, others to three significant digits, without an exponent.
std::string number(double value) {
    const double size = value < 0 ? -value : value;
    // 123.6 gives 124 and 7 gives 7, then 12.34 gives 12.3, 1.234 gives 1.23 and 0.01234 gives
    // 0.0123. The size without its sign picks the case.
    if (size >= 100 || (size < 1e15 && value == std::floor(value))) return fmt::format("{:.0f}", value);
    if (size >= 10) return fmt::format("{:.1f}", value);
    if (size >= 1) return fmt::format("{:.2f}", value);
    return fmt::format("{:.3g}", value);
}

std::string with_unit(double value, const std::string& unit) {
    return unit.empty() ? number(value) : fmt::format("{} {}", number(value), unit);
}

/// "met" or "missed" against the aim, or empty where the figure has none.
std::string judged(const std::string& aim, double measured, const std::optional<double>& bare) {
    if (aim.empty()) return "";
    const auto verdict = [](bool met) { return std::string(met ? "met" : "missed"); };
    // Comes before the general `<= `, which would otherwise try to read `bare` as a number and
    // throw.
    if (aim == "<= bare") return bare ? verdict(measured <= *bare) : "no floor";
    if (aim.starts_with("ratio <= ")) {
        // A bare time of zero would leave nothing to divide by.
        if (!bare || *bare <= 0) return "no floor";
        // `ratio <= ` is 9 characters long, so the number starts there: 10.5 against 10 is 1.05
        // and meets `ratio <= 1.1`.
        return verdict(measured / *bare <= std::stod(aim.substr(9)));
    }
    if (aim.starts_with("<= ")) return verdict(measured <= std::stod(aim.substr(3)));
    if (aim.starts_with("< ")) return verdict(measured < std::stod(aim.substr(2)));
    return "unknown aim";
}

Row row_of(const std::string& program, const nlohmann::json& figure) {
    // `measured` and `name` have to be there, or the exception ends the whole run; the other
    // members may be absent.
    const double measured = figure.at("measured");
    const std::string unit = figure.value("unit", "");
    const std::string aim = figure.value("aim", "");
    std::optional<double> bare;
    if (figure.contains("bare")) bare = figure.at("bare").get<double>();
    Row row{.program = program,
            .name = figure.at("name"),
            .measured = with_unit(measured, unit),
            .aim = aim,
            .outcome = judged(aim, measured, bare)};
    if (bare) {
        row.bare = with_unit(*bare, unit);
        if (*bare > 0) row.ratio = number(measured / *bare);
    }
    return row;
}

std::string cell(std::string text) {
    std::string escaped;
    for (const char c : text) {
        // An unescaped bar in a name would end its cell and shift the rest of the line.
        if (c == '|') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace

// Runs every measuring program beside this one, one after another, and prints their figures in one table.
int main() {
    try {
        const fs::path folder = platform::executable_path().parent_path();
        std::vector<Row> rows;
        bool all_ran = true;
        for (const std::string_view program : split(TALVORAN_BENCH_PROGRAMS, ',')) {
            fmt::print(stderr, "{} ...\n", program);
            const auto started = std::chrono::steady_clock::now();
            // A program still running after 30 minutes counts as timed out; the row made below
            // says the same number in words.
            const auto outcome = platform::run_process({.path = folder / program}, 30min);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
            int figures = 0;
            for (const std::string_view line : split(outcome.output, '\n')) {
                if (line.starts_with("figure ")) {
                    rows.push_back(row_of(std::string(program), nlohmann::json::parse(line.substr(7))));
                    ++figures;
                } else if (!line.empty()) {
                    fmt::print(stderr, "    {}\n", line);
                }
            }
            fmt::print(stderr, "    {:.0f} s, {} figures\n", took.count(), figures);
            // Figures printed before the failure keep their rows.
            if (!outcome.succeeded()) {
                all_ran = false;
                fmt::print(stderr, "{}", outcome.errors);
                rows.push_back({.program = std::string(program),
                                .name = outcome.timed_out ? "did not finish in 30 minutes"
                                                          : fmt::format("failed with {}", outcome.exit_code),
                                .outcome = "failed"});
            }
        }
        fmt::print("| Program | Figure | Measured | Bare floor | Ratio | Aim | |\n|---|---|---|---|---|---|---|\n");
        for (const Row& row : rows) {
            fmt::print("| {} | {} | {} | {} | {} | {} | {} |\n", row.program, cell(row.name), cell(row.measured),
                       cell(row.bare), row.ratio, cell(row.aim), row.outcome);
        }
        return all_ran ? 0 : 1;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
