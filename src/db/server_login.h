#pragma once

#include <cstdint>
#include <string>

#include "core/database_url.h"

namespace talvoran {

struct ServerLogin {
    std::string host;
    std::uint16_t port = 3306;
    std::string username;
    std::string password;
    /// Empty for the server as a whole.
    std::string database;

    /// The host as client programs want it: an IPv6 address without its brackets, this computer by its address.
    std::string bare_host() const {
        return host.starts_with('[') && host.ends_with(']') ? host.substr(1, host.size() - 2) : address_of_host(host);
    }
};

}  // namespace talvoran
