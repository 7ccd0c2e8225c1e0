#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The insurer's codebooks of material items, one per group, and the order in which their prices count: what the
// insurer reimburses first. The saves, the card and the bundles price an item by this one order.
namespace talvoran::visits {

struct ZulpCodebook {
    std::string_view group;
    std::string_view table;
    std::vector<std::string_view> price_columns;
};

const std::array<ZulpCodebook, 4>& zulp_codebooks();
/// Nothing for a group other than "1" to "4".
const ZulpCodebook* zulp_codebook_of(std::string_view group);
/// The first price above zero of the codebooks joined under these aliases, in the groups' order, else 0.
std::string codebook_unit_price_sql(const std::array<std::string_view, 4>& aliases);

}  // namespace talvoran::visits
