#pragma once

#include <fmt/format.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace talvoran::bench {

/// One measured figure. `aim` is "ratio <= 5" (measured against the bare floor), "<= 200", "< 200", "<= bare", or
/// empty where there is only the figure to show.
struct Figure {
    std::string name;
    double measured = 0;
    std::string unit;
    std::optional<double> bare;
    std::string aim;
};

/// Prints the figure as the one line that run-all reads, beside the program's own words.
inline void print_figure(const Figure& figure) {
    nlohmann::json line = {
        {"name", figure.name}, {"measured", figure.measured}, {"unit", figure.unit}, {"aim", figure.aim}};
    if (figure.bare) line["bare"] = *figure.bare;
    fmt::print("figure {}\n", line.dump());
    std::fflush(stdout);
}

}  // namespace talvoran::bench
