/*
 * Runs the vaccination commands against a test database and a local TLS peer that plays the ÚZIS
 * ISIN register, then checks replies, stored rows and the requests that went out. A test scripts
 * the peer with answer() before the command that connects, runs the command through call() or
 * error_of(), and reads back requests() and rows(). The requests pile up over a test, so indexes
 * and counts cover the sends made so far. Many tests also compare table checksums around a refused
 * command to show that it stored nothing.
 */
#include <fmt/core.h>

#include <atomic>

#include "core/dates.h"
#include "db/parameters.h"
#include "db/stored_secrets.h"
#include "features/vaccinations/register_settings.h"
#include "features/vaccinations/register_transport.h"
#include "features/vaccinations/vaccination_save.h"
#include "support/command_test.h"
#include "support/test_certificates.h"
#include "support/timing.h"
#include "support/web_peer.h"

namespace talvoran::test {
namespace {

using vaccinations::isin_error_message;

// One doctor account, "lekar", in Test mode with a client certificate, and one patient who already
// has a RID, so a dose can be sent without more setup. Tests spoil one of these conditions at a
// time to reach a refusal.
class VaccinationTest : public CommandTest {
protected:
    VaccinationTest() {
        // OpenSSL reads its trusted authorities from the file this variable names. Without it the
        // commands would not accept the peer's certificate, which comes from the test's own
        // authority.
        sandbox.set_variable("SSL_CERT_FILE", sandbox.write("autority.pem", servers.own().certificate_pem()).string());
        set_parameter(db, "isin_url_test", register_peer.url(""), "VARCHAR", "");
        // The pcz is stored as a single digit on purpose: requests must show it padded, as "007".
        db.execute("UPDATE pracoviste SET icp = '12345678', pcz = '7' WHERE id = 1");
        ensure_secret_key(db);
        db.insert("uzivatele", {{"username", "lekar"},
                                {"password_hash", ""},
                                {"cele_jmeno", "MUDr. Jana Nováková"},
                                {"erp_rezim", "Test"},
                                {"erp_cert_ssl_data", doctor.pkcs12_base64("heslo")},
                                {"erp_heslo_ssl", protect_secret(db, "heslo", 255)},
                                {"erp_nazev_ssl", "lekar_TEST.pfx"}});
        // The blanks around the address are deliberate; the sent body must hold it trimmed.
        patient = add_patient("Novák", "780121/1234", {{"rid", "1234567890"}, {"email", " jan@example.cz "}});
    }

    // Fills in what a save needs: the fixture's patient, which replaces a patientId given by the
    // caller, and a date if there is none. `fields` is taken by value, so the caller's object
    // stays as it was.
    json save(json fields) {
        fields["patientId"] = patient;
        if (!fields.contains("date")) fields["date"] = "5.3.2024";
        return call("save_patient_vaccination", {{"input", fields}});
    }
    json send(std::int64_t id) {
        return call("send_vaccination_to_isin", {{"vaccinationId", id}, {"actorUsername", "lekar"}});
    }
    std::string send_error(std::int64_t id) {
        return error_of("send_vaccination_to_isin", {{"vaccinationId", id}, {"actorUsername", "lekar"}});
    }
    // at() throws when fewer requests arrived, so a missing request fails the test instead of
    // reading past the end.
    json sent_body(std::size_t index) const { return json::parse(register_peer.requests().at(index).body); }

