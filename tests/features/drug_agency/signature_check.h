#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "support/sandbox.h"

namespace talvoran::test {

/// 0 when `xmlsec1` verifies the signed document by the certificate inside it, issued by `authority_pem`.
inline int verify_with_xmlsec(const Sandbox& sandbox, std::string_view document, const std::string& authority_pem) {
    const auto file = sandbox.write("payload.xml", document);
    const auto authority = sandbox.write("authority.pem", authority_pem);
    const std::string command = "xmlsec1 --verify --enabled-key-data x509 --trusted-pem '" + authority.string() +
                                "' '" + file.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str());
}

/// The signed payload, cut out of the envelope that carried it.
inline std::string payload_of(std::string_view body) {
    const auto start = body.find("<soap:Body>") + std::string_view("<soap:Body>").size();
    return std::string(body.substr(start, body.rfind("</soap:Body>") - start));
}

}  // namespace talvoran::test
