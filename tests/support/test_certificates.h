#pragma once

#include <memory>
#include <string>
#include <string_view>

struct evp_pkey_st;
struct x509_st;

namespace talvoran::test {

/// A key and a certificate made for one test; nothing here comes from outside.
class Issued {
public:
    std::string certificate_pem() const;
    std::string key_pem() const;
    /// The PKCS#12 file as a doctor would paste it. `legacy` encrypts it with RC2, as older tools did.
    std::string pkcs12_base64(const std::string& password, bool legacy = false) const;

    x509_st* certificate() const { return certificate_.get(); }
    evp_pkey_st* key() const { return key_.get(); }

private:
    friend class Authority;
    std::shared_ptr<x509_st> certificate_;
    std::shared_ptr<evp_pkey_st> key_;
};

struct Validity {
    /// ASN.1 times such as "20250101120000Z".
    std::string from = "20200101120000Z";
    std::string to = "20991231120000Z";
};

/// RSA where a service demands it; EC is quicker to make.
enum class KeyKind { ec, rsa };

/// A certificate authority of its own.
class Authority {
public:
    explicit Authority(std::string_view name);

    /// A server of 127.0.0.1, unless `host` names another.
    Issued server(std::string_view host = "IP:127.0.0.1") const;
    Issued client(std::string_view name, const Validity& validity = {}, KeyKind kind = KeyKind::ec) const;
    const Issued& own() const { return own_; }

private:
    Issued issue(std::string_view name, const Validity& validity, std::string_view extra_extension,
                 KeyKind kind = KeyKind::ec) const;

    Issued own_;
};

}  // namespace talvoran::test