    // Members are built in the order of declaration, so the authorities must stand before the
    // certificates they issue, and those before the peer that uses them. Two separate authorities
    // let a test present a certificate that is genuine but not a doctor's.
    const Authority servers{"Autorita serverů"};
    const Authority doctors{"Autorita lékařů"};
    const Issued doctor = doctors.client("MUDr. Jana Nováková");
    const Issued server = servers.server();
    // The last argument is the authority the peer checks clients against: a certificate from
    // `doctors` gets through, one from `servers` does not.
    WebPeer register_peer{WebPeer::Tls{server.certificate_pem(), server.key_pem(), doctors.own().certificate_pem()}};
    std::int64_t patient = 0;
};

TEST_F(VaccinationTest, SavesADoseByItsRules) {
    // The tetanus date starts before the dose's 5 March 2024, so that saving the dose has
    // something to raise.
    db.execute("UPDATE pacienti SET pojistovna_kod = '207', datum_tetanus = '2020-01-01' WHERE id = ?", patient);
    // Each odd value meets a rule: workplace -1 becomes 1, the code loses its blanks and also
    // serves as the missing name, an unreadable expiration becomes empty, dose order 0 becomes 1,
    // and a blank type becomes PRIMO. Dates may come in as 5.3.2024 or 2025-03-05 and go back as
    // DD.MM.YYYY.
    const auto saved = save({{"id", nullptr},
                             {"workplaceId", -1},
                             {"vaccineCode", " TETA "},
                             {"expiration", "31.12.20x5"},
                             {"doseOrder", 0},
                             {"vaccinationType", " "},
                             {"nextDateFrom", "2025-03-05"}});
    EXPECT_THAT(saved, Has({{"workplaceId", 1},
                            {"insuranceCode", "207"},
                            {"date", "05.03.2024"},
                            {"vaccineCode", "TETA"},
                            {"vaccineName", "TETA"},
                            {"expiration", ""},
                            {"doseOrder", 1},
                            {"vaccinationType", "PRIMO"},
                            {"nextDateFrom", "05.03.2025"},
                            {"sentToIsin", false},
                            {"isinDocId", ""},
                            {"communicationLog", ""}}));
    EXPECT_THAT(rows(fmt::format("SELECT datum_tetanus FROM pacienti WHERE id = {}", patient)),
                ElementsAre("2024-03-05"));
    // A dose from 2019, older than the stored 2024-03-05: the card keeps the latest date, not the
    // last one entered.
    save({{"vaccineCode", "DT"}, {"vaccineName", "Tetanus"}, {"date", "2019-01-01"}});
    EXPECT_THAT(rows(fmt::format("SELECT datum_tetanus FROM pacienti WHERE id = {}", patient)),
                ElementsAre("2024-03-05"))
        << "never lowered";
    // The code alone can decide, in lower case and with an empty name, while "DT" with a
    // diphtheria name does not count.
    EXPECT_TRUE(vaccinations::is_tetanus_dose("tetra", ""));
    EXPECT_FALSE(vaccinations::is_tetanus_dose("DT", "Diftérie"));

    const auto id = saved["id"].get<std::int64_t>();
    // Marks the dose as sent directly in the table, so the next save shows that editing a sent
    // dose keeps both the flag and the register's id. Losing the id would make the next send
    // create a second dose there.
    db.execute("UPDATE ockovani_isin SET odeslano_sukl_isin = TRUE, sukl_isin_id_dokladu = '55' WHERE id = ?", id);
    EXPECT_THAT(
        save({{"id", id}, {"vaccineCode", "X"}, {"doseOrder", 4}, {"vaccinationType", " BOOST "}}),
        Has({{"id", id}, {"doseOrder", 4}, {"vaccinationType", "BOOST"}, {"sentToIsin", true}, {"isinDocId", "55"}}));
    // A null id is accepted and means a new record, as in the first save; a null note is an error.
    EXPECT_THAT(
        error_of("save_patient_vaccination", {{"input", {{"patientId", patient}, {"date", ""}, {"note", nullptr}}}}),
        HasSubstr("invalid type: null"));
}

TEST_F(VaccinationTest, AnotherPatientsRecordIsLeftAlone) {
    const auto id = save({{"vaccineCode", "X"}})["id"].get<std::int64_t>();
    const auto other = add_patient("Jiný", "800101/0001");
    // Taken after the setup has written its rows, so a difference can come only from the refused
    // commands.
    const auto before = checksums();
    // The id is the first patient's dose while patientId names the other one. The record's owner
    // has to be compared before anything is written, the tetanus date on the card included.
    EXPECT_EQ(error_of("save_patient_vaccination",
                       {{"input", {{"id", id}, {"patientId", other}, {"date", "1.1.2025"}, {"vaccineCode", "TET"}}}}),
              "Chyba při aktualizaci očkování: očkování patří jinému pacientovi, proto se nic neuložilo");
    EXPECT_EQ(checksums(), before) << "no dose and no tetanus date changed";
    // There is no patient 999; although the date is empty too, the answer is about the patient.
    EXPECT_EQ(error_of("save_patient_vaccination", {{"input", {{"patientId", 999}, {"date", ""}}}}),
              patient_deleted_elsewhere);
}

TEST_F(VaccinationTest, AFieldChangedElsewhereSinceItWasReadIsRefused) {
    json read = save({{"date", "2026-12-01"}, {"vaccineCode", "HEPB"}, {"batch", "A1"}});
    // The reply of a save serves both as the new input and as the state the user last saw, and
    // both need the patient.
    read["patientId"] = patient;
    // Stands for another workstation's save between reading and writing.
    db.execute("UPDATE ockovani_isin SET sarze = 'B2'");
    json input = read;
    input["batch"] = "C3";
    // The batch is A1 as read, B2 as stored and C3 as entered. Since the stored value no longer
    // equals the one read, the save is refused, and the message names the field and its present
    // value.
    const Reply refused = workstation.run("save_patient_vaccination", {{"input", input}, {"read", read}});
    EXPECT_THAT(refused.text, StartsWith("Pole „Šarže“ mezitím změnila jiná stanice: nyní obsahuje „B2“."));
    EXPECT_THAT(rows("SELECT sarze FROM ockovani_isin"), ElementsAre("B2"));
}

TEST_F(VaccinationTest, SendsTheDoseWithTheDoctorsCertificate) {
    // The note is 300 characters long to show the cut at 256, and the SÚKL code has blanks that
    // must not reach the register.
    const auto id = save({{"vaccineCode", "VAK"},
                          {"suklCode", " 0123456 "},
                          {"batch", "AB12"},
                          {"expiration", "2025-07-31"},
                          {"doseOrder", 2},
                          {"note", std::string(300, 'n')}})["id"]
                        .get<std::int64_t>();
    register_peer.answer(200, R"({"cisloDavky":12345})");
    const auto sent = send(id);
    EXPECT_THAT(sent, Has({{"sentToIsin", true}, {"isinDocId", "12345"}}));
    ASSERT_EQ(register_peer.requests().size(), 1U);
    const auto request = register_peer.requests().at(0);
    // The name comes from the certificate the client presented in the TLS handshake, so it proves
    // that lekar's own certificate was used.
    EXPECT_EQ(request.client_name, "MUDr. Jana Nováková");
    EXPECT_THAT(request.head, StartsWith("POST /api/v2/vakcinace/VytvoritNeboZmenitDavku HTTP/1.1\r\n"));
    // The body is compared as text, so the order of keys and the explicit nulls count too. With a
    // SÚKL code present, the code VAK is not sent: ockovaciLatkaKod is null.
    EXPECT_EQ(request.body,
              R"({"aplikacniCestaKod":null,"cisloPacienta":"1234567890","datumVakcinace":"2024-03-05T00:00:00+01:00",)"
              R"("email":"jan@example.cz","expirace":"2025-07-31T00:00:00+01:00","id":null,"mistoAplikaceKod":null,)"
              R"("ockovaciLatkaKod":null,"ockovaciLatkaSUKLKod":"0123456","poradiPodaneDavky":2,"poznamka":")" +
                  std::string(256, 'n') +
                  R"(","pracoviste":{"icp":"12345678","pcz":"007"},"sarze":"AB12","telefon":null,)"
                  R"("typVakcinaceKod":"PRIMO","zdravotniPojistovnaKod":"111"})");
    // The log keeps the address, the mode, the status and both bodies word for word.
    EXPECT_THAT(sent["communicationLog"].get<std::string>(),
                HasSubstr(fmt::format("] POST {}/api/v2/vakcinace/VytvoritNeboZmenitDavku (režim Test) -> HTTP 200\n"
                                      "Odesláno: {}\nOdpověď: {{\"cisloDavky\":12345}}",
                                      register_peer.url(""), request.body)));

    // cisloDavky is present but null, so idDavky with 77 is not consulted, and the id 12345 from
    // the first send stays.
    register_peer.answer(200, R"({"cisloDavky":null,"idDavky":77})");
    EXPECT_THAT(send(id), Has({{"isinDocId", "12345"}})) << "the first key present decides";
    // The stored id goes out as a number; a null here, as in the first send, would ask for a new
    // dose.
    EXPECT_EQ(sent_body(1)["id"], 12345) << "a resend changes the dose";
}

