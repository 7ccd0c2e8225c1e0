/*
 * Drives whole sends through the workstation's command against a TLS test peer that plays the
 * agency, and compares three things: the reply, the stored row and the requests the peer received.
 * A test adds a prescription, programs the peer's answer if the fixture's accepting one will not
 * do, and then sends. The request count tells whether a refusal came before or after the exchange.
 * Fixture state such as the doctor's row and the endpoint parameter carries over between the steps
 * of one test, so the order of steps matters.
 */
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "features/drug_agency/agency_fixture.h"
#include "support/timing.h"

namespace talvoran::test {
namespace {

using PrescriptionSendTest = AgencyTest;

// No answer is programmed here, so the acceptance with AB12CD34EF56 is the fixture's. One send is
// followed through the reply, the log, the row and the wire.
TEST_F(PrescriptionSendTest, StoresTheAgencysIdentifierAndASignedRequestInTheLog) {
    const auto id = add_prescription();
    const json reply = send(id);
    EXPECT_THAT(
        reply,
        Has({{"id", id}, {"idSukl", "AB12CD34EF56"}, {"barcodeSukl", "AB12CD34EF56"}, {"statusSukl", "VYSTAVEN"}}));
    const std::string log = reply["suklCommunicationLog"];
    EXPECT_THAT(log, StartsWith("=== ["));
    EXPECT_THAT(log, HasSubstr("ZALOŽENÍ DOKLADU V CÚER (eRecept 202501A) SÚKL (Režim: Provoz, Endpoint: " +
                               address_of(peer) + "/, SOAPAction: \"ZalozitPredpis\") ===\n"));
    EXPECT_THAT(log, HasSubstr("Stav komunikace: HTTP_200 (Odpověď ze serveru SÚKL CÚER (HTTP 200))\n"));
    EXPECT_THAT(log, HasSubstr("Podpisový certifikát (CA): podpis.pfx (PLATNÝ)\n"));
    EXPECT_THAT(log, HasSubstr("<er:Kod>0012345</er:Kod>"));
    // The log quotes the XML as it was built, so the ampersand in the medicine's name shows up
    // escaped.
    EXPECT_THAT(log, HasSubstr("<er:Nazev>Paralen 500 &amp; více</er:Nazev>"));
    EXPECT_THAT(log, HasSubstr("<er:Navod>1-0-1</er:Navod>"));
    EXPECT_THAT(log, HasSubstr("<er:DatumNarozeni>1978-01-21</er:DatumNarozeni>"));
    EXPECT_THAT(log, HasSubstr("<er:CisloPopisne>12</er:CisloPopisne>"));
    EXPECT_THAT(log, HasSubstr("<er:Pohlavi>F</er:Pohlavi>"));
    // Read back from the database, so the identifier must have been saved and not only returned.
    EXPECT_EQ(stored_state(id), "AB12CD34EF56|VYSTAVEN|1");

    // An assertion that ends the test, because front() on an empty list is undefined.
    ASSERT_EQ(peer.requests().size(), 1U);
    const auto request = peer.requests().front();
    EXPECT_EQ(request.client_name, "MUDr. Jana Nováková");
    EXPECT_THAT(request.body, HasSubstr("<er:Lekar>D123</er:Lekar>"));
    EXPECT_THAT(request.body, HasSubstr("<ds:SignatureValue>"));
    // The signature covers the payload as a document of its own, so the envelope has to be cut
    // away before xmlsec1 can verify it.
    EXPECT_EQ(verify_with_xmlsec(sandbox, payload_of(request.body), doctors.own().certificate_pem()), 0);

    // No secret in the reply, the log or the request.
    const std::string everything = reply.dump() + request.head + request.body;
    // The log is searched through reply.dump(), since it is one of the reply's fields.
    for (const auto& secret : {ca_password, ssl_password, account_password})
        EXPECT_THAT(everything, Not(HasSubstr(secret)));
    // The first send's identifier blocks a second one, and the refusal quotes it from the stored
    // row.
    EXPECT_EQ(send_error(id),
              "Tento předpis již má přidělené ID SÚKL: AB12CD34EF56. Před novým odesláním by musel "
              "být původní doklad nejprve zrušen.");
}

// Six failing sends of the same prescription, with the table compared before and after. The two
// cases that spoil the doctor's certificate come last, since nothing restores that row.
TEST_F(PrescriptionSendTest, ProductionStoresNothingThatTheAgencyDidNotAccept) {
    const auto id = add_prescription();
    // Queries afresh at each call and takes every column, so a change to any field of a
    // prescription would show.
    const auto prescriptions = [&] { return rows("SELECT * FROM recepty"); };
    const auto before = prescriptions();

    peer.answer(500, "<soap:Fault><faultstring>Neplatný podpis</faultstring></soap:Fault>");
    EXPECT_EQ(send_error(id),
              "SÚKL CÚER nepřijal doklad v režimu Provoz (HTTP_500): SÚKL CÚER vrátil zprávu: Neplatný podpis");
    // An error text outweighs both HTTP 200 and an identifier: X must not be stored.
    peer.answer(200,
                "<er:Odpoved><er:ID_Dokladu>X</er:ID_Dokladu><er:ChybaText>Chybný lékař</er:ChybaText></er:Odpoved>");
    EXPECT_THAT(send_error(id), HasSubstr("(HTTP_200): SÚKL CÚER vrátil zprávu: Chybný lékař"));
    // Neither identifier nor error text is still a refusal. With no words from the agency to
    // quote, the message falls back to the general HTTP 200 sentence.
    peer.answer(200, "<er:Odpoved/>");
    EXPECT_EQ(send_error(id),
              "SÚKL CÚER nepřijal doklad v režimu Provoz (HTTP_200): Odpověď ze serveru SÚKL CÚER (HTTP "
              "200)");

    const Authority strangers{"Cizí autorita"};
    const Issued stranger = strangers.server();
    // Only the server's certificate is foreign here; the doctors' authority is the usual one. The
    // peer is set to accept, so a send that got through would succeed and be noticed.
    WebPeer untrusted(WebPeer::Tls{stranger.certificate_pem(), stranger.key_pem(), doctors.own().certificate_pem()});
    untrusted.answer(200, std::string(accepted_answer));
    set_parameter(db, "sukl_erecept_url_provoz", address_of(untrusted), "TEXT", "");
    EXPECT_THAT(send_error(id), StartsWith("SÚKL CÚER nepřijal doklad v režimu Provoz (WEB_ERROR): "));
    // The connection breaks off in the TLS handshake, before any HTTP request is written.
    EXPECT_THAT(untrusted.requests(), IsEmpty());
    // Back to the fixture's peer, so that its request count would also reveal a send in the two
    // cases below.
    set_parameter(db, "sukl_erecept_url_provoz", address_of(peer), "TEXT", "");

    const Issued expired = doctors.client("MUDr. Jana Nováková", {"20200101120000Z", "20210101120000Z"});
    db.execute("UPDATE uzivatele SET erp_cert_ssl_data = ? WHERE id = ?", expired.pkcs12_base64(ssl_password), doctor);
    EXPECT_THAT(send_error(id), StartsWith("Nelze odeslat doklad v ostrém režimu 'Provoz': Certifikát je EXPIROVANÝ "
                                           "(platnost 01.01.2020 – 01.01.2021)."));
    // The expired certificate is still in the row, but its dates cannot be read until the
    // container is unlocked, so the password failure is reported instead.
    db.execute("UPDATE uzivatele SET erp_heslo_ssl = ? WHERE id = ?", protect_secret(db, "jiné", 255), doctor);
    EXPECT_THAT(send_error(id),
                StartsWith("Nelze odeslat doklad v ostrém režimu 'Provoz': Nelze odemknout certifikát: "));

    EXPECT_EQ(prescriptions(), before);
    // The 500, the 200 with an error text and the bare 200 reached this peer; the other three
    // attempts did not.
    EXPECT_EQ(peer.requests().size(), 3U);
}

// In this mode a failed connection still yields an issued document with a made-up identifier,
// while the log keeps the WEB_ERROR that really happened.
TEST_F(PrescriptionSendTest, TheTestModeAlwaysCompletesAndItsLogHoldsTheTrueStatus) {
    db.execute("UPDATE uzivatele SET erp_rezim = 'Test' WHERE id = ?", doctor);
    const auto id = add_prescription();
    const json reply = send(id);
    const std::string document_id = reply["idSukl"];
    EXPECT_EQ(document_id.size(), 12U);
    EXPECT_THAT(document_id, StartsWith("P"));
    EXPECT_EQ(reply["statusSukl"], "VYSTAVEN");
    const std::string log = reply["suklCommunicationLog"];
    // Names under .invalid never resolve, so the connection fails on any machine.
    EXPECT_THAT(log, HasSubstr("Endpoint: https://nenastaveno.invalid/"));
    EXPECT_THAT(log, HasSubstr("Stav komunikace: WEB_ERROR ("));
    EXPECT_THAT(log, HasSubstr("--- SOAP RESPONSE ---\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    // The answer written to the log must carry the same identifier as the reply.
    EXPECT_THAT(log, HasSubstr("<er:ID_Dokladu>" + document_id + "</er:ID_Dokladu>"));
    EXPECT_THAT(peer.requests(), IsEmpty());
}

// Five refusals, all before a connection; the one check at the end covers them together.
TEST_F(PrescriptionSendTest, RefusesWhatMustNotBeSent) {
    const auto empty = db.insert("recepty", {{"pacient_id", add_patient()}});
    EXPECT_EQ(send_error(empty), "Doklad neobsahuje žádné položky k odeslání do SÚKL.");
    EXPECT_EQ(send_error(987654), "Recept mezitím smazala jiná stanice; nic se neodeslalo.");

    const auto without_birth = add_prescription();
    // The birth date has two sources, so both are spoiled: the column is emptied and '12' is too
    // short to derive a date from.
    db.execute(
        "UPDATE pacienti p JOIN recepty r ON r.pacient_id = p.id SET p.datum_narozeni = NULL, "
        "p.rodne_cislo = '12' WHERE r.id = ?",
        without_birth);
    EXPECT_EQ(send_error(without_birth), "Chyba načtení pacienta pro eRecept/ePoukaz: chybí datum narození.");
    // The new number yields 21 January 1978 (month 51 less 50), so the send passes the birth date
    // check and reaches the telephone. The padded lower-case ' sms ' still counts as SMS, and 212
    // 345 678 has nine digits but is not accepted as a mobile number.
    db.execute(
        "UPDATE pacienti p JOIN recepty r ON r.pacient_id = p.id SET p.rodne_cislo = '7851211234', "
        "p.notifikace_erecept = ' sms ', p.telefon = '212 345 678' WHERE r.id = ?",
        without_birth);
    EXPECT_THAT(send_error(without_birth),
                StartsWith("U pacienta je nastavena notifikace SMS, ale není zadáno platné mobilní telefonní číslo "
                           "(aktuálně: '212 345 678')."));

    add_doctor("sestra", "Vypnuto", client);
    // There is no WHERE clause, so the mode is off for every user, whichever one the send
    // consults.
    db.execute("UPDATE uzivatele SET erp_rezim = 'Vypnuto'");
    EXPECT_THAT(send_error(add_prescription(), "sestra"), StartsWith("SÚKL eRecept/ePoukaz je u lékaře MUDr. Jana "
                                                                     "Nováková v režimu 'Vypnuto'."));
    EXPECT_THAT(peer.requests(), IsEmpty());
}

// The delayed answer keeps the first exchange open while the second command arrives. Two
// workstation objects are used, so a guard held inside one of them would not keep the sends apart.
TEST_F(PrescriptionSendTest, TwoSimultaneousSendsIssueOnePrescription) {
    const auto id = add_prescription();
    peer.answer([](const WebPeer::Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return http_answer(200, accepted_answer);
    });
    const auto other = another_workstation();
    auto first = std::async(std::launch::async, [&] {
        return workstation.run("send_prescription_to_sukl", {{"prescriptionId", id}, {"actorUsername", "lekar"}});
    });
    auto second = std::async(std::launch::async, [&] {
        return other->run("send_prescription_to_sukl", {{"prescriptionId", id}, {"actorUsername", "lekar"}});
    });
    // Both results are collected first, so no send is still running when the requests are counted.
    const auto replies = std::vector{first.get(), second.get()};
    int sent = 0;
    // Either send may win. The loser's message quotes the identifier, so it must have been refused
    // after the winner's result was stored.
    for (const auto& reply : replies) {
        if (reply.ok) {
            ++sent;
        } else {
            EXPECT_THAT(reply.text, StartsWith("Tento předpis již má přidělené ID SÚKL: AB12CD34EF56."));
        }
    }
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(peer.requests().size(), 1U);
}

}  // namespace
}  // namespace talvoran::test

namespace talvoran::test {
namespace {

TEST_F(PrescriptionSendTest, ASlowAgencyHoldsUpNoOtherCommand) {
    const auto slow = add_prescription();
    const auto other = add_prescription();
    // The agency answers only once the other work below is done: done while the send waits, it waited for nothing of
    // the send's.
    std::promise<void> done_meanwhile;
    // Shared, because the handler keeps its own copy and may wait on it for more than one request;
    // a plain future can be neither copied nor waited on after get().
    const std::shared_future<void> may_answer = done_meanwhile.get_future().share();
    peer.answer([may_answer](const WebPeer::Request&) {
        may_answer.wait();
        return http_answer(200, accepted_answer);
    });
    auto sending = std::async(std::launch::async, [&] {
        return workstation.run("send_prescription_to_sukl", {{"prescriptionId", slow}, {"actorUsername", "lekar"}});
    });
    // Let go however the work meanwhile ends, before the send is waited for.
    std::unique_ptr<std::promise<void>, void (*)(std::promise<void>*)> answers(
        &done_meanwhile, [](std::promise<void>* done) { done->set_value(); });
    // Without this wait the update could run before the send had begun and would prove nothing.
    wait_until("the agency is asked", [&] { return !peer.requests().empty(); });
    // Touches the very row being sent: a lock held during the exchange would make this wait for an
    // answer that is released only afterwards.
    db.execute("UPDATE recepty SET poznamka_rcp = 'upraveno' WHERE id = ?", slow);
    EXPECT_EQ(error_of("check_prescription_status_in_sukl", {{"prescriptionId", other}}),
              "Tento doklad nemá přidělené ID SÚKL (nebyl odeslán do SÚKL).");
    // Runs the deleter, which sets the promise, and leaves the pointer null. The end of the scope
    // therefore does not set it again, which would throw.
    answers.reset();
    EXPECT_TRUE(sending.get().ok);
}

}  // namespace
}  // namespace talvoran::test

namespace talvoran::test {
namespace {

// The agency's answer below holds an identifier but no state, so KE_SCHVALENI in the reply has to
// come from the voucher that was sent.
TEST_F(PrescriptionSendTest, AVoucherForApprovalGoesToTheVoucherServiceAndWaitsForTheInsurer) {
    // Vouchers have their own endpoint parameter. It points to the same peer here, so the
    // SOAPAction tells the two services apart.
    set_parameter(db, "sukl_epoukaz_url_provoz", address_of(peer), "TEXT", "");
    const auto id = add_prescription();
    db.execute("UPDATE recepty SET typ_dokladu = 'Poukaz-B' WHERE id = ?", id);
    db.execute("UPDATE recept_polozky SET kod_sukl = '0082747' WHERE recept_id = ?", id);
    peer.answer(200,
                "<cuep:ZalozeniPredpisuOdpoved><cuep:Doklad><cuep:ID_Dokladu>V12345678</cuep:ID_Dokladu>"
                "</cuep:Doklad></cuep:ZalozeniPredpisuOdpoved>");
    const json reply = send(id);
    EXPECT_EQ(reply["idSukl"], "V12345678");
    EXPECT_EQ(reply["statusSukl"], "KE_SCHVALENI");
    EXPECT_THAT(reply["suklCommunicationLog"].get<std::string>(),
                HasSubstr("ZALOŽENÍ DOKLADU V CÚeP (ePoukaz 202605A) SÚKL (Režim: Provoz, Endpoint: "));
    const auto request = peer.requests().back();
    EXPECT_THAT(request.head, HasSubstr("SOAPAction: \"ZalozitPoukaz\""));
    EXPECT_THAT(request.body, HasSubstr("<cuep:StavSchvalovani>KE_SCHVALENI</cuep:StavSchvalovani>"));
    EXPECT_EQ(verify_with_xmlsec(sandbox, payload_of(request.body), doctors.own().certificate_pem()), 0);
}

}  // namespace
}  // namespace talvoran::test
