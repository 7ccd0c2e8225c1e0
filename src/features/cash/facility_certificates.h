#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "net/certificate_check.h"
#include "records/record.h"

namespace talvoran::cash {

/// One of the tax office's public test certificates, as the workplace screen fills it in.
struct EetPlaygroundCertificate {
    std::string dic_poplatnika;
    std::string cert_name;
    std::string cert_base64;
    std::string cert_password;
    std::string subject;
    std::string valid_from;
    std::string valid_to;
    std::string message;

    void describe(Fields& f) {
        f.field("dicPoplatnika", dic_poplatnika);
        f.field("certName", cert_name);
        f.field("certBase64", cert_base64);
        f.field("certPassword", cert_password);
        f.field("subject", subject);
        f.field("validFrom", valid_from);
        f.field("validTo", valid_to);
        f.field("message", message);
    }
};

/// Checks what the screen just loaded, completed by what the workplace has stored.
CertificateCheck verify_facility_eet_certificate(Call& call, std::int64_t facility_id,
                                                 std::optional<std::string> cert_base64,
                                                 std::optional<std::string> cert_password,
                                                 std::optional<std::string> cert_name);

EetPlaygroundCertificate generate_facility_eet_playground_certificate(Call& call, std::optional<std::string> dic);

}  // namespace talvoran::cash
