#include <fmt/core.h>
#include <gmock/gmock.h>

#include "db/parameters.h"
#include "features/printing/print_scheduler.h"
#include "platform/files.h"
#include "support/database_server.h"
#include "window_fixture.h"

namespace talvoran::test {
namespace {

/// A DASTA 3 file of one patient with one test, as a laboratory writes it.
std::string lab_file(const std::string& birth_number, const std::string& first, const std::string& last) {
    // The arguments fill the placeholders in order and are not escaped, so a name containing & or
    // < would make the XML malformed.
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE dasta SYSTEM \"ds_v03.dtd\">\n"
        "<dasta verze_ds=\"03.01\" dat_vb=\"2026-12-01T08:15:00\"><is><a><jmeno>Laboratoř Sever</jmeno></a>"
        "<ip rodcis=\"{}\"><jmeno>{}</jmeno><prijmeni>{}</prijmeni><v><vr><klic_nclp>01</klic_nclp>"
        "<nazev_lclp>Glukóza</nazev_lclp><dat_du>2026-12-01T08:15:00</dat_du><vrn><hodnota>7,4</hodnota>"
        "<jednotka>mmol/l</jednotka><skala><s4>3,9</s4><s5>5,6</s5></skala></vrn></vr></v></ip></is></dasta>",
        birth_number, first, last);
}

/// The patient's own records in the real window, against a real database and a private print scheduler.
class PatientRecordsTest : public WindowTest {
protected:
    // Googletest builds a new fixture for each test, so the exact row counts and the queries
    // without a WHERE clause see only what this test stored.
    PatientRecordsTest() { database = DatabaseServer::shared().create_empty_database(); }

    // Hides the base method to hand the program the private scheduler's address in its
    // environment; without it, the print job would not reach the scheduler that the test reads.
    std::unique_ptr<platform::Process> start() { return WindowTest::start({{"CUPS_SERVER", scheduler.address()}}); }

    void log_in(DevTools& page) {
        set_administrator(page);
        WindowTest::log_in(page);
    }