TEST_F(VaccinationTest, ADoseTheRegisterRefusedStaysUnsent) {
    const auto id = save({{"vaccineCode", "VAK"}})["id"].get<std::int64_t>();
    // Three forms of refusal: an error status, a 200 whose body lists errors, and a redirect. The
    // second shows that the status alone does not make a send successful.
    const std::pair<int, std::string> refusals[] = {
        {422, R"({"errors":[{"field":"sarze","message":"chybí"}]})"},
        {200, R"({"errors":["Dávka nebyla založena"]})"},
        {302, ""},
    };
    const std::string expected[] = {
        "ÚZIS ISIN odmítl záznam očkování: Chyba validace údajů v ÚZIS ISIN (HTTP 422):\n• sarze: chybí",
        "ÚZIS ISIN odmítl záznam očkování: • Dávka nebyla založena",
        "ÚZIS ISIN odmítl záznam očkování: Odpověď serveru ÚZIS ISIN (stav HTTP 302).",
    };
    for (std::size_t i = 0; i < std::size(refusals); ++i) {
        // The Location header goes with each of the answers, but it has a meaning only for the
        // 302.
        register_peer.answer(refusals[i].first, refusals[i].second, "Location: /jinam\r\n");
        EXPECT_EQ(send_error(id), expected[i]);
        // The flag stays 0 and the id NULL, yet the log below holds the status: a refused send
        // still stores what was said.
        EXPECT_THAT(rows(fmt::format("SELECT odeslano_sukl_isin, COALESCE(sukl_isin_id_dokladu, 'NULL') FROM "
                                     "ockovani_isin WHERE id = {}",
                                     id)),
                    ElementsAre("0|NULL"));
        EXPECT_THAT(rows(fmt::format("SELECT komunikacni_log FROM ockovani_isin WHERE id = {}", id)).at(0),
                    HasSubstr(fmt::format("-> HTTP {}", refusals[i].first)));
    }
    // One request for each pass of the loop; a followed redirect would have made a fourth.
    EXPECT_EQ(register_peer.requests().size(), 3U) << "no redirect is followed";

    // An empty 204 counts as accepted although it brings no id, so the dose is sent with an empty
    // isinDocId.
    register_peer.answer(204, "");
    EXPECT_THAT(send(id), Has({{"sentToIsin", true}, {"isinDocId", ""}}));
    // The dose is already marked as sent by the 204, so this failure concerns a resend and must
    // not clear the flag.
    register_peer.answer(500, "");
    EXPECT_THAT(send_error(id), EndsWith("Interní chyba serveru ÚZIS ISIN (stav HTTP 500)."));
    EXPECT_THAT(rows(fmt::format("SELECT odeslano_sukl_isin FROM ockovani_isin WHERE id = {}", id)), ElementsAre("1"))
        << "a refused resend leaves a sent dose sent";
}

TEST_F(VaccinationTest, SimultaneousSendsCreateOneDose) {
    const auto id = save({{"vaccineCode", "VAK"}})["id"].get<std::int64_t>();
    // Atomic because the peer may answer the three stations from different threads.
    std::atomic<int> doses = 0;
    // Plays a register that creates a dose when the id is null, numbering from 101, and otherwise
    // returns the id it was given. The counter therefore tells how many doses were created, not
    // how many requests came.
    register_peer.answer([&](const WebPeer::Request& request) {
        const auto body = json::parse(request.body);
        if (body["id"].is_null()) return http_answer(200, fmt::format(R"({{"cisloDavky":{}}})", 100 + ++doses));
        return http_answer(200, fmt::format(R"({{"cisloDavky":{}}})", body["id"].get<int>()));
    });
    std::vector<std::unique_ptr<Workstation>> stations;
    for (int i = 0; i < 3; ++i) stations.push_back(another_workstation());
    // Each thread has a workstation of its own, so the sends compete as they would between
    // computers.
    concurrently(3, [&](int i) {
        stations[static_cast<std::size_t>(i)]->call("send_vaccination_to_isin",
                                                    {{"vaccinationId", id}, {"actorUsername", "lekar"}});
    });
    // Three requests but one new dose: the later sends must wait until the first has stored 101,
    // and then send that id. If two stations read the dose before that, both would send null and
    // the counter would reach 2.
    EXPECT_EQ(doses, 1);
    EXPECT_EQ(register_peer.requests().size(), 3U);
    EXPECT_THAT(rows(fmt::format("SELECT sukl_isin_id_dokladu FROM ockovani_isin WHERE id = {}", id)),
                ElementsAre("101"));
}

// Walks through the checks one by one: each step mends the previous fault and brings in the next,
// so the messages also show the order in which the checks run.
TEST_F(VaccinationTest, RefusesWhatCannotBeSent) {
    const auto id = save({{"vaccineCode", "VAK"}})["id"].get<std::int64_t>();
    const auto before = checksums();
    db.execute("UPDATE pacienti SET rid = ' ' WHERE id = ?", patient);
    EXPECT_THAT(send_error(id), StartsWith("Pacient nemá vyplněný Resortní identifikátor (RID)."));
    db.execute("UPDATE pacienti SET rid = 'R1' WHERE id = ?", patient);
    // The dose was saved without a SÚKL code, so emptying this one leaves it with neither.
    db.execute("UPDATE ockovani_isin SET kod_ockovaci_latky = '' WHERE id = ?", id);
    EXPECT_EQ(send_error(id), "Musí být vyplněn kód očkovací látky nebo SÚKL kód vakcíny.");
    db.execute("UPDATE ockovani_isin SET kod_ockovaci_latky = 'V', typ_vakcinace_kod = ' ' WHERE id = ?", id);
    EXPECT_EQ(send_error(id), "Typ vakcinace (Primovakcinace / Přeočkování / Neurčeno) je povinný údaj.");
    // A blank type is refused above, but NULL passes that check: the next error is already about
    // the workplace.
    db.execute("UPDATE ockovani_isin SET typ_vakcinace_kod = NULL WHERE id = ?", id);
    db.execute("UPDATE pracoviste SET icp = '', icz = '' WHERE id = 1");
    EXPECT_EQ(send_error(id), "Pracoviště nemá vyplněné IČP/IČZ v nastavení pracovišť.");
    // With icz filled, the workplace check no longer stands in the way even though icp stays
    // empty.
    db.execute("UPDATE pracoviste SET icz = '87654321' WHERE id = 1");
    EXPECT_EQ(error_of("send_vaccination_to_isin", {{"vaccinationId", 999}}), deleted_before_sending);
    EXPECT_TRUE(register_peer.requests().empty());

    // The stored password no longer opens the certificate. This shows up as a communication error
    // naming the address, and still before any request.
    db.execute("UPDATE uzivatele SET erp_heslo_ssl = ? WHERE username = 'lekar'", protect_secret(db, "špatné", 255));
    EXPECT_THAT(send_error(id),
                StartsWith(fmt::format("Chyba při komunikaci s ÚZIS ISIN ({}/api/v2/", register_peer.url(""))));
    // Clears the certificate of every account, so there is no other account's certificate to fall
    // back on.
    db.execute("UPDATE uzivatele SET erp_cert_ssl_data = NULL");
    EXPECT_THAT(send_error(id), StartsWith("Pro elektronickou komunikaci s ÚZIS ISIN není u přihlášeného lékaře"));
    // A valid certificate with the right password, but issued by the servers' authority. The peer
    // turns it away in the handshake, so no request is recorded.
    const Issued stranger = servers.client("Cizí");
    db.execute("UPDATE uzivatele SET erp_cert_ssl_data = ?, erp_heslo_ssl = ? WHERE username = 'lekar'",
               stranger.pkcs12_base64("x"), protect_secret(db, "x", 255));
    EXPECT_THAT(send_error(id), StartsWith("Chyba při komunikaci s ÚZIS ISIN ("))
        << "the register checks the certificate";
    EXPECT_TRUE(register_peer.requests().empty());
    db.execute("UPDATE pacienti SET rid = '1234567890' WHERE id = ?", patient);
    // The dose must hold its first values again, because its table is compared with the checksum
    // from the start. A log or a flag written by one of the failed sends would still show as a
    // difference.
    db.execute("UPDATE ockovani_isin SET typ_vakcinace_kod = 'PRIMO', kod_ockovaci_latky = 'VAK' WHERE id = ?", id);
    db.execute("UPDATE pracoviste SET icp = '12345678', icz = '' WHERE id = 1");
    const std::string doses = database + ".ockovani_isin";
    EXPECT_EQ(checksums().at(doses), before.at(doses)) << "a send that got no answer stores nothing";
}

