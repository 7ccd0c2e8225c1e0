#include "features/billing/transport_rate.h"

namespace talvoran::billing {
namespace {

// The codebook's points per kilometre for code 10, for an insurer that has none of its own.
const Decimal codebook_km_points = *Decimal::parse("16.49");

}  // namespace

Decimal home_visit_km_rate(std::optional<Decimal> points, std::optional<Decimal> home_visit_point_value,
                           Decimal point_value) {
    const Decimal value =
        home_visit_point_value && *home_visit_point_value > Decimal() ? *home_visit_point_value : point_value;
    return (points.value_or(codebook_km_points) * value).rounded(2);
}

}  // namespace talvoran::billing
