/*
 * Covers the registration of cash receipts with the EET service, from signing to resending. Each
 * test issues receipts at workplace 2 against a TLS peer on the loopback, whose answers it
 * chooses, and then looks at the requests received and the rows stored. A receipt is stored first
 * and sent afterwards; without a fiscal code it waits, and a later pass sends it again. Signatures
 * and codes are checked by the tools `openssl` and `xmlsec1`, which must be installed. Waiting
 * receipts add up within a test, so the order of the sales and answers matters.
 */
#include <openssl/pem.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <regex>

#include "cash_fixture.h"
#include "core/dates.h"
#include "core/encodings.h"
#include "core/text.h"
#include "features/cash/eet_registration.h"
#include "support/test_certificates.h"
#include "support/timing.h"
#include "support/web_peer.h"

namespace talvoran::test {
namespace {

using namespace cash;

// Must be the same for the PKCS#12 bundle and for the workplace's column, or signing fails.
constexpr const char* password = "heslo-pokladny";

/// The exit status of a shell command.
int run(const std::string& command) {
    // The output is thrown away, so the status is all a test learns. A tool that is not installed
    // gives a status other than 0 as well, so expecting failure proves something only beside a run
    // that succeeds.
    return WEXITSTATUS(std::system((command + " >/dev/null 2>&1").c_str()));
}

std::string read_file(const fs::path& path) {
    // Opened as binary because a signature is raw bytes. A file that cannot be opened reads as
    // empty.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

/// A practice whose workplace 2 registers its sales with a loopback service.
class EetTest : public CashTest {
protected:
    EetTest() {
        // Makes the test's own authority the trusted one, so that the TLS connection to the peer
        // is accepted.
        sandbox.set_variable("SSL_CERT_FILE",
                             sandbox.write("authorities.pem", servers.own().certificate_pem()).string());
        // Has to come before the UPDATE below, which writes into these columns. The receipt it
        // leaves is deleted next, so that counts in the tests start from zero.
        save();  // the registration columns of the workplaces
        db.execute("DELETE FROM pokladni_doklady");
        // Sets up workplace 2 only. A plain `save()` therefore issues a receipt that is not sent
        // to the service, while `sale()` issues one that is.
        db.execute(
            "UPDATE pracoviste SET eet_aktivni = 1, eet_rezim = 'PROD', eet_dic_poplatnika = 'CZ1212121218', "
            "eet_id_provozovny = '273', eet_id_pokladny = 'Q-126-R', eet_cert_base64 = ?, eet_cert_heslo = ? "
            "WHERE id = 2",
            till.pkcs12_base64(password), password);
        set_service(peer.url(""));
        db.execute(
            "INSERT INTO parametry (klic, hodnota) VALUES ('eet_namespace', 'http://fs.example') "
            "ON DUPLICATE KEY UPDATE hodnota = 'http://fs.example'");
    }

    void set_service(const std::string& url) const {
        // The address is bound twice, once for a new row and once for an existing one, so a test
        // can redirect the service at any moment.
        db.execute(
            "INSERT INTO parametry (klic, hodnota) VALUES ('eet_url_provoz', ?) ON DUPLICATE KEY UPDATE "
            "hodnota = ?",
            url, url);
    }

    json sale(const json& changes = json::object()) {
        // `changes` is applied last, so it can override even the workplace.
        json input = {{"workplaceId", 2}};
        input.update(changes);
        return save(input);
    }

    /// What `xmlsec1` says of an envelope: 0 when its signature holds with the till's certificate.
    int verify(const std::string& envelope) const {
        // `xmlsec1` has to be told that `Id` on the Body is an identifier; otherwise it could not
        // find the element the signature refers to. Both files are written anew at each call.
        const fs::path file = sandbox.write("envelope.xml", envelope);
        const fs::path certificate = sandbox.write("till.pem", till.certificate_pem());
        return run(fmt::format("xmlsec1 --verify --id-attr:Id Body --pubkey-cert-pem {} {}", certificate.string(),
                               file.string()));
    }

    static std::string attribute(const std::string& xml, const std::string& name) {
        std::smatch found;
        // The space before the name keeps a longer attribute with the same ending from matching.
        // The first match counts, and a missing attribute gives an empty text.
        return std::regex_search(xml, found, std::regex(" " + name + "=\"([^\"]*)\"")) ? found[1].str() : "";
    }

    // Members are built in the order of declaration and each needs earlier ones: the authorities
    // issue the certificates, and the peer takes the service's certificate and key. Moving `peer`
    // or `till` up would use objects not yet built.
    Sandbox sandbox;
    const Authority servers{"Testovací autorita serverů"};
    const Authority tax_office{"Testovací autorita pokladen"};
    // An RSA key, since signing the same text with it gives the same bytes each time. The
    // comparison with `openssl` and the unchanged codes after resending rest on that.
    const Issued till = tax_office.client("CZ1212121218", {}, KeyKind::rsa);
    const Issued service = servers.server();
    WebPeer peer{WebPeer::Tls{service.certificate_pem(), service.key_pem()}};
};

TEST_F(EetTest, OpensslReproducesTheSignatureAndSecurityCodes) {
    const Certificate certificate = Certificate::open(till.pkcs12_base64(password), password);
    const std::string plaintext = "CZ1212121218|273|Q-126-R|2026-1-0001|2026-01-05T10:20:00+01:00|300.00";
    const EetCodes codes = eet_codes(certificate, plaintext);
    const fs::path key = sandbox.write("till.key", till.key_pem());
    const fs::path data = sandbox.write("plaintext.txt", plaintext);
    const fs::path signature = sandbox.home() / "signature.bin";
    // Signs the same text with the same key outside the program.
    ASSERT_EQ(
        run(fmt::format("openssl dgst -sha256 -sign {} -out {} {}", key.string(), signature.string(), data.string())),
        0);
    const std::string bytes = read_file(signature);
    // PKP is the signature in Base64.
    EXPECT_EQ(codes.pkp, encode_base64(bytes));
    const fs::path digest = sandbox.home() / "digest.txt";
    // BKP is the SHA-1 of the signature's raw bytes, not of their Base64. With `-r` the digest
    // stands first on the line, so its 40 hexadecimal digits can be cut off the front.
    ASSERT_EQ(run(fmt::format("openssl dgst -sha1 -r -out {} {}", digest.string(), signature.string())), 0);
    std::string hex = to_upper(read_file(digest).substr(0, 40));
    // Goes from the back so that an inserted dash does not move the places still to come. The 40
    // digits become five groups of eight.
    for (std::size_t at : {32, 24, 16, 8}) hex.insert(at, "-");
    EXPECT_EQ(codes.bkp, hex);
    EXPECT_THAT(codes.bkp, testing::MatchesRegex("([0-9A-F]{8}-){4}[0-9A-F]{8}"));
}

TEST_F(EetTest, PreparesTheSaleForItsService) {
    // Nearly every text has spaces around it and the tax id is in small letters, to show what is
    // cleaned before signing.
    const EetSale base{.mode = " prod ",
                       .certificate_base64 = " CERT ",
                       .password = " p ",
                       .tax_id = " cz1212121218 ",
                       .premises_id = " P-07 ",
                       .till_id = " T ",
                       .receipt_number = " 2026-1-0001 ",
                       .sale_time = "2026-01-05T10:20:00+01:00",
                       .amount = -80.5};
    const PreparedSale prepared = prepare_eet_sale(base, "x");
    EXPECT_TRUE(prepared.production);
    // The signed text joins six values with bars. The premises "P-07" are reduced to their digits
    // and keep the leading zero, and the amount always has two decimals, so -80.5 becomes -80.50.
    EXPECT_EQ(prepared.plaintext(), "CZ1212121218|07|T|2026-1-0001|2026-01-05T10:20:00+01:00|-80.50");
    EXPECT_EQ(prepared.certificate_base64, "CERT");
    // Premises that are empty or a single 0 become 11, while "00" is kept as it is.
    for (const auto& [premises, expected] :
         std::initializer_list<std::pair<std::string, std::string>>{{"", "11"}, {"0", "11"}, {"00", "00"}}) {
        EetSale sale = base;
        sale.premises_id = premises;
        EXPECT_EQ(prepare_eet_sale(sale, "x").premises_id, expected) << premises;
    }
    for (const std::string mode : {"PROD", "Prod"}) {
        EetSale sale = base;
        sale.mode = mode;
        EXPECT_TRUE(prepare_eet_sale(sale, "x").production) << mode;
    }

    // The playground takes the public test certificate unless the workplace brings one of a test tax id.
    EetSale playground = base;
    // Just PROD, in any case, means the real service; the longer word goes to the playground.
    playground.mode = "PRODUCTION";
    // The public certificate is read from a file at the time of use, so without the file the
    // preparation fails.
    EXPECT_EQ(failure_of([&] { prepare_eet_sale(playground, "x"); }),
              "Chyba podpisu EET certifikátem: CA_EET-Playground-CZ00000019.p12 není nahrán v databázi.");
    // The file is looked for under the current directory. Its content need not be a real
    // certificate here, because preparing the sale encodes it without opening it.
    fs::create_directories(fs::current_path() / "eet-playground");
    std::ofstream(fs::current_path() / "eet-playground" / "CA_EET-Playground-CZ00000019.p12") << "public";
    const PreparedSale public_one = prepare_eet_sale(playground, "zwxq7350");
    EXPECT_FALSE(public_one.production);
    EXPECT_EQ(public_one.certificate_base64, encode_base64("public"));
    // The second argument is the password of the public certificate and replaces the workplace's
    // own. The tax id changes with it, since it has to belong to the certificate used.
    EXPECT_EQ(public_one.password, "zwxq7350");
    EXPECT_THAT(public_one.plaintext(), StartsWith("CZ00000019|"));
    // With a test tax id the workplace's certificate is used from 4000 characters of Base64 on. At
    // 3999 the public one is taken, together with its tax id.
    playground.tax_id = "cz683555118 ";
    for (const auto& [length, own] : std::initializer_list<std::pair<std::size_t, bool>>{{3999, false}, {4000, true}}) {
        playground.certificate_base64 = std::string(length, 'A');
        const PreparedSale chosen = prepare_eet_sale(playground, "zwxq7350");
        EXPECT_EQ(chosen.certificate_base64.size() == length, own) << length;
        EXPECT_EQ(chosen.tax_id, own ? "CZ683555118" : "CZ00000019");
    }
}

TEST_F(EetTest, ReadsTheFiscalCodeOrTheServicesError) {
    // The attribute's name is matched whatever its case, and the spaces inside its value are cut
    // off.
    EXPECT_EQ(read_eet_reply(R"(<eet:Potvrzeni FIK=" b3a09b52-7c87-4014-a496-4c7a53cf9125-ff " test="true"/>)").fik,
              "b3a09b52-7c87-4014-a496-4c7a53cf9125-ff");
    EXPECT_EQ(read_eet_reply(R"(<x pok="kod"/>)").fik, "kod");
    // Without a code, the text inside the element becomes the error.
    const EetReply refused = read_eet_reply(R"(<eet:Chyba kod="4" test="true">Neplatny podpis</eet:Chyba>)");
    EXPECT_FALSE(refused.fik);
    EXPECT_EQ(refused.error, "Neplatny podpis");
    // A warning alone brings no fiscal code, so it may not pass for a confirmation.
    EXPECT_FALSE(read_eet_reply(R"(<eet:Varovani kod_varov="1">x</eet:Varovani>)").fik);
}

TEST_F(EetTest, ASaleIsStoredThenSentSignedAndGetsItsFiscalCode) {
    peer.answer(200, R"(<soapenv:Envelope><soapenv:Body><eet:Odpoved><eet:Potvrzeni fik="fik-1"/></eet:Odpoved>)"
                     R"(</soapenv:Body></soapenv:Envelope>)");
    // The time has a one-digit hour and the till id is longer than the message can carry. Both are
    // kept as entered in the database and change just in what is sent.
    const json overview = sale({{"issueTime", "9:05"}, {"idPokladny", "POKLADNA-S-DLOUHYM-NAZVEM-25"}});
    const std::int64_t id = last_receipt_id();
    EXPECT_EQ(stored(id, "CONCAT_WS('|', eet_stav, fik, dic_poplatnika, id_provozovny, cas_vystaveni)"),
              "ODESLANO|fik-1|CZ1212121218|273|9:05");
    EXPECT_THAT(overview, Has({{"receipts", {{{"id", id}, {"fik", "fik-1"}}}}, {"pendingEetCount", 0}}));

    const auto requests = peer.requests();
    // One receipt makes one request, even though it is stored before it is sent.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_THAT(requests[0].head, StartsWith("POST /eet/services/EETServiceSOAP/v4 HTTP/1.1\r\n"));
    EXPECT_THAT(requests[0].head, HasSubstr("SOAPAction: \"http://fs.example/eet/OdeslaniTrzby\"\r\n"));
    const std::string& envelope = requests[0].body;
    EXPECT_EQ(verify(envelope), 0) << envelope;
    // The same envelope with 300.00 changed to 3.00 must fail, which shows that the signature
    // covers the amount and that the check above can fail.
    EXPECT_NE(verify(replace_all(envelope, "celk_trzba=\"300.00\"", "celk_trzba=\"3.00\"")), 0);
    // The winter offset of the issue date, whatever the clock shows today.
    const std::string sale_time = attribute(envelope, "dat_trzby");
    EXPECT_THAT(sale_time, StartsWith("2026-01-05T09:05:00"));
    const LocalTime issued{.date = {2026, 1, 5}, .hour = 9, .minute = 5};
    // The first 19 characters are the date and time; the rest is the offset, compared with that of
    // the same local time.
    EXPECT_EQ(sale_time.substr(19), issued.utc_offset());
    // The message carries the first 20 characters of the till id.
    EXPECT_EQ(attribute(envelope, "id_pokl"), "POKLADNA-S-DLOUHYM-N");
    EXPECT_EQ(attribute(envelope, "prvni_zaslani"), "true");
    EXPECT_EQ(attribute(envelope, "eic_popl"), "CZ1212121218");

    // The codes were made of the whole till id.
    const Certificate certificate = Certificate::open(till.pkcs12_base64(password), password);
    // Builds the signed text again from its parts, with the receipt number made of the year, the
    // workplace and a serial number. The time comes from the envelope, so the codes and the
    // message must have used the same one.
    const EetCodes codes = eet_codes(
        certificate, fmt::format("CZ1212121218|273|POKLADNA-S-DLOUHYM-NAZVEM-25|2026-2-0001|{}|300.00", sale_time));
    EXPECT_EQ(stored(id, "CONCAT_WS('|', pkp, bkp)"), codes.pkp + "|" + codes.bkp);
}

TEST_F(EetTest, WithTheServiceDownTheSaleWaitsWithItsCodes) {
    struct Case {
        std::function<void()> break_service;
        std::string state;
        bool has_codes;
        std::string notice;
    };
    const std::string waits = "Doklad je podepsán (BKP) a čeká na odeslání do EET. ";
    // The cases run on one database and what they break stays broken: the third leaves the address
    // pointing where the test runs no service, and the last adds a wrong password, at which
    // signing fails before any sending. None of them gets a code, so four receipts wait at the
    // end.
    for (const auto& [break_service, state, has_codes, notice] : std::initializer_list<Case>{
             {[&] { peer.answer(500, "<soap:Fault/>"); }, "OFFLINE_BKP", true,
              waits + "Služba EET odpověděla chybou HTTP 500."},
             {[&] { peer.answer(200, "<eet:Chyba kod=\"5\">Neplatny podpis</eet:Chyba>"); }, "OFFLINE_BKP", true,
              waits + "Neplatny podpis"},
             {[&] { set_service("https://127.0.0.1:1"); }, "OFFLINE_BKP", true, waits},
             // Not signed at all: the reason is told when the receipt is issued, not only at a later resending.
             {[&] { db.execute("UPDATE pracoviste SET eet_cert_heslo = 'spatne' WHERE id = 2"); }, "OFFLINE_BKP", false,
              "Doklad nebyl podepsán a čeká na odeslání do EET. Chyba podpisu EET certifikátem: nesprávné heslo"},
         }) {
        break_service();
        const json overview = sale();
        const std::int64_t id = last_receipt_id();
        EXPECT_EQ(stored(id, "eet_stav"), state);
        // CONCAT gives NULL if any part is NULL, so the expected text also shows that `fik` is
        // stored as an empty string. `pkp` may be NULL, hence the COALESCE.
        EXPECT_EQ(stored(id, "CONCAT(fik, '|', bkp <> '', '|', COALESCE(pkp, '') <> '')"), has_codes ? "|1|1" : "|0|0");
        // Compares the beginning only, since the error of a failed connection or of opening the
        // certificate may go on in other words.
        EXPECT_THAT(overview.at("eetNotice").get<std::string>(), StartsWith(notice));
    }
    EXPECT_EQ(call("get_patient_cash_receipts", {{"patientId", patient}}).at("pendingEetCount"), 4);
}

TEST_F(EetTest, ACancellationRegistersTheNegativeAmountAndStaysCancelled) {
    // No fiscal code comes for either receipt, so both the sale and its cancellation stay waiting.
    peer.answer(200, "<eet:Chyba>nedostupne</eet:Chyba>");
    sale();
    sale({{"isCancelled", true}, {"cancelledReceiptId", last_receipt_id()}});
    EXPECT_EQ(attribute(peer.requests().at(1).body, "celk_trzba"), "-300.00");
    // The state remains STORNO instead of turning into OFFLINE_BKP. Waiting therefore cannot be
    // told from the state alone: this receipt is in the pending count below because it has no
    // fiscal code.
    EXPECT_EQ(stored(last_receipt_id(), "CONCAT_WS('|', eet_stav, fik, bkp <> '')"), "STORNO||1");
    EXPECT_EQ(call("get_patient_cash_receipts", {{"patientId", patient}}).at("pendingEetCount"), 2);
}

TEST_F(EetTest, ASlowServiceHoldsNoLockThatStopsOtherReceipts) {
    // An empty answer keeps the connection waiting until the caller's time limit.
    peer.answer([](const WebPeer::Request&) { return std::string(); });  // never answers
    // The second workstation is created in the capture, on this thread, before the other thread
    // starts. The issuing has to run in the background because it blocks.
    auto slow = std::async(std::launch::async, [&, computer = another_workstation()] {
        computer->call("save_patient_cash_receipt", {{"input", receipt_input({{"workplaceId", 2}})}});
    });
    // From here on the slow receipt is known to be in the middle of sending, so the next save
    // really runs beside it.
    wait_until("the slow receipt's sale reaches the service", [&] { return !peer.requests().empty(); });
    save();
    // A lock of the slow receipt's would have held this save until the service's time limit ended the slow one, or
    // refused it after the lock's wait: the slow one still waits for the service.
    EXPECT_EQ(slow.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    // Both receipts are visible although the slow one has no answer yet, so it was committed
    // before it was sent.
    EXPECT_EQ(count("pokladni_doklady"), 2);
    // Waits until the time limit ends the slow sale, which then counts as waiting like any other
    // failed one.
    slow.get();
    EXPECT_EQ(count("pokladni_doklady WHERE eet_stav = 'OFFLINE_BKP'"), 1);
}

// Takes the workstation as a parameter so that several of them can run passes at once.
json resend(Workstation& computer, const json& input = json::object()) {
    return computer.call("resend_pending_eet_cash_receipts", {{"input", input}});
}

TEST_F(EetTest, AStoredSaleIsResentExactlyOnceWhenTheServiceAnswersAgain) {
    // Leaves a sale and its cancellation waiting; these are the first two requests.
    peer.answer(503, "");
    sale({{"issueTime", "10:20"}});
    const std::int64_t waiting = last_receipt_id();
    sale({{"isCancelled", true}, {"cancelledReceiptId", waiting}});
    const std::int64_t cancelling = last_receipt_id();
    const std::string first_bkp = stored(waiting, "bkp");

    peer.answer(200, R"(<eet:Potvrzeni fik=" fik-2 "/>)");
    const json result = resend(workstation, {{"patientId", patient}});
    // Both get a code in one pass. The bundle lists the newer receipt first, while the requests go
    // out with the older sale first.
    EXPECT_THAT(result, Has({{"attemptedCount", 2},
                             {"sentCount", 2},
                             {"remainingOfflineCount", 0},
                             {"lastError", ""},
                             {"message",
                              "Úspěšně doodeslány všechny 2 pokladní doklady na Finanční správu (přidělen "
                              "FIK)."},
                             {"bundle", {{"receipts", {{{"id", cancelling}}, {{"id", waiting}}}}}}}));
    EXPECT_EQ(stored(waiting, "CONCAT_WS('|', eet_stav, fik, eet_odeslano_kdy IS NOT NULL)"), "ODESLANO|fik-2|1");
    // The cancellation gets its fiscal code but stays STORNO; only the ordinary sale changes to
    // ODESLANO.
    EXPECT_EQ(stored(cancelling, "CONCAT_WS('|', eet_stav, fik)"), "STORNO|fik-2");
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 4u);
    // A resent sale says that it is not the first sending but keeps its original time, not that of
    // the pass.
    EXPECT_EQ(attribute(requests[2].body, "prvni_zaslani"), "false");
    EXPECT_EQ(attribute(requests[2].body, "dat_trzby").substr(0, 19), "2026-01-05T10:20:00");
    EXPECT_EQ(attribute(requests[3].body, "celk_trzba"), "-300.00");
    EXPECT_EQ(verify(requests[2].body), 0);
    // The codes are made again of the same sale, so they do not change.
    EXPECT_EQ(stored(waiting, "bkp"), first_bkp);

    EXPECT_THAT(resend(workstation), Has({{"attemptedCount", 0},
                                          {"sentCount", 0},
                                          {"message", "Žádné neodeslané EET pokladní doklady nečekají ve frontě."}}));
    // The second pass finds nothing waiting and sends nothing, so the count stays at four.
    EXPECT_EQ(peer.requests().size(), 4u);
}

TEST_F(EetTest, PassesRunningTogetherSendEachSaleOnce) {
    peer.answer(503, "");
    for (int i = 0; i < 4; ++i) sale();
    peer.answer([](const WebPeer::Request&) {
        // Holds each answer back so that the three passes overlap; with instant answers the first
        // could finish before the others begin.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return http_answer(200, R"(<eet:Potvrzeni fik="fik-3"/>)");
    });
    std::vector<std::unique_ptr<Workstation>> computers;
    for (int i = 0; i < 3; ++i) computers.push_back(another_workstation());
    std::vector<std::future<json>> passes;
    for (auto& computer : computers)
        passes.push_back(std::async(std::launch::async, [&computer] { return resend(*computer); }));
    std::int64_t sent = 0;
    for (auto& pass : passes) sent += pass.get().at("sentCount").get<std::int64_t>();
    // The passes share four sales in some way that may differ from run to run, so only the sum is
    // fixed. Four failed requests and four resent ones make eight; a ninth would mean a sale sent
    // twice.
    EXPECT_EQ(sent, 4);
    EXPECT_EQ(peer.requests().size(), 8u);
    EXPECT_EQ(count("pokladni_doklady WHERE fik = 'fik-3'"), 4);
}

TEST_F(EetTest, ASaleThatGetsItsCodeSendsTheOthersOfItsIco) {
    const std::int64_t other = add_patient("Malá", "805505/1234");
    peer.answer(503, "");
    // The waiting sale belongs to another patient, so it is the workplace's IČO that brings it in,
    // not the patient being served.
    sale({{"patientId", other}});
    const std::int64_t waiting = last_receipt_id();
    peer.answer(200, R"(<eet:Potvrzeni fik="fik-4"/>)");
    // A code just received shows that the service works again, so the overview already counts no
    // waiting receipt.
    EXPECT_EQ(sale().at("pendingEetCount"), 0);
    EXPECT_EQ(stored(waiting, "eet_stav"), "ODESLANO");
}

TEST_F(EetTest, TellsWhyAPassSentNothing) {
    peer.answer(503, "");
    sale();
    add_workplace(3, "Pobočka", "33333333");
    // The receipt's workplace 9 does not exist, so there are no settings to send it with.
    const std::int64_t unknown_workplace = db.insert("pokladni_doklady", {{"pacient_id", patient},
                                                                          {"pracoviste_id", 9},
                                                                          {"datum_vystaveni", "2026-01-04"},
                                                                          {"eet_stav", "OFFLINE_BKP"}});
    // This one is marked as outside EET but has a BKP and no fiscal code, and so it counts as
    // waiting. Its workplace 3 has no EET set up.
    db.insert("pokladni_doklady", {{"pacient_id", patient},
                                   {"pracoviste_id", 3},
                                   {"datum_vystaveni", "2026-01-03"},
                                   {"bkp", "B"},
                                   {"eet_stav", "MIMO_EET"}});
    struct Case {
        json input;
        std::int64_t attempted;
        std::string last_error;
    };
    // Chosen receipts take precedence over the IČO given with them, and a blank IČO means no
    // restriction. For all three together the error told is the service's, which belongs to the
    // receipt with the latest date.
    for (const auto& [input, attempted, last_error] : std::initializer_list<Case>{
             {{{"workplaceIco", "33333333"}}, 1, "U pracoviště č. 3 není aktivní EET nebo chybí certifikát a heslo."},
             {{{"receiptIds", {unknown_workplace}}, {"workplaceIco", "33333333"}},
              1,
              "U pracoviště č. 9 není nastaveno EET."},
             {{{"workplaceIco", "22222222"}}, 1, "Služba EET odpověděla chybou HTTP 503."},
             {{{"workplaceIco", " "}}, 3, "Služba EET odpověděla chybou HTTP 503."},
         }) {
        const json result = resend(workstation, input);
        EXPECT_EQ(result.at("attemptedCount"), attempted) << input.dump();
        EXPECT_EQ(result.at("sentCount"), 0);
        // Counts the whole queue of three, even where the pass was limited to one receipt.
        EXPECT_EQ(result.at("remainingOfflineCount"), 3);
        EXPECT_EQ(result.at("lastError"), last_error) << input.dump();
        EXPECT_EQ(result.at("message"),
                  attempted == 1 ? fmt::format("Server Finanční správy zatím neodpověděl na žádný z 1 dokladu ({}). "
                                               "Doklad zůstává bezpečně uložený s BKP/PKP k pozdějšímu doodeslání.",
                                               last_error)
                                 : fmt::format("Server Finanční správy zatím neodpověděl na žádný z 3 dokladů ({}). "
                                               "Doklady zůstávají bezpečně uložené s BKP/PKP k pozdějšímu doodeslání.",
                                               last_error));
    }
    Workstation offline;
    EXPECT_EQ(offline.error_of("resend_pending_eet_cash_receipts", {{"input", json::object()}}),
              "MariaDB databáze není připojena.");
}

// A pass asked for receipts of which another station deleted some sends none of them, nor the rest.
TEST_F(EetTest, APassForAReceiptDeletedElsewhereSendsNothing) {
    peer.answer(503, "");
    sale();
    const std::int64_t kept = last_receipt_id();
    sale();
    const std::int64_t gone = last_receipt_id();
    db.execute("DELETE FROM pokladni_doklady WHERE id = ?", gone);
    // Two requests were made while issuing; the passes below may not add to them, not even for the
    // receipt that still exists.
    const auto asked = peer.requests().size();
    const auto before = checksums();
    EXPECT_EQ(workstation.error_of("resend_pending_eet_cash_receipts", {{"input", {{"receiptIds", {gone}}}}}),
              "Pokladní doklad mezitím smazala jiná stanice; nic se neodeslalo.");
    // The wording depends on whether all the chosen receipts are gone or just some.
    EXPECT_EQ(workstation.error_of("resend_pending_eet_cash_receipts", {{"input", {{"receiptIds", {kept, gone}}}}}),
              "Některé z vybraných pokladních dokladů mezitím smazala jiná stanice; nic se neodeslalo.");
    EXPECT_EQ(peer.requests().size(), asked);
    EXPECT_EQ(checksums(), before);
}

// A receipt deleted while the service answered is registered there: the answer says so, and that nothing was stored.
TEST_F(EetTest, AReceiptDeletedWhileTheServiceAnsweredIsToldWithItsFiscalCode) {
    peer.answer(503, "");
    sale();
    const std::int64_t first = last_receipt_id();
    sale();
    const std::int64_t second = last_receipt_id();
    const std::string number = stored(first, "cislo_dokladu");
    std::int64_t deleting = first;
    peer.answer([&](const WebPeer::Request&) {
        // `std::exchange` clears the id as it is used, so the first request deletes the first
        // receipt and the second request deletes nothing.
        if (deleting != 0) db.execute("DELETE FROM pokladni_doklady WHERE id = ?", std::exchange(deleting, 0));
        return http_answer(200, R"(<eet:Potvrzeni fik="fik-6"/>)");
    });
    const json result = resend(workstation, {{"receiptIds", {first, second}}});
    // The deleted receipt was attempted but not stored, so it is not counted as sent. It is told
    // in the message and not as an error, and the pass goes on to the second receipt.
    EXPECT_THAT(result, Has({{"attemptedCount", 2}, {"sentCount", 1}, {"lastError", ""}}));
    EXPECT_EQ(result.at("message"),
              fmt::format("Pokladní doklad {} mezitím smazala jiná stanice; Finanční správa jej přijala s FIK fik-6, "
                          "ale nic se neuložilo. Úspěšně doodeslán 1 pokladní doklad na Finanční správu (přidělen "
                          "FIK).",
                          number));
    EXPECT_EQ(stored(second, "fik"), "fik-6");

    // The same of a new receipt deleted before its code came back.
    peer.answer([&](const WebPeer::Request&) {
        // The new receipt's id is not known yet, so the row is found by its missing code. The
        // second receipt already has fik-6 and is spared, which leaves the one row counted at the
        // end.
        db.execute("DELETE FROM pokladni_doklady WHERE fik IS NULL OR TRIM(fik) = ''");
        return http_answer(200, R"(<eet:Potvrzeni fik="fik-7"/>)");
    });
    const json overview = sale();
    EXPECT_THAT(overview.at("eetNotice").get<std::string>(),
                AllOf(HasSubstr("mezitím smazala jiná stanice; Finanční správa jej přijala s FIK fik-7, ale nic se "
                                "neuložilo."),
                      StartsWith("Pokladní doklad 2026-")));
    EXPECT_EQ(count("pokladni_doklady"), 1);
}

TEST_F(EetTest, AFiscalCodeThatCannotBeStoredDoesNotCountAsSent) {
    peer.answer(503, "");
    sale();
    peer.answer(200, R"(<eet:Potvrzeni fik="fik-5"/>)");
    // Hits just the updates that write a fiscal code, so the service accepts the sale and the
    // storing of its answer fails.
    fail_on("UPDATE ON pokladni_doklady", "NEW.fik <> ''");
    const json result = resend(workstation);
    stop_failing();
    // The result goes by what was stored, not by what the service answered: the receipt stays in
    // the queue for a later pass.
    EXPECT_EQ(result.at("sentCount"), 0);
    EXPECT_THAT(result.at("lastError").get<std::string>(),
                forced_failure("Chyba při aktualizaci pokladního dokladu: "));
    EXPECT_EQ(result.at("remainingOfflineCount"), 1);
}

}  // namespace
}  // namespace talvoran::test
