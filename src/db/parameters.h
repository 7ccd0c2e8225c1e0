#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"

// The practice's settings: the key/value table `parametry`.
namespace talvoran {

/// Nothing when the key is missing or cannot be read; each caller has its own default.
std::optional<std::string> get_parameter(const Db& db, std::string_view key);
std::optional<bool> get_parameter_flag(const Db& db, std::string_view key);
/// An existing key keeps its type and description.
void set_parameter(const Db& db, std::string_view key, std::string_view value, std::string_view data_type,
                   std::string_view description);

enum class ServiceMode { test, production };

/// A name that never resolves.
inline constexpr std::string_view unset_service_address = "https://nenastaveno.invalid";

/// "https://host[:port]" of an outside service, from the key `<service>_url_test` or `<service>_url_provoz`.
/// A missing key, or an address that is not HTTPS, gives `unset_service_address`.
std::string service_address(const Db& db, std::string_view service, ServiceMode mode);

}  // namespace talvoran
