#include "app/external_address.h"

#include "core/text.h"
#include "platform/process.h"

namespace talvoran {
namespace {

// Only web addresses, so that the page can never have a file or another program opened through this.
bool is_web_address(std::string_view address) {
    return address.starts_with("http://") || address.starts_with("https://");
}

bool open_external_url(Call&, std::string url) {
    const std::string address = trim(url);
    if (!is_web_address(address)) fail("Povoleno je pouze otevírání webových adres http(s)://");
    on_failure("Nelze otevřít webový prohlížeč: ", [&] { platform::open_with_desktop(address); });
    return true;
}

}  // namespace

void add_external_address_commands(CommandTable& table) {
    table.add("open_external_url", open_external_url, {"url"}).no_stored_record();
}

}  // namespace talvoran
