#pragma once

#include <optional>

#include "core/decimal.h"

namespace talvoran::billing {

/// The crowns per kilometre that transport points earn: the points (16.49 when there are none) at the home-visit
/// point value when it is above 0, else at the ordinary one; to the cent.
Decimal home_visit_km_rate(std::optional<Decimal> points, std::optional<Decimal> home_visit_point_value,
                           Decimal point_value);

}  // namespace talvoran::billing
