/*
 * Takes billing through the real window and compares what the screens say with what the database
 * and the written files hold. The first test carries one month from recorded care through batches,
 * a correction and a corrective batch to an exported file and the checker's answer. The second
 * splits a batch that is already on an invoice and follows the invoice until it is recalculated.
 * Both prepare codebook rows and workplace numbers directly in the database and record care
 * through the program's own commands. The steps build on each other: counts, totals and batch ids
 * taken early are what later checks rely on.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "features/billing/export_encoding.h"
#include "formats/insurer_checker.h"
#include "platform/files.h"
#include "support/database_server.h"
#include "window_fixture.h"

// The month's end in the real window, from recorded care to batches, a corrected document, a corrective batch, the
// exported file and the insurer's checker.
namespace talvoran::test {
namespace {

using testing::HasSubstr;

class BillingWindowTest : public WindowTest {
protected:
    // Runs before any test body, so the variable is set before a test asks for the checker's
    // folder or starts the program. The database is not made here, so each test has to assign it
    // before start().
    BillingWindowTest() {
        sandbox.set_variable("PROGRAMDATA", (sandbox.home() / "shared").string());
        sandbox.stand_in("xdg-open");
    }

    /// Yes to the question that says so.
    static void confirm(DevTools& page, const std::string& wording) {
        // Waiting for the wording matters where one question follows another, as in the export:
        // without it the answer could go to the earlier question. Dumping the wording as JSON
        // gives a quoted and escaped script literal, so a quote inside it cannot end the string.
        // This overload hides the inherited one, which is why other places call
        // WindowTest::confirm by its full name.
        wait_for(page, "textOf('#question-text').includes(" + nlohmann::json(wording).dump() + ")");
        WindowTest::confirm(page);
    }
};

TEST_F(BillingWindowTest, AMonthsEndFromRecordedCareToCheckedExportedBatches) {
    database = DatabaseServer::shared().create_empty_database();
    const fs::path checker = formats::shared_checker_folder();
    platform::create_folders(checker);
    // The jar only has to exist, since the java script below answers in its place. That script
    // strips everything up to the first colon, so /vystupni-protokol:/tmp/a.pdf yields /tmp/a.pdf,
    // and writes %PDF there. If several arguments match, the last one wins.
    platform::write_file(checker / "sgkontrol-gui.jar", "jar");
    // A stand-in runtime that writes the protocol it is asked for and finds one error.
    sandbox.stand_in("java", R"(for argument; do
  case "$argument" in /vystupni-protokol:*|/vystupni-report-pdf:*) pdf="${argument#*:}";; esac
done
echo "kontrola hotova: 1 chyba"
printf '%%PDF' > "$pdf"
exit 3)");

    const auto program = start();
    const auto page = attach();
    set_administrator(*page);
    wait_for(*page, "!!document.getElementById('login')");
    page->evaluate("type('[name=username]', 'talvoran') && type('[name=password]', 'Tajne-heslo-1')");
    // The workplace field is not there from the start but appears after the name and password are
    // typed, so submitting has to wait for it.
    wait_for(*page, "!!document.querySelector('[name=workplaceId]')");
    page->evaluate("press('#login-submit')");
    wait_for(*page, "!!document.getElementById('patient-list')");

    // November's care of two patients of two insurers, recorded by the program's own commands.
    db().execute("INSERT INTO cis_vykony (kod, nazev, body) VALUES ('09543', 'Kontrola', 30)");
    db().execute("UPDATE pracoviste SET icz = '21345678', icp = '21345001' WHERE id = 1");
    // One patient for each of the two insurers, each with one visit carrying the procedure twice.
    // The visit is chained to its patient because it needs the new id, and the outer promise ends
    // only when both visits are stored.
    page->evaluate(
        R"(Promise.all([['Nováková', 'Jana', '8555011234', '111'], ['Dvořák', 'Petr', '7001011234', '201']].map(
        ([lastName, firstName, birthNumber, insuranceCode]) => talvoran.invoke('create_patient', {input: {lastName, firstName,
            birthNumber, insuranceCode, phone: '', email: '', allergies: ''}}).then((patient) =>
            talvoran.invoke('create_patient_visit', {input: {patientId: patient.id, workplaceId: 1, date: '2026-11-05',
                primaryDiagnosis: 'I10', dekurz: 'Kontrola tlaku.', procedures: [{code: '09543', count: 2}]}}))))
        .then(() => true))");

    page->evaluate("press('#menu-billing')");
    wait_for(*page, "!!document.getElementById('batch-list-screen') && textOf('#batch-list').includes('Zatím nebyla')");
    page->evaluate("press('#open-month-end')");
    wait_for(*page, "document.querySelectorAll('#bulk-insurers input').length >= 2");
    page->evaluate("type('#month-end [name=year]', '2026') && type('#month-end [name=month]', '11')");
    page->evaluate(
        "tick('#bulk-insurers', ['111', '201']) && tick('#bulk-types', ['98']) && tick('#bulk-kinds', ['1']) && "
        "tick('#bulk-workplaces', [...document.querySelectorAll('#bulk-workplaces input')].map((box) => box.value))");
    // The insurers still carry the fresh installation's contract IČZ: said beside the run and in its question.
    wait_for(*page, "!!document.getElementById('bulk-placeholders')");
    // Nothing in this test sets the insurers' contract IČZ, so both are named. The export further
    // down meets the same zeros again.
    EXPECT_THAT(page->evaluate("textOf('#bulk-placeholders')").get<std::string>(),
                testing::AllOf(HasSubstr("Pojišťovna 111 VZP ČR má smluvní IČZ 00000000"),
                               HasSubstr("Pojišťovna 201 VoZP ČR má smluvní IČZ 00000000")));
    pictures(*page, "month-end");
    page->evaluate("press('#run-bulk')");
    wait_for(*page, "!!document.getElementById('question-text')");
    pictures(*page, "bulk-question");
    // The question warns but does not block, so the run goes on once it is confirmed.
    EXPECT_THAT(page->evaluate("textOf('#question-text')").get<std::string>(),
                HasSubstr("Pojišťovna takový soubor odmítne."));
    confirm(*page, "Založit dávky za 11/2026 pro pojišťovny 111, 201");
    // Two insurers with one type and one kind give two batches, each with the one document of its
    // patient.
    wait_for(*page, "document.querySelectorAll('#bulk-result [data-batch]').length === 2");
    EXPECT_THAT(page->evaluate("textOf('#bulk-result')").get<std::string>(),
                HasSubstr("(ZP 201, typ P98, DDPP 1, 1 dokl.)"));
    // Counts procedure rows and not performed units: two visits with one row each give 2, although
    // each row has a count of 2.
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM ambulantni_vykony WHERE stav_vyuctovani = 'U'"), 2);
    pictures(*page, "bulk-result");

    // The first batch's document is corrected; a value too wide for the file is refused beside the form first.
    const auto source = page->evaluate("Number(document.querySelector('#bulk-result [data-batch]').dataset.batch)");
    page->evaluate("press('#bulk-result [data-batch]')");
    wait_for(*page, "!!document.querySelector('#batch-documents [role=option]')");
    page->evaluate("press('#batch-documents [role=option]')");
    wait_for(*page, "!!document.getElementById('document-lines')");
    pictures(*page, "batch-detail");
    page->evaluate("press('#edit-document')");
    wait_for(*page, "!!document.getElementById('document-form')");
    // Seven characters against a limit of six. The attribute value is quoted because the field's
    // name contains a dot.
    page->evaluate("type('[name=\"header.variableSymbol\"]', '1234567') && press('#save-document')");
    wait_for(*page, "textOf('#document-form').includes('Nejvýše 6 znaků.')");
    // A refusal must leave the typed value in the form, uncut, so that the user can correct it.
    EXPECT_EQ(page->evaluate("document.querySelector('[name=\"header.variableSymbol\"]').value"), "1234567");
    pictures(*page, "document-refused");
    page->evaluate(
        "type('[name=\"header.variableSymbol\"]', '4321') && type('[name=\"procedures.0.count\"]', '3') && "
        "press('#save-document')");
    wait_for(*page, "!document.getElementById('document-form')");
    // The points have to follow the corrected count: 3 times the 30 points of the codebook row is
    // 90, where the recorded count of 2 would give 60. The join yields one row because the
    // document has a single procedure.
    EXPECT_EQ(
        db().one<std::string>("SELECT CONCAT(d.variabilni_symbol, ':', v.pocet, ':', v.body) FROM davka_doklady d "
                              "JOIN davka_vykony v ON v.doklad_id = d.id WHERE d.davka_id = ?",
                              source.get<std::int64_t>()),
        "4321:3:90");

    // The document moves into a corrective batch, which then opens.
    page->evaluate("press('#batch-documents [data-tick]')");
    page->evaluate("press('#open-corrective')");
    wait_for(*page, "!!document.getElementById('corrective-form')");
    page->evaluate("press('#create-corrective')");
    confirm(*page, "Založit opravnou dávku k dávce č. 1");
    // The title alone could change before the documents are read, so both are awaited before the
    // new batch is used.
    wait_for(
        *page,
        "textOf('#batch-title').includes('typ O98') && !!document.querySelector('#batch-documents [role=option]')");
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM davky WHERE charakter_davky = 'O'"), 1);
    pictures(*page, "corrective-batch");

    // The file saved is the batch's text byte for byte, in the insurer's code page, line ends and all.
    const std::int64_t corrective = db().one<std::int64_t>("SELECT id FROM davky WHERE charakter_davky = 'O'");
    // Two questions follow this press, first about the zero IČZ and then about the folder. Each is
    // awaited by its own wording, so the order here has to match the order in which the program
    // asks.
    page->evaluate("press('#export-batch')");
    confirm(*page, "Pozor: Dávka má IČZ 00000000");
    // The month's first file goes where the later ones go, into a folder of its own that the question names.
    const std::string batch_folder = (billing::billing_export_folder() / "davka_2026_11_").string();
    // The wait and the answer are separate here, so that the picture is taken while the question
    // is still open. The folder is matched only up to davka_2026_11_ because the rest of its name
    // is not known to the test.
    wait_for(*page, "textOf('#question-text').includes(" +
                        nlohmann::json("Uložit KDAVKA.111 do složky " + batch_folder).dump() + ")");
    pictures(*page, "batch-folder-question");
    WindowTest::confirm(*page);
    wait_for(*page, "!!document.getElementById('reveal-export')");
    const std::string notice = page->evaluate("textOf('.notices')").get<std::string>();
    const std::string said = "Uloženo: ";
    const auto from = notice.find(said);
    ASSERT_NE(from, std::string::npos) << notice;
    const auto begin = from + said.size();
    // Cuts the path out of the notice: from "Uloženo: /x/KDAVKA.111 (CP852)" it takes
    // /x/KDAVKA.111. Positions and sizes are both in bytes, so the two-byte ž does no harm.
    // Searching for the ending from the right leaves a similar piece inside the path alone.
    const std::string saved_path = notice.substr(begin, notice.rfind(" (CP852)") - begin);
    // The text is read again by the batch's id through the program's command, independently of
    // what the screen shows. Doubled braces are fmt's way of writing a single one, so id 3 gives
    // {batchId: 3}.
    const auto text =
        page
            ->evaluate(fmt::format(
                "talvoran.invoke('get_billing_batch_detail', {{batchId: {}}}).then((d) => d.kdavkaExportText)",
                corrective))
            .get<std::string>();
    // Makes sure the text really has CR LF line ends; otherwise the comparison below could pass
    // without testing that they survive the saving.
    EXPECT_THAT(text, HasSubstr("\r\n"));
    // An assertion that stops the test, since the file is read right after it.
    ASSERT_TRUE(platform::is_file(saved_path)) << notice;
    // The expected bytes come from the program's own encoder, so this proves that saving changes
    // nothing after encoding. It does not test the code table itself.
    EXPECT_EQ(platform::read_file(saved_path), billing::encode_cp852(text));
    EXPECT_THAT(saved_path, testing::StartsWith(batch_folder));
    EXPECT_THAT(saved_path, testing::EndsWith("/KDAVKA.111"));

    // The checker gets the same file and the user's name; its answer is shown.
    page->evaluate("press('#check-batch')");
    wait_for(*page, "!!document.getElementById('check-result')");
    // The 3 is the exit code of the java script, and the line expected in the log is what that
    // script prints. Both have to travel from the process to the screen unchanged.
    EXPECT_EQ(page->evaluate("textOf('#check-return-code')"), "3");
    EXPECT_THAT(page->evaluate("textOf('#check-log')").get<std::string>(), HasSubstr("kontrola hotova: 1 chyba"));
    EXPECT_THAT(sandbox.arguments_of("java"), testing::Contains(HasSubstr("/vyrizuje:")));
    pictures(*page, "checker");
    page->evaluate("press('#open-batch-status')");
    wait_for(*page, "!!document.getElementById('batch-status-form')");
    pictures(*page, "batch-status");
    page->evaluate("press('#show-batch-text')");
    wait_for(*page, "!!document.getElementById('batch-text')");
    pictures(*page, "batch-text");

    page->evaluate("press('#back-to-batches')");
    // Two batches from the month's run and the corrective one make three.
    wait_for(*page, "document.querySelectorAll('#batch-list [role=option]').length === 3");
    pictures(*page, "batch-list");
    page->evaluate("press('#batch-plot-toggle')");
    wait_for(*page, "document.querySelectorAll('#batch-plot rect').length > 0");
    pictures(*page, "batch-plot");
    page->evaluate("press('#open-single-batch')");
    wait_for(*page, "!!document.getElementById('batch-form')");
    pictures(*page, "single-batch");
    page->evaluate("press('#open-year-end')");
    wait_for(*page, "!!document.getElementById('year-end-form')");
    pictures(*page, "year-end");
    close(*program);
}

// A month billed as P98 and P36 on one invoice; documents of P98 then go into a corrective batch and leave it. The
// question says what becomes of the invoice, and the invoice then says that it no longer matches until recalculated.
TEST_F(BillingWindowTest, AnInvoicedBatchSplitSaysSoAndItsInvoiceIsRecalculated) {
    database = DatabaseServer::shared().create_empty_database();
    const auto program = start();
    const auto page = attach();
    set_administrator(*page);
    log_in(*page);

    db().execute("INSERT INTO cis_vykony (kod, nazev, body) VALUES ('09543', 'Kontrola', 30)");
    db().execute("UPDATE pracoviste SET icz = '21345678', icp = '21345001' WHERE id = 1");
    db().execute(
        "UPDATE pojistovny SET icz_smluvni = '21345678', kod_dopravy = '10', kc_dopravy = NULL, "
        "body_od = NULL, hodnota_bodu_ns = 1.12 WHERE kod = '111'");
    // Three patients of a single insurer, so one P98 batch will hold three documents. One can then
    // leave it without emptying it.
    page->evaluate(
        R"(Promise.all([['Nováková', 'Jana', '8555011234'], ['Dvořák', 'Petr', '7001011234'], ['Malá', 'Eva', '7552021111']].map(
        ([lastName, firstName, birthNumber]) => talvoran.invoke('create_patient', {input: {lastName, firstName,
            birthNumber, insuranceCode: '111', phone: '', email: '', allergies: ''}}).then((patient) =>
            talvoran.invoke('create_patient_visit', {input: {patientId: patient.id, workplaceId: 1, date: '2026-11-05',
                primaryDiagnosis: 'I10', dekurz: 'Kontrola tlaku.', procedures: [{code: '09543', count: 2}]}}))))
        .then(() => true))");
    // Needs the patients stored already, because it takes the id from their table. LIMIT 1 gives a
    // single trip, which becomes the one document of the P36 batch.
    db().execute(
        "INSERT INTO cesty (pacient_id, datum, cas, km, odkud_obec, odkud_adresa, odkud_psc) SELECT id, "
        "'2026-11-05', '09:15:00', 12, 'Třebíč', 'Karlovo náměstí 1', '674 01' FROM pacienti LIMIT 1");
    // Promise.all returns results in the order of its input whichever command ends first, so index
    // 0 is the P98 batch and index 1 the P36 batch.
    const auto batches = page->evaluate(R"(Promise.all(['98', '36'].map((batchType) =>
        talvoran.invoke('create_billing_batch', {input: {insuranceCode: '111', batchType, batchCharacter: 'P', year: 2026,
            month: 11, pointValue: '', icz: '', branchCode: '', collectUnbilledProcedures: true, notes: ''}}))))");
    ASSERT_EQ(batches.at(0).at("documentCount"), 3);
    ASSERT_EQ(batches.at(1).at("documentCount"), 1);
    // The sum is cast to text, so the amount goes into the invoice and into later comparisons
    // digit for digit, without rounding through a floating point number.
    const std::string both = db().one<std::string>("SELECT CAST(SUM(celkem_fin_kc) AS CHAR) FROM davky");
    // The same sum fills the batches' total and the whole amount, which agree because the
    // capitation is 0.00. The invoice therefore matches its batches at first, and any later
    // mismatch comes from the split.
    page->evaluate(fmt::format(
        R"(talvoran.invoke('save_billing_invoice', {{input: {{id: null, invoiceNumber: 1, invoiceType: 'Faktura ZP',
        insuranceCode: '111', icz: '21345678', ico: '11223344', recipientIco: '41197518', issueDate: '2026-12-05',
        dueDate: '2027-01-04', periodFrom: '2026-11-01', periodTo: '2026-11-30', batchesTotalKc: '{0}',
        capitationTotalKc: '0.00', totalAmountKc: '{0}', careType: '01', paymentType: '1', addressName: 'VZP ČR',
        addressStreet: 'Orlická 4', addressZip: '13000', addressCity: 'Praha 3', headerText: '', footerText: '',
        signatureText: '', insurerNote: '', internalNotes: '', attachedBatchIds: [{1}, {2}]}}}}).then(() => true))",
        both, batches.at(0).at("id").get<std::int64_t>(), batches.at(1).at("id").get<std::int64_t>()));

    // The invoice as its list first shows it, with both batches.
    page->evaluate("press('#menu-invoices')");
    wait_for(*page, "!!document.querySelector('#invoice-list [role=option]')");
    page->evaluate("press('#invoice-list [role=option]')");
    // Export is available while the invoice still matches its batches. The later visit to this
    // screen has to show that it no longer is.
    wait_for(*page, "ready('#export-invoice')");

    page->evaluate("press('#menu-billing')");
    wait_for(*page, "document.querySelectorAll('#batch-list [role=option]').length === 2");
    // The row is picked by the batch's id, because the list also holds the P36 batch and its order
    // is not assumed.
    page->evaluate(fmt::format("press('#batch-list [data-key=\"{}\"]')", batches.at(0).at("id").get<std::int64_t>()));
    wait_for(*page, "ready('#open-batch')");
    page->evaluate("press('#open-batch')");
    wait_for(*page, "document.querySelectorAll('#batch-documents [data-tick]').length === 3");
    // Removing a document of the invoiced batch names the invoice once, in what becomes of it.
    page->evaluate("press('#batch-documents [role=option]')");
    wait_for(*page, "ready('#remove-document')");
    page->evaluate("press('#remove-document')");
    wait_for(*page, "textOf('#question-text').includes('Odebrat doklad')");
    const std::string asked = page->evaluate("textOf('#question-text')").get<std::string>();
    EXPECT_THAT(asked,
                HasSubstr("Dávka je na faktuře č. 1: faktura si ponechá své částky a přestane s dávkou souhlasit."));
    // The first and the last occurrence being at the same place means that the invoice is named
    // once. If it were absent both would be npos and still equal, which is why the sentence itself
    // is checked first.
    EXPECT_EQ(asked.find("na faktuře č. 1"), asked.rfind("na faktuře č. 1")) << asked;
    pictures(*page, "remove-document-invoiced-question");
    // Answering no leaves all three documents in the batch, so the split that follows starts from
    // the full total.
    page->evaluate("press('#question-no')");
    wait_for(*page, "!document.getElementById('question-text')");
    page->evaluate("press('#batch-documents [data-tick]')");
    page->evaluate("press('#open-corrective')");
    wait_for(*page, "!!document.getElementById('corrective-form')");
    // The box has to be ticked beforehand: only a document that leaves the source batch lowers the
    // total its invoice was made from.
    EXPECT_EQ(page->evaluate("document.querySelector('#corrective-form [name=removeFromSourceBatch]').checked"), true);
    page->evaluate("press('#create-corrective')");
    wait_for(*page, "textOf('#question-text').includes('Odebrat') || textOf('#question-text').includes('odeberou')");
    pictures(*page, "corrective-invoiced-question");
    EXPECT_THAT(page->evaluate("textOf('#question-text')").get<std::string>(),
                HasSubstr("Dávka je na faktuře č. 1: faktura si ponechá své částky a přestane s dávkou souhlasit."));
    WindowTest::confirm(*page);
    wait_for(*page, "textOf('#batch-title').includes('typ O98')");

    page->evaluate("press('#menu-invoices')");
    wait_for(*page, "!!document.querySelector('#invoice-list [role=option]')");
    page->evaluate("press('#invoice-list [role=option]')");
    wait_for(*page, "!!document.getElementById('invoice-mismatch')");
    // The batches still tied to the invoice are summed, which leaves out the corrective batch if
    // it has no invoice. With invented amounts, a P98 batch of 300 and a P36 batch of 50 give 350
    // at first and 250 after a document of 100 has left.
    const std::string left =
        db().one<std::string>("SELECT CAST(SUM(celkem_fin_kc) AS CHAR) FROM davky WHERE faktura_id IS NOT NULL");
    // Were the two sums equal, there would be no mismatch to show and the checks below would mean
    // nothing, so the test stops here.
    ASSERT_NE(left, both);
    // The database writes 250.00 and the screen 250,00. Only the point is replaced; no thousands
    // separator is added.
    const auto czech = [](std::string amount) {
        std::replace(amount.begin(), amount.end(), '.', ',');
        return amount;
    };
    EXPECT_THAT(page->evaluate("textOf('#invoice-mismatch')").get<std::string>(),
                HasSubstr("dávky na ní mají nyní " + czech(left) + " Kč"));
    // The expression is false only when neither button is ready, so one check covers both export
    // and check.
    EXPECT_EQ(page->evaluate("ready('#export-invoice') || ready('#check-invoice')"), false);
    pictures(*page, "invoice-mismatch");

    page->evaluate("press('#recalculate-invoice')");
    confirm(*page, "Přepočítat fakturu č. 1? Její částky se vezmou z dávek");
    wait_for(*page, "!document.getElementById('invoice-mismatch') && ready('#export-invoice')");
    // Both stored amounts must equal the remaining sum, as there is no capitation to add. No
    // condition is needed because the test saves a single invoice.
    EXPECT_EQ(db().one<std::string>("SELECT CONCAT(celkem_za_davky, '|', castka_celkem) FROM faktury"),
              left + "|" + left);
    pictures(*page, "invoice-recalculated");
    close(*program);
}

}  // namespace
}  // namespace talvoran::test
