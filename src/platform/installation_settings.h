#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The settings of an installation, which come from the environment. The README describes each. Never log them.
namespace talvoran::installation {

std::optional<std::string> database_url();
std::optional<std::string> database_password();
std::optional<std::string> legacy_root_password();
std::optional<std::string> initial_admin_password();
bool seed_demo();
std::filesystem::path codebook_folder();
/// Empty when unset.
std::string codebook_url();
std::string register_url();
/// The first port that an installation of the private server tries, when the usual one is not to be used.
std::uint16_t private_server_first_port();
/// A file of certificate authorities to trust in place of the system's.
std::optional<std::string> trusted_certificates_file();

}  // namespace talvoran::installation
