/*
 * Sends one HTTP request over a fresh `Transfer` and collects the answer's body in memory, up to a
 * limit. `http_send` fails only when the exchange itself does and leaves the status to its caller.
 * `fetch_https_with_cert` is such a caller: it demands a 2xx status and a non-empty text, and
 * makes at most two attempts.
 */
#include "net/http.h"

#include "core/text.h"
#include "net/transfer.h"

namespace talvoran {
namespace {

constexpr std::size_t max_response_size = 256 << 20;

std::size_t append_to_body(char* data, std::size_t, std::size_t size, void* target) {
    auto& body = *static_cast<std::string*>(target);
    // Returning fewer bytes than were given makes libcurl stop with a write error, so an answer
    // past 268,435,456 bytes fails instead of being cut short.
    if (body.size() + size > max_response_size) return 0;
    body.append(data, size);
    return size;
}

void set_pem(Transfer& transfer, CURLoption option, std::string pem) {
    // The text dies with this call, so libcurl must take its own copy.
    curl_blob blob{pem.data(), pem.size(), CURL_BLOB_COPY};
    transfer.set(option, &blob);
}

// libcurl does not copy the list: the caller must keep it until the transfer is over.
Owned<curl_slist, curl_slist_free_all> header_list(const std::vector<std::string>& headers) {
    // The services do not all answer "100 Continue".
    Owned<curl_slist, curl_slist_free_all> list(curl_slist_append(nullptr, "Expect:"));
    for (const std::string& header : headers) {
        // A line break would end this header and start another.
        if (header.find_first_of("\r\n") != std::string::npos) fail("hlavička požadavku obsahuje konec řádku");
        curl_slist_append(list.get(), header.c_str());
    }
    return list;
}

}  // namespace

HttpResponse http_send(const HttpRequest& request) {
    HttpResponse response;
    const auto headers = header_list(request.headers);
    Transfer transfer(request.url, request.client_certificate ? "https" : "http,https");
    transfer.set(CURLOPT_HTTPHEADER, headers.get());
    transfer.set(CURLOPT_TIMEOUT, static_cast<long>(request.time_limit.count()));
    transfer.set(CURLOPT_FOLLOWLOCATION, static_cast<long>(request.follow_redirects));
    transfer.set(CURLOPT_WRITEFUNCTION, append_to_body);
    transfer.set(CURLOPT_WRITEDATA, &response.body);
    // This changes only the method's name; the body options below are what make libcurl send a
    // body.
    transfer.set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.body) {
        // The explicit size lets the body hold NUL bytes. The data is not copied, so `request`
        // must outlive the transfer.
        transfer.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        transfer.set(CURLOPT_POSTFIELDS, request.body->data());
    }
    if (request.client_certificate) {
        set_pem(transfer, CURLOPT_SSLCERT_BLOB, request.client_certificate->chain_pem());
        set_pem(transfer, CURLOPT_SSLKEY_BLOB, request.client_certificate->private_key_pem());
    }
    transfer.perform();
    response.status = transfer.status();
    return response;
}

std::string fetch_https_with_cert(const std::string& url, std::string_view pkcs12_base64, const std::string& password) {
    const auto fetch = [&](std::optional<Certificate> certificate) {
        const HttpResponse response = http_send({.url = url,
                                                 .headers = {"Accept: application/json"},
                                                 .client_certificate = std::move(certificate),
                                                 .follow_redirects = true});
        if (!response.succeeded()) fail("HTTP {}", response.status);
        std::string text = bytes_to_text_lossy(trim_view(without_byte_order_marks(response.body)));
        if (text.empty()) fail("server neodpověděl nebo vyžaduje platný SÚKL SSL certifikát lékaře");
        return text;
    };
    std::string text;
    // Any failure of the first attempt, be it in opening the certificate or a 403, is dropped and
    // leads to the attempt without a certificate. Only the second one's cause is reported.
    if (!pkcs12_base64.empty() && !failure_of([&] { text = fetch(Certificate::open(pkcs12_base64, password)); })) {
        return text;
    }
    if (const auto cause = failure_of([&] { text = fetch(std::nullopt); })) {
        fail("Nepodařilo se stáhnout data z {} ({})", url, *cause);
    }
    return text;
}

}  // namespace talvoran
