#pragma once

#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

// Digests are raw bytes; `encode_hex` makes them readable.
namespace talvoran {

/// SHA-256 of data that arrives in pieces.
class Sha256 {
public:
    Sha256();
    void add(std::string_view bytes);
    std::string finish();

private:
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> context_;
};

std::string sha256(std::string_view bytes);
std::string sha1(std::string_view bytes);
std::string hmac_sha256(std::string_view key, std::string_view message);

}  // namespace talvoran
