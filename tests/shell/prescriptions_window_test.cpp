/*
 * Takes a doctor's prescription through the real window from writing to cancellation, then a
 * voucher up to the insurer's decision, and ends with templates, the medication record, the
 * connection test and a printed visit report. The program talks to a loopback peer whose replies
 * come from agency_answer, so the ids and texts expected on the page are the ones written there.
 * Printing goes to a private scheduler, whose spooled documents are read back. The peer and the
 * empty database exist before the program starts, while the doctor's settings are written after
 * the login, when the user's row exists.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include <csignal>

#include "core/numbers.h"
#include "core/text.h"
#include "db/parameters.h"
#include "db/pool.h"
#include "db/stored_secrets.h"
#include "features/printing/direct_print.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "print_scheduler.h"
#include "support/database_server.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/test_certificates.h"
#include "support/timing.h"
#include "support/web_peer.h"
#include "window_fixture.h"

namespace talvoran::test {
namespace {

using testing::HasSubstr;

// A document's actions stay disabled until its last answer is in.
constexpr char helpers[] = "window.idle = () => !document.querySelector('#prescription-detail button:disabled');";

/// The agency's services on loopback, answering each request by its action as the agency would.
std::string agency_answer(const WebPeer::Request& request) {
    // Looks for the name together with its quotation marks in the request's head, not in its body.
    // The quotes make it a match of the whole name, so a longer action containing it is not taken
    // for it.
    const auto action = [&](std::string_view name) {
        return request.head.find(fmt::format("\"{}\"", name)) != std::string::npos;
    };
    // The id given here is expected on the card and again in the printed barcode, so the three
    // must agree.
    if (action("ZalozitPredpis"))
        return http_answer(200,
                           "<er:ZalozeniPredpisuOdpoved><er:Doklad><er:ID_Dokladu>AB12CD34EF56</er:ID_Dokladu>"
                           "</er:Doklad></er:ZalozeniPredpisuOdpoved>");
    if (action("NacistPredpis")) return http_answer(200, "<er:Odpoved><er:Stav>predepsany</er:Stav></er:Odpoved>");
    if (action("ZrusitPredpis")) return http_answer(200, "<er:ZruseniPredpisuOdpoved/>");
    if (action("ZalozitPoukaz"))
        return http_answer(200,
                           "<cuep:ZalozeniPredpisuOdpoved><cuep:Doklad><cuep:ID_Dokladu>EP1234567</cuep:ID_Dokladu>"
                           "</cuep:Doklad></cuep:ZalozeniPredpisuOdpoved>");
    // The decision's three parts are looked for separately later: the approval state and ZP-555 in
    // the approval line, and the statement both on the card and in the stored JSON.
    if (action("NacistPoukaz"))
        return http_answer(200,
                           "<cuep:Odpoved><cuep:StavPoukazu>PREDEPSANY</cuep:StavPoukazu><cuep:StavSchvalovani>"
                           "SCHVALENY</cuep:StavSchvalovani><cuep:ZadankaZP>ZP-555</cuep:ZadankaZP><cuep:Stanovisko>"
                           "Schváleno revizním lékařem.</cuep:Stanovisko></cuep:Odpoved>");
    // An action not listed above gets a SOAP fault, so an unforeseen request ends as an error in
    // the program instead of passing for a success.
    return http_answer(500, "<soap:Fault><faultstring>Neznámá akce</faultstring></soap:Fault>");
}

/// A practice whose logged-in doctor works in production against the agency's loopback peer, and prints on a private
/// print scheduler.
class PrescriptionsWindowTest : public WindowTest {
protected:
    // The peer gets the function rather than a fixed reply, so each request is answered by its own
    // action. It is set before the program can send anything.
    PrescriptionsWindowTest() {
        database = DatabaseServer::shared().create_empty_database();
        peer.answer(agency_answer);
    }

    // The program trusts the loopback agency through SSL_CERT_FILE, and CUPS_SERVER, which the
    // CUPS client library reads, leads its printing to the private scheduler instead of the
    // machine's own. The last variable names the print program that was built along with the
    // tests.
    std::unique_ptr<platform::Process> start() {
        const auto authorities = sandbox.write("authorities.pem", servers.own().certificate_pem());
        return WindowTest::start({{"SSL_CERT_FILE", authorities.string()},
                                  {"CUPS_SERVER", scheduler.address()},
                                  {"TALVORAN_PRINT_PROGRAM", built_program(printing::print_program_name).string()}});
    }

    // Hands the page the idle() helper while attaching. A reload of the page loses it, so the test
    // adds it again after reloading.
    std::unique_ptr<DevTools> attach() const { return WindowTest::attach(helpers); }

    /// The doctor's service settings and the codebooks, as the user administration and the codebook import write them.
    void set_up_practice() const {
        const Db db = DatabaseServer::shared().connect(database);
        // Comes before the calls of protect_secret below, which seal the passwords for this same
        // database.
        ensure_secret_key(db);
        // The settings take the address without its final slash: a URL ending in ':8443/' is cut
        // to one ending in ':8443'.
        const std::string agency = peer.url("/").substr(0, peer.url("/").size() - 1);
        // Prescriptions and vouchers go to the same peer, which tells them apart by the action.
        // These are the production addresses, matching the 'Provoz' mode set for the doctor below.
        set_parameter(db, "sukl_erecept_url_provoz", agency, "TEXT", "");
        set_parameter(db, "sukl_epoukaz_url_provoz", agency, "TEXT", "");
        set_parameter(db, "sukl_namespace", "urn:zkouska", "TEXT", "");
        // The doctor has two certificates with a password each: one signs the documents, the other
        // identifies the connection. The values fill the question marks by position, so the
        // account password comes first, then the signing pair, then the connection pair; swapping
        // the pairs would store each under the other's columns.
        db.execute(
            "UPDATE uzivatele SET cele_jmeno = 'MUDr. Jana Nováková', erp_rezim = 'Provoz', erp_kod_lekare = 'D123', "
            "erp_kod_pracoviste = 'P456', erp_heslo_uctu = ?, erp_nazev_ca = 'podpis.pfx', erp_cert_ca_data = ?, "
            "erp_heslo_ca = ?, erp_nazev_ssl = 'klient.pfx', erp_cert_ssl_data = ?, erp_heslo_ssl = ? "
            "WHERE username = 'talvoran'",
            protect_secret(db, "heslo-účtu-7", 255), signer.pkcs12_base64("heslo-podpisu-8", true),
            protect_secret(db, "heslo-podpisu-8", 255), client.pkcs12_base64("heslo-spojení-9"),
            protect_secret(db, "heslo-spojení-9", 255));
        db.execute(
            "INSERT INTO cis_sukl_lp (kod_sukl, nazev, doplnek) VALUES ('0012345', 'PARALEN 500MG', 'TBL NOB "
            "20X500MG')");
        // Tied to the medicine above by the code 0012345. The 12.34 is expected later as
        // uhrada_jednotka of the saved item.
        db.execute("INSERT INTO cis_vzp_leky (kod, nazev, uhrada_1) VALUES ('0012345', 'PARALEN 500MG', 12.34)");
        // Stored with its dot, while the test searches for 'J069', so the search must find the
        // code without it.
        db.execute("INSERT INTO cis_mkn10 (kod, nazev) VALUES ('J06.9', 'Akutní infekce horních dýchacích cest')");
        db.execute("INSERT INTO cis_vzp_pzt (kod, nazev, doplnek) VALUES ('5001234', 'BERLE PODPAŽNÍ', 'pár')");
    }

    // start() reads the scheduler's address, so the scheduler has to be up before the program is.
    PrintScheduler scheduler;
    const Authority servers{"Testovací autorita serverů"};
    const Authority doctors{"Testovací autorita lékařů"};
    const Issued server_certificate = servers.server();
    const Issued client = doctors.client("MUDr. Jana Nováková");
    // The signing certificate is separate from the connection's and asks for an RSA key
    // explicitly.
    const Issued signer = doctors.client("MUDr. Jana Nováková, podpis", {}, test::KeyKind::rsa);
    // The third value is the authority that issued the doctor's certificates, by which the peer
    // can check the certificate that the program presents. The certificates it is built from must
    // be declared above it.
    WebPeer peer{WebPeer::Tls{server_certificate.certificate_pem(), server_certificate.key_pem(),
                              doctors.own().certificate_pem()}};
};

TEST_F(PrescriptionsWindowTest, ADoctorWritesSendsChecksPrintsAndCancelsAPrescriptionAndReadsAVouchersDecision) {
    const auto program = start();
    const auto page = attach();
    set_administrator(*page);
    log_in(*page);
    // The UPDATE inside picks the user by name. Without that row it would change nothing and
    // report no error, so the administrator is set up first.
    set_up_practice();
    page->evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Nováková', firstName: 'Eva',
        birthNumber: '7851211234', sex: 'Z', insuranceCode: '111', phone: '603123456', email: '',
        allergies: ''}}).then(() => true))");
    // No WHERE is needed, as the test has created one patient. The page learns of the address
    // through the reload that follows.
    DatabaseServer::shared().connect(database).execute(
        "UPDATE pacienti SET ulice = 'Dlouhá 12', obec = 'Brno', psc = '60200'");
    page->evaluate("location.reload(); true");
    // typeof is safe on a name that does not exist yet, so the condition can be asked while the
    // page is still loading.
    wait_for(*page, "document.readyState === 'complete' && typeof talvoran === 'object'");
    // The reload has thrown away both the helpers and the login, so the two are done again.
    add_helpers(*page, helpers);
    log_in(*page);
    wait_for(*page, "!!document.querySelector('[data-patient]')");
    page->evaluate("press('[data-patient]') && press('#open-patient')");
    wait_for(*page, "!!document.getElementById('tab-prescriptions')");
    page->evaluate("press('#tab-prescriptions')");
    wait_for(*page, "!!document.getElementById('new-prescription')");
    pictures(*page, "prescriptions-empty");

    // Written from the codebook, with its diagnosis picked from its own.
    page->evaluate("press('#new-prescription')");
    wait_for(*page, "!!document.getElementById('prescription-form')");
    page->evaluate("search('#item-search', 'paralen')");
    wait_for(*page, "!!document.querySelector('#item-search-hits [role=option]')");
    page->evaluate("press('#item-search-hits [role=option]')");
    wait_for(*page, "!!document.getElementById('item-0')");
    // The item's fields carry its position, counted from 0. The quantity typed as 2 is read back
    // from the database as 2.000.
    page->evaluate("type('#item-0-dosage', '1-1-1 při horečce') && type('#item-0-quantity', '2')");
    page->evaluate("search('#item-0-diagnosis-search', 'J069')");
    wait_for(*page, "!!document.querySelector('#item-0-diagnosis-search-hits [role=option]')");
    page->evaluate("press('#item-0-diagnosis-search-hits [role=option]')");
    wait_for(*page, "document.getElementById('item-0-diagnosis').value === 'J06.9'");
    // SMS to a number that is no mobile one is refused beside the form, and what was typed stays.
    page->evaluate("type('[name=ereceptNotification]', 'SMS') && type('[name=patientPhone]', '212345678')");
    // 212345678 has nine digits, but Czech mobile numbers begin with 6 or 7. The refusal therefore
    // rests on the kind of number, not on its length.
    page->evaluate("press('#save-prescription')");
    wait_for(*page, "textOf('#prescription-form .error').includes('mobilní číslo')");
    pictures(*page, "prescription-refused");
    EXPECT_EQ(page->evaluate("document.getElementById('item-0-dosage').value"), "1-1-1 při horečce");
    // Spaces are accepted and kept: the patient's row is expected to hold '603 123 456' as typed.
    page->evaluate("type('[name=patientPhone]', '603 123 456')");
    // The clock runs inside the page, so the trips between the test and the page do not count. The
    // promise looks again at each animation frame and resolves once the card shows a status and
    // the form is gone, which makes the result exact to about one frame.
    const auto saved_in = page->evaluate(R"(new Promise((done) => {
        const start = performance.now();
        press('#save-prescription');
        const look = () => document.querySelector('#prescription-detail #rx-status') && !document.getElementById('prescription-form')
            ? done(performance.now() - start) : requestAnimationFrame(look);
        look();
    }))");
    // The time is printed for information; no limit is asserted.
    std::cout << "prescription saved and the card refreshed in " << saved_in.get<double>() << " ms\n";
    EXPECT_THAT(text_of(*page, "#prescription-list"), HasSubstr("PARALEN 500MG"));
    EXPECT_EQ(text_of(*page, "#rx-status"), "neodesláno");
    const Db db = DatabaseServer::shared().connect(database);
    // CONCAT gives NULL as soon as one part is NULL, so a column left empty by the save fails this
    // check as well as a wrong value.
    EXPECT_EQ(
        db.one<std::string>("SELECT CONCAT(kod_sukl, '|', davkovani_ds, '|', mnozstvi, '|', uhrada_jednotka, '|', "
                            "diagnoza_mkn10) FROM recept_polozky"),
        "0012345|1-1-1 při horečce|2.000|12.34|J06.9");
    EXPECT_EQ(db.one<std::string>("SELECT CONCAT(telefon, '|', notifikace_erecept) FROM pacienti"), "603 123 456|SMS");

    // idle() holds when the detail has no disabled button. A press on a button still disabled
    // would be lost, and the wait after it would run out.
    wait_for(*page, "idle()");
    page->evaluate("press('#send-prescription')");
    wait_for(*page, "textOf('#rx-id-sukl') === 'AB12CD34EF56'");
    EXPECT_EQ(text_of(*page, "#rx-status"), "vystaven v SÚKL");
    // Neither label may be there: the doctor works in production mode, and the id came from the
    // peer and not from a simulation.
    EXPECT_EQ(page->evaluate("!!document.getElementById('rx-test-label')"), false);
    EXPECT_EQ(page->evaluate("!!document.getElementById('rx-simulation')"), false);
    wait_for(*page, "idle()");
    page->evaluate("press('#check-prescription')");
    wait_for(*page, "textOf('#prescription-detail').includes('Poslední kontrola')");
    // The peer reports predepsany, which must leave the card's status as the sending had set it.
    EXPECT_EQ(text_of(*page, "#rx-status"), "vystaven v SÚKL");
    // The notices of the steps have faded, so that the picture shows the document alone.
    wait_for(*page, "!document.querySelector('.notice')");
    pictures(*page, "prescription-sent");

    // Printed as the slip on A5, on this workstation's printer.
    wait_for(*page, "idle()");
    page->evaluate("press('#print-prescription-open')");
    // The printers arrive after the dialog opens. More than one option means that the list has
    // been filled and 'pdf' can be chosen.
    wait_for(*page, "document.querySelectorAll('#print-printer option').length > 1");
    page->evaluate("type('#print-paper', 'A5_PORTRAIT') && type('#print-printer', 'pdf')");
    pictures(*page, "prescription-print");
    page->evaluate("press('#print-prescription')");
    wait_for(*page, "!document.getElementById('prescription-print')");
    const auto documents = scheduler.spooled(1);
    // Ends the test when nothing was printed, because the lines below read documents[0].
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_THAT(pdf_text(documents[0]), HasSubstr("PARALEN 500MG"));
    // The newline at the end belongs to the text that barcode_on returns, not to the id.
    EXPECT_EQ(barcode_on(documents[0]), "AB12CD34EF56\n");
    // pdfinfo names a known paper size in brackets behind the measures, so '(A5)' proves the size
    // of the page itself and not just the setting.
    const auto info = platform::run_process({.path = "pdfinfo", .arguments = {documents[0].string()}});
    EXPECT_THAT(info.output, HasSubstr("(A5)"));
    EXPECT_EQ(page->evaluate("JSON.parse(localStorage.getItem('talvoran.print.prescription')).paperSize"),
              "A5_PORTRAIT");

    // Cancelled only with a reason, and after a question.
    wait_for(*page, "idle()");
    page->evaluate("press('#cancel-prescription')");
    // The first press comes without a reason and must be stopped beside the field, before the
    // question is even asked.
    wait_for(*page, "textOf('#cancel-reason-error').includes('povinné uvést důvod')");
    page->evaluate("type('#cancel-reason', 'Chybně zvolená síla')");
    wait_for(*page, "idle()");
    page->evaluate("press('#cancel-prescription')");
    wait_for(*page, "!!document.getElementById('question-yes')");
    page->evaluate("press('#question-yes')");
    wait_for(*page, "textOf('#rx-status') === 'zrušen'");
    // Reads recepty without a condition, which works because the voucher does not exist yet. The
    // queries after it name typ_dokladu.
    EXPECT_EQ(db.one<std::string>("SELECT CONCAT(stav_sukl, '|', duvod_zruseni) FROM recepty"),
              "ZRUSEN|Chybně zvolená síla");

    // A voucher, sent and checked: the insurer's decision reads back.
    page->evaluate("press('#new-voucher')");
    wait_for(*page, "!!document.getElementById('prescription-form')");
    // The form is shared with prescriptions, but the search here must reach the codebook of aids,
    // where the crutches were inserted.
    page->evaluate("search('#item-search', 'berle')");
    wait_for(*page, "!!document.querySelector('#item-search-hits [role=option]')");
    page->evaluate("press('#item-search-hits [role=option]')");
    wait_for(*page, "!!document.getElementById('item-0')");
    pictures(*page, "voucher-form");
    page->evaluate("press('#save-prescription')");
    // The card could still be showing the cancelled prescription, so the wait asks for the
    // voucher's type as well as for the closed form.
    wait_for(*page,
             "!document.getElementById('prescription-form') && textOf('#prescription-detail').includes('Poukaz-B')");
    wait_for(*page, "idle()");
    page->evaluate("press('#send-prescription')");
    wait_for(*page, "textOf('#rx-id-sukl') === 'EP1234567'");
    wait_for(*page, "idle()");
    page->evaluate("press('#check-prescription')");
    // The peer's code SCHVALENY is shown to the doctor as the word 'schválený'.
    wait_for(*page, "textOf('#rx-approval').includes('schválený')");
    EXPECT_THAT(text_of(*page, "#rx-approval"), HasSubstr("ZP-555"));
    EXPECT_THAT(text_of(*page, "#prescription-detail"), HasSubstr("Schváleno revizním lékařem."));
    pictures(*page, "voucher-decision");

    // The editor starts from the last reply: the decision survives a local save.
    wait_for(*page, "idle()");
    page->evaluate("press('#edit-prescription')");
    wait_for(*page, "!!document.getElementById('insurer-answer')");
    page->evaluate("type('[name=noteRcp]', 'Poznámka po schválení')");
    page->evaluate("press('#save-prescription')");
    // Saving a voucher that was already sent asks first, unlike the first save of a new one.
    wait_for(*page, "!!document.getElementById('question-yes')");
    page->evaluate("press('#question-yes')");
    wait_for(*page, "!document.getElementById('prescription-form')");
    // The note alone was edited. The statement and the id must still be there, which shows that
    // the editor did not write the row back without the agency's answer.
    EXPECT_THAT(db.one<std::string>("SELECT epoukaz_json FROM recepty WHERE typ_dokladu = 'Poukaz-B'"),
                HasSubstr("\"stanoviskoZp\":\"Schváleno revizním lékařem.\""));
    EXPECT_EQ(db.one<std::string>("SELECT id_sukl FROM recepty WHERE typ_dokladu = 'Poukaz-B'"), "EP1234567");

    // The aids beside the list: the templates, the medication record, the doctor's connection test.
    page->evaluate("press('#magistraliter-templates')");
    wait_for(*page, "!!document.getElementById('new-template')");
    page->evaluate("press('#new-template')");
    wait_for(*page, "!!document.getElementById('template-form')");
    page->evaluate(
        "type('[name=name]', 'Ung. ad 50 g') && type('[name=formula]', 'Acidi salicylici 1,0 Vaselini albi ad 50,0') "
        "&& type('[name=quantity]', '1')");
    page->evaluate("press('#save-template')");
    wait_for(*page, "textOf('#template-list').includes('Ung. ad 50 g')");
    pictures(*page, "templates");
    page->evaluate("press('#medication-record')");
    wait_for(*page, "!!document.getElementById('load-medication-record')");
    // '602' has three digits and is refused before loading; '602 00' is then accepted with its
    // space.
    page->evaluate("type('[name=identificationMode]', 'NAME_DOB_ADDRESS') && type('[name=zip]', '602')");
    page->evaluate("press('#load-medication-record')");
    wait_for(*page, "textOf('#medication-record-panel').includes('PSČ má pět číslic.')");
    page->evaluate("type('[name=zip]', '602 00')");
    page->evaluate("press('#load-medication-record')");
    // Waits for the status to appear, whatever it says; the connection test below is treated in
    // the same way.
    wait_for(*page, "!!document.getElementById('medication-record-status')");
    pictures(*page, "medication-record");
    page->evaluate("press('#sukl-connection')");
    wait_for(*page, "!!document.getElementById('run-connection-test')");
    page->evaluate("press('#run-connection-test')");
    wait_for(*page, "!!document.getElementById('connection-result')");
    pictures(*page, "connection-test");
    // A visit's report is printed from the visit list.
    page->evaluate("press('#tab-visits')");
    wait_for(*page, "!!document.getElementById('new-visit')");
    // Created by a command, so the open card does not know of the visit. Going back to the list
    // and opening the patient again loads it.
    page->evaluate(fmt::format(
        "talvoran.invoke('create_patient_visit', {{input: {{patientId: {}, workplaceId: 1, date: '2026-12-01', "
        "dekurz: 'Kašel tři dny.', primaryDiagnosis: 'J06.9'}}}}).then(() => true)",
        db.one<std::int64_t>("SELECT id FROM pacienti")));
    page->evaluate("press('#back-to-list')");
    wait_for(*page, "!!document.querySelector('[data-patient]')");
    page->evaluate("press('[data-patient]') && press('#open-patient')");
    wait_for(*page, "!!document.querySelector('#visit-list [data-visit] button')");
    // The button is found by its label 'Tisk', and the click is sent to it directly.
    page->evaluate(
        "[...document.querySelectorAll('#visit-list button')].find((b) => b.textContent === 'Tisk').click(); true");
    wait_for(*page, "document.querySelectorAll('#print-printer option').length > 1");
    pictures(*page, "visit-report-print");
    page->evaluate("press('#print-visit-report')");
    wait_for(*page, "!document.getElementById('visit-report-print')");
    // The count goes over the whole test: the prescription's slip is the first document and this
    // report the second, at index 1.
    const auto reports = scheduler.spooled(2);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_THAT(pdf_text(reports[1]), HasSubstr("Kašel tři dny."));

    close(*program);
}

}  // namespace
}  // namespace talvoran::test
