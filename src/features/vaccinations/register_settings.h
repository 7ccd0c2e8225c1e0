#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/db.h"

namespace talvoran::vaccinations {

/// What every request to the vaccination register needs.
struct RegisterSettings {
    std::string mode;          // "Test" or "Provoz"
    std::string base_address;  // ends with "/api/v2/"
    std::string certificate;
    std::string password;
    std::string workplace_code;  // ICP, else ICZ
    std::string pcz;             // at least three digits
};

struct CertificateChoice {
    std::string mode;  // "Test" or "Provoz"
    std::string certificate;
    std::string password;
};

/// The codebook downloads' choice: as below, but a mode override that is not blank replaces the stored mode before
/// the certificate is fitted to it.
CertificateChoice select_sukl_client_certificate(const Db& db, const std::optional<std::string>& mode_override,
                                                 const std::optional<std::string>& acting_user);

/// The acting user's own mode and certificate, else those of another account of the practice. Never fails: what
/// cannot be read stays empty, and the transport refuses a missing certificate.
RegisterSettings resolve_isin_certificate_and_workplace(const Db& db, std::optional<std::int64_t> workplace,
                                                        const std::optional<std::string>& acting_user);

/// The register's address of one service, `path` joined to the base; a base that is not set is refused in Czech
/// here, before any connection is tried, naming the setting to fill in.
std::string register_address(const RegisterSettings& settings, std::string_view path);

/// Three digits at least, "000" without any.
std::string padded_pcz(std::string_view stored);

}  // namespace talvoran::vaccinations
