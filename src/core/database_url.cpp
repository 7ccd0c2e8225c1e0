#include "core/database_url.h"

#include "core/text.h"

namespace talvoran {

std::string mask_database_url(std::string_view url) {
    // The password may hold '@' itself; the host follows the last one, where the URL is split.
    const auto at = url.rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    const auto scheme_end = url.find("://");
    const auto credentials = scheme_end < at ? scheme_end + 3 : 0;
    return std::string(url.substr(0, credentials)) + "****:****" + std::string(url.substr(at));
}

bool is_local_host(std::string_view host) {
    const std::string name = to_lower(trim_view(host));
    return name.empty() || name == "localhost" || name == "127.0.0.1" || name == "::1" || name == "[::1]";
}

std::string address_of_host(std::string_view host) {
    const std::string name = to_lower(trim_view(host));
    return name.empty() || name == "localhost" ? "127.0.0.1" : std::string(host);
}

}  // namespace talvoran
