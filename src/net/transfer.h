#pragma once

#include <cstdint>

#include <curl/curl.h>

#include <string>

#include "core/failure.h"
#include "net/openssl.h"

namespace talvoran {

/// One libcurl handle, for this folder's use. The server is always verified; nothing turns that off.
/// How many exchanges with an outside service this thread has begun: a refusal after one knows that a request may
/// have gone out.
std::uint64_t exchanges_begun_on_this_thread();

class Transfer {
public:
    /// `protocols` lists the schemes that the address and its redirects may use, such as "http,https".
    Transfer(const std::string& url, const char* protocols);
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    template <class Value>
    void set(CURLoption option, Value value) {
        check(curl_easy_setopt(handle_.get(), option, value));
    }

    /// Fails with libcurl's description.
    void perform();
    long status() const;

private:
    void check(CURLcode code) const;

    Owned<CURL, curl_easy_cleanup> handle_;
    char error_[CURL_ERROR_SIZE] = {};
    /// A host of the reserved domain "invalid", which no name server may give an address for.
    std::string invalid_host_;
};

}  // namespace talvoran
