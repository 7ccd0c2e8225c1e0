#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "db/parameters.h"
#include "db/stored_secrets.h"
#include "platform/files.h"
#include "support/database_server.h"
#include "support/test_certificates.h"
#include "support/web_peer.h"
#include "window_fixture.h"

// The card's sick leave, vaccinations and medical reports as a person works them in the real window, against the
// real database and the register's mutual-TLS peer.
namespace talvoran::test {
namespace {

using testing::HasSubstr;
using json = nlohmann::json;

/// One program whose page the test holds, started and logged in as the administrator.
class PatientServicesTest : public WindowTest {
protected:
    PatientServicesTest() {
        database = DatabaseServer::shared().create_empty_database();
        // The register's peer is trusted as the register's authority would be.
        sandbox.set_variable("SSL_CERT_FILE", sandbox.write("autority.pem", servers.own().certificate_pem()).string());
    }

    void start() {
        program = WindowTest::start();
        page = attach();
        set_administrator(*page);
        log_in(*page);
    }

    /// A patient made through the page's own command, opened on one tab of the card.
    void open_patient_on(const std::string& tab) {
        patient = page->evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Dvořák', firstName: 'Petr',
            birthNumber: '7001011234', sex: 'M', insuranceCode: '111', phone: '777123456', email: 'petr@example.cz',
            allergies: ''}}).then((created) => created.id))")
                      .get<std::int64_t>();
        // The list reads the patients when it is shown: away and back, as a person would.
        page->evaluate("press('#menu-running_sick_leaves')");
        wait_for("!!document.getElementById('running-sick-leaves')");
        page->evaluate("press('#menu-patients')");
        wait_for("!!document.getElementById('search')");
        page->evaluate("type('#search', 'dvorak')");
        wait_for("!!document.querySelector('[data-patient]')");
        page->evaluate("press('[data-patient]') && press('#open-patient')");
        wait_for("!!document.getElementById('tab-" + tab + "')");
        page->evaluate("press('#tab-" + tab + "')");
    }

    using WindowTest::wait_for;
    void wait_for(const std::string& expression) const { wait_for(*page, expression); }
    std::string text_of(const std::string& selector) const { return WindowTest::text_of(*page, selector); }
    void pictures(const std::string& name) const { WindowTest::pictures(*page, name); }
    void close() { WindowTest::close(*program); }

    const Authority servers{"Autorita serverů"};
    const Authority doctors{"Autorita lékařů"};
    std::unique_ptr<platform::Process> program;
    std::unique_ptr<DevTools> page;
    std::int64_t patient = 0;
};

