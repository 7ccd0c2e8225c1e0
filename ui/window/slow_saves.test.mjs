// Saves whose answers come late, as on a slow office network, in the real window on the two screen sizes of a practice:
// another record opened while a save is on its way keeps its own form and what was typed in it, and a form that closes
// once saved stays open over what was typed since the press. The page's answers are held back until the test lets
// them go.
import assert from 'node:assert/strict';
import { click, describe, installAndLogIn, it, leave, pageTimersRun, picture, seen, typeInto, useDesktop, valueOf, waitUntil } from './harness.mjs';

const rootPassword = 'Koren-serveru-1';
const adminPassword = 'Tajne-heslo-1';
const sizes = [[1016, 604], [1440, 880]];
const today = () => new Date().toISOString().slice(0, 10);

/// Holds back in the page every answer to a command that `window.holding` matches, until `window.letGo()`: the
/// program's channel is wrapped where the page sends and hears.
function holdAnswers() {
    const transport = qt.webChannelTransport;
    const send = transport.send.bind(transport);
    const hear = transport.onmessage;
    const ids = new Set();
    const held = [];
    window.holding = null;
    window.heldCount = () => held.length + ids.size;
    window.letGo = () => {
        window.holding = null;
        // An answer that has not come yet is heard as it comes.
        ids.clear();
        for (const message of held.splice(0)) hear.call(transport, message);
    };
    transport.send = (data) => {
        const message = JSON.parse(data);
        const [id, command] = message.args ?? [];
        if (window.holding && typeof command === 'string' && window.holding.test(command)) ids.add(id);
        send(data);
    };
    transport.onmessage = (message) => {
        const data = typeof message.data === 'string' ? JSON.parse(message.data) : message.data;
        const id = data.args?.[0];
        if (ids.has(id)) {
            held.push(message);
            // Its last part, the answer itself, ends what is held for it.
            if (typeof data.args?.[1] === 'boolean') ids.delete(id);
            return;
        }
        hear.call(transport, message);
    };
}