// Without the register's address nothing is tried: each service says which setting is missing, and nothing changes.
TEST_F(VaccinationTest, ARegisterAddressNotSetIsSaidBeforeAnyConnection) {
    const auto id = save({{"vaccineCode", "VAK"}})["id"].get<std::int64_t>();
    // The second dose is marked as sent, since a deletion turns to the register only for a dose
    // that was sent there.
    const auto sent = save({{"vaccineCode", "VAK"}})["id"].get<std::int64_t>();
    db.execute("UPDATE ockovani_isin SET odeslano_sukl_isin = TRUE, sukl_isin_id_dokladu = 'A1' WHERE id = ?", sent);
    db.execute("DELETE FROM parametry WHERE klic = 'isin_url_test'");
    const auto before = checksums();
    const std::string unset =
        "Adresa registru očkování ÚZIS ISIN pro testovací prostředí není nastavena: zapište ji v části Správa → "
        "Nastavení systému (parametr isin_url_test). Nic nebylo odesláno.";
    EXPECT_EQ(send_error(id), unset);
    EXPECT_EQ(error_of("delete_patient_vaccination",
                       {{"vaccinationId", sent}, {"deleteRemoteIsin", true}, {"actorUsername", "lekar"}}),
              unset);
    // The document number is given here because the passport search would otherwise stop at the
    // missing number and not get as far as the address.
    const auto service = [&](std::string_view action) {
        return json{{"input",
                     {{"patientId", patient},
                      {"serviceAction", action},
                      {"overrideDocNumber", "P1"},
                      {"actorUsername", "lekar"}}}};
    };
    EXPECT_EQ(error_of("execute_isin_patient_service", service("VyhledatDleCislaPasu")), unset);
    // The probe reports the missing address inside a normal reply, while the other services fail
    // with it.
    EXPECT_EQ(call("execute_isin_patient_service", service("Probe"))["rawResponse"], "Nepřipojeno: " + unset);
    EXPECT_EQ(checksums(), before);
    // Each mode has an address parameter of its own, so the message now names isin_url_provoz.
    db.execute("UPDATE uzivatele SET erp_rezim = 'Provoz' WHERE username = 'lekar'");
    EXPECT_THAT(send_error(id), HasSubstr("pro ostrý provoz není nastavena: zapište ji v části Správa → Nastavení "
                                          "systému (parametr isin_url_provoz)"));
    EXPECT_TRUE(register_peer.requests().empty());
}

TEST_F(VaccinationTest, DeletesTheRegistersDoseFirstWhenAsked) {
    const auto id = save({{"vaccineCode", "VAK"}})["id"].get<std::int64_t>();
    // The id has outer blanks, a slash and an inner blank. In the path it is trimmed and encoded
    // as A%2F1%202, so that the slash does not split the path; the messages show it as stored.
    db.execute("UPDATE ockovani_isin SET odeslano_sukl_isin = TRUE, sukl_isin_id_dokladu = ' A/1 2 ' WHERE id = ?", id);
    const auto remove = [&](const json& remote) {
        return json{{"vaccinationId", id}, {"deleteRemoteIsin", remote}, {"actorUsername", "lekar"}};
    };
    // Even "not found" counts as a refusal: the local record stays until the register confirms the
    // deletion.
    register_peer.answer(404, "");
    EXPECT_THAT(error_of("delete_patient_vaccination", remove(true)),
                StartsWith("Chyba při mazání dávky v ÚZIS ISIN ( A/1 2 ): Požadovaný záznam nebo služba nebyla v ÚZIS "
                           "ISIN nalezena (HTTP 404)"));
    // A 200 with a list of errors is a refusal here too, just as when sending.
    register_peer.answer(200, R"({"errors":[{"message":"nelze"}]})");
    EXPECT_THAT(error_of("delete_patient_vaccination", remove(true)), HasSubstr("• nelze"));
    EXPECT_EQ(count("ockovani_isin"), 1) << "the dose the register kept stays here too";
    ASSERT_EQ(register_peer.requests().size(), 2U);
    EXPECT_THAT(register_peer.requests()[0].head,
                StartsWith("DELETE /api/v2/vakcinace/SmazatDavku/A%2F1%202?pcz=007 HTTP/1.1\r\n"));

    register_peer.answer(204, "");
    // The local row goes only after the register's 204. In the other order, a refusal would leave
    // a dose at the register with no record here.
    EXPECT_EQ(call("delete_patient_vaccination", remove(true)),
              "Záznam očkování byl úspěšně smazán (dávka  A/1 2  byla smazána i v ÚZIS ISIN).");
    EXPECT_EQ(count("ockovani_isin"), 0);
    // A null deleteRemoteIsin is accepted; the error comes from the record being gone already.
    EXPECT_EQ(error_of("delete_patient_vaccination", remove(nullptr)), deleted_before);

    // Never sent, so the request to delete remotely is passed over, no account is needed, and the
    // count of requests stays at 3.
    const auto local = save({{"vaccineCode", "VAK"}})["id"].get<std::int64_t>();
    EXPECT_EQ(call("delete_patient_vaccination", {{"vaccinationId", local}, {"deleteRemoteIsin", true}}),
              "Záznam očkování byl úspěšně smazán.")
        << "a dose never sent is not asked about";
    EXPECT_EQ(register_peer.requests().size(), 3U);
}