TEST_F(PatientServicesTest, ASickLeaveIsNumberedSavedRecordedAsNotSentAndConfirmedFromTheRunningList) {
    start();
    open_patient_on("sick_leave");
    wait_for("!!document.getElementById('sick-leave-list')");
    pictures("sick-leave-empty");
    page->evaluate("press('#new-sick-leave')");
    wait_for("!!document.getElementById('sick-leave-form')");

    // A date that the calendar does not have is refused beside its field, and what was typed stays.
    page->evaluate("type('[name=issueDate]', '31.2.2026') && type('[name=diagnosisEntry]', 'J06.9')");
    page->evaluate("press('#save-sick-leave')");
    wait_for("document.body.textContent.includes('Datum 31.2.2026 v kalendáři neexistuje.')");
    EXPECT_EQ(page->evaluate("document.querySelector('[name=diagnosisEntry]').value"), "J06.9");
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM neschopenky"), 0);

    page->evaluate("type('[name=issueDate]', '1.12.2026')");
    page->evaluate("press('#generate-decision-number')");
    wait_for("document.querySelector('[name=decisionNumber]').value.length === 18");
    const auto number = page->evaluate("document.querySelector('[name=decisionNumber]').value").get<std::string>();
    EXPECT_THAT(number, testing::EndsWith("2612010001"));
    // No account has an IČPE: beside the number and before its save the form says that it is not valid.
    EXPECT_THAT(text_of("#stand-in-icpe"), HasSubstr("Lékař nemá zadané IČPE"));
    pictures("sick-leave-form");
    page->evaluate("press('#save-sick-leave')");
    wait_for("textOf('#question-text').includes('pro ČSSZ neplatí')");
    pictures("sick-leave-stand-in-question");
    confirm(*page);
    wait_for("textOf('#sick-leave-state').includes('" + number + "')");
    EXPECT_EQ(db().one<std::string>("SELECT cislo_pn FROM neschopenky"), number);

    // The actions wait until the save has also read the card again.
    wait_for("!document.getElementById('epn-OdeslatVznik').disabled");
    page->evaluate("press('#epn-OdeslatVznik')");
    wait_for("!!document.getElementById('epn-result')");
    EXPECT_THAT(text_of("#epn-result"), HasSubstr("do ČSSZ nebylo nic odesláno"));
    EXPECT_THAT(text_of("#epn-result"), HasSubstr("byla zaznamenána"));
    EXPECT_THAT(text_of("#epn-request"), HasSubstr("neodeslán"));
    EXPECT_EQ(page->evaluate("document.getElementById('epn-request').open"), false) << "the request is folded";
    pictures("sick-leave-recorded");
    EXPECT_EQ(db().one<std::int64_t>("SELECT odeslana_cssz FROM neschopenky"), 1);
    EXPECT_THAT(db().one<std::string>("SELECT komunikacni_log FROM neschopenky"), HasSubstr("Odeslání neschopenky"));

    page->evaluate("press('#print-sick-leave')");
    wait_for("textOf('#sick-leave-paper').includes('" + number + "')");
    pictures("sick-leave-print");
    page->evaluate("press('.print-actions button.quiet')");
    wait_for("!document.getElementById('sick-leave-paper')");

    // A save after the action keeps what the action recorded.
    page->evaluate("type('[name=notes]', 'Kontrola v pondělí')");
    page->evaluate("press('#save-sick-leave')");
    wait_for("!!document.querySelector('.notice')");
    page->wait_for("!document.querySelector('[aria-invalid=true]')");
    wait_for("!document.getElementById('save-sick-leave').disabled");
    EXPECT_EQ(db().one<std::string>("SELECT COALESCE(poznamky, '') FROM neschopenky"), "Kontrola v pondělí");
    EXPECT_EQ(db().one<std::int64_t>("SELECT odeslana_cssz FROM neschopenky"), 1);
    EXPECT_THAT(db().one<std::string>("SELECT komunikacni_log FROM neschopenky"), HasSubstr("Odeslání neschopenky"));

    page->evaluate("press('#menu-running_sick_leaves')");
    wait_for("!!document.querySelector('#running-list [role=option]')");
    EXPECT_EQ(page->evaluate("document.getElementById('confirm-chosen').disabled"), true)
        << "an empty selection cannot be confirmed";
    page->evaluate("press('#running-list [role=option] input[type=checkbox]')");
    wait_for("!document.getElementById('confirm-chosen').disabled");
    pictures("running-sick-leaves");
    page->evaluate("press('#confirm-chosen')");
    wait_for("!!document.getElementById('question-yes')");
    page->evaluate("press('#question-yes')");
    wait_for("!!document.getElementById('bulk-result')");
    EXPECT_THAT(text_of("#bulk-result"), HasSubstr("Hromadně prodloužena 1 neschopenka"));
    EXPECT_THAT(text_of("#bulk-result"), HasSubstr("do ČSSZ nebylo nic odesláno"));
    EXPECT_THAT(db().one<std::string>("SELECT komunikacni_log FROM neschopenky"), HasSubstr("Potvrzení o trvání DPN"));
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM neschopenky WHERE datum_potvrzeni_trvani IS NOT NULL"), 1);
    close();
}

