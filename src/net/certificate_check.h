#pragma once

#include <string>

#include "records/record.h"

namespace talvoran {

/// Whether a stored certificate opens with its password and is valid today, told for the user.
struct CertificateCheck {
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

    void describe(Fields& f) {
        f.field("present", present);
        f.field("fileName", file_name);
        f.field("passwordSet", password_set);
        f.field("valid", valid);
        f.field("expired", expired);
        f.field("subject", subject);
        f.field("issuer", issuer);
        f.field("validFrom", valid_from);
        f.field("validTo", valid_to);
        f.field("thumbprint", thumbprint);
        f.field("statusMessage", status_message);
    }
};

/// Never fails: what is wrong is in the result. `label` names the certificate in its messages.
CertificateCheck check_pkcs12_certificate(const std::string& file_name, const std::string& pkcs12_base64,
                                          const std::string& password, const std::string& label);

}  // namespace talvoran