describe('saves answered late', () => {
    const at = useDesktop();
    let page;
    let patientId;
    const see = (selector, timeout) => seen(page, selector, { timeout, unseen: 'slow-saves-unseen' });
    const invoke = (command, args) => page.evaluate((name, values) => talvoran.invoke(name, values), command, args);
    const hold = (pattern) => page.evaluate((source) => { window.holding = new RegExp(source); }, pattern);
    const held = () => page.evaluate(() => window.heldCount());
    const letGo = () => page.evaluate(() => window.letGo());
    const pictures = async (name) => {
        for (const [width, height] of sizes) {
            await page.setViewport({ width, height });
            await pageTimersRun(page);
            await picture(page, `slow-saves-${name}-${width}`);
        }
        await page.setViewport({ width: sizes[0][0], height: sizes[0][1] });
    };
    async function openCard(tab) {
        await leave(page, '#menu-patients');
        await see('[data-patient]');
        await click(page, '[data-patient]');
        await click(page, '#open-patient');
        await see(`#tab-${tab}`);
        await click(page, `#tab-${tab}`);
    }

    it('installs the server and logs in', async () => {
        ({ page, prepared: patientId } = await installAndLogIn(at, { rootPassword, adminPassword,
            prepare: async () => (await talvoran.invoke('create_patient', { input: { lastName: 'Pomalá', firstName: 'Síť',
                birthNumber: '855101/0006', sex: 'Ž', insuranceCode: '111', phone: '', email: '', allergies: '' } })).id }));
        await page.evaluate(holdAnswers);
        await page.setViewport({ width: sizes[0][0], height: sizes[0][1] });
    });

    it('keeps the other receipt opened while a receipt\'s save is on its way, and what was typed into it', async () => {
        for (const purpose of ['Potvrzení', 'Výpis'])
            await invoke('save_patient_cash_receipt', { input: { patientId, workplaceId: 1, issueDate: today(), items: [{ purpose, amount: 100 }],
                paymentMethod: 'Hotově', receivedByName: 'Správce systému', receivedByUsername: 'talvoran' } });
        await openCard('cash');
        await see('#receipt-list [role=option]');
        const open = async (purpose) => {
            await page.$$eval('#receipt-list [role=option]', (rows, text) => rows.find((row) => row.textContent.includes(text)).click(), purpose);
            await click(page, '#edit-receipt');
        };
        await open('Potvrzení');
        await see('#receipt-form');
        await typeInto(page, '[name=amount-0]', '120');
        await hold('^save_patient_cash_receipt$');
        await click(page, '#save-receipt');
        await waitUntil('the save is on its way', async () => (await held()) > 0);
        assert.equal(await page.$eval('#receipt-form', (form) => form.getAttribute('aria-busy')), 'true');
        assert.ok(await page.$eval('[name=amount-0]', (field) => field.readOnly), 'the receipt takes typing while it is issued');
        await pictures('receipt-on-its-way');

        await open('Výpis');
        await click(page, '#question-yes');
        await page.waitForFunction(() => document.querySelector('#receipt-panel')?.getAttribute('aria-label')?.startsWith('Upravit doklad')
            && document.querySelector('[name=purpose-0]')?.value === 'Výpis');
        await typeInto(page, '[name=amount-0]', '250');
        await letGo();
        await waitUntil('the first receipt is stored', async () =>
            (await invoke('get_patient_cash_receipts', { patientId })).receipts.some((row) => row.totalAmount === 120));
        await pageTimersRun(page);
        assert.equal(await valueOf(page, '[name=purpose-0]'), 'Výpis');
        assert.equal(await valueOf(page, '[name=amount-0]'), '250');
        assert.equal(await page.$('.print-screen'), null, 'the stored receipt was printed over the other one');
        await pictures('receipt-other-kept');
        await click(page, '#receipt-panel [data-leaves]');
        await click(page, '#question-yes');
    });

    it('keeps a new visit\'s form open over the blood pressure typed while its save was on its way, and stores it with the next save', async () => {
        await openCard('visits');
        await click(page, '#new-visit');
        await see('#visit-form');
        await typeInto(page, '#visit-form [name=primaryDiagnosis]', 'I10');
        await typeInto(page, '#visit-form [name=dekurz]', 'Kontrola tlaku.');
        await hold('^create_patient_visit$');
        await click(page, '#save-visit');
        await waitUntil('the save is on its way', async () => (await held()) > 0);
        // Its care lines take nothing meanwhile, as a line added then would be stored again by the next save.
        assert.ok(await page.$eval('#visit-care', (lines) => lines.classList.contains('locked')), 'the care lines take typing while the visit is saved');
        assert.ok(await page.$eval('#procedure-search', (search) => search.readOnly), 'a procedure can be sought while the visit is saved');
        await typeInto(page, '#visit-form [name=bloodPressure]', '150/90');
        await pictures('visit-on-its-way');
        await letGo();
        const stored = async () => (await invoke('get_patient_clinical_card', { patientId })).visits.filter((one) => one.dekurz === 'Kontrola tlaku.');
        await waitUntil('the visit is stored', async () => (await stored()).length === 1);
        await pageTimersRun(page);
        assert.ok(await page.$('#visit-form'), 'the form closed over the blood pressure typed while it saved');
        assert.equal(await valueOf(page, '#visit-form [name=bloodPressure]'), '150/90');
        await pictures('visit-kept-open');
        await click(page, '#save-visit');
        await page.waitForFunction(() => !document.querySelector('#visit-form'));
        const visits = await stored();
        assert.deepEqual(visits.map((one) => one.bloodPressure), ['150/90']);
    });

    it('keeps the other diary entry opened while an entry\'s save is on its way, its subject and time as stored and its typed description', async () => {
        for (const [time, summary] of [['08:30', 'Kontrola tlaku'], ['13:00', 'Odběr krve']])
            await invoke('save_calendar_event', { input: { dateStart: today(), timeStart: time, summary } });
        await leave(page, '#menu-calendar');
        await see('#calendar .event-open');
        const open = (summary) => page.$$eval('#calendar .event-open', (buttons, text) => buttons.find((button) => button.textContent.includes(text)).click(), summary);
        await open('Kontrola tlaku');
        await see('#calendar-form');
        await typeInto(page, '#calendar-form [name=summary]', 'Kontrola tlaku a EKG');
        await hold('^save_calendar_event$');
        await click(page, '#save-calendar-event');
        await waitUntil('the save is on its way', async () => (await held()) > 0);
        await open('Odběr krve');
        await click(page, '#question-yes');
        await page.waitForFunction(() => document.querySelector('#calendar-form [name=summary]')?.value === 'Odběr krve');
        await typeInto(page, '#calendar-form [name=description]', 'Nalačno.');
        await pictures('diary-on-its-way');
        await letGo();
        await waitUntil('the first entry is stored', async () =>
            (await invoke('get_calendar_events', { fromDate: null, toDate: null })).some((one) => one.summary === 'Kontrola tlaku a EKG'));
        await pageTimersRun(page);
        assert.equal(await valueOf(page, '#calendar-form [name=summary]'), 'Odběr krve');
        assert.equal(await valueOf(page, '#calendar-form [name=timeStart]'), '13:00');
        assert.equal(await valueOf(page, '#calendar-form [name=description]'), 'Nalačno.');
        await pictures('diary-other-kept');
        await page.keyboard.press('Escape');
        await click(page, '#question-yes');
    });

    it('keeps the other referring doctor opened while a doctor\'s save is on its way, and the e-mail typed into it', async () => {
        for (const [label, name] of [['Novák', 'MUDr. Petr Novák'], ['Svoboda', 'MUDr. Eva Svobodová']])
            await invoke('save_referring_doctor', { item: { id: 0, label, name, icz: '12345678', specialty: '001', street: '', zip: '', city: 'Brno',
                phone: '', mobile: '', email: '', notes: '' } });
        await click(page, '#menu-administration');
        await leave(page, '#menu-catalogues');
        await click(page, '#catalogue-doctors');
        await see('#referring-doctors-list [role=option]');
        const open = (name) => page.$$eval('#referring-doctors-list [role=option]', (rows, text) => rows.find((row) => row.textContent.includes(text))
            .dispatchEvent(new MouseEvent('dblclick', { bubbles: true })), name);
        await open('Petr Novák');
        await see('#referring-doctors-form');
        await typeInto(page, '#referring-doctors-form [name=city]', 'Praha');
        await hold('^save_referring_doctor$');
        await click(page, '#save-referring-doctors');
        await waitUntil('the save is on its way', async () => (await held()) > 0);
        await open('Eva Svobodová');
        await click(page, '#question-yes');
        await page.waitForFunction(() => document.querySelector('#referring-doctors-form [name=name]')?.value === 'MUDr. Eva Svobodová');
        await typeInto(page, '#referring-doctors-form [name=email]', 'svobodova@ordinace.cz');
        await letGo();
        await waitUntil('the first doctor is stored', async () => (await invoke('get_referring_doctors')).some((one) => one.city === 'Praha'));
        await pageTimersRun(page);
        assert.equal(await valueOf(page, '#referring-doctors-form [name=name]'), 'MUDr. Eva Svobodová');
        assert.equal(await valueOf(page, '#referring-doctors-form [name=email]'), 'svobodova@ordinace.cz');
        await pictures('doctor-other-kept');
        await page.keyboard.press('Escape');
        await click(page, '#question-yes');
    });

    it('keeps a contact\'s form open over the e-mail typed while its save was on its way, and stores it with the next save', async () => {
        await invoke('save_patient_contact', { input: { id: null, patientId, lastName: 'Pomalý', firstName: 'Jan', relationship: 'manžel', street: '',
            city: 'Brno', zip: '', phone: '777000111', email: '', status: '' } });
        await openCard('contacts');
        await page.waitForFunction(() => [...document.querySelectorAll('[aria-label=Kontakty] [role=option]')].some((row) => row.textContent.includes('Pomalý')));
        await page.$$eval('[aria-label=Kontakty] [role=option]', (rows) => rows.find((row) => row.textContent.includes('Pomalý'))
            .dispatchEvent(new MouseEvent('dblclick', { bubbles: true })));
        await see('#contact-form');
        await typeInto(page, '#contact-form [name=city]', 'Praha');
        await hold('^save_patient_contact$');
        await click(page, '#save-contact');
        await waitUntil('the save is on its way', async () => (await held()) > 0);
        await typeInto(page, '#contact-form [name=email]', 'jan@pomaly.cz');
        await pictures('contact-on-its-way');
        await letGo();
        await waitUntil('the city is stored', async () =>
            (await invoke('get_patient_clinical_card', { patientId })).contacts.some((row) => row.city === 'Praha'));
        await pageTimersRun(page);
        assert.ok(await page.$('#contact-form'), 'the form closed over what was typed while it saved');
        assert.equal(await valueOf(page, '#contact-form [name=email]'), 'jan@pomaly.cz');
        assert.equal(await valueOf(page, '#contact-form [name=city]'), 'Praha');
        await pictures('contact-kept-open');
        // Leaving asks first.
        await page.keyboard.press('Escape');
        await see('#question-yes');
        await click(page, '#question-no');
        await click(page, '#save-contact');
        await page.waitForFunction(() => !document.querySelector('#contact-form'));
        const stored = (await invoke('get_patient_clinical_card', { patientId })).contacts.find((row) => row.lastName === 'Pomalý');
        assert.deepEqual([stored.city, stored.email], ['Praha', 'jan@pomaly.cz']);
    });

    it('keeps an insurer\'s web typed while the save of its name was on its way: unsaved, asked before leaving, and stored by the next save', async () => {
        await leave(page, '#menu-insurers');
        await see('#insurer-list [data-key="111"]');
        await click(page, '#insurer-list [data-key="111"]');
        await see('#insurer-form');
        const name = await valueOf(page, '#insurer-form [name=name]');
        await typeInto(page, '#insurer-form [name=name]', `${name} ČR`);
        await hold('^save_insurance_company$');
        await click(page, '#save-insurer');
        await waitUntil('the save is on its way', async () => (await held()) > 0);
        await typeInto(page, '#insurer-form [name=web]', 'www.vzp.cz');
        await pictures('insurer-on-its-way');
        await letGo();
        const stored = async () => (await invoke('get_insurance_companies')).find((row) => row.code === '111');
        await waitUntil('the name is stored', async () => (await stored()).name === `${name} ČR`);
        await pageTimersRun(page);
        assert.equal(await valueOf(page, '#insurer-form [name=web]'), 'www.vzp.cz');
        assert.equal((await stored()).web, '');
        await pictures('insurer-kept-open');
        await page.keyboard.press('Escape');
        await see('#question-yes');
        await click(page, '#question-no');
        // Once the list beside is read again after the first save.
        await see('#save-insurer:not(:disabled)');
        await click(page, '#save-insurer');
        await waitUntil('the web is stored', async () => (await stored()).web === 'www.vzp.cz');
    });

    it('asks before another patient or the diary is chosen over a note typed in the patient list', async () => {
        await invoke('create_patient', { input: { lastName: 'Druhá', firstName: 'Síť', birthNumber: '855102/0005', sex: 'Ž', insuranceCode: '111',
            phone: '', email: '', allergies: '' } });
        await leave(page, '#menu-patients');
        await see('[data-patient]');
        await page.$$eval('[data-patient]', (rows) => rows.find((row) => row.textContent.includes('Pomalá')).click());
        await click(page, '#edit-list-note');
        await typeInto(page, '#list-note', 'volat po 14h');
        await page.$$eval('[data-patient]', (rows) => rows.find((row) => row.textContent.includes('Druhá')).click());
        await see('#question-no');
        await pictures('list-note-asked');
        await click(page, '#question-no');
        assert.equal(await valueOf(page, '#list-note'), 'volat po 14h');
        assert.ok((await page.$eval('[data-patient][aria-selected=true]', (row) => row.textContent)).includes('Pomalá'));
        await click(page, '#menu-calendar');
        await see('#question-no');
        await click(page, '#question-no');
        assert.equal(await valueOf(page, '#list-note'), 'volat po 14h');
        await click(page, '#save-list-note');
        await page.waitForFunction(() => !document.querySelector('#list-note'));
    });
});
