#include <gmock/gmock.h>

#include <chrono>

#include "core/failure.h"
#include "net/http.h"
#include "support/sandbox.h"
#include "support/test_certificates.h"
#include "support/web_peer.h"

namespace talvoran::test {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

constexpr std::string_view doctor = "MUDr. Jana Nováková";
constexpr std::string_view default_reason = "server neodpověděl nebo vyžaduje platný SÚKL SSL certifikát lékaře";

class Https : public testing::Test {
protected:
    Https() {
        sandbox.set_variable("SSL_CERT_FILE",
                             sandbox.write("authorities.pem", servers.own().certificate_pem()).string());
    }

    WebPeer::Tls tls(bool demands_certificate, const Issued& certificate) const {
        WebPeer::Tls settings{certificate.certificate_pem(), certificate.key_pem()};
        if (demands_certificate) settings.client_authority_pem = doctors.own().certificate_pem();
        return settings;
    }
    WebPeer::Tls tls(bool demands_certificate) const { return tls(demands_certificate, servers.server()); }

    std::string failure_fetching(const std::string& url, std::string_view certificate = "",
                                 const std::string& password = "") {
        return failure_of([&] { fetch_https_with_cert(url, certificate, password); }).value_or("no failure");
    }

    Sandbox sandbox;
    const Authority servers{"Testovací autorita serverů"};
    const Authority doctors{"Testovací autorita lékařů"};
    const Issued doctors_certificate = doctors.client(doctor);
};

TEST_F(Https, ShowsTheDoctorsCertificateWhereTheServerDemandsIt) {
    WebPeer peer(tls(true));
    peer.answer(200, "\xEF\xBB\xBF  {\"vakciny\":[]}\r\n", "Content-Type: application/json\r\n");
    for (const bool legacy : {false, true}) {
        EXPECT_EQ(fetch_https_with_cert(peer.url("/api/vakciny?kod=1"),
                                        doctors_certificate.pkcs12_base64("heslo lékaře", legacy), "heslo lékaře"),
                  "{\"vakciny\":[]}");
    }
    ASSERT_EQ(peer.requests().size(), 2u);
    for (const auto& request : peer.requests()) {
        EXPECT_EQ(request.client_name, doctor);
        EXPECT_THAT(request.head, StartsWith("GET /api/vakciny?kod=1 HTTP/1.1\r\n"));
        EXPECT_THAT(request.head, HasSubstr("\r\nAccept: application/json\r\n"));
    }

    // Without the certificate the same server refuses, and the error names the address.
    EXPECT_THAT(failure_fetching(peer.url()),
                StartsWith(fmt::format("Nepodařilo se stáhnout data z {} (", peer.url())));
    const Authority stranger("Cizí autorita");
    EXPECT_THAT(failure_fetching(peer.url(), stranger.client(doctor).pkcs12_base64("x"), "x"),
                StartsWith("Nepodařilo se stáhnout data z "));
    EXPECT_EQ(peer.requests().size(), 2u);
    EXPECT_GE(peer.handshakes_refused(), 3);
}

TEST_F(Https, TriesOnceMoreWithoutACertificateThatCannotBeOpened) {
    WebPeer peer(tls(false));
    peer.answer(200, "[1,2]");
    EXPECT_EQ(fetch_https_with_cert(peer.url(), doctors_certificate.pkcs12_base64("správné"), "špatné"), "[1,2]");
    EXPECT_EQ(fetch_https_with_cert(peer.url(), "", ""), "[1,2]");
    EXPECT_EQ(fetch_https_with_cert(peer.url(), "tohle není certifikát", ""), "[1,2]");
    ASSERT_EQ(peer.requests().size(), 3u);
    for (const auto& request : peer.requests()) EXPECT_THAT(request.client_name, IsEmpty());
}

TEST_F(Https, ReportsWhatTheLastAttemptFound) {
    WebPeer peer(tls(false));
    const std::string url = peer.url("/data");
    peer.answer(500, "{\"error\":1}");
    EXPECT_EQ(failure_fetching(url, doctors_certificate.pkcs12_base64("p"), "p"),
              fmt::format("Nepodařilo se stáhnout data z {} (HTTP 500)", url));
    EXPECT_EQ(peer.requests().size(), 2u);  // with the certificate, then without

    for (const char* blank : {"", " \r\n", "\xEF\xBB\xBF\xEF\xBB\xBF \n"}) {
        peer.answer(200, blank);
        EXPECT_EQ(failure_fetching(url), fmt::format("Nepodařilo se stáhnout data z {} ({})", url, default_reason));
    }

    // An address from a codebook manifest cannot read the computer's own files.
    EXPECT_THAT(failure_fetching("file:///etc/hostname"),
                StartsWith("Nepodařilo se stáhnout data z file:///etc/hostname ("));
}

TEST_F(Https, RefusesServersThatItCannotVerify) {
    const Authority stranger("Cizí autorita");
    WebPeer unknown_authority(tls(false, stranger.server()));
    WebPeer other_host(tls(false, servers.server("DNS:jiny.server.invalid")));
    for (const WebPeer* peer : {&unknown_authority, &other_host}) {
        EXPECT_THAT(failure_fetching(peer->url(), doctors_certificate.pkcs12_base64("p"), "p"),
                    StartsWith("Nepodařilo se stáhnout data z "));
        EXPECT_THAT(peer->requests(), IsEmpty());
    }

    // The system's own authorities know nothing of the test's.
    WebPeer trusted(tls(false));
    sandbox.set_variable("SSL_CERT_FILE", std::nullopt);
    EXPECT_THAT(failure_fetching(trusted.url()), StartsWith("Nepodařilo se stáhnout data z "));
    EXPECT_THAT(trusted.requests(), IsEmpty());
}

TEST_F(Https, GivesUpAtTheTimeLimit) {
    WebPeer silent(tls(false));
    silent.answer([](const WebPeer::Request&) { return std::string(); });
    const auto start = std::chrono::steady_clock::now();
    const auto failure = failure_of([&] { http_send({.url = silent.url(), .time_limit = std::chrono::seconds(1)}); });
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_THAT(failure.value_or(""), HasSubstr("timed out"));
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST_F(Https, SendsRequestsWithTheirBodyAndHeaders) {
    WebPeer peer(tls(false));
    peer.answer([](const WebPeer::Request& request) { return http_answer(201, request.head.substr(0, 4)); });
    const HttpResponse response = http_send({.method = "POST",
                                             .url = peer.url("/zapis"),
                                             .headers = {"Content-Type: application/json"},
                                             .body = std::string("{}")});
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, "POST");
    EXPECT_THAT(peer.requests().at(0).head, HasSubstr("Content-Type: application/json\r\n"));
    EXPECT_THAT(failure_of([&] { http_send({.url = peer.url(), .headers = {"X: a\r\nY: b"}}); }).value_or(""),
                HasSubstr("konec řádku"));
}

}  // namespace
}  // namespace talvoran::test