TEST_F(VaccinationTest, MergesTheRegistersVaccineCodebook) {
    // The entries vary in what the register may send: "Kod" or "kod", diagnoses as a list or a
    // text, a disease list wrapped in a string. A blank code, a numeric code and the bare 5 are
    // passed over, which leaves 2 fetched.
    register_peer.answer(200, R"({"errors":[],"data":[
        {"Kod":" ZKA ","kodSukl":"0000001","kodDg":["Z271","","Z238"],"platnostOd":"2021-03-01T00:00:00"},
        {"kod":"ZKB","nazev":"","suklKod":7,"kodDg":"?","nemociNazev":" [\"Tetanus\"] ","platnostDo":"2021-03"},
        {"kod":"  "},{"kod":3},5]})");
    const auto reply = call("sync_uzis_ockovaci_latka", {{"actorUsername", "lekar"}});
    const std::string address = register_peer.url("/api/v2/ciselniky/OckovaciLatka");
    EXPECT_THAT(reply, Has({{"codebookKey", "cis_uzis_ockovaci_latka"},
                            {"endpointUrl", address},
                            {"erpMode", "Test"},
                            {"fetchedCount", 2}}));
    EXPECT_THAT(reply["message"].get<std::string>(),
                StartsWith(fmt::format("Číselník Očkovací látky ISIN byl úspěšně aktualizován z {} (režim Test): "
                                       "načteny 2 záznamy, celkem ",
                                       address)));
    EXPECT_EQ(register_peer.requests().at(0).client_name, "MUDr. Jana Nováková");
    // ZKA has no name and takes its code, while ZKB's empty name stays empty. Blank diagnoses are
    // left out of the joined list, "?" becomes NULL, the numeric SÚKL code 7 is not taken, and a
    // time is cut from a date, though "2021-03" stays as it is. The pattern ZK_ keeps other rows
    // of the codebook out.
    EXPECT_THAT(rows("SELECT kod, nazev, kod_sukl, COALESCE(kod_dg, 'NULL'), COALESCE(nemoci_nazev, 'NULL'), "
                     "COALESCE(platnost_od, 'NULL'), COALESCE(platnost_do, 'NULL') FROM cis_uzis_ockovaci_latka "
                     "WHERE kod LIKE 'ZK_' ORDER BY kod"),
                ElementsAre("ZKA|ZKA|0000001|Z271, Z238|NULL|2021-03-01|NULL", "ZKB|||NULL|Tetanus|NULL|2021-03"));
    EXPECT_THAT(rows("SELECT verze, zdroj_url FROM cis_verze WHERE ciselnik_kod = 'ockolatka'"),
                ElementsAre(fmt::format("{} (Test)|{}", local_today().iso(), address)));

    register_peer.answer(200, R"({"errors":[{"message":"Neplatný certifikát"}]})");
    EXPECT_EQ(error_of("sync_uzis_ockovaci_latka"), "ÚZIS API vrátilo chybu: Neplatný certifikát");
    // An error entry without any text is still an error and gets a general wording.
    register_peer.answer(200, R"({"errors":[{}]})");
    EXPECT_EQ(error_of("sync_uzis_ockovaci_latka"), "ÚZIS API vrátilo chybu: Neznámá chyba ÚZIS API");
    // An object with no known list field is refused, so it is not taken for an empty codebook.
    register_peer.answer(200, R"({"polozky":{}})");
    EXPECT_EQ(error_of("sync_uzis_ockovaci_latka"),
              fmt::format("Odpověď z {} neobsahuje pole položek očkovacích látek.", address));
}

TEST_F(VaccinationTest, MergesALongCodebookInOneTransactionPassingOverARefusedRow) {
    // The first item's SÚKL code has 30 characters, too long for the table. It comes first to show
    // that the 2000 rows after it are still written.
    std::string items = R"({"kod":"ZKDLOUHY","kodSukl":")" + std::string(30, '1') + R"("})";
    // For i = 7 this gives the code ZK7 with the SÚKL code 0000007.
    for (int i = 0; i < 2000; ++i) items += fmt::format(R"(,{{"kod":"ZK{}","kodSukl":"{:07}"}})", i, i);
    register_peer.answer(200, "[" + items + "]");
    // Each written row notes whether it was written inside a transaction that the command opened.
    db.execute("CREATE TABLE zapisy (v_transakci INT)");
    // @@in_transaction is 1 inside an open transaction and 0 outside. The trigger runs after an
    // insert, so the refused row leaves no note.
    db.execute(
        "CREATE TRIGGER zapis_latky AFTER INSERT ON cis_uzis_ockovaci_latka FOR EACH ROW "
        "INSERT INTO zapisy VALUES (@@in_transaction)");
    EXPECT_THAT(call("sync_uzis_ockovaci_latka", {{"actorUsername", "lekar"}}), Has({{"fetchedCount", 2000}}));
    // A single group, 1|2000, means that no row was written outside a transaction; a 0 group would
    // appear as a second element.
    EXPECT_THAT(rows("SELECT v_transakci, COUNT(*) FROM zapisy GROUP BY v_transakci"), ElementsAre("1|2000"));
    EXPECT_EQ(count("cis_uzis_ockovaci_latka WHERE kod LIKE 'ZK%'"), 2000) << "the over-long code alone is refused";
}

TEST_F(VaccinationTest, AFailedDownloadMergesTheSavedCopyAndSaysSo) {
    // The saved copy is looked for under the user's profile, so the profile has to point into the
    // sandbox before the command runs.
    sandbox.set_variable("USERPROFILE", sandbox.home().string());
    const auto before = rows("SELECT verze FROM cis_verze WHERE ciselnik_kod = 'ockolatka'");
    // The .invalid domain is reserved and does not resolve, so the download fails without reaching
    // a real server.
    const std::string unreachable = "https://nenastaveno.invalid/api/v2/ciselniky/OckovaciLatka";
    // No copy has been written yet, so the failed download is an error.
    EXPECT_THAT(error_of("sync_uzis_ockovaci_latka", {{"modeOverride", "Provoz"}}),
                StartsWith(fmt::format("Aktualizace číselníku Očkovací látky ISIN z {} selhala: ", unreachable)));
    // The two bytes are Ž and á in Windows-1250 and are not valid UTF-8, so the copy has to be
    // converted when read. They stand in ordinary literals because a raw string would not process
    // the escapes.
    const auto saved =
        sandbox.write("Dokumenty/Talvoran3ERP/LekarXML/OckovaciLatka_resp.txt", R"([{"kod":"ZKC","nazev":")"
                                                                                "\x8E"
                                                                                R"(loutenkov)"
                                                                                "\xE1"
                                                                                R"("}])");
    const auto reply = call("sync_uzis_ockovaci_latka", {{"modeOverride", "provoz"}});
    EXPECT_THAT(reply, Has({{"erpMode", "Provoz"}, {"endpointUrl", unreachable}, {"fetchedCount", 1}}));
    EXPECT_THAT(reply["message"].get<std::string>(),
                HasSubstr(fmt::format(". Použita uložená kopie {}: načten 1 záznam, celkem ", saved.string())));
    EXPECT_THAT(rows("SELECT nazev FROM cis_uzis_ockovaci_latka WHERE kod = 'ZKC'"), ElementsAre("Žloutenková"));
    // The merge adds ZKC, but the version row must not claim a fresh download.
    EXPECT_EQ(rows("SELECT verze FROM cis_verze WHERE ciselnik_kod = 'ockolatka'"), before)
        << "a saved copy is no new version";
}

