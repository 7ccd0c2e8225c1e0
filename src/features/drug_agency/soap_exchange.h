#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "features/drug_agency/erp_settings.h"
#include "net/certificate.h"

// One signed SOAP exchange with the drug agency, all in memory: keys and passwords never leave this process.
namespace talvoran::drug_agency {

struct SuklSoapResult {
    std::string status;
    std::string message;
    std::string response_xml;

    /// HTTP 2xx and no fault in the answer.
    bool accepted() const;
};

/// Never fails: every outcome is a status and a message. The request is signed when it holds "<ds:Signature".
SuklSoapResult run_sukl_soap_exchange(const ErpUserSettings& settings, const std::string& url,
                                      std::string_view soap_action, std::string_view request,
                                      std::chrono::seconds time_limit = std::chrono::seconds(45));

/// The payload of the request's body, blank text removed and its placeholder signature replaced by an enveloped one
/// of `signer`, in a bare envelope. Fails with the reason.
std::string signed_soap_message(std::string_view request, const Certificate& signer);
/// The payload in a bare envelope; a request without a body goes as it is.
std::string plain_soap_message(std::string_view request);

}  // namespace talvoran::drug_agency
