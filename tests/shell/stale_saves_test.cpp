/*
 * Opens a form, changes its row in the database behind it, saves the form and checks what is
 * stored: a field the person left alone keeps the other's value, and a field both changed is
 * refused first and overwritten when saved again. The cases are tables of page scripts and SQL,
 * and run() carries one case through its steps. Cases share a database and a page within a test,
 * so the order of the tables matters. Two tests use a second running program as the other
 * workstation instead of SQL, and one deletes the rows that the forms have open.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include <vector>

#include "support/database_server.h"
#include "support/timing.h"
#include "window_fixture.h"

namespace talvoran::test {
namespace {

// Notices fade: each one shown is kept, so that a save's answer is seen however slowly the test looks, and those still
// shown from the step before are forgotten. A row opens as a person opens it, with a double click.
constexpr char helpers[] = R"(
window.noticesSeen = [];
window.noticesOld = new WeakSet();
new MutationObserver(() => document.querySelectorAll('.notice').forEach((notice) => {
    if (!noticesOld.has(notice)) noticesSeen.push(notice.textContent);
    noticesOld.add(notice);
})).observe(document.body, {childList: true, subtree: true});
window.forgetNotices = () => {
    noticesSeen.length = 0;
    document.querySelectorAll('.notice').forEach((notice) => noticesOld.add(notice));
    return true;
};
window.noticed = (text) => noticesSeen.some((seen) => seen.startsWith(text));
window.openRow = (selector) => {
    const row = document.querySelector(selector);
    if (!row) throw 'no ' + selector;
    row.click();
    row.dispatchEvent(new MouseEvent('dblclick', {bubbles: true}));
    return true;
};
true)";

/// A stored row that a form edits while another workstation changes it: the form opens, the other change is written
/// to the database, the person changes one field and saves. Every step is a script of the page; `PATIENT` stands for
/// the patient's id. The check reads the row back: the other change and the person's both.
struct StaleSave {
    // Names the case in the failure trace. In the refused saves it is also the start of the
    // picture's file name, which is why the names there are hyphenated words and not sentences.
    const char* name;
    // One expression that gives a promise, because the caller appends `.then(() => true)` to it. A
    // case that works on a row already there has nothing to make and says `Promise.resolve(true)`.
    // This is the one field that goes through with_patient: a `PATIENT` written in another field
    // would reach the page or the database unchanged.
    const char* create;
    std::vector<const char*> open;
    // Holds once the form is on the screen. It has to hold before the other workstation writes: a
    // form that opened after the write would have read the new value, and the case would pass
    // without a stale form ever being saved.
    const char* ready;
    // SQL sent straight to the database, past the program, so the open page is not told of it.
    // Without a WHERE it touches each row of its table, so the procedure case names its date,
    // `datum = '2026-12-03'`, to leave the procedures of other cases alone.
    const char* elsewhere;
    // May run several times before the save is ready, so it must be harmless to repeat: type()
    // with a whole value is, adding to what the field holds would not be. It must also end in
    // something true. The diary entry that is marked done has no field to fill, so its edit is
    // plain `true` and the save is the checkbox itself.
    const char* edit;
    // A CSS selector and not a script, unlike the fields around it: run() quotes it and hands it
    // to ready() and press(). It names whatever sends the save, a button or, for the diary entry,
    // a checkbox.
    const char* save;
    // A condition that shows the save was answered. Many cases look for the start of a notice; a
    // form that closes without one is awaited by its absence. It may act as well: the receipt case
    // closes the print view here, which would otherwise cover the screen for the next case.
    const char* saved;
    // Reads the other's value and the person's in one text, joined by '|', so that one comparison
    // covers both. CONCAT gives NULL as soon as one part is NULL, so a column that the save
    // emptied to NULL cannot pass for the expected text.
    const char* check;
    // Written as the database gives the value back, not as it was typed: the point value typed as
    // '1,05' comes back as "1.0500", the fee set to 120 as "120.00" and TRUE as "1".
    const char* expected;
    /// The form asks before it changes a billed row; the person agrees.
    bool asks = false;
};

// The patient's records, from the card's tabs.
const std::vector<StaleSave> card_saves = {
    {"a sick leave keeps the log and the submission written elsewhere",
     "talvoran.invoke('save_patient_sick_leave', {input: {patientId: PATIENT, workplaceId: 1, actorUsername: "
     "'talvoran',"
     " pnType: 'standard', issueDate: '2026-12-01', fromDate: '2026-12-01', diagnosisEntry: 'J06'}})",
     {"press('#tab-sick_leave')", "openRow('#sick-leave-list [role=option]')"},
     "!!document.getElementById('sick-leave-form')",
     "UPDATE neschopenky SET komunikacni_log = 'Potvrzeno z druhé stanice', odeslana_cssz = TRUE",
     "type('#sick-leave-form [name=notes]', 'Kontrola v pondělí')",
     "#save-sick-leave",
     "noticed('Neschopenka uložena.')",
     "SELECT CONCAT(komunikacni_log, '|', odeslana_cssz, '|', poznamky) FROM neschopenky",
     "Potvrzeno z druhé stanice|1|Kontrola v pondělí"},
    // Shown in the form but left alone: the batch's mark stays, or the registration would be billed twice.
    {"a registration keeps the batch mark that billing wrote meanwhile",
     "talvoran.invoke('save_patient_registration', {input: {patientId: PATIENT, workplaceId: 1, registrationDate:"
     " '2026-01-01', terminationDate: '', dpob: '', drok: '', dcid: ''}})",
     {"press('#tab-registrations')", "openRow('#registrations [role=option]')"},
     "!!document.getElementById('registration-form')",
     "UPDATE registrace_kapitace SET dpob = '01', drok = 2026, dcid = 7",
     "type('#registration-form [name=terminationDate]', '31.12.2026')",
     "#save-registration",
     "noticed('Registrace uložena.')",
     "SELECT CONCAT(dpob, '|', drok, '|', dcid, '|', DATE_FORMAT(datum_ukonceni_registrace, '%d.%m.%Y')) FROM "
     "registrace_kapitace",
     "01|2026|7|31.12.2026"},
    {"a procedure outside a visit stays billed in the batch that took it meanwhile",
     "talvoran.invoke('save_patient_procedure', {input: {patientId: PATIENT, workplaceId: 1, date: '2026-12-03', code:"
     " '01021', count: 1, specialty: '001', insuranceCode: '111'}})",
     {"press('#tab-care')", "openRow('#outside-procedures [role=option]')"},
     "!!document.getElementById('procedure-form')",
     "UPDATE ambulantni_vykony SET stav_vyuctovani = 'U', davka_rok = 2026, davka_cislo = 5 WHERE datum = "
     "'2026-12-03'",
     "type('#procedure-form [name=tooth]', '11')",
     "#save-procedure",
     "noticed('Výkon uložen.')",
     "SELECT CONCAT(stav_vyuctovani, '|', davka_cislo, '|', zub) FROM ambulantni_vykony WHERE datum = '2026-12-03'",
     "U|5|11",
     true},
    {"a pregnancy keeps the order number given elsewhere",
     "talvoran.invoke('save_patient_gravidita', {input: {patientId: PATIENT, zahajeni: '2026-06-01'}})",
     {"press('#tab-pregnancies')", "openRow('#pregnancies [role=option]')"},
     "!!document.getElementById('pregnancy-form')",
     "UPDATE seznam_gravidit SET poradi = 3",
     "type('#pregnancy-form [name=popis]', 'Bez komplikací')",
     "#save-pregnancy",
     "noticed('Těhotenství uloženo.')",
     "SELECT CONCAT(poradi, '|', popis) FROM seznam_gravidit",
     "3|Bez komplikací"},
    {"a document keeps the name of the file that replaced its content elsewhere",
     "talvoran.invoke('save_patient_document', {input: {patientId: PATIENT, docType: 'TXT', name: 'Zpráva', "
     "description:"
     " '', date: '2026-11-05', fileName: 'zprava.txt', contentBase64: btoa('zprava')}})",
     {"press('#tab-documents')", "press('#document-list [role=option]')", "press('#edit-document')"},
     "!!document.getElementById('document-form')",
     "UPDATE dokumenty SET cesta_k_souboru = 'zprava-opravena.txt', obsah_binarni = 'opravena zprava'",
     "type('#document-form [name=description]', 'Z interny')",
     "#save-document",
     "noticed('Dokument uložen.')",
     "SELECT CONCAT(cesta_k_souboru, '|', popis) FROM dokumenty",
     "zprava-opravena.txt|Z interny"},
    {"the card keeps an epicrisis written elsewhere",
     "Promise.resolve(true)",
     {"press('#tab-details')"},
     "!!document.querySelector('#patient-details [name=phone]')",
     "UPDATE pacienti SET epikriza_ambulantni = 'Epikríza z druhé stanice'",
     "type('#patient-details [name=phone]', '603111222')",
     "#save-card",
     "noticed('Karta pacienta uložena.')",
     "SELECT CONCAT(epikriza_ambulantni, '|', telefon) FROM pacienti",
     "Epikríza z druhé stanice|603111222"},
    // The prescription shows the patient's contact; a change of it elsewhere stays while the person does not touch it.
    {"a prescription keeps the patient's phone changed elsewhere",
     "talvoran.invoke('save_patient_prescription', {input: {patientId: PATIENT, workplaceId: 1, docType: 'Recept',"
     " issueDate: '2026-12-01', issueTime: '09:00', items: [{codeSukl: '0012345', name: 'PARALEN 500MG', supplement:"
     " 'TBL 20', dosageDs: '1-0-1', quantity: '1', groupCode: '1', reimbursementMode: 'Základní'}]}})",
     {"press('#tab-prescriptions')", "openRowWith('#prescription-list', 'PARALEN')"},
     "!!document.getElementById('prescription-form')",
     "UPDATE pacienti SET telefon = '604999888'",
     "type('#prescription-form [name=noteRcp]', 'Užívat po jídle')",
     "#save-prescription",
     "noticed('Recept uložen.')",
     "SELECT CONCAT(p.telefon, '|', r.poznamka_rcp) FROM pacienti p JOIN recepty r ON r.pacient_id = p.id WHERE "
     "r.typ_dokladu = 'Recept'",
     "604999888|Užívat po jídle"},
    // A voucher's data that the status check wrote meanwhile, and the document's insurer, stay beside the note.
    {"a voucher keeps what the status check wrote elsewhere",
     "talvoran.invoke('save_patient_prescription', {input: {patientId: PATIENT, workplaceId: 1, docType: 'Poukaz-B',"
     " issueDate: '2026-12-01', issueTime: '09:30', items: [{codeSukl: '0000000', name: 'Ortéza kolenní', quantity:"
     " '1', groupCode: '3', reimbursementMode: 'Základní'}], epoukaz: {zduvodneni: 'Po úrazu'}}})",
     {"press('#tab-prescriptions')", "openRowWith('#prescription-list', 'Ortéza')"},
     "!!document.getElementById('prescription-form')",
     "UPDATE recepty SET pojistovna_kod = '211', epoukaz_json = JSON_SET(epoukaz_json, '$.stavPoukazu', 'SCHVALENY', "
     "'$.zadankaZp', 'ZP-42') WHERE typ_dokladu = 'Poukaz-B'",
     "type('#prescription-form [name=noteRcp]', 'Kontrola za měsíc')",
     "#save-prescription",
     "noticed('Poukaz uložen.')",
     "SELECT CONCAT(pojistovna_kod, '|', JSON_VALUE(epoukaz_json, '$.stavPoukazu'), '|', JSON_VALUE(epoukaz_json, "
     "'$.zadankaZp'), '|', JSON_VALUE(epoukaz_json, '$.zduvodneni'), '|', poznamka_rcp) FROM recepty WHERE "
     "typ_dokladu = 'Poukaz-B'",
     "211|SCHVALENY|ZP-42|Po úrazu|Kontrola za měsíc"},
    {"a vaccination keeps the batch corrected elsewhere",
     "talvoran.invoke('save_patient_vaccination', {input: {patientId: PATIENT, workplaceId: 1, date: '2026-12-01',"
     " vaccineCode: 'HEPB', vaccineName: 'Engerix', batch: 'A1', doseOrder: 1}})",
     {"press('#tab-vaccinations')", "openRow('#vaccination-list [role=option]')"},
     "!!document.getElementById('vaccination-form')",
     "UPDATE ockovani_isin SET sarze = 'B2'",
     "type('#vaccination-form [name=note]', 'Bez reakce')",
     "#save-vaccination",
     "noticed('Očkování uloženo.')",
     "SELECT CONCAT(sarze, '|', poznamka) FROM ockovani_isin",
     "B2|Bez reakce"},
    {"a visit keeps a value that has no field here",
     "talvoran.invoke('create_patient_visit', {input: {patientId: PATIENT, workplaceId: 1, date: '2026-12-02', time:"
     " '10:00', dekurz: 'Kontrola', procedures: [], zulpItems: []}})",
     {"press('#tab-visits')", "press('#visit-list [data-edit]')"},
     "!!document.getElementById('visit-form')",
     "UPDATE navstevy SET pole_1 = 'Spirometrie v normě'",
     "type('#visit-form [name=finding]', 'Klidný nález')",
     "#save-visit",
     "noticed('Návštěva uložena.')",
     "SELECT CONCAT(pole_1, '|', nalez) FROM navstevy",
     "Spirometrie v normě|Klidný nález"},
    {"a contact keeps the state set elsewhere",
     "talvoran.invoke('save_patient_contact', {input: {patientId: PATIENT, lastName: 'Novák', firstName: 'Karel',"
     " relationship: 'manžel', street: '', city: '', zip: '', phone: '', email: '', status: 'Aktivní'}})",
     {"press('#tab-contacts')", "openRow('.area-main [role=option]')"},
     "!!document.getElementById('contact-form')",
     "UPDATE pacient_kontakty SET status = 'Neaktivní'",
     "type('#contact-form [name=phone]', '777000111')",
     "#contact-form [type=submit]",
     "noticed('Kontakt uložen.')",
     "SELECT CONCAT(status, '|', telefon) FROM pacient_kontakty",
     "Neaktivní|777000111"},
    {"a manual laboratory result keeps the time corrected elsewhere",
     "talvoran.invoke('save_patient_lab_result', {input: {patientId: PATIENT, category: 'OBECNE', date: '2026-12-02',"
     " time: '08:00', resultText: 'CRP 4 mg/l'}})",
     {"press('#tab-laboratory')", "openRow('#lab-results [role=option]')"},
     "!!document.getElementById('lab-result-form')",
     "UPDATE laborator_vysledky SET cas = '07:15:00'",
     "type('#lab-result-form [name=resultText]', 'CRP 5 mg/l')",
     "#save-lab-result",
     "noticed('Laboratorní výsledek uložen.')",
     "SELECT CONCAT(TIME_FORMAT(cas, '%H:%i'), '|', vysledek_text) FROM laborator_vysledky",
     "07:15|CRP 5 mg/l"},
    // The visit's care goes whole: a procedure that another workstation added meanwhile stays. Its code is outside the
    // workplace's codebook, but the save asks only about the care that this station sends.
    {"a visit keeps a procedure added to it elsewhere",
     "Promise.resolve(true)",
     {"press('#tab-visits')", "press('#visit-list [data-edit]')"},
     "!!document.getElementById('visit-form')",
     "INSERT INTO ambulantni_vykony (pacient_id, navsteva_id, pracoviste_id, datum, kod_vykonu, pocet) "
     "SELECT pacient_id, id, 1, datum, '09513', 1 FROM navstevy",
     "type('#visit-form [name=dekurz]', 'Kontrola, bez obtíží')",
     "#save-visit",
     "noticed('Návštěva uložena.')",
     "SELECT CONCAT(COUNT(*), '|', MAX(n.zaznam_dekurz)) FROM ambulantni_vykony v JOIN navstevy n ON n.id = "
     "v.navsteva_id WHERE v.kod_vykonu = '09513'",
     "1|Kontrola, bez obtíží"},
    // A line of the visit merges as its fields do: the count changed elsewhere stays beside the diagnosis typed here.
    {"a visit's line keeps its count changed elsewhere",
     "Promise.resolve(true)",
     {"press('#tab-visits')", "press('#visit-list [data-edit]')"},
     "!!document.querySelector('#visit-form [aria-label=\"Diagnóza výkonu 09513\"]')",
     "UPDATE ambulantni_vykony SET pocet = 2 WHERE kod_vykonu = '09513'",
     "type('#visit-form [aria-label=\"Diagnóza výkonu 09513\"]', 'I10')",
     "#save-visit",
     "noticed('Návštěva uložena.')",
     "SELECT CONCAT(pocet, '|', vedlejsi_diagnoza) FROM ambulantni_vykony WHERE kod_vykonu = '09513'",
     "2|I10",
     true},
    {"a medical report keeps the data the portal check wrote elsewhere",
     "talvoran.invoke('save_patient_npez_document', {input: {patientId: PATIENT, workplaceId: 1, category: 'ELP',"
     " docSubtype: 'ELP_RP', issueDate: '2026-12-01', actorUsername: 'talvoran'}})",
     {"press('#tab-medical_reports')", "openRow('#npez-list [role=option]')"},
     "!!document.getElementById('npez-form')",
     "UPDATE npez_posudky_zadanky SET metadata_json = '{\"overeno\": true}'",
     "type('#npez-form [name=internalNote]', 'Řidič z povolání')",
     "#save-npez",
     "noticed('Doklad uložen.')",
     "SELECT CONCAT(metadata_json, '|', poznamka_interni) FROM npez_posudky_zadanky",
     "{\"overeno\": true}|Řidič z povolání"},
    {"a magistraliter template keeps its notes changed elsewhere",
     "talvoran.invoke('save_magistraliter_template', {item: {id: 0, name: 'Mast na ekzém', formula: 'Rp. Ung. "
     "leniens ad 100,0', dosageDs: '2x denně', quantity: '1', reimbursementType: 'Základní', notes: ''}})",
     {"press('#tab-prescriptions')", "press('#magistraliter-templates')", "openRow('#template-list [role=option]')"},
     "!!document.getElementById('template-form')",
     "UPDATE magistraliter_sablony SET poznamky = 'Jen na suchou kůži'",
     "type('#template-form [name=dosageDs]', '3x denně')",
     "#save-template",
     "noticed('Šablona uložena.')",
     "SELECT CONCAT(poznamky, '|', davkovani_ds) FROM magistraliter_sablony",
     "Jen na suchou kůži|3x denně"},
    {"the finding for the social security office keeps a value written elsewhere",
     "Promise.resolve(true)",
     {"press('#tab-medical_reports')", "press('#open-assessment')"},
     "!!document.getElementById('assessment-form')",
     "UPDATE pacienti SET posouzeni_zs_prohlidka = 'Kontrolní prohlídka'",
     "type('#assessment-form [name=posouzeniZsSubj]', 'Bolesti zad')",
     "#save-assessment",
     "noticed('Nález pro OSSZ uložen.')",
     "SELECT CONCAT(posouzeni_zs_prohlidka, '|', posouzeni_zs_subj) FROM pacienti",
     "Kontrolní prohlídka|Bolesti zad"},
    // The saved receipt opens in its print view, which the person closes.
    {"a receipt keeps who took the money, corrected elsewhere",
     "talvoran.invoke('save_patient_cash_receipt', {input: {patientId: PATIENT, workplaceId: 1, issueDate: "
     "'2026-12-02', items: [{purpose: 'Potvrzení', amount: 150}]}})",
     {"press('#tab-cash')", "press('#receipt-list [role=option]')", "press('#edit-receipt')"},
     "!!document.getElementById('receipt-form')",
     "UPDATE pokladni_doklady SET prijal_jmeno = 'Marie Sestra'",
     "type('[name=purpose-0]', 'Potvrzení pro školu')",
     "#save-receipt",
     "noticed('Doklad') && !!document.querySelector('.print-screen') && press('.print-actions .quiet')",
     "SELECT CONCAT(prijal_jmeno, '|', ucel_souhrn) FROM pokladni_doklady",
     "Marie Sestra|Potvrzení pro školu"},
};

// The practice's and the administration's rows, from the main menu.
const std::vector<StaleSave> menu_saves = {
    {"an insurer keeps its name changed elsewhere",
     "Promise.resolve(true)",
     {"press('#menu-insurers')", "openRow('#insurer-list [role=option]')"},
     "!!document.getElementById('insurer-form')",
     "UPDATE pojistovny SET nazev = 'VZP ČR, pobočka Brno'",
     "type('#insurer-form [name=pointValue]', '1,05')",
     "#insurer-form [type=submit]",
     "noticed('Pojišťovna 111 uložena.')",
     "SELECT CONCAT(nazev, '|', hodnota_bodu) FROM pojistovny",
     "VZP ČR, pobočka Brno|1.0500"},
    {"a diary entry marked done keeps its description changed elsewhere",
     "talvoran.invoke('save_calendar_event', {input: {dateStart: new Date().toISOString().slice(0, 10), timeStart: "
     "'08:00', summary: 'Kontrola tlaku', description: 'nalačno', completed: false}})",
     {"press('#menu-calendar')"},
     "!!document.querySelector('[data-event] input[type=checkbox]')",
     "UPDATE kalendar_udalosti SET popis = 'po jídle'",
     "true",
     "[data-event] input[type=checkbox]",
     "!!document.querySelector('.calendar-event.done')",
     "SELECT CONCAT(popis, '|', splneno) FROM kalendar_udalosti",
     "po jídle|1"},
    {"a new password keeps the phone number changed elsewhere",
     "talvoran.invoke('save_app_user_access', {input: {actorUsername: 'talvoran', userId: 0, username: 'sestra',"
     " newPassword: 'Heslo-sestry-1', fullName: 'Marie Sestra', role: 'Sestra', phone: '', email: '',"
     " defaultWorkplaceId: 1, allowedWorkplaceIds: [1]}})",
     {"press('#menu-administration')", "press('#menu-users')",
      "[...document.querySelectorAll('#users-list [role=option]')].find((row) => row.textContent.includes('sestra'))"
      ".click() ?? true",
      "press('#password-user')"},
     "!!document.getElementById('password-form')",
     "UPDATE uzivatele SET telefon = '602000111' WHERE username = 'sestra'",
     "type('#password-form [name=newPassword]', 'Nove-heslo-2') && type('#password-form [name=again]', "
     "'Nove-heslo-2')",
     "#save-password",
     "noticed('Heslo uživatele sestra změněno.')",
     "SELECT telefon FROM uzivatele WHERE username = 'sestra'",
     "602000111"},
    {"a diary entry's form keeps its description changed elsewhere",
     "Promise.resolve(true)",
     {"press('#menu-calendar')", "press('[data-event] .event-open')"},
     "!!document.getElementById('calendar-form')",
     "UPDATE kalendar_udalosti SET popis = 'S sebou výsledky'",
     "type('#calendar-form [name=summary]', 'Kontrola tlaku a cukru')",
     "#save-calendar-event",
     "noticed('Událost uložena.')",
     "SELECT CONCAT(popis, '|', predmet) FROM kalendar_udalosti",
     "S sebou výsledky|Kontrola tlaku a cukru"},
    {"a fee keeps its amount changed elsewhere",
     "talvoran.invoke('save_cash_fee_template', {input: {purpose: 'Opis očkovacího průkazu', amount: 100, "
     "sortOrder: 90}})",
     {"press('#menu-practice-cash')", "press('#cash-fees')", "openRowWith('#fee-list', 'Opis očkovacího')"},
     "!!document.getElementById('fee-form')",
     "UPDATE pokladni_cenik SET castka = 120 WHERE nazev LIKE 'Opis%'",
     "type('#fee-form [name=purpose]', 'Opis průkazu')",
     "#save-fee",
     "noticed('Poplatek „Opis průkazu“')",
     "SELECT CONCAT(nazev, '|', castka) FROM pokladni_cenik WHERE nazev LIKE 'Opis%'",
     "Opis průkazu|120.00"},
    {"a workplace keeps its name changed elsewhere",
     "Promise.resolve(true)",
     {"press('#menu-practice-cash')", "press('#cash-facilities')", "openRow('#facility-list [role=option]')"},
     "!!document.getElementById('facility-form')",
     "UPDATE pracoviste SET nazev = 'Ordinace Lipová' WHERE id = 1",
     "type('#facility-form [name=variableSymbol]', '2026')",
     "#save-facility",
     "noticed('Pracoviště')",
     "SELECT CONCAT(nazev, '|', variabilni_symbol) FROM pracoviste WHERE id = 1",
     "Ordinace Lipová|2026"},
    {"a trip keeps its note changed elsewhere",
     "talvoran.invoke('save_home_visit_trip', {input: {workplaceId: 1, insuranceCode: '111', date: '2026-12-04', time:"
     " '09:30', km: 12, worker: 'Marie Sestra', fromCity: 'Brno', fromStreet: 'Hlavní 5', fromZip: '60300', toCity: "
     "'Brno', toStreet: 'Lipová 1', toZip: '60200', notes: '', billToInsurance: true}})",
     {"press('#menu-trips')", "openRow('#trip-list [role=option]')"},
     "!!document.getElementById('trip-form')",
     "UPDATE cesty SET poznamka = 'Zvonit dvakrát'",
     "type('#trip-form [name=km]', '14')",
     "#save-trip",
     "noticed('Cesta')",
     "SELECT CONCAT(poznamka, '|', km) FROM cesty",
     "Zvonit dvakrát|14"},
    {"a referring doctor keeps a phone number changed elsewhere",
     "talvoran.invoke('save_referring_doctor', {item: {id: 0, label: 'INT', name: 'MUDr. Karel Dvořák', icz: "
     "'12345678', specialty: '101', street: '', zip: '', city: 'Brno', phone: '', mobile: '', email: '', notes: ''}})",
     {"press('#menu-administration')", "press('#menu-catalogues')", "press('#catalogue-doctors')",
      "openRow('#referring-doctors-list [role=option]')"},
     "!!document.getElementById('referring-doctors-form')",
     "UPDATE osetrujici_lekari SET telefon = '543111222'",
     "type('#referring-doctors-form [name=email]', 'dvorak@nemocnice.cz')",
     "#save-referring-doctors",
     "noticed('Uloženo.')",
     "SELECT CONCAT(telefon, '|', email) FROM osetrujici_lekari",
     "543111222|dvorak@nemocnice.cz"},
    {"an invoice keeps its internal note written elsewhere",
     "talvoran.invoke('save_billing_invoice', {input: {invoiceNumber: 1, invoiceType: 'Faktura ZP', insuranceCode: "
     "'111', icz: '12345678', ico: '11223344', recipientIco: '41197518', issueDate: '2027-01-05', dueDate: "
     "'2027-02-04', periodFrom: '2026-12-01', periodTo: '2026-12-31', batchesTotalKc: '0', capitationTotalKc: '0', "
     "totalAmountKc: '0', careType: '01', paymentType: '1', addressName: 'VZP ČR', addressStreet: 'Orlická 4', "
     "addressZip: '13000', addressCity: 'Praha', headerText: '', footerText: '', signatureText: '', insurerNote: '', "
     "internalNotes: '', attachedBatchIds: []}})",
     {"press('#menu-invoices')", "press('#invoice-list [role=option]')", "press('#edit-invoice')"},
     "!!document.getElementById('invoice-form')",
     "UPDATE faktury SET poznamky_interni = 'Zkontrolovat IČO'",
     "type('#invoice-form [name=insurerNote]', 'Vyúčtování za prosinec')",
     "#save-invoice",
     "noticed('Faktura 1')",
     "SELECT CONCAT(poznamky_interni, '|', poznamka_pro_zp) FROM faktury",
     "Zkontrolovat IČO|Vyúčtování za prosinec",
     true},
    {"a bundle's item keeps its name changed elsewhere",
     "talvoran.invoke('save_procedure_bundle', {input: {name: 'Preventivní prohlídka', defaultDiagnosis: 'Z00.0', "
     "sortOrder: null}}).then((bundle) => talvoran.invoke('save_procedure_bundle_item', {input: {bundleId: bundle.id, "
     "itemType: 'V', groupCode: '', code: '01021', name: 'Komplexní vyšetření', quantity: '1', unitPriceKc: '', "
     "diagnosis: '', sortOrder: null}}))",
     {"press('#menu-administration')", "press('#menu-bundles')", "openRowWith('#procedure-bundles', 'Preventivní')",
      "openRow('#bundle-items [role=option]')"},
     "!!document.getElementById('bundle-item-form')",
     "UPDATE soubory_vykonu_polozky SET nazev = 'Vyšetření při prohlídce' WHERE soubor_id = "
     "(SELECT id FROM soubory_vykonu WHERE nazev = 'Preventivní prohlídka')",
     "type('#bundle-item-form [name=quantity]', '2')",
     "#save-bundle-item",
     "noticed('Položka uložena.')",
     "SELECT CONCAT(nazev, '|', CAST(mnozstvi AS SIGNED)) FROM soubory_vykonu_polozky WHERE soubor_id = "
     "(SELECT id FROM soubory_vykonu WHERE nazev = 'Preventivní prohlídka')",
     "Vyšetření při prohlídce|2"},
    // The batch's status goes with what its screen read: a payment recorded elsewhere meanwhile stays.
    {"a batch's status keeps the payment recorded elsewhere",
     "talvoran.invoke('save_patient_procedure', {input: {patientId: PATIENT, workplaceId: 1, date: '2026-03-02', code:"
     " '09543', count: 1, specialty: '001', insuranceCode: '111'}}).then(() => talvoran.invoke('create_billing_batch',"
     " {input: {insuranceCode: '111', batchType: '98', batchCharacter: 'P', year: 2026, month: 3, pointValue: '', icz:"
     " '', branchCode: '', collectUnbilledProcedures: true, notes: ''}}))",
     {"press('#menu-billing')", "openRow('#batch-list [role=option]')", "press('#open-batch-status')"},
     "!!document.getElementById('batch-status-form')",
     "UPDATE davky SET uhrazeno_kc = 1530.50, uhrazeno_dne = '2026-04-10'",
     "type('#batch-status-form [name=submittedInfo]', 'Datovou schránkou')",
     "#save-batch-status",
     "!document.getElementById('batch-status-form')",
     "SELECT CONCAT(uhrazeno_kc, '|', uhrazeno_dne, '|', predano_info) FROM davky",
     "1530.50|2026-04-10|Datovou schránkou"},
    {"an account keeps its e-mail changed elsewhere",
     "Promise.resolve(true)",
     {"press('#menu-administration')", "press('#menu-users')", "openRowWith('#users-list', 'sestra')"},
     "!!document.getElementById('account-form')",
     "UPDATE uzivatele SET email = 'sestra@ordinace.cz' WHERE username = 'sestra'",
     "type('#account-form [name=fullName]', 'Marie Nová')",
     "#save-account",
     "noticed('Uživatel uložen.')",
     "SELECT CONCAT(email, '|', cele_jmeno) FROM uzivatele WHERE username = 'sestra'",
     "sestra@ordinace.cz|Marie Nová"},
    {"a role change keeps the account's name changed elsewhere",
     "Promise.resolve(true)",
     {"press('#menu-administration')", "press('#menu-users')",
      "openRowWith('#users-list', 'sestra') && "
      "press('#quick-user')"},
     "!!document.getElementById('quick-form')",
     "UPDATE uzivatele SET cele_jmeno = 'Marie Nováková' WHERE username = 'sestra'",
     "type('#quick-form [name=role]', 'Lékař')",
     "#save-quick",
     "noticed('Role a pracoviště uloženy.')",
     "SELECT CONCAT(cele_jmeno, '|', kategorie_role) FROM uzivatele WHERE username = 'sestra'",
     "Marie Nováková|Lékař"},
};

// Puts the patient's id in place of each `PATIENT`: with id 12, `{patientId: PATIENT, kriz: 1}`
// becomes `{patientId: 12, kriz: 1}`. The search minds upper and lower case, so the key
// `patientId` is left as it is. The text is taken by value, so the table's own string stays usable
// for the next run, which may have another id.
std::string with_patient(std::string text, std::int64_t patient) {
    // Each round searches from the start again. That ends, because digits never form the word that
    // is looked for. The 7 is the length of `PATIENT` and must change with it. A text without the
    // word comes back unchanged.
    for (auto at = text.find("PATIENT"); at != std::string::npos; at = text.find("PATIENT"))
        text.replace(at, 7, std::to_string(patient));
    return text;
}

/// Whole-row saves against a second workstation in the real window: nothing that the other one wrote is wiped by a
/// form that was open meanwhile.
class StaleSavesTest : public WindowTest {
protected:
    // Each test is an object of its own, so each gets an empty database. The statements without a
    // WHERE and the openings of the first row in a list count on that: rows left by another test
    // would be changed or opened in place of the case's own.
    StaleSavesTest() { database = DatabaseServer::shared().create_empty_database(); }

    // Carries one case from the opened form to the stored row: open, wait for the form, write
    // behind its back, edit, save, wait for the answer, read the row. The order is the test
    // itself, since the write must fall between the form's reading and its saving. The refused
    // saves use it too; there `saved` describes the refusal and `check` finds the other's value
    // still stored. It starts from whatever screen the case before left, so the first step must be
    // reachable from there.
    void run(DevTools& page, const StaleSave& each) {
        // Lives until the end of the function, so a wrong value below and a failure reported in
        // the catch block both carry the name of the case.
        SCOPED_TRACE(each.name);
        // A step that throws ends this case and not the test. A wrong stored value is different:
        // EXPECT_EQ records it and goes on, so the page is not loaded anew for it, the save having
        // been answered by then.
        try {
            // A step waits for what it clicks, as a person waits for the screen.
            for (const char* step : each.open) page.wait_for(step);
            wait_for(page, each.ready);
            // Notices of the case before must not count. Two visit cases stand next to each other
            // and both wait for 'Návštěva uložena.': without this, the second could take the first
            // one's notice for its own answer and read the row too early.
            page.evaluate("forgetNotices()");
            // From here the form is stale: it shows the row as it was, and the database holds
            // something newer. Moved above the wait for the form, the write could be read by the
            // form and there would be nothing left to test.
            db().execute(each.elsewhere);
            // Typed again until the save may be pressed: the card that the last save reloads may still arrive and
            // show itself in a form that nobody had touched yet.
            const auto save = nlohmann::json(each.save).dump();
            // The edit is put in brackets because it may be a chain of its own, as with the
            // password typed into two fields. Editing and asking whether the save is ready happen
            // in one script, so the page cannot change between the two.
            wait_for(page, fmt::format("({}) && ready({})", each.edit, save));
            // Pressed outside the wait, so that it happens once. Inside a waited condition it
            // could be pressed again at each look and send the save twice.
            page.evaluate(fmt::format("press({})", save));
            // Answered before the wait for the result, because the save goes on only after the
            // person agrees. A case that asks without saying so in `asks` would wait in vain for
            // its answer; one that says so wrongly would look for a question that never comes.
            if (each.asks) confirm(page);
            // The row is read only after the page has shown the answer. Read straight after the
            // press, it could still be the row from before the save.
            wait_for(page, each.saved);
            // For the sick leave this compares "Potvrzeno z druhé stanice|1|Kontrola v pondělí":
            // the first two parts were written elsewhere, the third typed here. A form that wrote
            // back its whole old row would lose the first two, a save that did nothing would lack
            // the third.
            EXPECT_EQ(db().one<std::string>(each.check), each.expected);
        } catch (const std::exception& failure) {
            // Records the failure without leaving the function, so the remaining cases still run.
            // Should loading the page anew fail as well, that exception is not caught here and
            // ends the test.
            ADD_FAILURE() << failure.what();
            // A form left open would ask at every later step: the next case starts from a fresh page.
            open_card(page);
        }
    }

    /// Jana Nováková, the patient whose records the tests change; her id.
    static std::int64_t add_patient(DevTools& page) {
        // The stored row is narrowed to its id in the page, so a single number comes back. Reading
        // it as an integer throws if something else arrived, which stops the test before
        // with_patient could build scripts from it. Phone and allergies are left blank for the
        // cases to fill.
        return page
            .evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Nováková', firstName: 'Jana',
                birthNumber: '8555011234', sex: 'Ž', insuranceCode: '111', phone: '', email: '', allergies: ''}})
                .then((row) => row.id))")
            .get<std::int64_t>();
    }

    /// The page loaded anew, logged in, with the patient's card open.
    void open_card(DevTools& page) {
        // Drops whatever the page holds: an open form with unsaved text, a question waiting for an
        // answer, the notices kept so far and the helper functions. That makes it a fit way back
        // from a failed case.
        page.evaluate("location.reload(); true");
        // The new document starts without the old one's globals. The helpers need its body, which
        // they observe, and the scripts of the cases need `talvoran`, so both are awaited. typeof
        // can be asked about a name that does not exist yet, where using the name itself would
        // throw.
        wait_for(page, "document.readyState === 'complete' && typeof talvoran === 'object'");
        // Puts back the notices' memory and openRow, which went with the old document. The refusal
        // helpers are not among them: a test that needs those adds them again after each call.
        add_helpers(page, helpers);
        log_in(page);
        // The patient has to be stored before this is called, or no row ever comes. The first row
        // is then opened; with one patient in the database, as in the tests that call this, it is
        // the right one.
        wait_for(page, "!!document.querySelector('[data-patient]')");
        page.evaluate("press('[data-patient]') && press('#open-patient')");
        // Returns once the card is there, so the caller may go straight to one of its tabs.
        wait_for(page, "!!document.getElementById('patient-card')");
    }
};

// Creates the rows of both tables first, loads the page anew and then runs the cases in the order
// they are written. Some cases stand on earlier ones: the visit's line changes the procedure 09513
// that the case before it inserted, the diary form opens the entry created for the checkbox case,
// and the account and role cases use the nurse created for the password case. Taking out or moving
// a case can therefore leave a later one without its row.
TEST_F(StaleSavesTest, NoFormWipesWhatAnotherWorkstationWroteMeanwhile) {
    const auto program = start();
    const auto page = attach(helpers);
    set_administrator(*page);
    log_in(*page);
    // The patient, the batch and the invoice of the cases name this insurer by its code 111, so it
    // is stored before them. It is also the row that the first menu case edits, taking its point
    // value from 1.0000 to 1.0500.
    page->evaluate(
        R"(talvoran.invoke('save_insurance_company', {item: {code: '111', name: 'VZP ČR', contractIcz: '12345678',
        pointValue: '1.0000', transportCode: '10', addressName: 'Všeobecná zdravotní pojišťovna ČR',
        addressStreet: 'Orlická 4/2020', addressZip: '13000', addressCity: 'Praha 3', web: ''}}).then(() => true))");
    // The id has to be known before the loop below, which writes it into the scripts that create
    // the rows.
    const auto patient = add_patient(*page);
    // Goes over the addresses of the two tables, so neither is copied. Everything is stored before
    // the first form opens, in the order of the tables.
    for (const auto* list : {&card_saves, &menu_saves}) {
        for (const auto& each : *list) {
            SCOPED_TRACE(each.name);
            // The added then() replaces the stored row with a plain `true`, since nothing here
            // uses the row. evaluate waits for the promise, as the id that add_patient gets from
            // one shows, so one row is stored before the next is begun. A refused create is not
            // caught here: it ends the test, because the cases could not run without their rows.
            page->evaluate(with_patient(each.create, patient) + ".then(() => true)");
        }
    }
    // The card and the lists are read as the person opens them, with every row in place.
    open_card(*page);
    // The cases of the card come first because open_card has just left the card on the screen and
    // each of them begins by pressing one of its tabs. The menu cases begin at the main menu and
    // lead away from the card, after which those tabs would no longer be there.
    for (const auto& each : card_saves) run(*page, each);
    for (const auto& each : menu_saves) run(*page, each);
    close(*program);
}

// Another workstation deletes what a form has open: the save says so in Czech, and the screen goes back to its list.
TEST_F(StaleSavesTest, ARowDeletedMeanwhileIsSaidInCzechAndTheScreenOffersItsList) {
    const auto program = start();
    const auto page = attach(helpers);
    set_administrator(*page);
    log_in(*page);
    const auto patient = add_patient(*page);
    // The account is there to be deleted while its form is open. It is written by SQL before the
    // users' screen is opened, so the list finds it when it loads.
    db().execute(
        "INSERT INTO uzivatele (username, password_hash, cele_jmeno, kategorie_role, pracoviste_id) "
        "VALUES ('sestra', '', 'Marie Nová', 'Sestra', 1)");
    // Both halves of the test expect this sentence. The card shows it alone; the users' screen
    // adds that its list was loaded again.
    const std::string gone = "Záznam mezitím smazala jiná stanice; nic se neuložilo.";

    open_card(*page);
    page->wait_for("press('#tab-details')");
    // The details must have been read before the patient is deleted. Otherwise the test would show
    // how a card opens without its patient, not how a save meets a missing row.
    wait_for(*page, "!!document.querySelector('#patient-details [name=allergies]')");
    // The id is passed as a parameter of the statement and not written into its text. The deletion
    // goes past the program, so the card still shows the patient and lets the person type.
    db().execute("DELETE FROM pacienti WHERE id = ?", patient);
    wait_for(*page, "type('#patient-details [name=allergies]', 'penicilin') && ready('#save-card')");
    page->evaluate("press('#save-card')");
    // The card stays open after the refusal and offers a button to leave it, so the message can be
    // read first. The button's arrival is the sign that the answer is there; the message is
    // compared after it, and as a whole.
    wait_for(*page, "!!document.getElementById('leave-gone-patient')");
    EXPECT_EQ(text_of(*page, "#patient-details .error"), gone);
    pictures(*page, "card-patient-gone");
    page->evaluate("press('#leave-gone-patient')");
    // Two waits, because the list may stand on the screen before its rows are read again. The
    // first makes sure that the list exists, which the second needs to look into its text, and the
    // second waits until the deleted patient is no longer in it.
    wait_for(*page, "!document.getElementById('patient-card') && !!document.getElementById('patient-list')");
    wait_for(*page, "!document.getElementById('patient-list').textContent.includes('Nováková')");
    pictures(*page, "card-patient-gone-list");

    // The same rule on a screen that shows a list and a form together. These steps start from the
    // patient list, which the first half has just returned to, so the halves cannot simply be
    // swapped.
    for (const char* step :
         {"press('#menu-administration')", "press('#menu-users')", "openRowWith('#users-list', 'sestra')"})
        page->wait_for(step);
    wait_for(*page, "!!document.getElementById('account-form')");
    // Deleted while the form is open and before the name is typed, as the patient was above.
    db().execute("DELETE FROM uzivatele WHERE username = 'sestra'");
    wait_for(*page, "type('#account-form [name=fullName]', 'Marie Nováková') && ready('#save-account')");
    page->evaluate("press('#save-account')");
    // Unlike the card, this form closes by itself, as its list stands beside it. Both signs are
    // awaited: the panel is gone and the list no longer has the account.
    wait_for(*page,
             "!document.getElementById('user-panel') && "
             "!document.querySelector('#users-list').textContent.includes('sestra')");
    // Looked for in the screen and not in the form, since the form that was refused is no longer
    // there to show it.
    EXPECT_EQ(text_of(*page, "#users-screen .error"), gone + " Seznam uživatelů je načten znovu.");
    pictures(*page, "users-account-gone");
    close(*program);
}

/// A refused save, and what the same save pressed again shows and stores: the person's value over the other's.
struct RefusedSave {
    // Read by run() like any other case, but two fields turn round: `saved` is the condition that
    // the refusal is shown, and `expected` is the other's value alone, proof that the refused save
    // wrote nothing.
    StaleSave refused;
    // Awaited after the same save is pressed a second time. Like `saved` it may act while it
    // looks: the invoice's condition clicks the question's yes button if there is one, with `?.`
    // passing over the looks at which there is none, and then gives whether the notice has come.
    const char* saved_again;
    // Compared with the same `check` query as the refusal, so it has the same parts. For the
    // batch's status, "Poštou|150.00" becomes "Datovou schránkou|150.00": the typed hand-over
    // wins, and the payment recorded elsewhere, which the person did not touch, stays.
    const char* expected_again;
};

// A field of one of the patient's records or of a template that another workstation changed while the form was open,
// and that the person changes too: the save is refused beside the form, the field marked, what was typed kept, the
// other's value stored.
const std::vector<RefusedSave> refused_saves = {
    {{"lab-result-changed-elsewhere",
      "talvoran.invoke('save_patient_lab_result', {input: {patientId: PATIENT, category: 'OBECNE', date: '2026-12-02',"
      " time: '08:00', resultText: 'CRP 4 mg/l'}})",
      {"press('#tab-laboratory')", "openRow('#lab-results [role=option]')"},
      "!!document.getElementById('lab-result-form')",
      "UPDATE laborator_vysledky SET vysledek_text = 'CRP 12 mg/l'",
      "type('#lab-result-form [name=resultText]', 'CRP 5 mg/l')",
      "#save-lab-result",
      "refusedBeside('#lab-result-form', '#lab-result-form [name=resultText]', 'CRP 5 mg/l', "
      "'Pole „Výsledek“ mezitím změnila jiná stanice: nyní obsahuje „CRP 12 mg/l“.')",
      "SELECT vysledek_text FROM laborator_vysledky",
      "CRP 12 mg/l"},
     "noticed('Laboratorní výsledek uložen.')",
     "CRP 5 mg/l"},
    {{"document-changed-elsewhere",
      "talvoran.invoke('save_patient_document', {input: {patientId: PATIENT, docType: 'TXT', name: 'Zpráva', "
      "description: '', date: '2026-11-05', fileName: 'zprava.txt', contentBase64: btoa('zprava')}})",
      {"press('#tab-documents')", "press('#document-list [role=option]')", "press('#edit-document')"},
      "!!document.getElementById('document-form')",
      "UPDATE dokumenty SET popis = 'Z interny'",
      "type('#document-form [name=description]', 'Z chirurgie')",
      "#save-document",
      "refusedBeside('#document-form', '#document-form [name=description]', 'Z chirurgie', "
      "'Pole „Popis“ mezitím změnila jiná stanice: nyní obsahuje „Z interny“.')",
      "SELECT popis FROM dokumenty",
      "Z interny"},
     "noticed('Dokument uložen.')",
     "Z chirurgie"},
    {{"dental-cross-changed-elsewhere",
      "talvoran.invoke('save_patient_dental_cross', {input: {patientId: PATIENT, kriz: 1, line: 1, toothColumn: 'za3',"
      " mark: 'K'}})",
      {"press('#tab-dental-cross')", "press('[data-tooth=\"1-za3\"]')"},
      "!!document.getElementById('tooth-mark')",
      "UPDATE zubni_kriz SET za3 = 'Ex'",
      "type('#tooth-mark-text', 'Pl')",
      "#set-tooth-mark",
      "refusedBeside('#dental-cross', '#tooth-mark-text', 'Pl', "
      "'Pole „Zub horní vlevo 3“ mezitím změnila jiná stanice: nyní obsahuje „Ex“.') && "
      "document.querySelector('[data-tooth=\"1-za3\"]').textContent === 'Ex'",
      "SELECT za3 FROM zubni_kriz",
      "Ex"},
     "document.querySelector('[data-tooth=\"1-za3\"]').textContent === 'Pl'",
     "Pl"},
    {{"list-note-changed-elsewhere",
      "talvoran.invoke('update_patient_list_note', {patientId: PATIENT, note: 'volat po 14h'})",
      {"press('#menu-patients')", "press('[data-patient]')", "press('#edit-list-note')"},
      "!!document.getElementById('list-note')",
      "UPDATE pacienti SET poznamka_seznam = 'volat dopoledne'",
      "type('#list-note', 'přijde v pondělí')",
      "#save-list-note",
      "refusedBeside('#patient-list .footer', '#list-note', 'přijde v pondělí', "
      "'Pole „Poznámka“ mezitím změnila jiná stanice: nyní obsahuje „volat dopoledne“.')",
      "SELECT poznamka_seznam FROM pacienti",
      "volat dopoledne"},
     "noticed('Poznámka uložena.')",
     "přijde v pondělí"},
    {{"finding-changed-elsewhere",
      "Promise.resolve(true)",
      {"press('#tab-medical_reports')", "press('#open-assessment')"},
      "!!document.querySelector('#assessment-form [name=posouzeniZsSubj]')",
      "UPDATE pacienti SET posouzeni_zs_subj = 'Bolesti kloubů'",
      "type('#assessment-form [name=posouzeniZsSubj]', 'Z této stanice')",
      "#assessment-form button[type=submit]",
      "refusedBeside('#assessment-form', '#assessment-form [name=posouzeniZsSubj]', 'Z této stanice', "
      "'Pole „Subjektivní potíže“ mezitím změnila jiná stanice: nyní obsahuje „Bolesti kloubů“.')",
      "SELECT posouzeni_zs_subj FROM pacienti",
      "Bolesti kloubů"},
     "noticed('Nález pro OSSZ uložen.')",
     "Z této stanice"},
    {{"report-changed-elsewhere",
      "talvoran.invoke('save_patient_npez_document', {input: {patientId: PATIENT, workplaceId: 1, category: 'ELP',"
      " docSubtype: 'ELP_RP', issueDate: '2026-12-01', actorUsername: 'talvoran'}})",
      {"press('#tab-medical_reports')", "openRow('#npez-list [role=option]')"},
      "!!document.querySelector('#npez-form [name=conditionText]')",
      "UPDATE npez_posudky_zadanky SET podminka_text = 'Brýle'",
      "type('#npez-form [name=conditionText]', 'Z této stanice')",
      "#npez-form button[type=submit]",
      "refusedBeside('#npez-form', '#npez-form [name=conditionText]', 'Z této stanice', "
      "'Pole „Podmínka / omezení“ mezitím změnila jiná stanice: nyní obsahuje „Brýle“.')",
      "SELECT podminka_text FROM npez_posudky_zadanky",
      "Brýle"},
     "noticed('Doklad uložen.')",
     "Z této stanice"},
    {{"template-changed-elsewhere",
      "talvoran.invoke('save_magistraliter_template', {item: {id: 0, name: 'Mast na ekzém', formula: 'Rp. Ung. "
      "leniens ad 100,0', dosageDs: '2x denně', quantity: '1', reimbursementType: 'Základní', notes: ''}})",
      {"press('#tab-prescriptions')", "press('#magistraliter-templates')", "openRow('#template-list [role=option]')"},
      "!!document.querySelector('#template-form [name=dosageDs]')",
      "UPDATE magistraliter_sablony SET davkovani_ds = '1x denně'",
      "type('#template-form [name=dosageDs]', 'Z této stanice')",
      "#template-form button[type=submit]",
      "refusedBeside('#template-form', '#template-form [name=dosageDs]', 'Z této stanice', "
      "'Pole „Dávkování (D.S.)“ mezitím změnila jiná stanice: nyní obsahuje „1x denně“.')",
      "SELECT davkovani_ds FROM magistraliter_sablony",
      "1x denně"},
     "noticed('Šablona uložena.')",
     "Z této stanice"},
    {{"invoice-changed-elsewhere",
      "talvoran.invoke('save_billing_invoice', {input: {invoiceNumber: 7, invoiceType: 'Faktura ZP', insuranceCode: "
      "'111', icz: '12345678', ico: '11223344', recipientIco: '41197518', issueDate: '2027-01-05', dueDate: "
      "'2027-02-04', periodFrom: '2026-12-01', periodTo: '2026-12-31', batchesTotalKc: '0', capitationTotalKc: '0', "
      "totalAmountKc: '0', careType: '01', paymentType: '1', addressName: 'VZP ČR', addressStreet: 'Orlická 4', "
      "addressZip: '13000', addressCity: 'Praha', headerText: '', footerText: '', signatureText: '', insurerNote: '', "
      "internalNotes: '', attachedBatchIds: []}})",
      {"press('#menu-invoices')", "press('#invoice-list [role=option]')",
       "ready('#edit-invoice') && press('#edit-invoice')"},
      "!!document.querySelector('#invoice-form [name=insurerNote]')",
      "UPDATE faktury SET poznamka_pro_zp = 'Za listopad'",
      "type('#invoice-form [name=insurerNote]', 'Vyúčtování za prosinec')",
      "#save-invoice",
      "refusedBeside('#invoice-form', '#invoice-form [name=insurerNote]', 'Vyúčtování za prosinec', "
      "'Pole „Poznámka pro pojišťovnu“ mezitím změnila jiná stanice: nyní obsahuje „Za listopad“.')",
      "SELECT poznamka_pro_zp FROM faktury",
      "Za listopad",
      true},
     // The invoice without batches asks again before it is saved.
     "(document.getElementById('question-yes')?.click(), noticed('Faktura 7'))",
     "Vyúčtování za prosinec"},
    {{"batch-document-changed-elsewhere",
      "talvoran.invoke('save_patient_procedure', {input: {patientId: PATIENT, workplaceId: 1, date: '2026-11-05', "
      "code: '09543', count: 1, specialty: '001', insuranceCode: '111'}}).then(() => "
      "talvoran.invoke('create_billing_batch', {input: {insuranceCode: '111', batchType: '98', batchCharacter: 'P', "
      "year: 2026, month: 11, pointValue: '', icz: '', branchCode: '', collectUnbilledProcedures: true, notes: ''}}))",
      {"press('#menu-billing')", "press('#batch-list [role=option]')", "ready('#open-batch') && press('#open-batch')",
       "press('#batch-documents [role=option]')", "ready('#edit-document') && press('#edit-document')"},
      "!!document.querySelector('[name=\"header.variableSymbol\"]')",
      "UPDATE davka_doklady SET variabilni_symbol = '789'",
      "type('[name=\"header.variableSymbol\"]', '456')",
      "#save-document",
      "refusedBeside('#document-form', '[name=\"header.variableSymbol\"]', '456', "
      "'Pole „Variabilní symbol“ mezitím změnila jiná stanice: nyní obsahuje „789“.')",
      "SELECT variabilni_symbol FROM davka_doklady",
      "789"},
     "!document.getElementById('document-form')",
     "456"},
    {{"batch-status-changed-elsewhere",
      "talvoran.invoke('save_patient_procedure', {input: {patientId: PATIENT, workplaceId: 1, date: '2026-10-05', "
      "code: '09543', count: 1, specialty: '001', insuranceCode: '111'}}).then(() => "
      "talvoran.invoke('create_billing_batch', {input: {insuranceCode: '111', batchType: '98', batchCharacter: 'P', "
      "year: 2026, month: 10, pointValue: '', icz: '', branchCode: '', collectUnbilledProcedures: true, notes: ''}}))",
      {"press('#menu-billing')", "openRowWith('#batch-list', '10/2026')",
       "ready('#open-batch-status') && press('#open-batch-status')"},
      "!!document.querySelector('#batch-status-form [name=submittedInfo]')",
      "UPDATE davky SET predano_info = 'Poštou', uhrazeno_kc = 150 WHERE mesic = 10",
      "type('#batch-status-form [name=submittedInfo]', 'Datovou schránkou')",
      "#save-batch-status",
      "refusedBeside('#batch-status-form', '#batch-status-form [name=submittedInfo]', 'Datovou schránkou', "
      "'Pole „Předání pojišťovně“ mezitím změnila jiná stanice: nyní obsahuje „Poštou“.')",
      "SELECT CONCAT(predano_info, '|', uhrazeno_kc) FROM davky WHERE mesic = 10",
      "Poštou|150.00"},
     // Saved again, the hand-over typed here goes over the other's, and the payment recorded there stays.
     "!document.getElementById('batch-status-form')",
     "Datovou schránkou|150.00"},
    {{"voucher-changed-elsewhere",
      "talvoran.invoke('save_patient_prescription', {input: {patientId: PATIENT, workplaceId: 1, docType: 'Poukaz-B',"
      " issueDate: '2026-12-01', issueTime: '10:30', items: [{codeSukl: '0000000', name: 'Ortéza zápěstní', quantity:"
      " '1', groupCode: '3', reimbursementMode: 'Základní'}], epoukaz: {poznamkaProZp: 'Po úrazu'}}})",
      {"press('#tab-prescriptions')", "openRowWith('#prescription-list', 'Ortéza zápěstní')"},
      "!!document.querySelector('#prescription-form [name=poznamkaProZp]')",
      "UPDATE recepty SET epoukaz_json = JSON_SET(epoukaz_json, '$.poznamkaProZp', 'Po operaci', '$.stavPoukazu', "
      "'SCHVALENY') WHERE JSON_VALUE(epoukaz_json, '$.poznamkaProZp') = 'Po úrazu'",
      "type('#prescription-form [name=poznamkaProZp]', 'Po úrazu zápěstí')",
      "#save-prescription",
      "refusedBeside('#prescription-form', '#prescription-form [name=poznamkaProZp]', 'Po úrazu zápěstí', "
      "'Pole „Poznámka pro zdravotní pojišťovnu“ mezitím změnila jiná stanice: nyní obsahuje „Po operaci“.')",
      "SELECT CONCAT(JSON_VALUE(epoukaz_json, '$.poznamkaProZp'), '|', JSON_VALUE(epoukaz_json, '$.stavPoukazu')) "
      "FROM recepty WHERE JSON_VALUE(epoukaz_json, '$.stavPoukazu') = 'SCHVALENY'",
      "Po operaci|SCHVALENY"},
     "noticed('Poukaz uložen.')",
     "Po úrazu zápěstí|SCHVALENY"},
    {{"care-changed-elsewhere",
      "talvoran.invoke('save_patient_procedure', {input: {patientId: PATIENT, workplaceId: 1, date: '2026-12-07', "
      "code: '09543', count: 1, specialty: '001', insuranceCode: '111'}})",
      {"press('#tab-care')", "openRow('#outside-procedures [role=option]')"},
      "!!document.querySelector('#procedure-form [name=count]')",
      "UPDATE ambulantni_vykony SET pocet = 3 WHERE datum = '2026-12-07'",
      "type('#procedure-form [name=count]', '2')",
      "#save-procedure",
      "refusedBeside('#procedure-form', '#procedure-form [name=count]', '2', "
      "'Pole „Počet“ mezitím změnila jiná stanice: nyní obsahuje „3“.')",
      "SELECT pocet FROM ambulantni_vykony WHERE datum = '2026-12-07'",
      "3"},
     "noticed('Výkon uložen.')",
     "2"},
    {{"bundle-item-changed-elsewhere",
      "talvoran.invoke('save_procedure_bundle', {input: {name: 'Prohlídka pro řidiče', defaultDiagnosis: 'Z00.0', "
      "sortOrder: null}}).then((bundle) => talvoran.invoke('save_procedure_bundle_item', {input: {bundleId: "
      "bundle.id, itemType: 'V', groupCode: '', code: '01021', name: 'Komplexní vyšetření', quantity: '1', "
      "unitPriceKc: '', diagnosis: '', sortOrder: null}}))",
      {"press('#menu-administration')", "press('#menu-bundles')",
       "openRowWith('#procedure-bundles', 'Prohlídka pro řidiče')", "openRow('#bundle-items [role=option]')"},
      "!!document.querySelector('#bundle-item-form [name=quantity]')",
      "UPDATE soubory_vykonu_polozky SET nazev = 'Vyšetření při prohlídce', mnozstvi = 3 WHERE soubor_id = "
      "(SELECT id FROM soubory_vykonu WHERE nazev = 'Prohlídka pro řidiče')",
      "type('#bundle-item-form [name=quantity]', '2')",
      "#save-bundle-item",
      // The items beside the form show the item as stored.
      "refusedBeside('#bundle-item-form', '#bundle-item-form [name=quantity]', '2', "
      "'Pole „Množství“ mezitím změnila jiná stanice') && "
      "textOf('#bundle-items').includes('Vyšetření při prohlídce')",
      "SELECT CONCAT(nazev, '|', CAST(mnozstvi AS SIGNED)) FROM soubory_vykonu_polozky WHERE soubor_id = "
      "(SELECT id FROM soubory_vykonu WHERE nazev = 'Prohlídka pro řidiče')",
      "Vyšetření při prohlídce|3"},
     "noticed('Položka uložena.')",
     "Vyšetření při prohlídce|2"},
    {{"workplace-procedure-changed-elsewhere",
      "talvoran.invoke('save_workplace_procedure', {input: {workplaceId: 1, code: '09543', note: 'jen dospělí'}})",
      {"press('#menu-administration')", "press('#menu-catalogues')",
       "openRowWith('#workplace-procedures-list', '09543')"},
      "!!document.querySelector('#workplace-procedure-form [name=note]')",
      "UPDATE pracoviste_vykony SET poznamka = 'jen děti' WHERE TRIM(kod_vykonu) = '09543'",
      "type('#workplace-procedure-form [name=note]', 'jen ráno')",
      "#save-workplace-procedure",
      "refusedBeside('#workplace-procedure-form', '#workplace-procedure-form [name=note]', 'jen ráno', "
      "'Pole „Poznámka“ mezitím změnila jiná stanice: nyní obsahuje „jen děti“.') && "
      "textOf('#workplace-procedures-list').includes('jen děti')",
      "SELECT poznamka FROM pracoviste_vykony WHERE TRIM(kod_vykonu) = '09543'",
      "jen děti"},
     "noticed('Poznámka uložena.')",
     "jen ráno"},
    // A value that the database refuses in a line (a check that the server holds, made once the form is open) is
    // marked at that line's field, which takes the focus; saved again, it is refused again. Last: the check stays.
    {{"visit-line-value-refused",
      "talvoran.invoke('create_patient_visit', {input: {patientId: PATIENT, workplaceId: 1, date: '2026-12-05', time:"
      " '09:00', primaryDiagnosis: 'J06.9', procedures: [{code: '09513', count: 1}]}})",
      {"press('#tab-visits')", "press('#visit-list [data-edit]')"},
      "!!document.querySelector('#visit-form [aria-label=\"Počet výkonu 09513\"]')",
      "ALTER TABLE ambulantni_vykony ADD CONSTRAINT pocet_nejvyse_dva CHECK (pocet <= 2)",
      "type('#visit-form [aria-label=\"Počet výkonu 09513\"]', '3')",
      "#save-visit",
      "textOf('#visit-form .error').includes('Hodnota v poli „Počet“ není dovolená; nic se neuložilo.') && "
      "document.activeElement === document.querySelector('#visit-form [aria-label=\"Počet výkonu 09513\"]') && "
      "document.activeElement.getAttribute('aria-invalid') === 'true' && document.activeElement.value === '3' && "
      "textOf('#visit-form .line-mark') === 'Tuto hodnotu databáze nepřijala; proč, stojí u tlačítka.'",
      "SELECT pocet FROM ambulantni_vykony WHERE kod_vykonu = '09513' AND datum = '2026-12-05'",
      "1",
      true},
     // The procedure outside the workplace's list is asked about again.
     "(document.getElementById('question-yes')?.click() ?? true) && "
     "textOf('#visit-form .error').includes('Hodnota v poli „Počet“ není dovolená')",
     "1"},
};

// The refusal shown in the form's own box, the field marked and holding what was typed.
constexpr char refusal_helpers[] = R"(
window.refusedBeside = (box, field, typed, refusal) => {
    const error = document.querySelector(box + ' .error');
    const input = document.querySelector(field);
    return !!error && error.textContent.startsWith(refusal) && !!input && input.value === typed &&
        input.getAttribute('aria-invalid') === 'true';
};
true)";

/// The refused saves in a window whose page has the size given, a picture of each as a person sees it there.
class RefusedSavesTest : public StaleSavesTest {
protected:
    // Sizes the window first, stores the rows of all cases, then takes each case through both
    // saves: run() covers the refusal, and the second press covers the overwriting. Each case
    // starts from a page loaded anew with the card open, because a refused form stays on the
    // screen and would be in the way. The size decides what the pictures show and under what
    // layout the steps are clicked; the expected texts and values are the same for each size.
    void refused_at(int width, int height) {
        const auto program = start();
        const auto page = attach(helpers);
        // Done before login, so the screens are laid out at this size from the beginning. The
        // window is found by its title and sized from outside, as a window manager would do it.
        desktop->run("xdotool", {"windowsize", "--sync", desktop->window_titled("Talvoran"), std::to_string(width),
                                 std::to_string(height)});
        // The window having its size does not mean that the page has followed. The page is asked
        // for its own inner size until both numbers fit, so that no picture is taken at the old
        // one.
        wait_until("the page has its size", [&] {
            return page->evaluate(fmt::format("innerWidth === {} && innerHeight === {}", width, height)) == true;
        });
        add_helpers(*page, refusal_helpers);
        set_administrator(*page);
        log_in(*page);
        const auto patient = add_patient(*page);
        // All rows are stored before the first case, above all because the last case adds a check
        // to the table of procedures that stays: rows created after it would be subject to it.
        for (const auto& [each, _, __] : refused_saves)
            page->evaluate(with_patient(each.create, patient) + ".then(() => true)");
        // The order matters at the end. The last case adds the check `pocet <= 2`, which the
        // database accepts only if the stored rows fit it. The case before that concerns counts
        // sets one to 3 from elsewhere, and its second save brings it back to 2, so the table fits
        // by then. A case placed after the last one could not store a count above 2.
        for (const auto& [each, saved_again, expected_again] : refused_saves) {
            open_card(*page);
            // open_card loaded the page anew and put back only the common helpers. Without this
            // line refusedBeside would be missing, and the conditions that call it would fail
            // instead of waiting.
            add_helpers(*page, refusal_helpers);
            run(*page, each);
            // Taken between the two saves, while the refusal and the marked field are still on the
            // screen. The size is part of the name, as in "care-changed-elsewhere-1016x604", so
            // the pictures of the two sizes do not overwrite each other.
            picture(*page, fmt::format("{}-{}x{}", each.name, width, height));
            // Nothing is typed again: the second save sends what the form still holds, so the
            // typed value can reach the database only if the refusal kept it. Notices are
            // forgotten first, so that the one awaited next can come only from this press.
            page->evaluate(fmt::format("forgetNotices() && press({})", nlohmann::json(each.save).dump()));
            wait_for(*page, saved_again);
            // For the count of the procedure this expects 2, after run() had found 3: the form was
            // opened at 1, the other wrote 3 and the person typed 2. The last case expects 1 both
            // times, because the database refuses its value again.
            EXPECT_EQ(db().one<std::string>(each.check), expected_again) << each.name;
        }
        // The last form still holds what was typed: the page starts anew before the window closes.
        open_card(*page);
        close(*program);
    }
};

// As a 1024 x 640 screen leaves the page of a framed window, and on a large screen.
TEST_F(RefusedSavesTest, AFieldChangedElsewhereInAFormIsRefusedBesideItMarkedAndKeptAsTypedAt1016x604) {
    // Each size is a test of its own with its own database. The check that the last case adds to a
    // table therefore does not reach the other run, whose care case has to store a count of 3.
    refused_at(1016, 604);
}

TEST_F(RefusedSavesTest, AFieldChangedElsewhereInAFormIsRefusedBesideItMarkedAndKeptAsTypedAt1440x880) {
    // The same cases in the same order; what differs is the room that the forms and their messages
    // have.
    refused_at(1440, 880);
}

// Two windows of one practice change the same field of one card: the second save is refused, says what the field
// holds now and keeps what was typed; saved again, it overwrites.
TEST_F(StaleSavesTest, TheSameFieldChangedInTwoWindowsIsRefusedWithWhatItHoldsNow) {
    // Two programs run side by side on the fixture's one database. attach() is not told which
    // program is meant, so it is called right after each start(), before the next program is there
    // to be confused with it.
    const auto first_program = start();
    const auto first = attach(helpers);
    set_administrator(*first);
    // Stored before either window logs in, so both find the patient in their lists. The allergies
    // begin as 'PNC', the value that both forms will have read.
    first->evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Dvořák', firstName: 'Karel',
        birthNumber: '7801211234', sex: 'M', insuranceCode: '111', phone: '', email: '', allergies: 'PNC'}})
        .then(() => true))");
    log_in(*first);
    const auto second_program = start();
    const auto second = attach(helpers);
    log_in(*second);
    // Both cards are open before either saves; that is what makes the second one stale. The loop
    // borrows plain pointers, and `first` and `second` go on owning the pages.
    for (DevTools* page : {first.get(), second.get()}) {
        wait_for(*page, "!!document.querySelector('[data-patient]')");
        page->evaluate("press('[data-patient]') && press('#open-patient')");
        page->wait_for("press('#tab-details')");
        // The field must be there in both windows before the first save. A second window that
        // loaded its details later would read the new value, and its save would have nothing to
        // clash with.
        wait_for(*page, "!!document.querySelector('#patient-details [name=allergies]')");
    }
    // Pasted below between single quotes inside scripts, so it must hold none itself.
    const std::string allergies = "#patient-details [name=allergies]";
    // The first window's form is still fresh, so its save goes through without a refusal: 'PNC'
    // becomes 'PNC, latex'.
    wait_for(*first, fmt::format("type('{}', 'PNC, latex') && ready('#save-card')", allergies));
    first->evaluate("forgetNotices() && press('#save-card')");
    // The second window may save only after this one's value is stored. Without the wait the two
    // saves could change places and the refusal come in the wrong window.
    wait_for(*first, "noticed('Karta pacienta uložena.')");
    // Its part is done; what it saved stays in the database, and the second window's form is left
    // as it was.
    close(*first_program);

    // Three values now differ: 'PNC' as this form read it, 'PNC, latex' as stored and 'PNC,
    // ibuprofen' as typed. The stored value is no longer the one the form read, and the typed one
    // differs from both, so neither can be taken silently.
    wait_for(*second, fmt::format("type('{}', 'PNC, ibuprofen') && ready('#save-card')", allergies));
    second->evaluate("forgetNotices() && press('#save-card')");
    wait_for(*second, "!!document.querySelector('#patient-details .error')");
    // Compared as a whole, because each part tells the person something needed: which field, by
    // the name on the screen, what it holds now, that nothing was stored, and what saving again
    // will do.
    EXPECT_EQ(text_of(*second, "#patient-details .error"),
              "Pole „Alergie“ mezitím změnila jiná stanice: nyní obsahuje „PNC, latex“. Nic nebylo uloženo a co "
              "jste zapsali, zůstalo ve formuláři: uložená hodnota je uvedena u pole; uložením znovu ji přepíšete.");
    // The refusal must leave the form and the database each with its own value: here what was
    // typed, in the next check what the first window saved.
    EXPECT_EQ(second->evaluate(fmt::format("document.querySelector('{}').value", allergies)), "PNC, ibuprofen");
    EXPECT_EQ(db().one<std::string>("SELECT alergie FROM pacienti"), "PNC, latex");
    pictures(*second, "card-changed-elsewhere");

    // Pressed again without typing. The person has now been shown the stored value, so the same
    // save goes through.
    second->evaluate("press('#save-card')");
    wait_for(*second, "noticed('Karta pacienta uložena.')");
    // The whole field is replaced: 'latex' from the first window is gone. Two changes of one field
    // are not merged into one text; merging stops at whole fields.
    EXPECT_EQ(db().one<std::string>("SELECT alergie FROM pacienti"), "PNC, ibuprofen");
    close(*second_program);
}

// Two windows have one prescription open; the first changes an item's dosage and saves: the second's save of the same
// field refuses at the item, saying what it holds now, keeps what was typed, and saved again overwrites it; its change
// of the other item goes in then beside it.
TEST_F(StaleSavesTest, AnItemChangedInAnotherWindowIsRefusedAtTheItemKeepingWhatWasTyped) {
    // Starts the two windows as the test above does, but the clash lies in one row of a list
    // inside the form, so the refusal has to say which item it means.
    const auto first_program = start();
    const auto first = attach(helpers);
    set_administrator(*first);
    const auto patient = add_patient(*first);
    // Two items, so that one can clash while the other does not. The first has the dosage '1-0-0',
    // which both windows will read; the second has none, and its quantity of 1 is changed later in
    // the second window alone.
    first->evaluate(with_patient(
        "talvoran.invoke('save_patient_prescription', {input: {patientId: PATIENT, workplaceId: 1, docType: 'Recept', "
        "issueDate: '2026-12-01', issueTime: '09:00', items: [{codeSukl: '0012345', name: 'PARALEN 500MG', "
        "dosageDs: '1-0-0', quantity: '1', groupCode: '1'}, {codeSukl: '0054321', name: 'IBALGIN 400', dosageDs: '', "
        "quantity: '1', groupCode: '1'}]}}).then(() => true)",
        patient));
    log_in(*first);
    const auto second_program = start();
    const auto second = attach(helpers);
    log_in(*second);
    for (DevTools* page : {first.get(), second.get()}) {
        wait_for(*page, "!!document.querySelector('[data-patient]')");
        // The same steps in each window. The list holds one prescription, so the first row is the
        // right one, and each step is waited for because the screen it clicks on comes from the
        // step before.
        for (const char* step : {"press('[data-patient]') && press('#open-patient')", "press('#tab-prescriptions')",
                                 "openRow('#prescription-list [role=option]')"})
            page->wait_for(step);
        // Items are counted from 0, so this is the quantity of the second one. Once it is there,
        // the form shows both items and is fit to be edited.
        wait_for(*page, "!!document.getElementById('item-1-quantity')");
    }
    // Changes the first item's dosage from '1-0-0' to '1-0-1' and leaves the second item alone.
    // The second window's form still holds '1-0-0' for it.
    wait_for(*first, "type('#item-0-dosage', '1-0-1') && ready('#save-prescription')");
    first->evaluate("forgetNotices() && press('#save-prescription')");
    wait_for(*first, "noticed('Recept uložen.')");
    close(*first_program);

    // Another name for the same owner, not a second one: from here on a single window is left to
    // drive.
    auto& page = second;
    // Two edits go into one save. The dosage clashes with what the first window stored; the
    // quantity of the other item clashes with nothing and could be stored by itself. The checks
    // below tell whether it waits for the rest.
    wait_for(*page, "type('#item-0-dosage', '0-0-1') && type('#item-1-quantity', '2') && ready('#save-prescription')");
    page->evaluate("forgetNotices() && press('#save-prescription')");
    wait_for(*page, "!!document.querySelector('#prescription-form .error')");
    // The item is named before the field, since each item has a field of this name and the field
    // alone would not tell the person where to look.
    EXPECT_EQ(text_of(*page, "#prescription-form .error"),
              "U položky „PARALEN 500MG“: pole „Dávkování (D.S.)“ mezitím změnila jiná stanice: nyní obsahuje "
              "„1-0-1“. Nic nebylo uloženo a co jste zapsali, zůstalo ve formuláři: uložená hodnota je uvedena u pole; "
              "uložením znovu ji přepíšete.");
    // What was typed stays in the field; the stored '1-0-1' is told in words beside it and not put
    // in its place.
    EXPECT_EQ(page->evaluate("document.getElementById('item-0-dosage').value"), "0-0-1");
    // The same refusal once more at the item itself, in shorter words, so that it is seen where
    // the value has to be decided.
    EXPECT_EQ(text_of(*page, "#item-0-fault"),
              "PARALEN 500MG: Jiná stanice sem mezitím uložila „1-0-1“. Nic nebylo uloženo; uložením znovu ji "
              "přepíšete.");
    // The edit that had no clash is kept in the form too, and so can go along with the second
    // save.
    EXPECT_EQ(page->evaluate("document.getElementById('item-1-quantity').value"), "2");
    // COALESCE is needed because CONCAT gives NULL when one part is NULL, so an item stored
    // without a dosage would lose its whole line. Ordering by id gives the items in the order they
    // were stored, which ElementsAre compares one by one. The quantity comes back with three
    // decimals, as 1.000.
    const std::string stored =
        "SELECT CONCAT(nazev, '|', COALESCE(davkovani_ds, ''), '|', mnozstvi) FROM recept_polozky ORDER BY id";
    // The refused save wrote nothing at all: the first item has the other window's dosage, and the
    // second still has 1.000 although 2 was typed without a clash. A prescription stored in part
    // would show 2.000 here.
    EXPECT_THAT(db().all<std::string>(stored), testing::ElementsAre("PARALEN 500MG|1-0-1|1.000", "IBALGIN 400||1.000"));
    pictures(*page, "prescription-item-changed-elsewhere");

    // Sent from the same form without typing again, so both values stored next are those that the
    // refusal left in it.
    page->evaluate("press('#save-prescription')");
    wait_for(*page, "noticed('Recept uložen.')");
    // Now both edits are in: '0-0-1' over the other window's '1-0-1', and the quantity raised from
    // 1.000 to 2.000.
    EXPECT_THAT(db().all<std::string>(stored), testing::ElementsAre("PARALEN 500MG|0-0-1|1.000", "IBALGIN 400||2.000"));
    close(*second_program);
}

}  // namespace
}  // namespace talvoran::test