TEST_F(PatientServicesTest, AVaccinationWithItsBatchIsSentToTheRegisterChangedAndResent) {
    const Issued doctor = doctors.client("MUDr. Jana Nováková");
    const Issued server = servers.server();
    WebPeer register_peer{WebPeer::Tls{server.certificate_pem(), server.key_pem(), doctors.own().certificate_pem()}};
    register_peer.answer([](const WebPeer::Request& request) {
        const std::string body = request.head.starts_with("GET")
                                     ? R"({"pacient":{"id":"4711000001","jmeno":"Petr","prijmeni":"Dvořák"}})"
                                     : R"({"cisloDavky":12345})";
        return fmt::format("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: {}\r\n\r\n{}",
                           body.size(), body);
    });
    start();
    {
        const Db db = WindowTest::db();
        set_parameter(db, "isin_url_test", register_peer.url(""), "VARCHAR", "");
        db.execute("UPDATE pracoviste SET icp = '12345678', pcz = '7'");
        ensure_secret_key(db);
        db.execute(
            "UPDATE uzivatele SET erp_rezim = 'Test', erp_cert_ssl_data = ?, erp_heslo_ssl = ? WHERE username = "
            "'talvoran'",
            doctor.pkcs12_base64("heslo"), protect_secret(db, "heslo", 255));
    }
    // The batch list as its sync leaves it, made sure of by the program's own search first.
    page->evaluate(
        "talvoran.invoke('search_external_codebook', {codebookKey: 'cis_sukl_sarze', query: 'x', limit: 1})"
        ".then(() => true)");
    db().execute(
        "INSERT INTO cis_sukl_sarze (kod_sukl, sarze, nazev, expirace) VALUES ('0123456', 'AB12', 'Tetavax', "
        "'2030-12-31')");
    open_patient_on("vaccinations");
    wait_for("!!document.getElementById('vaccination-list')");
    page->evaluate("press('#new-vaccination')");
    wait_for("!!document.getElementById('vaccination-form')");
    page->evaluate("type('[name=date]', '5.3.2026') && search('#batch-search', 'AB12')");
    wait_for("!!document.querySelector('#batch-search-hits [role=option]')");
    page->evaluate("press('#batch-search-hits [role=option]')");
    wait_for("document.querySelector('[name=batch]').value === 'AB12'");
    EXPECT_EQ(page->evaluate("document.querySelector('[name=expiration]').value"), "31.12.2030");
    page->evaluate("type('[name=route]', 'IM') && type('[name=siteAndDisease]', 'LUA')");
    pictures("vaccination-form");

    // Without the register's identifier of the patient the send is refused beside the form, which stays.
    page->evaluate("press('#send-vaccination')");
    wait_for("document.getElementById('vaccination-form').textContent.includes('Resortní identifikátor (RID)')");
    wait_for("!document.getElementById('send-vaccination').disabled");
    EXPECT_THAT(text_of("#vaccination-form .error"), HasSubstr("[⚙ ÚZIS]"));
    EXPECT_EQ(register_peer.requests().size(), 0U);
    EXPECT_EQ(db().one<std::string>("SELECT sarze FROM ockovani_isin"), "AB12");

    page->evaluate("press('#register-services')");
    wait_for("!!document.getElementById('register-action')");
    page->evaluate("type('#register-action', 'VyhledatDleJmenoPrijmeniRc')");
    page->evaluate("press('#run-register-service')");
    wait_for("!!document.getElementById('register-result')");
    EXPECT_THAT(text_of("#register-result"), HasSubstr("4711000001"));
    wait_for("textOf('#patient-rid').includes('4711000001')");
    pictures("register-services");

    // Without the register's address the send says so in Czech before any connection, and the form stays.
    db().execute("UPDATE parametry SET hodnota = '' WHERE klic = 'isin_url_test'");
    page->evaluate("press('#vaccination-list [role=option]')");
    page->evaluate("press('#open-vaccination')");
    wait_for("!!document.getElementById('send-vaccination') && !document.getElementById('send-vaccination').disabled");
    page->evaluate("press('#send-vaccination')");
    wait_for("document.getElementById('vaccination-form').textContent.includes('(parametr isin_url_test)')");
    EXPECT_THAT(text_of("#vaccination-form .error"),
                HasSubstr("Adresa registru očkování ÚZIS ISIN pro testovací prostředí není nastavena"));
    EXPECT_EQ(register_peer.requests().size(), 1U);
    pictures("vaccination-no-register-address");
    set_parameter(db(), "isin_url_test", register_peer.url(""), "VARCHAR", "");

    page->evaluate("press('#vaccination-list [role=option]')");
    page->evaluate("press('#open-vaccination')");
    wait_for("!!document.getElementById('send-vaccination') && !document.getElementById('send-vaccination').disabled");
    // The note is typed as soon as the form shows the send done, before the page draws its next frame, as a quick
    // hand on a busy machine types it: it stays, and goes with the next save and resend.
    page->evaluate(
        "new Promise((done) => { const seen = new MutationObserver(() => {"
        " if (!textOf('#vaccination-register-state').includes('ID dávky 12345')) return;"
        " seen.disconnect(); type('[name=note]', 'Bez reakce'); done(true); });"
        " seen.observe(document.body, {subtree: true, childList: true, characterData: true});"
        " press('#send-vaccination'); })");
    EXPECT_THAT(text_of("#last-exchange"), HasSubstr("(režim Test) -> HTTP 200"));
    ASSERT_EQ(register_peer.requests().size(), 2U);
    const auto first = json::parse(register_peer.requests().at(1).body);
    EXPECT_EQ(first["sarze"], "AB12");
    EXPECT_EQ(first["id"], nullptr);
    EXPECT_EQ(first["cisloPacienta"], "4711000001");

    // The form's buttons wait for the card reloaded after the send.
    wait_for(
        "!document.getElementById('save-vaccination').disabled && !document.querySelector('#vaccination-form .busy')");
    EXPECT_EQ(page->evaluate("document.querySelector('[name=note]').value"), "Bez reakce");
    page->evaluate("press('#save-vaccination')");
    wait_for("!!document.getElementById('question-yes')");
    EXPECT_THAT(text_of("#question-text"), HasSubstr("Odeslat změnu"));
    page->evaluate("press('#question-yes')");
    // Until the register has answered the resend and the card is read again.
    wait_for("!document.getElementById('question-text') && !document.getElementById('resend-hint')");
    wait_for("ready('#save-vaccination') && !document.querySelector('#vaccination-form .busy')");
    ASSERT_EQ(register_peer.requests().size(), 3U);
    const auto resent = json::parse(register_peer.requests().at(2).body);
    EXPECT_EQ(resent["id"], 12345) << "the resend changes the dose";
    EXPECT_EQ(resent["poznamka"], "Bez reakce");
    pictures("vaccination-sent");
    close();
}