TEST_F(VaccinationTest, TheCodebookDownloadFitsTheCertificateToTheOverridingMode) {
    // A second peer takes the production address, so that a test can see which host was contacted
    // as well as which certificate was shown.
    WebPeer production_peer{WebPeer::Tls{server.certificate_pem(), server.key_pem(), doctors.own().certificate_pem()}};
    set_parameter(db, "isin_url_provoz", production_peer.url(""), "VARCHAR", "");
    register_peer.answer(200, "[]");
    production_peer.answer(200, "[]");
    // Has a certificate of its own whose file name does not mark it as a test one; its mode is set
    // by each case.
    db.insert("uzivatele", {{"username", "primar"},
                            {"password_hash", ""},
                            {"cele_jmeno", "MUDr. Petr Primář"},
                            {"erp_cert_ssl_data", doctors.client("MUDr. Petr Primář").pkcs12_base64("p")},
                            {"erp_heslo_ssl", protect_secret(db, "p", 255)},
                            {"erp_nazev_ssl", "primar.pfx"}});
    struct Case {
        std::string_view test_account_file;  // lekar's certificate, the practice's test one while it says TEST
        std::string_view stored_mode;
        std::string_view override_mode;
        bool reaches_test_host;
        std::string_view certificate_seen;
    };
    // The certificate changes only in the second case: production is stored, test is forced, and
    // lekar's file name says TEST, so lekar's certificate is used. In the fourth case the host is
    // the test one too, but no file is marked as test, so primar's own certificate stays.
    const Case cases[] = {
        {"lekar_TEST.pfx", "Test", "Provoz", false, "MUDr. Petr Primář"},
        {"lekar_TEST.pfx", "Provoz", "test", true, "MUDr. Jana Nováková"},
        {"lekar.pfx", "Test", "Provoz", false, "MUDr. Petr Primář"},
        {"lekar.pfx", "Provoz", "test", true, "MUDr. Petr Primář"},
    };
    for (const Case& c : cases) {
        // The cases share the two accounts, so both columns are set again in each round.
        db.execute("UPDATE uzivatele SET erp_nazev_ssl = ? WHERE username = 'lekar'", c.test_account_file);
        db.execute("UPDATE uzivatele SET erp_rezim = ? WHERE username = 'primar'", c.stored_mode);
        const auto reply =
            call("sync_uzis_ockovaci_latka", {{"modeOverride", c.override_mode}, {"actorUsername", "primar"}});
        const WebPeer& peer = c.reaches_test_host ? register_peer : production_peer;
        const std::string description =
            fmt::format("{} stored, {} forced, {}", c.stored_mode, c.override_mode, c.test_account_file);
        EXPECT_EQ(reply["endpointUrl"], peer.url("/api/v2/ciselniky/OckovaciLatka")) << description;
        // Stops the test here, because back() on an empty list would be undefined behaviour.
        ASSERT_FALSE(peer.requests().empty()) << description;
        // The peers keep requests from earlier cases; the last one belongs to this case.
        EXPECT_EQ(peer.requests().back().client_name, c.certificate_seen) << description;
    }
}

TEST_F(VaccinationTest, FindsThePatientAtTheRegisterAndKeepsTheIdentifier) {
    // The RID is cleared so that there is something to fill in, the passport number is set so that
    // the register's P1 must not replace it, and the two-word first name needs encoding in the
    // path.
    db.execute(
        "UPDATE pacienti SET rid = NULL, jmeno = 'Jan Pavel', datum_narozeni = '1978-01-21', cislo_pasu = 'MŮJ' "
        "WHERE id = ?",
        patient);
    register_peer.answer(200,
                         R"({"pacient":{"id":4711,"cisloObcanskehoPrukazu":" OP1 ","cisloPasu":"P1",)"
                         R"("prijmeni":"Novák","jmeno":"Jan","datumNarozeni":"1978-01-21T00:00:00","pohlavi":"M"}})");
    const json search{{"patientId", patient},
                      {"serviceAction", " VyhledatDleJmenoPrijmeniDatumNarozeni "},
                      {"actorUsername", "lekar"}};
    const auto found = call("execute_isin_patient_service", {{"input", search}});
    EXPECT_THAT(register_peer.requests().at(0).head,
                StartsWith("GET /api/v2/pacienti/VyhledatDleJmenoPrijmeniDatumNarozeni/Jan%20Pavel/Nov%C3%A1k/"
                           "1978-01-21?pcz=007 HTTP/1.1\r\n"));
    // The numeric id is stored as text and OP1 without its blanks. The passport number is not
    // listed, since the card already had one.
    EXPECT_THAT(found, Has({{"action", "VyhledatDleJmenoPrijmeniDatumNarozeni"},
                            {"rid", "4711"},
                            {"updatedFields", {"RID (4711)", "Číslo OP (OP1)"}},
                            {"messageNamesUpdated", true}}));
    EXPECT_EQ(found["message"],
              "Pacient byl v registru ÚZIS ISIN nalezen.\n\n• Resortní identifikátor (RID): 4711\n"
              "• Jméno a příjmení v ÚZIS: Novák Jan\n• Datum narození: 21.01.1978\n• Pohlaví: Muž"
              "\n\nUloženo do karty pacienta: RID (4711), Číslo OP (OP1)");
    EXPECT_THAT(rows(fmt::format("SELECT rid, cislo_op, cislo_pasu FROM pacienti WHERE id = {}", patient)),
                ElementsAre("4711|OP1|MŮJ"))
        << "a number the card has is kept";
    // The same answer again: the card now has both values, so nothing is written and the message
    // speaks of a verified patient.
    const auto again = call("execute_isin_patient_service", {{"input", search}});
    EXPECT_THAT(again, Has({{"updatedFields", json::array()}, {"messageNamesUpdated", false}}));
    EXPECT_THAT(again["message"].get<std::string>(), StartsWith("Pacient byl v registru ÚZIS ISIN nalezen a ověřen."));

    db.execute("UPDATE pacienti SET cislo_op = NULL WHERE id = ?", patient);
    // Makes the write of the identity card number fail. The search still succeeds, and the reply
    // must list what was stored, not what was found.
    fail_on("UPDATE ON pacienti", "NEW.cislo_op IS NOT NULL");
    EXPECT_THAT(call("execute_isin_patient_service", {{"input", search}}), Has({{"updatedFields", json::array()}}))
        << "a number that could not be written is not listed";
}

