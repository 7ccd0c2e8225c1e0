/*
 * Measures what signing adds to sending a prescription, by timing two lambdas against the same
 * local TLS peer and comparing their medians over 30 rounds. The full exchange starts from the
 * stored settings in each round, while the bare post reuses a message and a client certificate
 * prepared before the timing. Both report an unsuccessful answer through fail, so a refused
 * request is not counted as a quick one. Exit code 0 means the signed median stayed under 100 ms,
 * 1 that it did not, and 2 that an exception ended the run.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/failure.h"
#include "features/drug_agency/soap_exchange.h"
#include "figure.h"
#include "net/http.h"
#include "support/sandbox.h"
#include "support/test_certificates.h"
#include "support/web_peer.h"

using namespace talvoran;

namespace {

using Clock = std::chrono::steady_clock;

// Sorts the run times and takes the element at size / 2. With 30 runs that is index 15, the
// sixteenth fastest, so an even count gives the upper of the two middle values and not their mean.
// At least one run is needed, because an empty vector has no such element.
template <class Work>
double median_ms(int runs, Work&& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto started = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/// A creation request of the agency's size: a header, a patient and three medicines.
std::string typical_request() {
    std::string items;
    // The counter goes into the code, the name and the source id, so the three medicines differ: i
    // = 2 gives the code 0022345 and the name "Přípravek 2".
    for (int i = 1; i <= 3; ++i) {
        items += fmt::format(
            "<er:PLP><er:Mnozstvi>1</er:Mnozstvi><er:Navod>1-0-1 po jídle</er:Navod><er:Uhrada>ZAKLADNI</er:Uhrada>"
            "<er:HVLPReg><er:Kod>00{}2345</er:Kod><er:Nazev>Přípravek {}</er:Nazev><er:Forma>TBL NOB</er:Forma>"
            "</er:HVLPReg><er:ID_LP_Zdroj>{}</er:ID_LP_Zdroj></er:PLP>\n",
            i, i, i);
    }
    // The medicines are joined in between two raw literals, inside er:Doklad and after the
    // patient. The ds:Signature element is empty in this template.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" xmlns:er="urn:zkouska/erp/201704" xmlns:ds="http://www.w3.org/2000/09/xmldsig#">
  <soapenv:Header/>
  <soapenv:Body>
    <er:ZalozeniPredpisuDotaz>
      <er:Doklad>
        <er:Pacient><er:Totoznost><er:Jmeno><er:Prijmeni>Nováková</er:Prijmeni><er:Jmena>Eva</er:Jmena></er:Jmeno>
        <er:DatumNarozeni>1978-01-21</er:DatumNarozeni></er:Totoznost><er:CP>7851211234</er:CP></er:Pacient>
)" + items +
           R"(      </er:Doklad>
      <er:Zprava><er:ID_Zpravy>x</er:ID_Zpravy><er:Verze>202501A</er:Verze></er:Zprava>
      <ds:Signature/>
    </er:ZalozeniPredpisuDotaz>
  </soapenv:Body>
</soapenv:Envelope>)";
}

}  // namespace

// Signing a prescription and sending it with the doctor's client certificate to a loopback peer, against the same
// post without the signature. Both open a new TLS connection each time, as every exchange does.
int main() {
    try {
        test::Sandbox sandbox;
        const test::Authority servers("Autorita serverů");
        const test::Authority doctors("Autorita lékařů");
        // OpenSSL takes its default authorities from SSL_CERT_FILE. The variable is set before the
        // first connection, so that the client side can accept the certificate issued for the peer
        // below.
        sandbox.set_variable("SSL_CERT_FILE",
                             sandbox.write("authorities.pem", servers.own().certificate_pem()).string());
        const test::Issued server = servers.server();
        // Two authorities are at work here: the peer's own certificate comes from one, and it is
        // handed the certificate of the other, which issues the doctor's client certificate.
        test::WebPeer peer(
            test::WebPeer::Tls{server.certificate_pem(), server.key_pem(), doctors.own().certificate_pem()});
        peer.answer(200, "<er:Odpoved><er:ID_Dokladu>AB12CD34EF56</er:ID_Dokladu></er:Odpoved>");

        drug_agency::ErpUserSettings settings;
        settings.erp_mode = "Provoz";
        settings.erp_doctor_code = "D123";
        settings.erp_account_pass = "heslo";
        settings.erp_ssl_pass = "klient";
        // Two separate PKCS#12 bundles are made, one for the connection and one, with an RSA key,
        // for the signature. Each password set above must equal the one its bundle is made with,
        // "klient" and "podpis".
        settings.erp_ssl_b64 = doctors.client("MUDr. Eva Malá").pkcs12_base64("klient");
        settings.erp_ca_pass = "podpis";
        settings.erp_ca_b64 =
            doctors.client("MUDr. Eva Malá, podpis", {}, test::KeyKind::rsa).pkcs12_base64("podpis", true);
        const std::string request = typical_request();
        const std::string url = peer.url("/");

        // The settings are passed with both bundles still encoded, so the cost of opening them
        // falls inside every measured round.
        const auto exchange = [&] {
            const auto result = drug_agency::run_sukl_soap_exchange(settings, url, "ZalozitPredpis", request);
            if (!result.accepted()) fail("{}: {}", result.status, result.message);
        };
        // Opened once, outside the lambda, so that the bare post does not pay for it. The message
        // body below is prepared early for the same reason.
        const Certificate client = Certificate::open(settings.erp_ssl_b64, settings.erp_ssl_pass);
        const std::string plain = drug_agency::plain_soap_message(request);
        const auto bare = [&] {
            const HttpResponse response = http_send({.method = "POST",
                                                     .url = url,
                                                     .headers = {"Content-Type: text/xml; charset=utf-8"},
                                                     .body = plain,
                                                     .client_certificate = client});
            if (!response.succeeded()) fail("HTTP {}", response.status);
        };
        // One unmeasured call of each keeps the costs of first use out of the medians, and a
        // mistake in the setup shows before the 60 timed rounds begin.
        exchange();
        bare();
        const double signed_ms = median_ms(30, exchange);
        const double bare_ms = median_ms(30, bare);
        std::printf("opening both certificates, signing and sending: %.1f ms (limit 100 ms)\n", signed_ms);
        std::printf("the same post, already open and unsigned:      %.1f ms\n", bare_ms);
        std::printf("ratio: %.2f\n", signed_ms / bare_ms);
        bench::print_figure({.name = "Signing a prescription and sending it, against the same post unsigned",
                             .measured = signed_ms,
                             .unit = "ms",
                             .bare = bare_ms,
                             .aim = "< 100"});
        return signed_ms < 100 ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 2;
    }
}
