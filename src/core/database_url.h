#pragma once

#include <string>
#include <string_view>

namespace talvoran {

/// The connection URL for the status screens, with "****:****" between its scheme and its last "@".
std::string mask_database_url(std::string_view url);
/// Whether the database runs on this computer; an empty host means "localhost".
bool is_local_host(std::string_view host);
/// The address at which a client reaches `host`: this computer's loopback for "localhost" or no host, which then needs
/// no name service (a bare system has no /etc/hosts that would name it), otherwise `host` as it stands.
std::string address_of_host(std::string_view host);

}  // namespace talvoran
