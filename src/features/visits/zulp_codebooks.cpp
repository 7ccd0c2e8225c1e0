/*
 * Keeps the four codebooks in one table that serves both the lookup by group and the SQL for a
 * unit price; the order of its rows and columns decides which price wins.
 */
#include "features/visits/zulp_codebooks.h"

#include <fmt/format.h>

#include "core/text.h"

namespace talvoran::visits {

const std::array<ZulpCodebook, 4>& zulp_codebooks() {
    static const std::array<ZulpCodebook, 4> codebooks{{
        {"1", "cis_vzp_leky", {"uhrada_1", "max_cena_konecna", "orientacni_cena"}},
        {"2", "cis_vzp_ivlp", {"uhrada_1"}},
        {"3", "cis_vzp_pzt", {"max_uhrada_vzp", "konecna_cena_mfc"}},
        {"4", "cis_vzp_stomag", {"max_uhrada_vzp", "orientacni_cena"}},
    }};
    return codebooks;
}

const ZulpCodebook* zulp_codebook_of(std::string_view group) {
    for (const auto& codebook : zulp_codebooks()) {
        if (codebook.group == group) return &codebook;
    }
    return nullptr;
}

// Aliases pair with the codebooks by position, so the first must name the join of group "1".
std::string codebook_unit_price_sql(const std::array<std::string_view, 4>& aliases) {
    std::vector<std::string> candidates;
    for (std::size_t i = 0; i < aliases.size(); ++i) {
        for (const auto column : zulp_codebooks()[i].price_columns) {
            // Zero becomes NULL, so COALESCE moves on: prices 0 and 12.5 give 12.5.
            candidates.push_back(fmt::format("NULLIF({}.{}, 0)", aliases[i], column));
        }
    }
    return fmt::format("COALESCE({}, 0)", join(candidates, ", "));
}

}  // namespace talvoran::visits
