#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"

struct evp_pkey_st;
struct x509_st;

namespace talvoran {

/// An opened PKCS#12 file. The key never leaves memory.
class Certificate {
public:
    /// Fails with the reason: damaged data, a wrong password, no certificate inside.
    static Certificate open(std::string_view pkcs12_base64, const std::string& password);

    std::string common_name() const;
    std::string issuer_common_name() const;
    /// Local dates.
    Date valid_from() const;
    Date valid_to() const;
    bool is_valid_now() const;
    bool has_private_key() const { return key_ != nullptr; }

    /// The certificate followed by those of its authorities.
    std::string chain_pem() const;
    std::string private_key_pem() const;

    x509_st* x509() const { return chain_.front().get(); }
    evp_pkey_st* private_key() const { return key_.get(); }

private:
    Certificate() = default;

    std::vector<std::shared_ptr<x509_st>> chain_;
    std::shared_ptr<evp_pkey_st> key_;
};

/// The state of a certificate as the services' communication logs show it.
std::string inspect_pfx_certificate(std::string_view pkcs12_base64, const std::string& password);

}  // namespace talvoran