TEST_F(VaccinationTest, APatientDeletedWhileTheRegisterAnsweredIsToldWhatItHoldsAndNothingIsStored) {
    db.execute("UPDATE pacienti SET rid = NULL, datum_narozeni = '1978-01-21' WHERE id = ?", patient);
    // The patient is deleted inside the answer, that is, after the command has read the card and
    // before it can write to it.
    register_peer.answer([&](const WebPeer::Request&) {
        db.execute("DELETE FROM pacienti WHERE id = ?", patient);
        return http_answer(200, R"({"pacient":{"id":5550009,"cisloObcanskehoPrukazu":"OP1"}})");
    });
    const auto before = checksums();
    // The message carries the RID although there is no card to keep it in, because otherwise the
    // register's answer would be lost.
    EXPECT_EQ(error_of("execute_isin_patient_service", {{"input",
                                                         {{"patientId", patient},
                                                          {"serviceAction", "VyhledatDleJmenoPrijmeniDatumNarozeni"},
                                                          {"actorUsername", "lekar"}}}}),
              "Pacienta mezitím smazala jiná stanice; nic se neuložilo. Registr ÚZIS ISIN jej vede s RID 5550009.");
    EXPECT_EQ(register_peer.requests().size(), 1U);
    EXPECT_EQ(count(fmt::format("pacienti WHERE id = {}", patient)), 0);
    // The patients' table differs because of the deletion itself, so it is left out; the other
    // tables must match. The dot in the suffix keeps a table whose name merely ends in "pacienti"
    // in the comparison.
    for (const auto& [table, sum] : checksums()) {
        if (!table.ends_with(".pacienti")) {
            EXPECT_EQ(sum, before.at(table)) << table;
        }
    }
}

TEST_F(VaccinationTest, RefusesWhatThePatientServicesCannotDo) {
    // `extra` is merged last, so it can add fields or replace the three set here.
    const auto error = [&](const std::string& action, const json& extra = json::object()) {
        json input{{"patientId", patient}, {"serviceAction", action}, {"actorUsername", "lekar"}};
        input.update(extra);
        return error_of("execute_isin_patient_service", {{"input", input}});
    };
    // These action names must match in case, unlike the probe, which is accepted as "PROBE" and
    // "probe".
    EXPECT_EQ(error("vyhledatdlecislapasu"), "Neznámá servisní funkce ÚZIS ISIN: vyhledatdlecislapasu");
    // A blank number does not count as given, so the card's own passport number is tried, and
    // there is none.
    EXPECT_EQ(error("VyhledatDleCislaPasu", {{"overrideDocNumber", " "}}), "Pacient nemá v kartě vyplněné Číslo pasu.");
    EXPECT_EQ(error("VytvorNovorozence"),
              "Pacient již má přidělený RID (1234567890). Novorozence lze založit jen pokud RID dosud nemá.");
    // With the RID gone, the refusal of a foreigner is no longer about an existing identifier but
    // about citizenship.
    db.execute("UPDATE pacienti SET rid = '' WHERE id = ?", patient);
    EXPECT_THAT(error("VytvorPacientaCizince"), HasSubstr("státní příslušnost mimo ČR"));
    // Both the patient and the action are unknown; the missing patient is reported.
    EXPECT_EQ(error_of("execute_isin_patient_service", {{"input", {{"patientId", 999}, {"serviceAction", "x"}}}}),
              "Pacienta mezitím smazala jiná stanice; nic se neodeslalo.");
    EXPECT_TRUE(register_peer.requests().empty());

    // Here the errors are an object keyed by field, not a list, and they are shown in the same
    // form.
    register_peer.answer(422, R"({"errors":{"cisloPasu":"chybí"}})");
    EXPECT_EQ(error("VyhledatDleCislaPasu", {{"overrideDocNumber", "P 1/2"}}),
              "Vyhledání pacienta dle čísla pasu se nezdařilo:\nChyba validace údajů v ÚZIS ISIN (HTTP 422):\n• "
              "cisloPasu: chybí");
    EXPECT_THAT(register_peer.requests().at(0).head,
                StartsWith("GET /api/v2/pacienti/VyhledatDleCislaPasu/P%201%2F2?"));
    // The stated result decides over the id: 5 comes with "not found" and must not be taken as a
    // RID. The answer may also be wrapped in an array.
    register_peer.answer(200, R"([{"vysledek":"pacientnebylnalezen","id":5}])");
    EXPECT_THAT(error("VyhledatDleCislaPasu", {{"overrideDocNumber", "P1"}}),
                StartsWith("Pacient nebyl v registru ÚZIS ISIN nalezen.\n\nZkontrolujte"));
    register_peer.answer(200, "[]");
    EXPECT_THAT(error("VyhledatDleCislaPasu", {{"overrideDocNumber", "P1"}}),
                StartsWith("Vyhledání pacienta dle čísla pasu:\n"));
    // For a search an empty 204 is unreadable, although for sending a dose it counts as success.
    register_peer.answer(204, "");
    EXPECT_EQ(error("VyhledatDleCislaPasu", {{"overrideDocNumber", "P1"}}),
              "Server ÚZIS ISIN vrátil nečitelnou odpověď.");
    EXPECT_THAT(rows(fmt::format("SELECT rid FROM pacienti WHERE id = {}", patient)), ElementsAre(""));
}

TEST_F(VaccinationTest, RegistersANewborn) {
    // The RID must be empty, or the registration is refused. The lower-case "m" has to reach the
    // register as "Muz".
    db.execute("UPDATE pacienti SET rid = NULL, datum_narozeni = '2026-12-01', pohlavi = 'm' WHERE id = ?", patient);
    register_peer.answer(200, R"({"id":"RN-1"})");
    const auto reply =
        call("execute_isin_patient_service",
             {{"input", {{"patientId", patient}, {"serviceAction", "VytvorNovorozence"}, {"actorUsername", "lekar"}}}});
    EXPECT_EQ(reply["rid"], "RN-1");
    EXPECT_EQ(
        register_peer.requests().at(0).body,
        R"({"datumNarozeni":"2026-12-01T00:00:00+01:00","jmeno":"Jan","pohlavi":"Muz","pracoviste":{"pcz":"007"},)"
        R"("prijmeni":"Novák","zemeObcanstviKod":"CZ"})");
}

TEST_F(VaccinationTest, TheProbeReportsTheSettingsAndTheRegistersState) {
    // The answer has no name of the workplace, which the message shows as "-", and the IČO comes
    // as a number.
    register_peer.answer(200, R"({"verzeAplikace":"2.1","subjektIco":12345678})");
    const auto reply =
        call("execute_isin_patient_service",
             {{"input", {{"patientId", patient}, {"serviceAction", " PROBE "}, {"actorUsername", "lekar"}}}});
    EXPECT_THAT(
        reply, Has({{"action", "PROBE"}, {"rid", "1234567890"}, {"rawResponse", "Připojeno přes mTLS (HTTP 200 OK)"}}));
    const auto message = reply["message"].get<std::string>();
    EXPECT_THAT(message,
                StartsWith(fmt::format("Informace o verzích a konfiguraci ÚZIS ISIN:\n• Režim komunikace: Test\n"
                                       "• Endpoint ÚZIS API: {}/api/v2/\n• Pracoviště IČP / PČZ: 12345678 / 007\n",
                                       register_peer.url(""))));
    EXPECT_THAT(message, EndsWith("\n• Verze aplikace ÚZIS: 2.1\n• IČO subjektu: 12345678\n• Název pracoviště: -"));
    EXPECT_THAT(register_peer.requests().at(0).head, StartsWith("GET /api/v2/Probe HTTP/1.1"));

    // Without a certificate the probe still replies and gives the reason in rawResponse, and the
    // count of requests stays at 1.
    db.execute("UPDATE uzivatele SET erp_cert_ssl_data = NULL");
    const auto unset =
        call("execute_isin_patient_service", {{"input", {{"patientId", patient}, {"serviceAction", "probe"}}}});
    EXPECT_EQ(unset["rawResponse"], "Nepřipojeno (SSL certifikát není nastaven)");
    EXPECT_EQ(register_peer.requests().size(), 1U);
}

