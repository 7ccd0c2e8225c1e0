/*
 * Builds the setting for tests that talk to the drug agency: a database holding one doctor in
 * production mode, with stored passwords and certificates, and a loopback TLS peer that plays the
 * agency. The constructor makes the peer's authority trusted, points the production address at the
 * peer and gives it an accepting answer, so a derived test only has to add a prescription and send
 * it. Commands are called by name and their effect is read back from the recepty row. A test
 * changes the agency's behaviour by calling peer.answer before the next command.
 */
#pragma once

#include <string>

#include "db/parameters.h"
#include "db/stored_secrets.h"
#include "features/drug_agency/signature_check.h"
#include "support/command_test.h"
#include "support/test_certificates.h"
#include "support/web_peer.h"

namespace talvoran::test {

inline constexpr std::string_view accepted_answer =
    "<soapenv:Envelope><soapenv:Body><er:ZalozeniPredpisuOdpoved><er:Doklad><er:ID_Dokladu>AB12CD34EF56"
    "</er:ID_Dokladu></er:Doklad></er:ZalozeniPredpisuOdpoved></soapenv:Body></soapenv:Envelope>";

/// A practice whose doctor works in production against a loopback agency that demands the client certificate.
class AgencyTest : public CommandTest {
protected:
    // The members below are initialised before this body runs, so the certificates and the peer
    // exist when their PEM text and address are needed here.
    AgencyTest() {
        sandbox.set_variable("SSL_CERT_FILE",
                             sandbox.write("authorities.pem", servers.own().certificate_pem()).string());
        // Comes before add_doctor, which passes three passwords through protect_secret.
        ensure_secret_key(db);
        set_parameter(db, "sukl_erecept_url_provoz", address_of(peer), "TEXT", "");
        set_parameter(db, "sukl_namespace", "urn:zkouska", "TEXT", "");
        doctor = add_doctor("lekar", "Provoz", client);
        peer.answer(200, std::string(accepted_answer));
    }

    static std::string address_of(const WebPeer& web_peer) {
        std::string url = web_peer.url("/");
        url.pop_back();
        return url;
    }

    // Only the name, the mode and the client certificate vary. The signing certificate and the
    // three passwords are the same for each doctor added.
    std::int64_t add_doctor(const std::string& username, const std::string& mode, const Issued& ssl) const {
        return db.insert("uzivatele", {{"username", username},
                                       {"password_hash", "x"},
                                       {"cele_jmeno", "MUDr. Jana Nováková"},
                                       {"pracoviste_id", 1},
                                       {"erp_rezim", mode},
                                       {"erp_kod_lekare", "D123"},
                                       {"erp_kod_pracoviste", "P456"},
                                       {"erp_heslo_uctu", protect_secret(db, account_password, 255)},
                                       {"erp_nazev_ca", "podpis.pfx"},
                                       {"erp_cert_ca_data", signer.pkcs12_base64(ca_password, true)},
                                       {"erp_heslo_ca", protect_secret(db, ca_password, 255)},
                                       {"erp_nazev_ssl", "klient.pfx"},
                                       {"erp_cert_ssl_data", ssl.pkcs12_base64(ssl_password)},
                                       {"erp_heslo_ssl", protect_secret(db, ssl_password, 255)}});
    }

    // Returns the id of the recepty row, not of the patient. Patient, prescription and item are
    // inserted in that order because the later rows carry the earlier ids.
    std::int64_t add_prescription(const std::string& birth_date = "1978-01-21") const {
        const auto patient = add_patient("Nováková", "785121/1234",
                                         {{"jmeno", "Eva"},
                                          {"datum_narozeni", birth_date},
                                          {"ulice", "Dlouhá 12/3"},
                                          {"obec", "Brno"},
                                          {"psc", "602 00"}});
        const auto id = db.insert("recepty", {{"pacient_id", patient}, {"datum_vystaveni", "2026-01-10"}});
        db.insert("recept_polozky", {{"recept_id", id},
                                     {"pacient_id", patient},
                                     {"kod_sukl", "12345"},
                                     {"nazev", "Paralen 500 & více"},
                                     {"davkovani_ds", "D.S. 1-0-1"},
                                     {"mnozstvi", "2"}});
        return id;
    }

    json send(std::int64_t id, std::string_view actor = "lekar") {
        return call("send_prescription_to_sukl", {{"prescriptionId", id}, {"actorUsername", actor}});
    }
    std::string send_error(std::int64_t id, std::string_view actor = "lekar") {
        return error_of("send_prescription_to_sukl", {{"prescriptionId", id}, {"actorUsername", actor}});
    }
    // NULL columns become empty strings, so an unsent prescription reads as two empty values and a
    // 0. The id must exist, because the first row is taken without a check.
    std::string stored_state(std::int64_t id) const {
        return rows(fmt::format("SELECT COALESCE(id_sukl, ''), COALESCE(stav_sukl, ''), "
                                "sukl_odeslano_at IS NOT NULL FROM recepty WHERE id = {}",
                                id))
            .front();
    }

    // The three passwords differ, so using one in place of another cannot go unnoticed.
    const std::string account_password = "heslo-účtu-7";
    const std::string ca_password = "heslo-podpisu-8";
    const std::string ssl_password = "heslo-spojení-9";
    // The order of declaration matters from here to peer: the authorities issue the certificates,
    // and the peer takes their PEM text in its constructor.
    const Authority servers{"Testovací autorita serverů"};
    const Authority doctors{"Testovací autorita lékařů"};
    const Issued server_certificate = servers.server();
    const Issued client = doctors.client("MUDr. Jana Nováková");
    const Issued signer = doctors.client("MUDr. Jana Nováková, podpis", {}, test::KeyKind::rsa);
    // The first two values are the peer's own certificate and key; the third is the authority that
    // client certificates are checked against.
    WebPeer peer{WebPeer::Tls{server_certificate.certificate_pem(), server_certificate.key_pem(),
                              doctors.own().certificate_pem()}};
    std::int64_t doctor = 0;
};

}  // namespace talvoran::test
