// A record that another workstation deletes while this one has it open, in the real window on the two screen sizes of
// a practice: the save is refused in view above its button, saying so in Czech, nothing comes back, what was typed
// stays in the form, and the list beside it is read again without the record.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
    click, describe, installAndLogIn, it, leave, pageTimersRun, picture, seen, typeInto, useDesktop, valueOf, waitUntil,
} from './harness.mjs';

const rootPassword = 'Koren-serveru-1';
const adminPassword = 'Tajne-heslo-1';
const sizes = [[1016, 604], [1440, 880]];
const today = () => new Date().toISOString().slice(0, 10);
/// An invoice of this month without batches.
const invoiceInput = (invoiceNumber, insurerNote) => ({ invoiceNumber, invoiceType: 'Faktura ZP', insuranceCode: '111',
    icz: '12345678', ico: '12345678', recipientIco: '41197518', issueDate: today(), dueDate: '', periodFrom: today(), periodTo: today(),
    batchesTotalKc: '0', capitationTotalKc: '0', totalAmountKc: '0', careType: '01', paymentType: '1', addressName: '', addressStreet: '',
    addressZip: '', addressCity: '', headerText: '', footerText: '', signatureText: '', insurerNote, internalNotes: '', attachedBatchIds: [] });

/// Whether the form's refusal lies whole in view, above the button pressed (by default the form's own button) where
/// the screen still shows it.
function refusalInView(formSelector, buttonSelector) {
    const form = document.querySelector(formSelector);
    const refusal = form.querySelector('.error[role=alert]');
    const button = buttonSelector ? document.querySelector(buttonSelector)
        : [...form.querySelectorAll('button[type="submit"], [data-leaves]')].find((one) => one.getClientRects().length);
    if (!refusal) return false;
    let box = form.parentElement;
    while (box && !/(auto|scroll)/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
    const area = (box ?? document.documentElement).getBoundingClientRect();
    const rect = refusal.getBoundingClientRect();
    return rect.height > 0 && rect.top >= Math.max(area.top, 0) - 1 && rect.bottom <= Math.min(area.bottom, innerHeight) + 1
        && (!button?.getClientRects().length || rect.bottom <= button.getBoundingClientRect().top + 1);
}

/// What the form, and the panel that holds it, still offer to press besides the way out.
function actionsLeft(formSelector) {
    const form = document.querySelector(formSelector);
    const place = form.closest('.workspace') ?? form;
    return [...place.querySelectorAll('button:not([data-leaves]):not(.head-cell):not([role=tab])')]
        .filter((button) => !button.disabled && button.getClientRects().length)
        .map((button) => button.getAttribute('aria-label') || button.textContent.trim());
}

describe('a record deleted at another workstation', () => {
    const at = useDesktop();
    let page;
    let patientId;


    const see = (selector, timeout) => seen(page, selector, { timeout, unseen: 'deleted-elsewhere-unseen' });
    const invoke = (command, args) => page.evaluate((name, values) => talvoran.invoke(name, values), command, args);
    const go = (selector) => leave(page, selector);
    async function openCard(tab) {
        await go('#menu-patients');
        await see('[data-patient]');
        await click(page, '[data-patient]');
        await click(page, '#open-patient');
        await see(`#tab-${tab}`);
        await click(page, `#tab-${tab}`);
    }

    // Each screen: what it makes first, how the record's form is opened, the field typed into, how another station
    // deletes the record, the list that must read again without it, and how many of that record are stored (of that
    // record only: what another test left of the same kind is not it).
    const cases = [
        {
            name: 'fee', form: '#fee-form', button: '#save-fee', field: '[name=amount]', typed: '450', list: '#fee-list [role=option]',
            row: 'Výpis ze zdravotní dokumentace', said: 'Seznam poplatků',
            open: async () => {
                await go('#menu-practice-cash');
                await see('#cash-fees');
                await click(page, '#cash-fees');
                await see('#fee-list [role=option]');
                await page.$$eval('#fee-list [role=option]', (rows) => rows.find((row) => row.textContent.includes('Výpis ze zdravotní dokumentace')).click());
            },
            remove: async () => {
                const fees = (await invoke('get_patient_cash_receipts', { patientId: 0 })).feeTemplates;
                await invoke('delete_cash_fee_template', { templateId: fees.find((fee) => fee.purpose === 'Výpis ze zdravotní dokumentace').id });
            },
            stored: async () => (await invoke('get_patient_cash_receipts', { patientId: 0 })).feeTemplates.filter((fee) => fee.purpose === 'Výpis ze zdravotní dokumentace').length,
        },
        {
            name: 'template', form: '#template-form', button: '#save-template', field: '[name=dosageDs]', typed: '3x denně', list: '#template-list [role=option]',
            row: 'Mast na ekzém', said: 'Seznam šablon', deletesAgain: true,
            open: async () => {
                await invoke('save_magistraliter_template', { item: { id: 0, name: 'Mast na ekzém', formula: 'Rp. Ung. emolliens 100,0', dosageDs: '2x denně',
                    quantity: '1', reimbursementType: 'Základní', notes: '' } });
                await openCard('prescriptions');
                await see('#magistraliter-templates');
                await click(page, '#magistraliter-templates');
                await see('#template-list [role=option]');
                await page.$$eval('#template-list [role=option]', (rows) => rows.find((row) => row.textContent.includes('Mast na ekzém')).click());
            },
            remove: async () => {
                const found = (await invoke('get_magistraliter_templates')).find((one) => one.name === 'Mast na ekzém');
                await invoke('delete_magistraliter_template', { id: found.id });
            },
            stored: async () => (await invoke('get_magistraliter_templates')).filter((one) => one.name === 'Mast na ekzém').length,
        },
        {
            name: 'trip', form: '#trip-form', button: '#save-trip', field: '[name=km]', typed: '14', list: '#trip-list [role=option]',
            row: 'Cestovní', said: 'Seznam cest', deletesAgain: true,
            open: async () => {
                const trip = await invoke('save_home_visit_trip', { input: { patientId, workplaceId: 1, insuranceCode: '111', date: today(), time: '08:05', km: 12,
                    worker: 'Jana Malá', fromCity: 'Brno', fromStreet: 'Hlavní 1', fromZip: '60200', toCity: 'Brno', toStreet: 'Dlouhá 2', toZip: '60300', notes: '', billToInsurance: true } });
                await go('#menu-trips');
                await see('#trip-list [role=option]');
                await page.$$eval('#trip-list [role=option]', (rows) => rows[0].click());
                return trip;
            },
            remove: async (trip) => invoke('delete_home_visit_trip', { tripId: trip.id }),
            stored: async (trip) => (await invoke('get_home_visit_trips')).trips.filter((one) => one.id === trip.id).length,
        },
        {
            name: 'diary', form: '#calendar-form', button: '#save-calendar-event', field: '[name=summary]', typed: 'Převaz po operaci', list: '#calendar .event-open',
            row: 'Kontrola tlaku', said: 'Diář', deletesAgain: true,
            open: async () => {
                const entry = await invoke('save_calendar_event', { input: { dateStart: today(), timeStart: '09:30', summary: 'Kontrola tlaku' } });
                await go('#menu-calendar');
                await see('#calendar .event-open');
                await page.$$eval('#calendar .event-open', (buttons) => buttons.find((button) => button.textContent.includes('Kontrola tlaku')).click());
                return entry;
            },
            remove: async (entry) => invoke('delete_calendar_event', { eventId: entry.id }),
            stored: async (entry) => (await invoke('get_calendar_events', { fromDate: null, toDate: null })).filter((one) => one.id === entry.id).length,
        },
        {
            name: 'document', form: '#document-form', button: '#save-document', field: '[name=name]', typed: 'Zpráva z RTG hrudníku', list: '#document-list [role=option]',
            row: 'Propouštěcí zpráva', said: 'Seznam dokumentů',
            open: async () => {
                const saved = await invoke('save_patient_document', { input: { patientId, docType: 'TXT', name: 'Propouštěcí zpráva', description: '',
                    date: today(), fileName: 'zprava.txt', contentBase64: btoa('zpráva') } });
                await openCard('documents');
                await see('#document-list [role=option]');
                await click(page, '#document-list [role=option]');
                await click(page, '#edit-document');
                return saved;
            },
            remove: async (saved) => invoke('delete_patient_document', { documentId: saved.id, patientId }),
            stored: async (saved) => (await invoke('get_patient_clinical_card', { patientId })).documents.filter((one) => one.id === saved.id).length,
        },
        {
            name: 'pregnancy', form: '#pregnancy-form', button: '#save-pregnancy', field: '[name=popis]', typed: 'Kontrola ve 12. týdnu',
            list: '#pregnancies [role=option]', row: 'Druhé těhotenství', said: 'Seznam těhotenství', deletesAgain: true,
            open: async () => {
                const saved = await invoke('save_patient_gravidita', { input: { patientId, zahajeni: today(), popis: 'Druhé těhotenství' } });
                await openCard('pregnancies');
                await see('#pregnancies [role=option]');
                await page.$$eval('#pregnancies [role=option]', (rows) => rows.find((row) => row.textContent.includes('Druhé těhotenství'))
                    .dispatchEvent(new MouseEvent('dblclick', { bubbles: true })));
                return saved;
            },
            remove: async (saved) => invoke('delete_patient_gravidita', { graviditaId: saved.id, patientId }),
            stored: async (saved) => (await invoke('get_patient_clinical_card', { patientId })).gravidities.filter((one) => one.id === saved.id).length,
        },
        {
            name: 'lab result', form: '#lab-result-form', button: '#save-lab-result', field: '[name=resultText]', typed: 'Hb 141',
            list: '#lab-results [role=option]', row: 'Hb 140', said: 'Seznam výsledků', deletesAgain: true, gone: '#lab-result-detail',
            open: async () => {
                const saved = await invoke('save_patient_lab_result', { input: { patientId, category: 'OBECNE', date: today(), time: '08:30', resultText: 'Hb 140' } });
                await openCard('laboratory');
                await see('#lab-results [role=option]');
                await page.$$eval('#lab-results [role=option]', (rows) => rows.find((row) => row.textContent.includes('Hb 140')).click());
                await see('#lab-result-detail');
                await click(page, '#edit-lab-result');
                return saved;
            },
            remove: async (saved) => invoke('delete_patient_lab_result', { labResultId: saved.id }),
            stored: async (saved) => (await invoke('get_patient_clinical_card', { patientId })).labResults.filter((one) => one.id === saved.id).length,
        },
        {
            name: 'assessment', form: '#npez-form', button: '#save-npez', field: '[name=docNumber]', typed: 'P-2',
            list: '#npez-list [role=option]', row: 'P-1', said: 'Seznam zpráv', listed: (text) => text.trim() !== '',
            open: async () => {
                const saved = await invoke('save_patient_npez_document', { input: { patientId, sendToNpezNow: 'no', docNumber: 'P-1', issueDate: today() } });
                await openCard('medical_reports');
                await see('#npez-list [role=option]');
                await click(page, '#npez-list [role=option]');
                await click(page, '#open-npez');
                return saved;
            },
            remove: async (saved) => invoke('delete_patient_npez_document', { documentId: saved.id, patientId }),
            stored: async (saved) => (await invoke('get_patient_clinical_card', { patientId })).npezDocuments.filter((one) => one.id === saved.id).length,
        },
        {
            name: 'sick leave', form: '#sick-leave-form', button: '#save-sick-leave', field: '[name=diagnosisEntry]', typed: 'J06.9',
            list: '#sick-leave-list [role=option]', row: '', said: 'Seznam neschopenek', listed: (text) => text.trim() !== '',
            open: async () => {
                const saved = await invoke('save_patient_sick_leave', { input: { patientId } });
                await openCard('sick_leave');
                await see('#sick-leave-list [role=option]');
                await click(page, '#sick-leave-list [role=option]');
                await click(page, '#open-sick-leave');
                return saved;
            },
            remove: async (saved) => invoke('delete_patient_sick_leave', { patientId, sickLeaveId: saved.id }),
            stored: async (saved) => (await invoke('get_patient_clinical_card', { patientId })).sickLeaves.filter((one) => one.id === saved.id).length,
        },
        {
            name: 'cash receipt', form: '#receipt-form', button: '#save-receipt', field: '[name=purpose-0]', typed: 'Výpis pro pojišťovnu',
            list: '#receipt-list [role=option]', row: '', said: 'Seznam pokladních dokladů', listed: (text) => text.trim() !== '',
            open: async () => {
                const overview = await invoke('save_patient_cash_receipt', { input: { patientId, issueDate: today(), issueTime: '10:20',
                    items: [{ purpose: 'Výpis ze zdravotní dokumentace', amount: 300 }] } });
                await openCard('cash');
                await see('#receipt-list [role=option]');
                await click(page, '#receipt-list [role=option]');
                await click(page, '#edit-receipt');
                return overview.receipts[0];
            },
            remove: async (saved) => invoke('delete_patient_cash_receipt', { patientId, receiptId: saved.id }),
            stored: async (saved) => (await invoke('get_patient_cash_receipts', { patientId })).receipts.filter((one) => one.id === saved.id).length,
        },
        {
            name: 'invoice', form: '#invoice-form', button: '#save-invoice', field: '[name=insurerNote]', typed: 'Za prosinec, opravená',
            list: '#invoice-list [role=option]', row: '2026001', said: 'Seznam faktur', confirmed: true,
            open: async () => {
                const saved = await invoke('save_billing_invoice', { input: invoiceInput(2026001, 'Za prosinec') });
                await go('#menu-invoices');
                await see('#invoice-list [role=option]');
                await page.$$eval('#invoice-list [role=option]', (rows) => rows.find((row) => row.textContent.includes('2026001')).click());
                await click(page, '#edit-invoice');
                return saved;
            },
            remove: async (saved) => invoke('delete_billing_invoice', { invoiceId: saved.id }),
            stored: async () => (await invoke('get_billing_invoices')).filter((one) => one.invoiceNumber === 2026001).length,
        },
        {
            // The practice's only bundle, the first of the defaults renamed: once it is deleted, the defaults come back,
            // and none of them may be taken for it.
            name: 'bundle', form: '#bundle-form', button: '#save-bundle', field: '[name=name]', typed: 'Prohlídka dospělých',
            list: '#procedure-bundles .area-main [role=option]', row: 'Preventivní prohlídka', said: 'Seznam souborů výkonů',
            open: async () => {
                const bundles = await invoke('get_procedure_bundles');
                const [first, ...rest] = [...bundles].sort((one, other) => one.id - other.id);
                for (const other of rest) await invoke('delete_procedure_bundle', { bundleId: other.id });
                await invoke('save_procedure_bundle', { input: { id: first.id, name: 'Preventivní prohlídka', defaultDiagnosis: '', sortOrder: 1 } });
                await click(page, '#menu-administration');
                await go('#menu-bundles');
                await see('#procedure-bundles .area-main [role=option]');
                await page.$$eval('#procedure-bundles .area-main [role=option]', (rows) => rows.find((row) => row.textContent.includes('Preventivní prohlídka'))
                    .dispatchEvent(new MouseEvent('dblclick', { bubbles: true })));
                return { id: first.id, items: first.items.length };
            },
            remove: async (bundle) => invoke('delete_procedure_bundle', { bundleId: bundle.id }),
            stored: async () => (await invoke('get_procedure_bundles')).filter((one) => one.name === 'Preventivní prohlídka').length,
            // The defaults put back are all there after the save that found it gone.
            kept: async () => (await invoke('get_procedure_bundles')).length === 7,
        },
        {
            // Last: the patient's insurer goes with it.
            name: 'insurer', form: '#insurer-form', button: '#save-insurer', field: '[name=name]', typed: 'VZP ČR Praha', list: '#insurer-list [role=option]',
            row: '111', said: 'Seznam pojišťoven',
            open: async () => {
                await go('#menu-insurers');
                await see('#insurer-list [role=option]');
                await page.$$eval('#insurer-list [role=option]', (rows) => rows.find((row) => row.textContent.trim().startsWith('111')).click());
            },
            remove: async () => invoke('delete_insurance_company', { code: '111' }),
            stored: async () => (await invoke('get_insurance_companies')).filter((row) => row.code === '111').length,
            listed: (text) => /(^|\D)111(\D|$)/.test(text),
        },
        {
            // The card stays as last read: the line above the tabs says that the patient is gone, the refusal stands in
            // view above the card's buttons, and neither names the patient's number.
            name: 'patient', form: '#patient-details', button: '#save-card', field: '[name=phone]', typed: '777 123 456', said: null,
            open: async () => {
                await openCard('details');
                await see('#patient-details [name=phone]');
            },
            remove: async () => invoke('delete_patient', { patientId, actorUsername: 'talvoran' }),
            stored: async () => invoke('get_patient_clinical_card', { patientId }).then(() => 1, () => 0),
            after: async () => {
                const line = await page.$eval('#patient-card > .error[role=alert]', (one) => one.textContent);
                assert.equal(line, 'Pacienta mezitím smazala jiná stanice; karta ukazuje, co bylo načteno naposledy, a nic z ní se už neuloží.');
                // No tab of the card offers a new record of the patient gone.
                await go('#tab-visits');
                await see('#patient-card .area-main');
                assert.equal(await page.$('#new-visit'), null, 'a new visit is offered for a patient gone');
                await see('#visit-list [data-visit]');
                assert.deepEqual(await page.$$eval('#visit-list button', (buttons) => buttons.filter((button) => button.textContent === 'Tisk').length), 0,
                    'a visit of the patient gone is offered a print');
                for (const [width, height] of sizes) {
                    await page.setViewport({ width, height });
                    await pageTimersRun(page);
                    await picture(page, `deleted-elsewhere-patient-visits-${width}`);
                }
            },
        },
    ];

    // The print program lists the printers only once the test lets go of them, as late as a start on a loaded machine
    // may list them: a print's panel is then drawn, and the person aiming at its button, before they come.
    let printersHeld;
    function printProgramHoldingPrinters() {
        printersHeld = path.join(at.home, 'printers-held');
        const held = path.join(at.home, 'print-program-holding-printers');
        const real = path.join(path.dirname(process.env.TALVORAN_PROGRAM), 'TalvoranDirectPrint_v4');
        fs.writeFileSync(held, `#!/bin/sh
if [ "$1" = --list-printers ]; then
    waited=0
    while [ -e '${printersHeld}' ] && [ $waited -lt 300 ]; do sleep 0.1; waited=$((waited + 1)); done
fi
exec '${real}' "$@"
`, { mode: 0o755 });
        return held;
    }

    it('installs the server and logs in', async () => {
        ({ page, prepared: patientId } = await installAndLogIn(at, { rootPassword, adminPassword, env: { TALVORAN_PRINT_PROGRAM: printProgramHoldingPrinters() },
            prepare: async () => (await talvoran.invoke('create_patient', { input: { lastName: 'Cestovní', firstName: 'Zdeňka',
                birthNumber: '855101/0006', sex: 'Ž', insuranceCode: '111', phone: '', email: '', allergies: '' } })).id }));
    });

    it('says that a vaccination deleted at another workstation was gone, reads its list again and offers no delete of it', async () => {
        await page.setViewport({ width: sizes[0][0], height: sizes[0][1] });
        const saved = await invoke('save_patient_vaccination', { input: { patientId, date: today(), vaccineName: 'Tetavax', vaccineCode: 'TET' } });
        await openCard('vaccinations');
        await see('#vaccination-list [role=option]');
        await click(page, '#vaccination-list [role=option]');
        await invoke('delete_patient_vaccination', { vaccinationId: saved.id, deleteRemoteIsin: false, actorUsername: 'talvoran' });
        await click(page, '#delete-vaccination');
        await click(page, '#question-yes');
        const said = '#vaccination-area .area-main .error[role=alert]';
        const told = 'Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo. Seznam očkování je načten znovu.';
        await page.waitForFunction((selector, text) => document.querySelector(selector)?.textContent === text, {}, said, told)
            .catch(async () => assert.fail(`the delete said „${await page.$eval(said, (line) => line.textContent).catch(() => '')}“`));
        await waitUntil('the vaccination leaves its list', async () => (await page.$$('#vaccination-list [role=option]')).length === 0);
        assert.ok(await page.$eval('#delete-vaccination', (button) => button.disabled), 'the delete is still offered');
        for (const [width, height] of sizes) {
            await page.setViewport({ width, height });
            await pageTimersRun(page);
            await picture(page, `deleted-elsewhere-vaccination-delete-${width}`);
        }
    });

    it('prints nothing of a visit or a laboratory result that another station deleted, and says so in view above the print', async () => {
        await page.setViewport({ width: sizes[0][0], height: sizes[0][1] });
        for (const time of ['08:00', '09:00'])
            await invoke('create_patient_visit', { input: { patientId, workplaceId: 1, date: today(), time, primaryDiagnosis: 'I10', dekurz: `Kontrola v ${time}.` } });
        const result = await invoke('save_patient_lab_result', { input: { patientId, category: 'OBECNE', date: today(), time: '08:30', resultText: 'CRP 4 mg/l' } });
        const printed = (await invoke('get_patient_clinical_card', { patientId })).visits.find((visit) => visit.time.startsWith('08:00'));
        await openCard('visits');
        const row = `#visit-list [data-visit="${printed.id}"]`;
        await see(row);
        fs.writeFileSync(printersHeld, '');
        await page.$$eval(`${row} button`, (buttons) => buttons.find((button) => button.textContent === 'Tisk').click());
        await see('#visit-report-print #print-visit-report');
        // The printers come while the person aims at the print: its button stays where it was aimed at.
        const boxOfPrint = () => page.$eval('#print-visit-report', (button) => JSON.stringify(button.getBoundingClientRect()));
        const aimedAt = await boxOfPrint();
        assert.ok(await page.$('#visit-report-print .busy'), 'the printers were not asked for as the print opened');
        fs.rmSync(printersHeld);
        await waitUntil('the printers are answered', async () => !(await page.$('#visit-report-print .busy')));
        await pageTimersRun(page);
        assert.equal(await boxOfPrint(), aimedAt, 'the print\'s button moved as the printers came');
        await invoke('delete_patient_visit', { visitId: printed.id });
        await click(page, '#print-visit-report');
        await refusalSays('#visit-report-print .error[role=alert]',
            'Návštěvu mezitím smazala jiná stanice; nic se nevytisklo. Seznam návštěv je načten znovu.');
        await waitUntil('the visit leaves its list', async () => !(await page.$(row)));
        await pictures('visit-print', '#visit-report-print', '#print-visit-report');
        await click(page, '#visit-print-panel [data-leaves]');

        await go('#tab-laboratory');
        await see('#lab-results [role=option]');
        await click(page, '#lab-results [role=option]');
        await click(page, '#print-lab-result');
        await see('.print-screen #print-confirm');
        await invoke('delete_patient_lab_result', { labResultId: result.id });
        await click(page, '#print-confirm');
        await click(page, '#question-yes');
        await refusalSays('.print-screen .error[role=alert]',
            'Laboratorní výsledek mezitím smazala jiná stanice; nic se nevytisklo. Seznam výsledků je načten znovu.');
        assert.equal(await page.$('.print-screen #print-confirm'), null, 'the result gone is still offered a print');
        await waitUntil('the result leaves its list', async () => (await page.$$('#lab-results [role=option]')).length === 0);
        await pictures('lab-print', '.print-screen', '#print-confirm');
        await page.$$eval('.print-screen button', (buttons) => buttons.find((button) => button.textContent === 'Zavřít náhled').click());
    });

    it('refuses the save of a document that another station removed from its batch, and lists the batch without it', async () => {
        await page.setViewport({ width: sizes[0][0], height: sizes[0][1] });
        const now = new Date();
        await page.evaluate(async (date) => {
            for (const [lastName, birthNumber] of [['Dávková', '906215/4442'], ['Dokladová', '985524/0014']]) {
                const patient = await talvoran.invoke('create_patient', { input: { lastName, firstName: 'Alena', birthNumber, insuranceCode: '111',
                    phone: '', email: '', allergies: '' } });
                await talvoran.invoke('create_patient_visit', { input: { patientId: patient.id, workplaceId: 1, date, primaryDiagnosis: 'I10',
                    dekurz: 'Kontrola tlaku.', procedures: [{ code: '09543', count: 1 }] } });
            }
        }, today());
        const batch = await invoke('create_billing_batch', { input: { insuranceCode: '111', batchType: '98', batchCharacter: 'P', year: now.getFullYear(),
            month: now.getMonth() + 1, pointValue: '', icz: '', branchCode: '', collectUnbilledProcedures: true, notes: '' } });
        await go('#menu-billing');
        await see('#batch-list [role=option]');
        await click(page, '#batch-list [role=option]');
        await page.keyboard.press('Enter');
        await see('#batch-documents [role=option]');
        const documents = (await invoke('get_billing_batch_detail', { batchId: batch.id })).documents;
        assert.equal(documents.length, 2);
        const second = documents.find((one) => one.patientName.includes('Dokladová'));
        await page.$$eval('#batch-documents [role=option]', (rows) => rows.find((row) => row.textContent.includes('Dokladová')).click());
        await click(page, '#edit-document');
        await see('#document-form [name="header.variableSymbol"]');
        await typeInto(page, '#document-form [name="header.variableSymbol"]', '4711');
        await invoke('delete_billing_document_from_batch', { documentId: second.id });
        await click(page, '#save-document');
        await see('#document-form .error[role=alert]');
        assert.equal(await page.$eval('#document-form .error[role=alert]', (line) => line.textContent),
            'Záznam mezitím smazala jiná stanice; nic se neuložilo. Seznam dokladů dávky je načten znovu.');
        await waitUntil('the document leaves its batch\'s list', async () =>
            (await page.$eval('#batch-detail .footer .count', (count) => count.textContent)) === '1 dokl.'
            && !(await page.$$eval('#batch-documents [role=option]', (rows) => rows.some((row) => row.textContent.includes('Dokladová')))));
        assert.equal(await valueOf(page, '#document-form [name="header.variableSymbol"]'), '4711');
        assert.deepEqual(await page.evaluate(actionsLeft, '#document-form'), [], 'the document gone is still offered a save or a removal');
        for (const [width, height] of sizes) {
            await page.setViewport({ width, height });
            await pageTimersRun(page);
            assert.ok(await page.evaluate(refusalInView, '#document-form'), `the document's refusal at ${width} × ${height} is out of view`);
            await picture(page, `deleted-elsewhere-batch-document-${width}`);
        }
    });

    /// Answers yes to each question that the press asks, until the refusal says what it should: a question comes after
    /// the program's answer, whenever that comes.
    async function answerYesUntil(selector, text) {
        for (;;) {
            await page.waitForFunction((where, told) => !!document.querySelector('#question-yes')?.getClientRects().length
                || document.querySelector(where)?.textContent === told, {}, selector, text)
                .catch(async () => assert.fail(`no question came, and the refusal said „${await page.$eval(selector, (line) => line.textContent).catch(() => '')}“, not „${text}“`));
            const asked = await page.$('#question-yes');
            if (!asked || !(await asked.isVisible())) return;
            // The next question may take the same dialog's place: it is told by its words.
            const words = await page.evaluate(() => document.querySelector('#question-yes').closest('[role=dialog], dialog')?.textContent ?? '');
            await asked.click();
            await page.waitForFunction((was) => {
                const yes = document.querySelector('#question-yes');
                return !yes?.getClientRects().length || (yes.closest('[role=dialog], dialog')?.textContent ?? '') !== was;
            }, {}, words);
        }
    }
    /// The record deleted at the other station, its file's button pressed and each question answered yes: the refusal
    /// says so, and no insurer's file lies anywhere in the home folder, the default export folder, nor anything new in it.
    async function refusedFile(remove, button, said, text) {
        const before = fs.readdirSync(at.home).sort();
        await remove();
        await click(page, button);
        await answerYesUntil(said, text);
        await refusalSays(said, text);
        assert.deepEqual(fs.readdirSync(at.home, { recursive: true }).filter((name) => /(^|\/)[KF]DAVKA\.\w+$/i.test(String(name))), [],
            'a file of the record gone was written');
        assert.deepEqual(fs.readdirSync(at.home).sort(), before, 'the export folder changed');
    }
    async function refusalSays(selector, text) {
        await page.waitForFunction((where, told) => document.querySelector(where)?.textContent === told, {}, selector, text)
            .catch(async () => assert.fail(`the refusal said „${await page.$eval(selector, (line) => line.textContent).catch(() => '')}“, not „${text}“`));
    }
    /// Each size's picture, once the refusal stands whole in view above the button pressed.
    async function pictures(name, form, button) {
        for (const [width, height] of sizes) {
            await page.setViewport({ width, height });
            await pageTimersRun(page);
            assert.ok(await page.evaluate(refusalInView, form, button), `${name} at ${width} × ${height}: the refusal is out of view`);
            await picture(page, `deleted-elsewhere-${name}-${width}`);
        }
        await page.setViewport({ width: sizes[0][0], height: sizes[0][1] });
    }
    async function openBatch() {
        await go('#menu-patients');
        await go('#menu-billing');
        await see('#batch-list [role=option]');
        await click(page, '#batch-list [role=option]');
        await page.keyboard.press('Enter');
        await see('#batch-detail #export-batch');
    }

    it('makes no corrective batch from a document that another station removed meanwhile, naming the document', async () => {
        await page.setViewport({ width: sizes[0][0], height: sizes[0][1] });
        await openBatch();
        const [batch] = await invoke('get_billing_batches');
        const [left] = (await invoke('get_billing_batch_detail', { batchId: batch.id })).documents;
        await click(page, `#batch-documents [data-tick="${left.id}"]`);
        await click(page, '#open-corrective');
        await see('#corrective-form #create-corrective');
        await invoke('delete_billing_document_from_batch', { documentId: left.id });
        await click(page, '#create-corrective');
        const refused = `Doklad ${left.documentNumber} z dávky č. ${batch.batchNumber} (${String(batch.month).padStart(2, '0')}/${batch.year}) mezitím smazala jiná stanice; nic se nevytvořilo.`;
        await answerYesUntil('#corrective-form .error[role=alert]', refused);
        await refusalSays('#corrective-form .error[role=alert]', refused);
        assert.equal((await invoke('get_billing_batches')).length, 1, 'a corrective batch was made');
        await waitUntil('the document leaves its batch\'s list', async () => (await page.$$('#batch-documents [role=option]')).length === 0);
        // The list ticks it no more, while the panel still names what it was asked to take.
        assert.equal(await page.$eval('#corrective-form > p', (line) => line.textContent), `Doklady: ${left.documentNumber}`);
        assert.ok(await page.$eval('#open-corrective', (button) => button.disabled), 'the corrective batch is still offered of a document gone');
        await pictures('corrective-batch', '#corrective-form', '#create-corrective');
    });

    it('writes no file of a batch that another station deleted, says so above the button and leaves the batch', async () => {
        await openBatch();
        const [batch] = await invoke('get_billing_batches');
        // Ticked by keyboard, the mark keeps the focus while it is saved and after, each way.
        await page.focus('#batch-exclude');
        for (const excluded of [true, false]) {
            await page.keyboard.press('Space');
            await waitUntil('the mark stored', async () => (await invoke('get_billing_batch_detail', { batchId: batch.id })).batch.excludeFromInvoicing === excluded);
            await waitUntil('its save ended', () => page.$eval('#batch-exclude', (box, want) => box.checked === want && !box.hasAttribute('aria-disabled'), excluded));
            assert.equal(await page.evaluate(() => document.activeElement?.id), 'batch-exclude');
        }
        await refusedFile(() => invoke('delete_billing_batch', { batchId: batch.id }), '#export-batch', '#batch-detail .area-main .error[role=alert]',
            'Dávka už v databázi není (mezitím ji smazala jiná stanice); žádný soubor se nezapsal.');
        // Read again, the batch is found gone: the screen offers only the way back to the list, which no longer has it.
        await waitUntil('the batch is read again as gone', () => page.$eval('#batch-detail', (one) => one.classList.contains('record-gone')));
        assert.ok(await page.$eval('#batch-exclude', (box) => box.disabled), 'the batch gone is still offered an exclusion');
        await pictures('batch-file', '#batch-detail', '#export-batch');
        await click(page, '#back-to-batches');
        await see('#batch-list');
        await waitUntil('the batch leaves its list', async () => (await page.$$('#batch-list [role=option]')).length === 0);
    });

    it('writes no file of an invoice that another station deleted, says so above the button and lists the invoices without it', async () => {
        const saved = await invoke('save_billing_invoice', { input: invoiceInput(2026002, 'Za listopad') });
        await go('#menu-invoices');
        await see('#invoice-list [role=option]');
        await page.$$eval('#invoice-list [role=option]', (rows) => rows.find((row) => row.textContent.includes('2026002')).click());
        await see('#invoice-detail #export-invoice');
        await refusedFile(() => invoke('delete_billing_invoice', { invoiceId: saved.id }), '#export-invoice', '#invoice-detail .error[role=alert]',
            'Faktura už v databázi není (mezitím ji smazala jiná stanice); žádný soubor se nezapsal.');
        await waitUntil('the invoice leaves its list', async () =>
            !(await page.$$eval('#invoice-list [role=option]', (rows) => rows.some((row) => row.textContent.includes('2026002')))));
        await pictures('invoice-file', '#invoice-detail', '#export-invoice');
    });

    it('deletes nothing of a bundle to which another station added an item meanwhile', async () => {
        await click(page, '#menu-administration');
        await go('#menu-bundles');
        await see('#procedure-bundles .area-main [role=option]');
        const [first] = [...await invoke('get_procedure_bundles')].sort((one, other) => one.id - other.id);
        await page.$$eval('#procedure-bundles .area-main [role=option]', (rows, name) => rows.find((row) => row.textContent.includes(name))
            .dispatchEvent(new MouseEvent('dblclick', { bubbles: true })), first.name);
        await see('#bundle-form #delete-bundle');
        await invoke('save_procedure_bundle_item', { input: { bundleId: first.id, itemType: 'V', code: '02021', name: 'Vakcinace', quantity: '1' } });
        await click(page, '#delete-bundle');
        await click(page, '#question-yes');
        const said = '#bundle-form .error[role=alert]';
        await see(said);
        const refusal = await page.$eval(said, (line) => line.textContent);
        assert.match(refusal, /^Pole „Položky souboru“ mezitím změnila jiná stanice: .*Nic se nesmazalo/, refusal);
        const stored = (await invoke('get_procedure_bundles')).find((one) => one.id === first.id);
        assert.equal(stored?.items.length, first.items.length + 1, 'the bundle or its items were deleted');
        // Its items are read again: the one added meanwhile is shown.
        await waitUntil('the bundle\'s items are read again', async () =>
            (await page.$$eval('#bundle-items [role=option]', (rows) => rows.map((row) => row.textContent))).some((text) => text.includes('02021')));
        await pictures('bundle-delete', '#bundle-form', '#delete-bundle');
    });

    it('keeps the bundles\' screen whole after a bundle\'s save and an item\'s save refused over another station\'s change', async () => {
        await page.setViewport({ width: sizes[0][0], height: sizes[0][1] });
        const [first] = [...await invoke('get_procedure_bundles')].sort((one, other) => one.id - other.id);
        await invoke('save_procedure_bundle_item', { input: { bundleId: first.id, itemType: 'V', code: '09511', name: 'Minimální kontakt', quantity: '1' } });
        await click(page, '#menu-administration');
        await go('#menu-bundles');
        await see('#procedure-bundles .area-main [role=option]');
        const openFirst = () => page.$$eval('#procedure-bundles .area-main [role=option]', (rows, name) => rows.find((row) => row.textContent.includes(name))
            .dispatchEvent(new MouseEvent('dblclick', { bubbles: true })), first.name);
        await openFirst();
        await see('#bundle-form #save-bundle');
        // The same field changed at another station: refused naming it, with what is stored now.
        await typeInto(page, '#bundle-form [name=name]', `${first.name} dospělých`);
        await invoke('save_procedure_bundle', { input: { id: first.id, name: `${first.name} pro řidiče`, defaultDiagnosis: first.defaultDiagnosis, sortOrder: first.sortOrder },
            read: { id: first.id, name: first.name, defaultDiagnosis: first.defaultDiagnosis, sortOrder: first.sortOrder } });
        await click(page, '#save-bundle');
        await see('#bundle-form .error[role=alert]');
        assert.match(await page.$eval('#bundle-form .error[role=alert]', (line) => line.textContent), /^Pole „Název souboru“ mezitím změnila jiná stanice/);
        await pictures('bundle-changed', '#bundle-form', '#save-bundle');

        // An item that another station removed: the item's form says so, the bundle keeps its buttons.
        await openFirst();
        await click(page, '#question-yes');
        await waitUntil('the added item is listed', async () =>
            (await page.$$eval('#bundle-items [role=option]', (rows) => rows.map((row) => row.textContent))).some((text) => text.includes('09511')));
        await page.$$eval('#bundle-items [role=option]', (rows) => rows.find((row) => row.textContent.includes('09511'))
            .dispatchEvent(new MouseEvent('dblclick', { bubbles: true })));
        await see('#bundle-item-form [name=quantity]');
        await typeInto(page, '#bundle-item-form [name=quantity]', '2');
        const added = (await invoke('get_procedure_bundles')).find((one) => one.id === first.id).items.find((one) => one.code === '09511');
        await invoke('delete_procedure_bundle_item', { itemId: added.id, read: added });
        await click(page, '#save-bundle-item');
        await see('#bundle-item-form .error[role=alert]');
        assert.match(await page.$eval('#bundle-item-form .error[role=alert]', (line) => line.textContent), /^Záznam mezitím smazala jiná stanice; nic se neuložilo/);
        await pictures('bundle-item-gone', '#bundle-item-form', '#bundle-item-form [data-leaves]');
        assert.deepEqual((await page.evaluate(actionsLeft, '#bundle-form')).filter((name) => ['Uložit soubor', 'Smazat soubor…'].includes(name)),
            ['Uložit soubor', 'Smazat soubor…']);
        // Opened again from the list, the bundle starts clean.
        await openFirst();
        await click(page, '#question-yes');
        await waitUntil('the item\'s form is gone', async () => !(await page.$('#bundle-item-form')));
        assert.deepEqual((await page.evaluate(actionsLeft, '#bundle-form')).filter((name) => ['Uložit soubor', 'Smazat soubor…', 'Přidat položku'].includes(name)),
            ['Uložit soubor', 'Smazat soubor…', 'Přidat položku']);
        await picture(page, `deleted-elsewhere-bundle-opened-again-${sizes[0][0]}`);
    });

    for (const each of cases) {
        it(`refuses the save of a ${each.name}, keeps what was typed and reads its list again without it`, async () => {
            await page.setViewport({ width: sizes[0][0], height: sizes[0][1] });
            const made = await each.open();
            await see(`${each.form} ${each.field}`);
            await typeInto(page, `${each.form} ${each.field}`, each.typed);
            await each.remove(made);
            await click(page, each.button);
            // An invoice without batches is saved only once the person says so.
            if (each.confirmed) await click(page, '#question-yes');
            await see(`${each.form} .error[role=alert]`);
            const refusal = await page.$eval(`${each.form} .error[role=alert]`, (line) => line.textContent);
            const listRead = each.said ? ` ${each.said} je načten znovu.` : '';
            assert.equal(refusal, `Záznam mezitím smazala jiná stanice; nic se neuložilo.${listRead}`);
            assert.equal(await valueOf(page, `${each.form} ${each.field}`), each.typed);
            const listed = each.listed ?? ((text) => text.includes(each.row));
            if (each.list) {
                await waitUntil(`the ${each.name} leaves its list`, async () => {
                    const lists = await page.$$eval(each.list, (found) => found.map((one) => one.textContent ?? '').join('\n'));
                    return !listed(lists);
                });
            }
            if (each.gone) await waitUntil(`the ${each.name} leaves its detail`, async () => !(await page.$(each.gone)));
            assert.equal(await each.stored(made), 0, 'the deleted record came back');
            for (const [width, height] of sizes) {
                await page.setViewport({ width, height });
                await pageTimersRun(page);
                assert.ok(await page.evaluate(refusalInView, each.form), `${each.name} at ${width} × ${height}: the refusal is out of view`);
                await picture(page, `deleted-elsewhere-${each.name}-${width}`);
            }
            // A record gone is offered neither a save nor a delete any more.
            assert.deepEqual(await page.evaluate(actionsLeft, each.form), [], `${each.name}: actions still offered on a record gone`);
            if (each.kept) assert.ok(await each.kept(), `${each.name}: the refusal took another record`);
            if (each.after) await each.after();
            // Deleting one that another station deleted first says that it was gone already, and then offers nothing.
            if (!each.deletesAgain) return;
            await page.setViewport({ width: sizes[0][0], height: sizes[0][1] });
            // Its screen opened anew, from elsewhere.
            await go('#menu-patients');
            const again = await each.open();
            await see(`${each.form} ${each.field}`);
            await each.remove(again);
            await click(page, `${each.form} button.danger`);
            await click(page, '#question-yes');
            const said = `${each.form} .error[role=alert]`;
            const told = `Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.${listRead}`;
            await page.waitForFunction((selector, text) => document.querySelector(selector)?.textContent === text, {}, said, told)
                .catch(async () => assert.fail(`${each.name}: the delete said „${await page.$eval(said, (line) => line.textContent).catch(() => '')}“`));
            assert.deepEqual(await page.evaluate(actionsLeft, each.form), [], `${each.name}: actions still offered after the delete`);
            for (const [width, height] of sizes) {
                await page.setViewport({ width, height });
                await pageTimersRun(page);
                assert.ok(await page.evaluate(refusalInView, each.form), `${each.name} at ${width} × ${height}: the delete's refusal is out of view`);
                await picture(page, `deleted-elsewhere-${each.name}-delete-${width}`);
            }
        });
    }
});
