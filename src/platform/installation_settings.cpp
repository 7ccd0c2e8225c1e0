/*
 * Reads each setting from its environment variable when it is asked for; nothing is kept between
 * calls. All but the database address and the demo switch go through `non_blank_variable`, so a
 * blank value acts like an unset one and any default applies.
 */
#include "platform/installation_settings.h"

#include "core/numbers.h"
#include "platform/environment.h"
#include "platform/folders.h"

namespace talvoran::installation {

using platform::environment_variable;
using platform::non_blank_variable;

std::optional<std::string> database_url() {
    return environment_variable("DATABASE_URL");
}

std::optional<std::string> database_password() {
    return non_blank_variable("TALVORAN_DB_PASSWORD");
}

std::optional<std::string> legacy_root_password() {
    return non_blank_variable("TALVORAN_LEGACY_ROOT_PASSWORD");
}

std::optional<std::string> initial_admin_password() {
    return non_blank_variable("TALVORAN_ADMIN_PASSWORD");
}

bool seed_demo() {
    // Only "1" switches it on: "true" or an unset variable gives false.
    return environment_variable("TALVORAN_SEED_DEMO") == "1";
}

std::filesystem::path codebook_folder() {
    return non_blank_variable("TALVORAN_CODEBOOK_DIR").value_or(platform::program_data_dir() / "ciselniky");
}

std::string codebook_url() {
    return non_blank_variable("TALVORAN_CODEBOOK_URL").value_or("");
}

std::string register_url() {
    return non_blank_variable("TALVORAN_REGISTER_URL").value_or("");
}

std::uint16_t private_server_first_port() {
    const auto text = non_blank_variable("TALVORAN_PRIVATE_SERVER_PORT");
    const auto port = text ? parse_integer<std::uint16_t>(*text) : std::nullopt;
    // An unset variable, text that is no number, and 0 all give 3306, while "3310" gives 3310.
    return port && *port > 0 ? *port : 3306;
}

std::optional<std::string> trusted_certificates_file() {
    return non_blank_variable("SSL_CERT_FILE");
}

}  // namespace talvoran::installation