    // Constructed before the constructor's body runs and alive for the whole test, so its address
    // is ready for start() and its spool can still be read after printing.
    const PrintScheduler scheduler;
};

TEST_F(PatientRecordsTest, LaboratoryFilesADocumentAndAReceiptFromTheCard) {
    const fs::path folder = sandbox.home() / "lab";
    platform::create_folders(folder);
    // The file writes the birth number with a slash, while the patient below is created with
    // 8555011234, so a match also shows that the two forms are treated as the same number.
    platform::write_file(folder / "novakova.xml", lab_file("855501/1234", "Jana", "Nováková"));
    // No patient is created with this birth number, which makes this the file that must end up
    // among the unmatched.
    platform::write_file(folder / "cizi.xml", lab_file("700101/1234", "Petr", "Cizí"));
    sandbox.stand_in("xdg-open");

    const auto program = start();
    const auto page = attach();
    log_in(*page);
    set_parameter(db(), "cesta_import_lab_xml", folder.string(), "VARCHAR", "");
    // Creates the patient through the program's own call, not a form. The final then() reduces the
    // answer to a plain true.
    page->evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Nováková', firstName: 'Jana',
        birthNumber: '8555011234', sex: 'F', insuranceCode: '111', phone: '', email: '', allergies: ''}})
        .then(() => true))");
    // Reloading discards everything set on window, so the helpers are added again and the login is
    // repeated by hand below.
    page->evaluate("location.reload(); true");
    wait_for(*page, "document.readyState === 'complete' && typeof talvoran === 'object'");
    add_helpers(*page);
    wait_for(*page, "!!document.getElementById('login')");
    page->evaluate("type('[name=username]', 'talvoran') && type('[name=password]', 'Tajne-heslo-1')");
    // The workplace field appears only after the credentials are typed, so submitting waits for
    // it.
    wait_for(*page, "!!document.querySelector('[name=workplaceId]')");
    page->evaluate("press('#login-submit')");
    wait_for(*page, "!!document.querySelector('[data-patient]')");
    page->evaluate("press('[data-patient]') && press('#open-patient')");
    wait_for(*page, "!!document.getElementById('patient-card')");

    // The folder's two files: one for this patient, one for a patient the practice does not know.
    page->evaluate("press('#tab-laboratory')");
    wait_for(*page, "!!document.getElementById('laboratory')");
    page->evaluate("press('#open-lab-import')");
    // Both files count as waiting here; patients are told apart only when the import runs.
    wait_for(*page, "shows('#lab-folder-status', 'Čeká souborů: 2')");
    pictures(*page, "laboratory-import");
    page->evaluate("press('#run-lab-import')");
    wait_for(*page, "!!document.getElementById('lab-import-outcome')");
    EXPECT_TRUE(page->evaluate("shows('#lab-unmatched', 'Nespárovaný pacient')").get<bool>());
    EXPECT_TRUE(page->evaluate("shows('#lab-matched', 'Nováková')").get<bool>());
    wait_for(*page, "shows('#lab-results', 'Laboratoř Sever')");
    pictures(*page, "laboratory-imported");
    // Two files were imported but only one belongs to a known patient, so exactly one result may
    // carry a patient id.
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM laborator_vysledky WHERE pacient_id IS NOT NULL"), 1);

    // A manual result: a date that the calendar lacks is refused beside the form, and what was typed stays.
    page->evaluate("press('[aria-label=\"Zavřít panel\"]')");
    wait_for(*page, "!document.getElementById('lab-import-panel')");
    page->evaluate("press('#new-lab-result')");
    wait_for(*page, "!!document.getElementById('lab-result-form')");
    page->evaluate(
        "type('#lab-result-form [name=date]', '31.2.2026') && type('#lab-result-form [name=resultText]', 'CRP 4 "
        "mg/l')");
    page->evaluate("press('#save-lab-result')");
    wait_for(*page, "shows('#lab-result-form', 'v kalendáři neexistuje')");
    pictures(*page, "laboratory-refused");
    EXPECT_EQ(page->evaluate("document.querySelector('#lab-result-form [name=resultText]').value"), "CRP 4 mg/l");
    // Only the date is typed again. The saved row can show CRP 4 mg/l only if the refused form
    // kept its text. The day comes first, so 2.12.2026 must be stored as 2026-12-02.
    page->evaluate("type('#lab-result-form [name=date]', '2.12.2026')");
    page->evaluate("press('#save-lab-result')");
    wait_for(*page, "!document.getElementById('lab-result-form') && shows('#lab-results', 'CRP 4 mg/l')");
    // The imported result is in the same table, so the filter on dasta_verze picks out the one
    // entered by hand.
    EXPECT_EQ(db().one<std::string>(
                  "SELECT DATE_FORMAT(datum, '%Y-%m-%d') FROM laborator_vysledky WHERE dasta_verze = 'RUCNI'"),
              "2026-12-02");

    // A document: uploaded as the page reads the file, shown in a frame that runs nothing, opened by the system.
    page->evaluate("press('#tab-documents')");
    wait_for(*page, "!!document.getElementById('documents')");
    page->evaluate("press('#add-document')");
    wait_for(*page, "!!document.getElementById('document-form')");
    // A script cannot give a file input a path, so a DataTransfer supplies the file list.
    // Assigning it fires no event, hence the change event sent by hand. The file's script would
    // set ran on this window if the frame let it run.
    page->evaluate(R"((() => {
        const files = new DataTransfer();
        files.items.add(new File(['<h1>Propouštěcí zpráva</h1><script>parent.ran = true</script>'], 'zprava.html', {type: 'text/html'}));
        const input = document.getElementById('document-file');
        input.files = files.files;
        input.dispatchEvent(new Event('change', {bubbles: true}));
        return true;
    })())");
    page->evaluate("press('#save-document')");
    wait_for(*page, "!document.getElementById('document-form') && shows('#document-list', 'zprava.html')");
    page->evaluate("press('#document-list [role=option]')");
    page->evaluate("press('#show-document')");
    wait_for(*page, "!!document.getElementById('document-frame')");
    // Something that must not happen cannot be waited for, so the frame's script gets 300 ms in
    // which it could have run.
    page->evaluate("new Promise((done) => setTimeout(() => done(true), 300))");
    EXPECT_NE(page->evaluate("window.ran === true"), true);
    EXPECT_EQ(page->evaluate("document.getElementById('document-frame').getAttribute('sandbox')"), "");
    pictures(*page, "document-shown");
    page->evaluate("press('#open-document')");
    const auto opened = sandbox.arguments_of("xdg-open");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_THAT(opened[0], testing::EndsWith(".html"));
    // The program that the system opened reads the copy after the press; it goes once this program ends.
    const fs::path copy = opened[0];
    EXPECT_TRUE(platform::is_file(copy));
    EXPECT_EQ(db().one<std::string>("SELECT cesta_k_souboru FROM dokumenty"), "zprava.html");

    // A receipt: a line typed, issued, printed through its print view, then cancelled by storno.
    page->evaluate("press('#tab-cash')");
    wait_for(*page, "!!document.getElementById('new-receipt') && !document.getElementById('new-receipt').disabled");
    page->evaluate("press('#new-receipt')");
    wait_for(*page, "!!document.getElementById('receipt-form')");
    // Saving with no item typed must be refused with a message, and the form stays open for the
    // line typed next.
    page->evaluate("press('#save-receipt')");
    wait_for(*page, "shows('#receipt-form', 'Zadejte alespoň jednu položku')");
    page->evaluate("type('[name=purpose-0]', 'Potvrzení pro zaměstnavatele') && type('[name=amount-0]', '150,50')");
    pictures(*page, "receipt-form");
    // EET is switched on for the workplace, but nothing it needs is there: the receipt says so as it is issued.
    db().execute("UPDATE pracoviste SET eet_aktivni = 1");
    page->evaluate("press('#save-receipt')");
    wait_for(*page, "!!document.querySelector('.print-screen')");
    wait_for(*page,
             "shows('.notices', 'uložen. Doklad vystaven mimo EET: chybí certifikát pokladny, heslo certifikátu "
             "pokladny a DIČ poplatníka.')");
    // Read while there is a single receipt; the storno later adds a second row.
    EXPECT_EQ(db().one<std::string>("SELECT eet_stav FROM pokladni_doklady"), "MIMO_EET");
    // The program assigns the number, so it is read back here and then looked for in the print
    // view, in the printed PDF and in the storno query.
    const auto number = db().one<std::string>("SELECT cislo_dokladu FROM pokladni_doklady");
    EXPECT_TRUE(page->evaluate(fmt::format("shows('.print-view', '{}')", number)).get<bool>());
    pictures(*page, "receipt-print-view");
    page->evaluate("press('#print-confirm')");
    confirm(*page);
    const auto printed = scheduler.spooled(1);
    ASSERT_EQ(printed.size(), 1u);
    const auto text = pdf_text(printed[0]);
    EXPECT_THAT(text, testing::HasSubstr(number));
    EXPECT_THAT(text, testing::HasSubstr("150,50"));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("Pokladní doklady")));
    page->evaluate("press('.print-actions .quiet')");
    wait_for(*page, "!document.querySelector('.print-screen') && !!document.getElementById('storno-receipt')");
    page->evaluate("press('#storno-receipt')");
    confirm(*page);
    wait_for(*page, "shows('#receipt-detail', 'Stornovací doklad')");
    pictures(*page, "receipt-cancelled");
    // The cancelling receipt is a row of its own that points to the original's id.
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM pokladni_doklady WHERE storno AND storno_doklad_id = "
                                     "(SELECT id FROM pokladni_doklady WHERE cislo_dokladu = ?)",
                                     number),
              1);
    // The original is flagged as well as the receipt that cancels it, which makes two.
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM pokladni_doklady WHERE storno"), 2);

    // The program has to end before the next check, because the opened copy is kept for as long as
    // it runs.
    close(*program);
    EXPECT_FALSE(platform::path_exists(copy));
}

}  // namespace
}  // namespace talvoran::test
