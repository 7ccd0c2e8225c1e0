/*
 * Drives the practice's money screens in the running window and compares what the page shows with
 * the rows in the database and the bytes of the exported file. The fixture gives a test an empty
 * database and a sandboxed home, so a test starts the program, attaches to its page, sets the
 * administrator, logs in and makes its own records. Records that are mere background are made by
 * direct commands or SQL, while the steps under test are pressed and typed in the page. The page
 * answers later than a press returns, so steps are separated by waits for the element or text that
 * the next one relies on.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/encodings.h"
#include "db/parameters.h"
#include "features/billing/export_encoding.h"
#include "platform/files.h"
#include "support/database_server.h"
#include "support/test_certificates.h"
#include "support/timing.h"
#include "support/web_peer.h"
#include "window_fixture.h"

namespace talvoran::test {
namespace {

// Seals the certificate file that the constructor writes. The test does not type it into the
// window, so the certificate check later passes only if the program opens the file with the same
// password by itself.
constexpr char playground_password[] = "zwxq7350";

/// The practice's money in the real window: an invoice issued and its file saved, a trip recorded and billed, a
/// workplace given the test certificate, and a receipt that waited for EET sent to a loopback tax office.
class PracticeMoneyTest : public WindowTest {
protected:
    // The members below are already built when this body runs, so the till's certificate and the
    // servers' authority can be written out here. It has to happen before start(), which passes
    // the home folder and the authority file to the program.
    PracticeMoneyTest() {
        database = DatabaseServer::shared().create_empty_database();
        // The test certificate that the workplace screen offers, where the program looks for it.
        const auto bytes = decode_base64(till.pkcs12_base64(playground_password));
        platform::create_folders(sandbox.home() / "eet-playground");
        // The file's name comes back in eet_cert_nazev once the workplace is saved, so this
        // literal and the one in that check must change together.
        platform::write_file(sandbox.home() / "eet-playground" / "CA_EET-Playground-CZ00000019.p12", *bytes);
        authorities = sandbox.write("authorities.pem", servers.own().certificate_pem()).string();
    }

    // Hides the fixture's start() to add the two things this test needs: SSL_CERT_FILE, the usual
    // OpenSSL variable naming the file of trusted authorities, so that the loopback tax office's
    // certificate is accepted, and the sandbox as home, where eet-playground lies.
    std::unique_ptr<platform::Process> start() {
        return WindowTest::start({{"SSL_CERT_FILE", authorities}}, sandbox.home());
    }

    // Joins the two steps that the tests mostly take together and hides the base's log_in. A test
    // that needs to send commands between them calls the two separately, as the last one here
    // does.
    static void log_in(DevTools& page) {
        set_administrator(page);
        WindowTest::log_in(page);
    }

    /// Runs a command as the page does; its reply, or the error text as a failure.
    static nlohmann::json call(DevTools& page, const std::string& command, const std::string& args) {
        // The arguments are pasted in as JavaScript source, not JSON, so keys may stand unquoted
        // and an expression such as new Date() is allowed. A command that replies null or
        // undefined gives true, so the caller still gets a value.
        return page.evaluate(fmt::format("talvoran.invoke('{}', {}).then((reply) => reply ?? true)", command, args));
    }

    // Members are built in the order they are declared, and the later ones read the earlier: an
    // authority comes before the certificates it issues, and the service certificate before the
    // peer that serves with it.
    const Authority servers{"Testovací autorita serverů"};
    const Authority tax_office{"Testovací autorita pokladen"};
    // The EET code called PKP is an RSA signature made with the till's key, so the kind of key is
    // given explicitly.
    const Issued till = tax_office.client("CZ00000019", {}, KeyKind::rsa);
    const Issued service = servers.server();
    WebPeer tax_office_peer{WebPeer::Tls{service.certificate_pem(), service.key_pem()}};
    // The path of the authority file, not its text, because SSL_CERT_FILE expects a path.
    std::string authorities;
};

// One long test, because the steps feed each other: the patient gets a trip, the trip goes into a
// batch, the batch joins the invoice. Queries without WHERE on faktury and pokladni_doklady rely
// on the test making a single invoice and a single receipt.
TEST_F(PracticeMoneyTest, InvoiceTripCertificateAndWaitingReceipt) {
    // Takes the place of the desktop's opener, so no file manager appears and arguments_of can
    // later tell what the program asked to open. It is set up before the program starts.
    sandbox.stand_in("xdg-open");
    const auto program = start();
    const auto page = attach();
    log_in(*page);

    // The invoice form takes the recipient's address from this record, and the wait after typing
    // code 111 looks for an addressName that begins with 'Všeobecná'.
    call(*page, "save_insurance_company", R"({item: {code: '111', name: 'VZP ČR', contractIcz: '12345678',
        pointValue: '1.0000', transportCode: '10', addressName: 'Všeobecná zdravotní pojišťovna ČR',
        addressStreet: 'Orlická 4/2020', addressZip: '13000', addressCity: 'Praha 3', web: ''}})");
    // Later steps address this workplace by id 1, both in the receipt's input and in the queries
    // on pracoviste, and find it in the list by the name 'Ordinace'.
    call(*page, "save_clinic_facility", R"({item: {id: 1, icz: '12345678', icp: '12345001', pcz: '001',
        ico: '11223344', specialtyCode: '001', specialtyPrescription: '001', name: 'Ordinace', facilityType: 'Ambulance',
        variableSymbol: '', stampText: ''}})");
    // In a Czech birth number a woman's month is raised by 50, so 8555011234 reads as 1 May 1985.
    const auto patient = call(*page, "create_patient", R"({input: {lastName: 'Nováková', firstName: 'Jana',
        birthNumber: '8555011234', insuranceCode: '111', phone: '', email: '', allergies: ''}})");
    const auto patient_id = patient.at("id").get<std::int64_t>();

    // An invoice to the insurer, issued from its form and its file saved as the program gave its text.
    page->evaluate("press('#menu-invoices')");
    wait_for(*page, "ready('#new-invoice')");
    page->evaluate("press('#new-invoice')");
    wait_for(*page, "!!document.getElementById('invoice-form')");
    page->evaluate("type('#invoice-form [name=insuranceCode]', '111')");
    // The address arrives some time after the code is typed. Waiting for it keeps the late fill
    // from running into the fields typed next.
    wait_for(*page, "document.querySelector('#invoice-form [name=addressName]').value.startsWith('Všeobecná')");
    page->evaluate("type('#invoice-form [name=recipientIco]', '41197518')");
    // November 2026 is also the month of the trip's date and of the batch made further down. The
    // && goes on to the second field only if the first was typed.
    page->evaluate(
        "type('#invoice-form [name=periodFrom]', '1.11.2026') && type('#invoice-form [name=periodTo]', '30.11.2026')");
    page->evaluate("type('#invoice-form [name=insurerNote]', 'Vyúčtování za listopad')");
    pictures(*page, "invoice-form");
    page->evaluate("press('#save-invoice')");
    // The invoice has no batch yet, so saving asks first. confirm returns the question's text and
    // also answers it, which lets the save go on.
    EXPECT_THAT(confirm(*page), testing::HasSubstr("bez dávek"));
    wait_for(*page, "!!document.getElementById('invoice-detail') && shows('#invoice-list', 'VZP ČR')");
    pictures(*page, "invoice-detail");
    EXPECT_EQ(db().one<std::int64_t>("SELECT cislo_faktury FROM faktury"), 1);
    EXPECT_EQ(db().one<std::string>("SELECT ico_odberatele FROM faktury"), "41197518");
    page->evaluate("press('#export-invoice')");
    // The export asks two questions in turn, first about the account number and then about the
    // folder and overwriting. Each confirm takes one of them, so the order of the calls matters.
    EXPECT_THAT(confirm(*page), testing::HasSubstr("číslo účtu"));
    const std::string where = confirm(*page);
    EXPECT_THAT(where, testing::HasSubstr("přepíše"));
    wait_for(*page, "!!document.getElementById('invoice-saved-path')");
    // The page shows the path behind the label 'Uloženo: '. With the label cut off, the rest is a
    // path that the test can open.
    const auto path =
        page->evaluate("document.getElementById('invoice-saved-path').textContent.replace('Uloženo: ', '')")
            .get<std::string>();
    // The extension is the insurance code typed into the form, 111.
    EXPECT_THAT(path, testing::EndsWith("FDAVKA.111"));
    // The question named the folder that the file went into.
    EXPECT_THAT(where, testing::HasSubstr("do výchozí složky pro dávky " +
                                          std::filesystem::path(path).parent_path().string() + "?"));
    const auto invoice_id = db().one<std::int64_t>("SELECT id FROM faktury");
    // Doubled braces are fmt's way to write a literal one: with id 1 the argument becomes
    // {invoiceId: 1}. The text is taken from the command rather than the page, so it can be
    // compared with the file byte for byte.
    const auto text = call(*page, "get_billing_invoice_detail", fmt::format("{{invoiceId: {}}}", invoice_id))
                          .at("fdavkaExportText")
                          .get<std::string>();
    EXPECT_THAT(text, testing::HasSubstr("\r\n"));
    // The reply's text is encoded to CP852 before comparing, as the file holds that encoding.
    // Equality shows that saving neither adds, drops nor translates a byte, line ends included.
    EXPECT_EQ(platform::read_file(path), billing::encode_cp852(text));
    page->evaluate("press('#reveal-invoice-file')");
    wait_for(*page, "true");
    // The opener is a process of its own, so its arguments are recorded some time after the press
    // and have to be polled for.
    wait_until("the file's folder is shown", [&] { return !sandbox.arguments_of("xdg-open").empty(); });
    // An assertion that ends the test, because the next line reads element 0. One argument also
    // means that the folder was passed without the file.
    ASSERT_EQ(sandbox.arguments_of("xdg-open").size(), 1u);
    EXPECT_EQ(fs::path(sandbox.arguments_of("xdg-open")[0]), fs::path(path).parent_path());

    page->evaluate("press('#menu-insurers')");
    wait_for(*page, "shows('#insurer-list', 'VZP ČR')");
    page->evaluate("press('#insurer-list [role=option]')");
    wait_for(*page, "!!document.getElementById('insurer-form')");
    pictures(*page, "insurer-form");

    // A trip to the patient: a day that the calendar lacks is refused beside the form, then the trip is billed.
    page->evaluate("press('#menu-trips')");
    wait_for(*page, "ready('#new-trip')");
    page->evaluate("press('#new-trip')");
    wait_for(*page, "!!document.getElementById('trip-form')");
    // Part of the surname is enough for a hit: 'Novák' finds Nováková.
    page->evaluate("type('#trip-patient', 'Novák')");
    wait_for(*page, "!!document.querySelector('.hits li')");
    // The hit is chosen by a mousedown event dispatched by hand. It bubbles, so a listener placed
    // on an element above the hit receives it too.
    page->evaluate(
        "document.querySelector('.hits li').dispatchEvent(new MouseEvent('mousedown', {bubbles: true})); true");
    wait_for(*page, "shows('#trip-patient-label', 'Nováková Jana')");
    // November has 30 days, so 31.11.2026 must be refused and not rolled over to 1 December. The
    // other fields are filled in properly, which leaves the date as the reason for the refusal.
    page->evaluate(R"(type('#trip-form [name=date]', '31.11.2026') && type('#trip-form [name=time]', '09:30')
        && type('#trip-form [name=km]', '14') && type('#trip-form [name=worker]', 'Marie Sestra')
        && type('#trip-form [name=fromStreet]', 'Hlavní 5') && type('#trip-form [name=fromCity]', 'Brno')
        && type('#trip-form [name=fromZip]', '60300') && type('#trip-form [name=toStreet]', 'Lipová 1')
        && type('#trip-form [name=toCity]', 'Brno') && type('#trip-form [name=toZip]', '60200'))");
    page->evaluate("press('#save-trip')");
    wait_for(*page, "shows('#trip-form', 'v kalendáři neexistuje')");
    pictures(*page, "trip-refused");
    // Shows that the refusal happened before anything was stored, not just that a message
    // appeared.
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM cesty WHERE pacient_id IS NOT NULL"), 0);
    // Just the date is typed again. The save can succeed only if the refused form kept its other
    // values, and the km of 14 checked below confirms it.
    page->evaluate("type('#trip-form [name=date]', '30.11.2026')");
    page->evaluate("press('#save-trip')");
    wait_for(*page, "shows('#trip-list', 'Nováková Jana') && shows('#trip-list', '14')");
    EXPECT_EQ(
        db().one<std::string>("SELECT DATE_FORMAT(datum, '%Y-%m-%d') FROM cesty WHERE pacient_id = ?", patient_id),
        "2026-11-30");
    EXPECT_EQ(db().one<std::int64_t>("SELECT km FROM cesty WHERE pacient_id = ?", patient_id), 14);
    // collectUnbilledProcedures makes the batch gather what is not billed yet for insurer 111 in
    // November 2026, which takes in the trip of 30 November. Character P and type 36 are read back
    // on the invoice as 'typ P36'.
    call(*page, "create_billing_batch", R"({input: {insuranceCode: '111', batchType: '36', batchCharacter: 'P',
        year: 2026, month: 11, pointValue: '', icz: '', branchCode: '', collectUnbilledProcedures: true, notes: ''}})");
    EXPECT_EQ(db().one<std::string>("SELECT stav_vyuctovani FROM cesty WHERE pacient_id = ?", patient_id), "U");
    // The batch was made by a command behind the screen's back. Leaving the trips and coming back
    // makes the list load again and show the new state.
    page->evaluate("press('#menu-patients')");
    page->evaluate("press('#menu-trips')");
    wait_for(*page, "shows('#trip-list', 'vyúčtováno (dávka')");
    page->evaluate("press('#trip-list [role=option]')");
    wait_for(*page, "!!document.getElementById('trip-billed')");
    pictures(*page, "trip-billed");

    // The trip's batch joins the invoice; its file then carries the batch, still exactly as the program gave it.
    page->evaluate("press('#menu-invoices')");
    wait_for(*page, "shows('#invoice-list', 'VZP ČR')");
    page->evaluate("press('#invoice-list [role=option]')");
    wait_for(*page, "ready('#edit-invoice')");
    page->evaluate("press('#edit-invoice')");
    wait_for(*page, "!!document.querySelector('#invoice-batches input')");
    page->evaluate("press('#invoice-batches input')");
    page->evaluate("press('#save-invoice')");
    wait_for(*page, "shows('#invoice-detail', 'typ P36')");
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM davky WHERE faktura_id = ?", invoice_id), 1);
    page->evaluate("press('#export-invoice')");
    // The same two questions as at the first export. Their texts were checked there, so here they
    // are just answered.
    confirm(*page);
    confirm(*page);
    wait_for(*page, "!!document.getElementById('invoice-saved-path')");
    const auto with_batch = call(*page, "get_billing_invoice_detail", fmt::format("{{invoiceId: {}}}", invoice_id))
                                .at("fdavkaExportText")
                                .get<std::string>();
    // Guards the comparison below: had the text stayed the same, the file left from the first
    // export would pass it.
    EXPECT_NE(with_batch, text);
    // Reads the path of the first export, so the second one must have overwritten that same file.
    EXPECT_EQ(platform::read_file(path), billing::encode_cp852(with_batch));

    // The workplace takes the test certificate, checks it and switches its sales to the test tax office.
    page->evaluate("press('#menu-practice-cash')");
    page->evaluate("press('#cash-facilities')");
    wait_for(*page, "shows('#facility-list', 'Ordinace')");
    page->evaluate("press('#facility-list [role=option]')");
    wait_for(*page, "!!document.getElementById('facility-form')");
    // Switched on without a certificate, its password or the DIČ, the settings say that nothing would be registered,
    // and a save asks first.
    page->evaluate("press('#facility-form [name=eetEnabled]')");
    wait_for(*page, "shows('#facility-eet-gaps', 'chybí certifikát pokladny, heslo certifikátu a DIČ poplatníka')");
    page->evaluate("press('#save-facility')");
    wait_for(*page, "textOf('#question-text').includes('žádná tržba se v EET nezaeviduje')");
    pictures(*page, "facility-eet-gaps");
    page->evaluate("press('#question-no')");
    // Waits until the question is gone and the button works again, so that the refused save is
    // over before the database is read.
    wait_for(*page, "!document.getElementById('question-text') && !document.querySelector('#save-facility').disabled");
    // MAX gives NULL over no rows or over nothing but NULLs, and COALESCE turns that into 0. The
    // check therefore holds for a workplace whose flag was never written as well as for one with
    // 0.
    EXPECT_EQ(db().one<std::int64_t>("SELECT COALESCE(MAX(eet_aktivni), 0) FROM pracoviste"), 0);
    // Fills the form from the file in eet-playground. Nothing is stored yet, as the message
    // awaited next reminds the user, and the check below works on the unsaved form.
    page->evaluate("press('#facility-test-cert')");
    wait_for(*page, "shows('#facility-cert-message', 'Nezapomeňte kliknout na Uložit pracoviště.')");
    page->evaluate("press('#verify-facility-cert')");
    wait_for(*page, "!!document.getElementById('facility-cert-check')");
    // The text after << is fetched from the page only when the expectation fails, so that the log
    // shows what the check said.
    EXPECT_TRUE(page->evaluate("shows('#facility-cert-check', 'platný')").get<bool>())
        << page->evaluate("document.getElementById('facility-cert-check').textContent");
    // The certificate, its password and the DIČ were the three gaps listed before. The button has
    // filled them, so the warning must be gone.
    EXPECT_FALSE(page->evaluate("!!document.getElementById('facility-eet-gaps')").get<bool>());
    pictures(*page, "facility-eet");
    page->evaluate("press('#save-facility')");
    // The ?. lets the condition hold also when the button is no longer on the page. With the gaps
    // closed the save must ask nothing, hence the second half.
    wait_for(*page, "!document.querySelector('#save-facility')?.disabled && !document.getElementById('question-yes')");
    wait_for(*page, "shows('#facility-list', 'certifikát')");
    EXPECT_EQ(db().one<std::int64_t>("SELECT eet_aktivni FROM pracoviste WHERE id = 1"), 1);
    EXPECT_EQ(db().one<std::string>("SELECT eet_cert_nazev FROM pracoviste WHERE id = 1"),
              "CA_EET-Playground-CZ00000019.p12");

    // A receipt issued while the tax office did not answer waits with its BKP; sent again from the overview.
    set_parameter(db(), "eet_url_test", tax_office_peer.url(""), "VARCHAR", "");
    // The office can be reached but gives no confirmation. The receipt must be issued all the same
    // and stay marked as OFFLINE_BKP.
    tax_office_peer.answer(503, "");
    // toISOString gives the time in UTC and slice keeps its first ten characters:
    // '2026-12-01T09:15:00.000Z' becomes '2026-12-01'.
    call(*page, "save_patient_cash_receipt",
         fmt::format(R"({{input: {{patientId: {}, workplaceId: 1,
        issueDate: new Date().toISOString().slice(0, 10), items: [{{purpose: 'Potvrzení', amount: 150}}]}}}})",
                     patient_id));
    EXPECT_EQ(db().one<std::string>("SELECT eet_stav FROM pokladni_doklady"), "OFFLINE_BKP");
    // The answer is changed before anything is sent again. The fik given here is the one expected
    // in the list and in the database below.
    tax_office_peer.answer(
        200, R"(<soapenv:Envelope><soapenv:Body><eet:Odpoved><eet:Potvrzeni fik="fik-z-okna"/></eet:Odpoved>)"
             R"(</soapenv:Body></soapenv:Envelope>)");
    page->evaluate("press('#cash-fees') && press('#cash-receipts')");
    wait_for(*page, "shows('#pending-eet-count', 'Čeká na EET: 1') && shows('#practice-receipt-list', 'Nováková')");
    EXPECT_TRUE(page->evaluate("shows('#receipt-overview', 'testovacím režimu')").get<bool>());
    pictures(*page, "receipt-overview");
    page->evaluate("press('#resend-eet')");
    EXPECT_THAT(confirm(*page), testing::HasSubstr("testovací server"));
    wait_for(*page, "shows('#resend-result', 'Úspěšně doodeslán 1 pokladní doklad')");
    wait_for(*page, "shows('#practice-receipt-list', 'FIK fik-z-okna')");
    pictures(*page, "receipt-resent");
    // The confirmation has gone the whole way from the peer's reply to the row, and the state has
    // moved from OFFLINE_BKP to ODESLANO.
    EXPECT_EQ(db().one<std::string>("SELECT fik FROM pokladni_doklady"), "fik-z-okna");
    EXPECT_EQ(db().one<std::string>("SELECT eet_stav FROM pokladni_doklady"), "ODESLANO");

    page->evaluate("press('#cash-fees')");
    wait_for(*page, "ready('#new-fee')");
    page->evaluate("press('#new-fee')");
    wait_for(*page, "!!document.getElementById('fee-form')");
    // The fee form is opened for its picture; nothing is typed or saved.
    pictures(*page, "fee-form");

    close(*program);
}

// The trip log's patient filter and the open trip's patient are named apart, and the filter is typed and cleared from
// the keyboard beside a form with changes without a question; the form keeps what was typed.
TEST_F(PracticeMoneyTest, TheTripFilterIsClearedBesideAChangedFormWithoutAQuestion) {
    const auto program = start();
    const auto page = attach();
    log_in(*page);
    // Promise.all finishes when both patients exist, in whichever order they were stored, so
    // nothing below may rely on their ids.
    page->evaluate(
        R"(Promise.all([['Nováková', 'Jana', '8555011234'], ['Dvořák', 'Petr', '7001011234']].map(([lastName, firstName,
        birthNumber]) => talvoran.invoke('create_patient', {input: {lastName, firstName, birthNumber, insuranceCode: '111',
        phone: '', email: '', allergies: ''}}))).then(() => true))");
    // INSERT ... SELECT writes one trip for each patient, here two. It must run after the patients
    // are created and before the trips are opened, because the list is read then.
    db().execute(
        "INSERT INTO cesty (pacient_id, datum, cas, km, pracovnik, odkud_obec, odkud_adresa, odkud_psc, "
        "kam_obec, kam_adresa, kam_psc) SELECT id, '2026-11-30', '09:30:00', 14, 'Marie Sestra', 'Brno', "
        "'Hlavní 5', '60300', 'Brno', 'Lipová 1', '60200' FROM pacienti");

    page->evaluate("press('#menu-trips')");
    wait_for(*page, "document.querySelectorAll('#trip-list [role=option]').length === 2");
    page->evaluate("press('#trip-list [role=option]')");
    wait_for(*page, "!!document.getElementById('trip-form')");
    // Collects the labels that begin with 'Pacient'. A filter labelled that way too would make the
    // array longer, while 'Hledat pacienta' stays out of it.
    EXPECT_EQ(
        page->evaluate("[...document.querySelectorAll('#trips label')].filter((label) => "
                       "label.textContent.trim().startsWith('Pacient')).map((label) => label.textContent.trim())"),
        nlohmann::json::array({"Pacient cesty"}));
    EXPECT_EQ(page->evaluate("document.querySelector('#trip-filter-patient').closest('label').textContent.trim()"),
              "Hledat pacienta");
    // Changes the stored 14 and leaves it unsaved, so the form counts as changed from here on.
    page->evaluate("type('#trip-form [name=km]', '15')");
    page->evaluate("document.getElementById('trip-filter-patient').focus(); true");
    // Goes to whatever has the focus, as keys from a user would, which is why the filter is
    // focused first. 'Dvoř' fits one of the two names.
    page->type_text("Dvoř");
    wait_for(*page, "document.querySelectorAll('#trip-list [role=option]').length === 1");
    pictures(*page, "trip-filtered");
    page->press_key("Escape");
    wait_for(*page, "document.querySelectorAll('#trip-list [role=option]').length === 2");
    // A letter typed and deleted again is the second way to an empty filter. No wait stands
    // between the two keys, so just the end state is checked.
    page->type_text("x");
    page->press_key("Backspace");
    wait_for(*page, "document.querySelectorAll('#trip-list [role=option]').length === 2");
    EXPECT_EQ(page->evaluate("!!document.getElementById('question-text')"), false);
    EXPECT_EQ(page->evaluate("document.querySelector('#trip-form [name=km]').value"), "15");
    pictures(*page, "trip-filter-cleared");
    // Only leaving the form asks.
    page->evaluate("press('#trip-panel [aria-label=\"Zavřít panel\"]')");
    EXPECT_EQ(confirm(*page), "Neuložené změny budou ztraceny. Pokračovat?");
    close(*program);
}

// A storno on the patient's tab reads negative there as on the receipt, and deleting the cancelled receipt names the
// cancellation that stays in the books.
TEST_F(PracticeMoneyTest, AStornoReadsNegativeAndADeletionNamesTheCancellationThatStays) {
    const auto program = start();
    const auto page = attach();
    // The patient and the receipt are made before the login, so the screens find them when they
    // first load. That is why the administrator is set here on its own.
    set_administrator(*page);
    const auto patient = call(*page, "create_patient", R"({input: {lastName: 'Nováková', firstName: 'Jana',
        birthNumber: '8555011234', insuranceCode: '111', phone: '', email: '', allergies: ''}})");
    call(*page, "save_patient_cash_receipt",
         fmt::format(R"({{input: {{patientId: {}, workplaceId: 1, issueDate: '2026-12-01', issueTime: '09:15:00',
        items: [{{purpose: 'Potvrzení pro zaměstnavatele', amount: 500}}], paymentMethod: 'Hotově',
        receivedByName: 'Marie Sestra', receivedByUsername: 'talvoran', isCancelled: false, payerType: 'PATIENT'}}}})",
                     patient.at("id").get<std::int64_t>()));

    // The qualified name skips this class's log_in, which would set the administrator a second
    // time.
    WindowTest::log_in(*page);
    page->evaluate("press('#menu-patients')");
    wait_for(*page, "!!document.getElementById('search')");
    page->evaluate("type('#search', 'novakova')");
    // The search has taken effect once the count begins with '1 z'. Typing 'novakova' without
    // accents must find Nováková.
    wait_for(*page, "textOf('#patient-count').startsWith('1 z')");
    page->evaluate("press('[data-patient]') && press('#open-patient')");
    wait_for(*page, "!!document.getElementById('tab-cash')");
    page->evaluate("press('#tab-cash')");
    wait_for(*page, "document.querySelectorAll('#receipt-list [role=option]').length === 1");
    page->evaluate("press('#receipt-list [role=option]')");
    wait_for(*page, "ready('#storno-receipt')");
    page->evaluate("press('#storno-receipt')");
    WindowTest::confirm(*page);
    // Cancelling leaves the original in place and adds a receipt of its own, so the list grows
    // from one to two.
    wait_for(*page, "document.querySelectorAll('#receipt-list [role=option]').length === 2");
    // The cancelling receipt is the newer one, listed first.
    EXPECT_THAT(page->evaluate("textOf('#receipt-list [role=option]')").get<std::string>(),
                testing::HasSubstr("-500,00 Kč"));
    pictures(*page, "receipt-storno");

    // Index 1 is the original, below its cancellation. It is clicked through querySelectorAll
    // because a plain selector would take the first row.
    page->evaluate("document.querySelectorAll('#receipt-list [role=option]')[1].click(); true");
    wait_for(*page, "ready('#delete-receipt')");
    page->evaluate("press('#delete-receipt')");
    wait_for(*page, "!!document.getElementById('question-text')");
    pictures(*page, "receipt-delete-question");
    EXPECT_THAT(page->evaluate("textOf('#question-text')").get<std::string>(),
                testing::HasSubstr("zůstane v evidenci a nebude už rušit žádný doklad"));
    WindowTest::confirm(*page);
    wait_for(*page, "document.querySelectorAll('#receipt-list [role=option]').length === 1");
    // The row that is left still has its storno_doklad_id: deleting the original neither takes the
    // cancellation with it nor empties that column.
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM pokladni_doklady WHERE storno_doklad_id IS NOT NULL"), 1);
    close(*program);
}

}  // namespace
}  // namespace talvoran::test
