#include "support/local_zone.h"

#include <cstdlib>
#include <ctime>

#include "core/dates.h"

namespace talvoran::test {

ZoneOfAnotherDate::ZoneOfAnotherDate() {
    if (const char* zone = std::getenv("TZ")) previous_ = zone;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // POSIX counts the offset westwards: "-14" is fourteen hours ahead of UTC.
    setenv("TZ", utc.tm_hour >= 10 ? "ZKUSEBNI-14" : "ZKUSEBNI+12", 1);
    tzset();
}

ZoneOfAnotherDate::~ZoneOfAnotherDate() {
    if (previous_) {
        setenv("TZ", previous_->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace talvoran::test
