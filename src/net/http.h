#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/certificate.h"

namespace talvoran {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    /// Each as "Name: value".
    std::vector<std::string> headers;
    std::optional<std::string> body;
    /// With one, only HTTPS is spoken.
    std::optional<Certificate> client_certificate;
    std::chrono::seconds time_limit{30};
    bool follow_redirects = false;
};

struct HttpResponse {
    long status = 0;
    std::string body;

    bool succeeded() const { return status >= 200 && status < 300; }
};

/// Any answer is a response, whatever its status. No answer is a `Failure` with the transport's text.
HttpResponse http_send(const HttpRequest& request);

/// Gets JSON with the certificate when there is one, and then without it.
std::string fetch_https_with_cert(const std::string& url, std::string_view pkcs12_base64, const std::string& password);

}  // namespace talvoran
