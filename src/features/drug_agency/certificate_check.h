#pragma once

#include <string>
#include <string_view>

#include "records/record.h"

// Whether a doctor's stored certificate opens with its stored password and is valid today.
namespace talvoran::drug_agency {

struct SuklCertificateInfo {
    bool present = false;
    std::string file_name;
    bool password_set = false;
    bool valid = false;
    bool expired = false;
    std::string subject;
    std::string issuer;
    std::string valid_from;
    std::string valid_to;
    std::string thumbprint;
    std::string status_message;

    void describe(Fields& f);
};

/// Never fails. A certificate that does not open is never valid; one outside its dates counts as expired.
SuklCertificateInfo check_pkcs12_certificate(std::string_view file_name, std::string_view base64,
                                             std::string_view password, std::string_view label);

}  // namespace talvoran::drug_agency