TEST_F(VaccinationTest, ChoosesTheCertificateModeAndWorkplace) {
    using vaccinations::resolve_isin_certificate_and_workplace;
    const std::string own = rows("SELECT erp_cert_ssl_data FROM uzivatele WHERE username = 'lekar'").at(0);
    const std::string test_copy = doctors.client("Testovací").pkcs12_base64("t");
    // Its mode is switched off and its certificate text is too short to be one, so both have to
    // come from another account.
    db.insert("uzivatele", {{"username", "sestra"},
                            {"password_hash", ""},
                            {"cele_jmeno", "Sestra Eva"},
                            {"erp_rezim", "Vypnuto"},
                            {"erp_cert_ssl_data", "MIIkrátký"}});
    db.insert("uzivatele", {{"username", "provoz"},
                            {"password_hash", ""},
                            {"cele_jmeno", "Provozní"},
                            {"erp_rezim", "provoz"},
                            {"erp_cert_ssl_data", own},
                            {"erp_nazev_ssl", "ostry.pfx"}});

    // The account is found by its full name, whatever the case and outer blanks. The mode, the
    // certificate and the password then all come from lekar; a password from a different account
    // would not open the certificate.
    auto settings = resolve_isin_certificate_and_workplace(db, std::nullopt, " SESTRA EVA ");
    EXPECT_EQ(settings.mode, "Test") << "the account's own mode is off: another account's";
    EXPECT_EQ(settings.certificate, own) << "a short text is no certificate";
    EXPECT_EQ(settings.password, "heslo");
    EXPECT_EQ(settings.base_address, register_peer.url("") + "/api/v2/");

    // Found by username this time. Workplace 0 is no workplace, and a missing production address
    // gives the .invalid host, not the test address.
    settings = resolve_isin_certificate_and_workplace(db, 0, "provoz");
    EXPECT_EQ(settings.mode, "Provoz");
    EXPECT_EQ(settings.base_address, "https://nenastaveno.invalid/api/v2/") << "no production address is set";
    EXPECT_EQ(settings.workplace_code, "12345678") << "no workplace of the account: workplace 1";

    // The account now works in test mode with a file not marked as test, while lekar's file name
    // says "test" in lower case. The certificate is swapped together with its password.
    db.execute("UPDATE uzivatele SET erp_rezim = ' TEST ' WHERE username = 'provoz'");
    db.execute(
        "UPDATE uzivatele SET erp_cert_ssl_data = ?, erp_nazev_ssl = 'zkusebni_test.pfx', erp_heslo_ssl = ? "
        "WHERE username = 'lekar'",
        test_copy, protect_secret(db, "t", 255));
    settings = resolve_isin_certificate_and_workplace(db, 99, "provoz");
    EXPECT_EQ(settings.mode, "Test");
    EXPECT_EQ(settings.certificate, test_copy) << "a production certificate is swapped for the test one";
    EXPECT_EQ(settings.password, "t");
    EXPECT_EQ(settings.workplace_code, "12345678") << "an unknown workplace: the lowest";

    // Only the digits are kept, then filled with zeros to three: " 1a2 " gives 12 and then 012.
    // Longer codes are not cut, and a text without digits gives 000.
    const std::pair<std::string_view, std::string_view> pcz[] = {
        {"7", "007"}, {" 1a2 ", "012"}, {"1234", "1234"}, {"x", "000"}, {"", "000"}};
    for (const auto& [stored, shown] : pcz) EXPECT_EQ(vaccinations::padded_pcz(stored), shown) << stored;
}

TEST(RegisterMessageTest, DescribesTheRegistersAnswer) {
    // Blank and non-text parts are dropped: {"b":["x",""," y "],"c":1} leaves "b: x, y". In a list
    // entry a null "message" hides "popis", so the first entry of the 422 case gives no line,
    // while the second one does. Known English texts such as "Forbidden" in JSON are translated, a
    // plain-text body is appended as it is, and a byte order mark before the JSON is skipped.
    const std::tuple<long, std::string_view, std::string_view> cases[] = {
        {500, "", "Interní chyba serveru ÚZIS ISIN (stav HTTP 500)."},
        {403, "Forbidden",
         "Přístup odepřen – ověřte oprávnění certifikátu, IČP a PČZ (HTTP 403) (HTTP 403): Forbidden"},
        {403, R"({"title":"Forbidden"})",
         "Přístup odepřen – ověřte oprávnění certifikátu, IČP a PČZ (HTTP 403): Přístup odepřen (zkontrolujte "
         "oprávnění pracoviště IČP/PČZ)."},
        {400, R"({"errors":{"b":["x",""," y "],"a":"chybí","c":1}})",
         "Neplatný požadavek (HTTP 400):\n• a: chybí\n• b: x, y"},
        {422, R"({"errors":[{"message":null,"popis":"p"},{"popis":" p ","propertyName":"pole"}," text ",3]})",
         "Chyba validace údajů v ÚZIS ISIN (HTTP 422):\n• pole: p\n• text"},
        {200, R"({"vysledek":"PacientNebylNalezen"})", "Pacient nebyl v registru ÚZIS ISIN nalezen."},
        {404, R"({"vysledek":"CizinecZaloz","vysledekZprava":" RČ "})",
         "Požadovaný záznam nebo služba nebyla v ÚZIS ISIN nalezena (HTTP 404):\nCizinec nebyl v registru ÚZIS ISIN "
         "nalezen (RČ). Založte jej volbou „Založit cizince“."},
        {409, R"({"chyby":[{"zprava":"duplicita"},"jiná"],"vysledek":"Kod","vysledekZprava":"detail"})",
         "Konflikt dat v registru ÚZIS ISIN (HTTP 409):\n• duplicita\n• jiná\nKod: detail"},
        {418, "{}", "Odpověď serveru ÚZIS ISIN (HTTP 418)."},
        {401, "\xEF\xBB\xBF {\"message\":\"Unauthorized\"} ",
         "Neautorizovaný přístup – ověřte klientský SSL certifikát (HTTP 401): Neautorizovaný přístup (zkontrolujte "
         "SSL certifikát)."},
    };
    for (const auto& [status, body, expected] : cases) EXPECT_EQ(isin_error_message(status, body), expected) << body;
}

}  // namespace
}  // namespace talvoran::test
