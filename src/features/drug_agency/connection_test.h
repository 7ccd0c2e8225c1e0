#pragma once

#include <cstdint>
#include <string>

#include "commands/call.h"
#include "net/certificate_check.h"
#include "records/record.h"

namespace talvoran::drug_agency {

struct SuklConnectionDiagnostics {
    bool overall_ok = false;
    std::string erp_mode;
    std::string endpoint_url;
    std::string workplace_code;
    std::string doctor_uuid;
    std::string region_code;
    bool account_password_set = false;
    CertificateCheck ca_cert;
    CertificateCheck ssl_cert;
    std::string soap_ping_preview;
    std::string summary_message;

    void describe(Fields& f);
};

/// Checks one doctor's settings and, when they are complete, pings the e-prescription service twice. Writes nothing.
SuklConnectionDiagnostics test_user_sukl_connection(Call& call, std::int64_t user_id);

}  // namespace talvoran::drug_agency
