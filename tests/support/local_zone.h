#pragma once

#include <optional>
#include <string>

namespace talvoran::test {

/// A time zone whose date differs from the date in UTC at this hour (a day ahead from 10:00 UTC, a day behind
/// before), for this program's local time until the end of its scope.
class ZoneOfAnotherDate {
public:
    ZoneOfAnotherDate();
    ZoneOfAnotherDate(const ZoneOfAnotherDate&) = delete;
    ZoneOfAnotherDate& operator=(const ZoneOfAnotherDate&) = delete;
    ~ZoneOfAnotherDate();

private:
    std::optional<std::string> previous_;
};

}  // namespace talvoran::test
