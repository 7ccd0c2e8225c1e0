/*
 * Reads and writes the marks in `parametry` that tell whether an upkeep of billing data has
 * already run.
 */
#include "features/billing/upkeep_flags.h"

#include "core/failure.h"
#include "core/text.h"
#include "db/parameters.h"

namespace talvoran::billing {

bool upkeep_is_done(const Db& db, const UpkeepFlag& flag) {
    std::optional<std::string> stored;
    // A failed read leaves `stored` empty, so the upkeep counts as not done.
    failure_of([&] { stored = get_parameter(db, flag.key); });
    return stored && trim_view(*stored) == upkeep_flag_value;
}

void mark_upkeep_done(const Db& db, const UpkeepFlag& flag) {
    // The type is one that `parametry.datovy_typ` accepts.
    set_parameter(db, flag.key, upkeep_flag_value, "VARCHAR", flag.description);
}

}  // namespace talvoran::billing