TEST_F(PatientServicesTest, AMedicalReportIsSavedSentOnlyLocallyAndInvalidatedWithACorrection) {
    start();
    open_patient_on("medical_reports");
    wait_for("!!document.getElementById('npez-list')");
    page->evaluate("press('#new-npez')");
    wait_for("!!document.getElementById('npez-form')");
    page->evaluate("type('[name=docNumber]', 'P-1') && type('[name=licenseCategories]', 'B, C1')");
    pictures("medical-report-form");
    page->evaluate("press('#save-npez')");
    wait_for("!!document.getElementById('print-npez')");
    wait_for("!document.getElementById('npez-send').disabled");
    page->evaluate("press('#npez-send')");
    wait_for("!!document.getElementById('npez-result')");
    EXPECT_THAT(text_of("#npez-result"), HasSubstr("do NPEZ (eZdraví) nebylo nic odesláno"));
    EXPECT_THAT(text_of("#npez-result"), HasSubstr("zaevidován"));
    wait_for("!!document.getElementById('npez-locked')");
    EXPECT_EQ(page->evaluate("document.querySelector('[name=assessmentResult]').disabled"), true);
    pictures("medical-report-sent");

    // A sent and valid report is not deleted: the refusal names the buttons beside the list.
    page->evaluate("press('#npez-list [role=option]')");
    page->evaluate("press('#delete-npez')");
    wait_for("!!document.getElementById('question-yes')");
    page->evaluate("press('#question-yes')");
    // The buttons it names stand beside the list already: the refusal is there when its own line says so.
    wait_for("textOf('#medical-report-area .error').includes('Zneplatnit a vystavit opravu')");
    EXPECT_THAT(text_of("#medical-report-area .error"), HasSubstr("nelze smazat"));

    page->evaluate("type('#npez-reason', 'Změna zdravotní způsobilosti')");
    wait_for("!document.getElementById('npez-correct').disabled");
    page->evaluate("press('#npez-correct')");
    wait_for("textOf('#npez-panel h2') === 'Oprava dokladu'");
    EXPECT_THAT(text_of("#npez-state"), HasSubstr("opravuje doklad"));
    page->evaluate("press('#save-npez')");
    wait_for("textOf('#npez-state').includes('opravuje doklad') && !!document.querySelector('.notice')");
    // The finding for the social-security office, addressed to one office of the practice's list.
    page->evaluate("press('#open-assessment')");
    wait_for("document.querySelectorAll('#assessment-addressee option').length > 1");
    page->evaluate("type('#assessment-addressee', document.querySelectorAll('#assessment-addressee option')[1].value)");
    page->evaluate("type('[name=posouzeniZsKlinickyNalez]', 'Bez ložiskového nálezu.')");
    pictures("assessment");
    page->evaluate("press('#save-assessment')");
    wait_for("[...document.querySelectorAll('.notice')].some((n) => n.textContent.includes('Nález pro OSSZ uložen'))");
    const Db db = WindowTest::db();
    EXPECT_EQ(db.one<std::string>("SELECT posouzeni_zs_klinicky_nalez FROM pacienti"), "Bez ložiskového nálezu.");
    EXPECT_THAT(db.one<std::string>("SELECT posouzeni_zs_adresa FROM pacienti"), HasSubstr("OSSZ"));
    EXPECT_EQ(db.one<std::string>("SELECT stav_npez FROM npez_posudky_zadanky ORDER BY id LIMIT 1"), "ZNEPLATNENO");
    EXPECT_EQ(
        db.one<std::string>("SELECT COALESCE(duvod_zneplatneni, '') FROM npez_posudky_zadanky ORDER BY id LIMIT 1"),
        "Změna zdravotní způsobilosti");
    EXPECT_EQ(
        db.one<std::int64_t>("SELECT COUNT(*) FROM npez_posudky_zadanky n JOIN npez_posudky_zadanky o "
                             "ON n.nahrazuje_id = o.id WHERE n.stav_npez = 'LOKALNI' AND n.cislo_dokladu = 'P-1'"),
        1);
    close();
}

}  // namespace
}  // namespace talvoran::test
