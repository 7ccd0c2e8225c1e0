#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net/certificate.h"

namespace talvoran {

/// An attribute whose values name elements, so that a reference "#value" finds them.
struct XmlIdAttribute {
    std::string name;
    /// Empty for an attribute without a namespace.
    std::string namespace_uri;
};

/// Fills in the document's `ds:Signature` template: the digests of its references and its signature value, with
/// the private key of `certificate`. The templates say which canonicalisation, transforms and algorithms apply.
/// The result is written without an XML declaration. Fails with the reason.
std::string sign_xml_templates(std::string_view xml, const Certificate& certificate,
                               const std::vector<XmlIdAttribute>& id_attributes = {});

/// RSASSA-PKCS1-v1_5 with SHA-256 of `data`, as raw bytes.
std::string rsa_sha256_signature(const Certificate& certificate, std::string_view data);

/// The certificate alone, in DER form.
std::string certificate_der(const Certificate& certificate);

}  // namespace talvoran
