/*
 * Wraps a libcurl handle. The constructor sets the limits that all exchanges share, callers add
 * their own options with `set`, then `perform` runs the exchange and `status` tells the answer's
 * code. The results of setting and performing pass through `check`, which turns an error into a
 * `Failure`.
 */
#include "net/transfer.h"

#include "core/text.h"
#include "platform/installation_settings.h"

namespace talvoran {
namespace {

constexpr long stall_seconds = 60;

CURL* new_handle() {
    prepare_openssl();
    // A static is initialised once even when several threads come here together, and here only
    // after OpenSSL's providers are loaded.
    [[maybe_unused]] static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    return curl_easy_init();
}

/// The address's host when it lies in the domain "invalid", else nothing.
std::string invalid_host_of(const std::string& url) {
    const Owned<CURLU, curl_url_cleanup> parsed(curl_url());
    char* host = nullptr;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_DEFAULT_SCHEME) != CURLUE_OK ||
        curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return {};
    std::string name = ascii_lower(host);
    curl_free(host);
    if (name.ends_with('.')) name.pop_back();
    // Whole labels are compared: "Shop.INVALID." gives "shop.invalid", while "notinvalid" gives
    // nothing.
    return name == "invalid" || name.ends_with(".invalid") ? name : std::string();
}

thread_local std::uint64_t exchanges_begun = 0;

}  // namespace

std::uint64_t exchanges_begun_on_this_thread() {
    return exchanges_begun;
}

Transfer::Transfer(const std::string& url, const char* protocols) : handle_(new_handle()) {
    set(CURLOPT_ERRORBUFFER, error_);
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, protocols);
    set(CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    set(CURLOPT_MAXREDIRS, 10L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, stall_seconds);
    if (const auto authorities = installation::trusted_certificates_file()) set(CURLOPT_CAINFO, authorities->c_str());
    invalid_host_ = invalid_host_of(url);
}

void Transfer::perform() {
    // The name server is not asked: an offline computer would wait for it as long as it lets one wait.
    if (!invalid_host_.empty()) throw Failure("Could not resolve host: " + invalid_host_);
    // Counted before the attempt, so one that fails counts too, while a refused "invalid" host
    // does not.
    ++exchanges_begun;
    check(curl_easy_perform(handle_.get()));
}

long Transfer::status() const {
    long code = 0;
    // The code stays 0 when no answer came.
    curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &code);
    return code;
}

void Transfer::check(CURLcode code) const {
    // libcurl does not fill the buffer for every error; its general text for the code then stands
    // in.
    if (code != CURLE_OK) throw Failure(error_[0] != '\0' ? error_ : curl_easy_strerror(code));
}

}  // namespace talvoran
