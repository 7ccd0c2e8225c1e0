// Where a form's refusal stands, in the real window on the two screen sizes of a practice: beside or above what it
// refers to and in view, never over a field or a button. The vaccination's and the visit's forms are long enough to
// scroll beside the patient's list.
import assert from 'node:assert/strict';
import {
    answerIfAsked, click, describe, installAndLogIn, it, pageTimersRun, picture, seen, shown, textOf, typeInto, useDesktop, valueOf,
} from './harness.mjs';

const rootPassword = 'Koren-serveru-1';
const adminPassword = 'Tajne-heslo-1';
const sizes = [[1016, 604], [1440, 880]];

/// What of the form a refusal box lies over: every field and button drawn in the form's visible part that shares a
/// point with a refusal; whether every refusal is itself in view, and whether the first refused field is, with the
/// focus.
function coverage(formSelector) {
    const form = document.querySelector(formSelector);
    let box = form.parentElement;
    while (box && !/(auto|scroll)/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
    const area = (box ?? document.documentElement).getBoundingClientRect();
    const visible = (rect) => rect.width > 0 && rect.height > 0 && rect.bottom > area.top + 1 && rect.top < area.bottom - 1;
    const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const refusals = [...form.querySelectorAll('.error[role=alert]')].map((element) => element.getBoundingClientRect());
    const covered = [];
    for (const control of form.querySelectorAll('input, textarea, select, button')) {
        // A closed box's fields keep a place in the layout that nothing draws.
        if (control.closest('details:not([open])')) continue;
        const rect = control.getBoundingClientRect();
        if (visible(rect) && refusals.some((refusal) => overlap(rect, refusal)))
            covered.push(control.name || control.id || control.textContent.trim());
    }
    const within = (rect) => rect.top >= area.top - 1 && rect.bottom <= area.bottom + 1;
    const inView = refusals.length > 0 && refusals.every(within);
    const field = form.querySelector('[aria-invalid="true"]');
    const fieldWithin = !!field && within(field.getBoundingClientRect());
    const fieldInView = fieldWithin && document.activeElement === field;
    // Where the field and its refusal do not fit together, the refusal and the button stay in view, and the focus stays
    // where the person left it, or comes to the button where the save took it away.
    const focusedAsItFits = fieldWithin ? document.activeElement === field
        : [field, form.querySelector('button[type="submit"]')].includes(document.activeElement);
    return { covered, inView, fieldInView, focusedAsItFits };
}

/// Whether the form's refusal beside its button, and its first marked field with what is said under it, lie whole in
/// view and above the sticky button bar; and where the focus is.
function aboveBar(formSelector) {
    const form = document.querySelector(formSelector);
    let box = form.parentElement;
    while (box && !/(auto|scroll)/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
    const area = box.getBoundingClientRect();
    const bar = form.querySelector(':scope > .actions').getBoundingClientRect();
    const seen = (element) => {
        const rect = element?.getBoundingClientRect();
        return !!rect && rect.height > 0 && rect.top >= area.top - 1 && rect.bottom <= Math.min(area.bottom, bar.top) + 1;
    };
    const field = form.querySelector('[aria-invalid="true"]');
    const said = field && document.getElementById(field.getAttribute('aria-describedby') ?? '');
    return {
        refusal: seen(form.querySelector('.error[role=alert]')),
        field: seen(field) && seen(said),
        focused: document.activeElement === field ? 'field' : document.activeElement?.type === 'submit' ? 'button' : document.activeElement?.tagName,
    };
}

describe("a form's refusal", () => {
    const at = useDesktop();
    let page;
    let patientId;


    const see = (selector, timeout) => seen(page, selector, { timeout });

    /// A question that comes after an answer of the program comes whenever it comes: it is answered, and then what was
    /// waited for is there.
    const answeredOr = async (selector) => {
        await page.waitForFunction((shown) => !!document.getElementById('question-yes') || !!document.querySelector(shown),
            {}, selector);
        if (await page.$('#question-yes')) await click(page, '#question-yes');
    };

    /// At each size: the press refused, over nothing, and its picture. A refusal of a field brings that field into view
    /// with the focus; any other comes into view itself, and one over another workstation's change with the focus on
    /// its field where the field fits beside it, else on the button.
    async function refusedAtEachSize(formSelector, press, name, { ofField = false, changedElsewhere = false } = {}) {
        for (const [width, height] of sizes) {
            await page.setViewport({ width, height });
            // From the top of the form, where a person starts, so that the refusal comes below what is in view.
            await page.$eval(formSelector, (form) => form.scrollIntoView({ block: 'start' }));
            await page.$$eval(`${formSelector} .error[role=alert]`, (old) => old.forEach((line) => line.remove()));
            await press();
            await page.waitForFunction((selector) => !!document.querySelector(`${selector} .error[role=alert]`), {}, formSelector);
            // The form brings the refusal into view in a timer that it sets as it draws the refusal.
            await pageTimersRun(page);
            const { covered, inView, fieldInView, focusedAsItFits } = await page.evaluate(coverage, formSelector);
            await picture(page, `${name}-${width}`);
            assert.deepEqual(covered, [], `${name} at ${width} × ${height}: the refusal lies over these`);
            if (ofField) assert.ok(fieldInView, `${name} at ${width} × ${height}: the refused field is out of view or unfocused`);
            else assert.ok(inView, `${name} at ${width} × ${height}: the refusal is out of view`);
            if (changedElsewhere) {
                assert.ok(focusedAsItFits, `${name} at ${width} × ${height}: the focus is neither on the field in view nor on the button`);
            }
        }
    }

    it('installs the server and opens a patient', async () => {
        ({ page, prepared: patientId } = await installAndLogIn(at, { rootPassword, adminPassword, prepare: async () => {
            const patient = await talvoran.invoke('create_patient', { input: { lastName: 'Nováková', firstName: 'Jana',
                birthNumber: '855101/0006', sex: 'Ž', insuranceCode: '111', phone: '', email: '', allergies: '' } });
            await talvoran.invoke('create_patient_visit', { input: { patientId: patient.id, date: '2026-01-05', procedures: [{ code: '09543' }] } });
            await talvoran.invoke('save_patient_procedure', { input: { patientId: patient.id, date: '2026-01-06', code: '09513', count: 1 } });
            return patient.id;
        } }));
        await click(page, '[data-patient]');
        await click(page, '#open-patient');
        await see('#tab-vaccinations');
    });

    it("of a vaccination's save and send lies over no field and no button", async () => {
        await click(page, '#tab-vaccinations');
        await see('#new-vaccination');
        await click(page, '#new-vaccination');
        await see('#vaccination-form');
        // A day that no calendar has is refused beside its field.
        await typeInto(page, '#vaccination-form [name=date]', '31.2.2026');
        await refusedAtEachSize('#vaccination-form', () => page.$eval('#save-vaccination', (button) => button.click()),
            'vaccination-save-refused', { ofField: true });
        // The register refuses a workstation without its certificate.
        await typeInto(page, '#vaccination-form [name=date]', '2.2.2026');
        await typeInto(page, '#vaccination-form [name=vaccineName]', 'Hexacima');
        await refusedAtEachSize('#vaccination-form', () => page.$eval('#send-vaccination', (button) => button.click()), 'vaccination-send-refused');
    });

    it("of a visit lies over no field and no button", async () => {
        await click(page, '#tab-visits');
        // The vaccination's unsaved change is left.
        await answerIfAsked(page);
        await see('#new-visit');
        await click(page, '#new-visit');
        await see('#visit-form');
        await typeInto(page, '#visit-form [name=finding]', 'Hrdlo zarudlé.');
        await typeInto(page, '#visit-form [name=date]', '31.2.2026');
        await refusedAtEachSize('#visit-form', () => page.$eval('#visit-form button[type=submit]', (button) => button.click()), 'visit-refused',
            { ofField: true });
    });

    it("of a visit's line that another workstation changed meanwhile stands beside the button, the line marked", async () => {
        await answerIfAsked(page);
        await click(page, '[data-edit]');
        await answerIfAsked(page);
        await see('#visit-form [aria-label="Počet výkonu 09543"]');
        await typeInto(page, '#visit-form [aria-label="Počet výkonu 09543"]', '3');
        let count = 3;
        // Before each press another workstation changes the same line's count, as read from the card.
        const otherSaves = () => page.evaluate(async (patient, to) => {
            const card = await talvoran.invoke('get_patient_clinical_card', { patientId: patient });
            const visit = card.visits[0];
            // The visit's own lines: the care outside it and other visits' stay where they are.
            const own = (lines) => lines.filter((line) => line.visitId === visit.id);
            const read = { ...visit, patientId: patient, procedures: own(card.procedures), zulpItems: own(card.zulpItems) };
            const input = { ...read, procedures: read.procedures.map((line) => ({ ...line, count: to })) };
            await talvoran.invoke('create_patient_visit', { input, read });
        }, patientId, ++count);
        await refusedAtEachSize('#visit-form', async () => {
            await otherSaves();
            await page.$eval('#save-visit', (button) => button.click());
            await answeredOr('#visit-form .error[role=alert]');
        }, 'visit-line-changed-elsewhere', { changedElsewhere: true });
        const shownText = await page.$eval('#visit-form', (form) => form.textContent);
        assert.match(shownText, /Pole „Počet výkonu 09543“ mezitím změnila jiná stanice: nyní obsahuje „5“/);
        assert.match(shownText, /Počet: Jiná stanice sem mezitím uložila „5“/);
        assert.equal(await page.$eval('#visit-form [aria-label="Počet výkonu 09543"]', (input) => input.value), '3');
    });

    it("of a visit's line refused here or deleted elsewhere stands above the button bar, the line marked in view", async () => {
        // An older visit with more care, whose last lines lie near the button bar, on the card opened anew; the form
        // left open with what was typed is left.
        const older = await page.evaluate(async (patient) => (await talvoran.invoke('create_patient_visit', { input: { patientId: patient,
            date: '2025-12-01', dekurz: 'Kontrola', procedures: [{ code: '01021' }, { code: '09511' }, { code: '09523' }],
            zulpItems: [{ groupCode: '1', code: '0012345', quantity: '2' }, { groupCode: '3', code: '0054321', quantity: '1.5' },
                { groupCode: '3', code: '0054329', quantity: '1' }] } })).id, patientId);
        await click(page, '#back-to-list');
        await answeredOr('[data-patient]');
        await click(page, '[data-patient]');
        await click(page, '#open-patient');
        await click(page, '#tab-visits');
        await click(page, `[data-edit="${older}"]`);
        await see('#visit-form [aria-label="Počet výkonu 09523"]');
        assert.equal(await page.$eval('#visit-form [aria-label="Množství materiálu 0054321"]', (input) => input.value), '1,5');
        // The workplace's policy may ask before the save; the refusal comes after its answer.
        const pressSave = async () => {
            await page.$eval('#save-visit', (button) => button.click());
            await answeredOr('#visit-form .error[role=alert]');
        };
        /// At each size from the top of the form: the press refused over nothing, and what `check` asks of the refusal
        /// and the marked line.
        const refusedAt = async (press, name, check) => {
            for (const [width, height] of sizes) {
                await page.setViewport({ width, height });
                await page.$eval('#visit-form', (form) => form.scrollIntoView({ block: 'start' }));
                await page.$$eval('#visit-form .error[role=alert]', (old) => old.forEach((line) => line.remove()));
                await press();
                await page.waitForFunction(() => !!document.querySelector('#visit-form .error[role=alert]'));
                await pageTimersRun(page);
                await picture(page, `${name}-${width}`);
                const { covered } = await page.evaluate(coverage, '#visit-form');
                assert.deepEqual(covered, [], `${name} at ${width} × ${height}: the refusal lies over these`);
                check(await page.evaluate(aboveBar, '#visit-form'), `${name} at ${width} × ${height}`);
            }
        };

        // A count that the program does not take: the line's field is marked, and comes into view above the bar with
        // what is said under it and the focus.
        await typeInto(page, '#visit-form [aria-label="Počet výkonu 09523"]', '12');
        await refusedAt(pressSave, 'visit-line-refused', (seen, at) => {
            assert.ok(seen.field, `${at}: the line or what is said under it lies out of view or under the button bar`);
            assert.equal(seen.focused, 'field', `${at}: the focus is not on the refused field`);
        });
        assert.match(await textOf(page, '#visit-form'), /Počet: celé číslo 1 až 9\..*Počet výkonu 09523 musí být celé číslo 1 až 9\./);
        await typeInto(page, '#visit-form [aria-label="Počet výkonu 09523"]', '1');

        // A material line that the person changed and another workstation deleted, another one at each size: the
        // refusal stands beside the button, with the line in view where both fit, else the focus on the button.
        const lines = ['0054321', '0054329'];
        await refusedAt(async () => {
            const code = lines.shift();
            await typeInto(page, `#visit-form [aria-label="Množství materiálu ${code}"]`, '3');
            await page.evaluate(async (patient, deleted) => {
                const card = await talvoran.invoke('get_patient_clinical_card', { patientId: patient });
                await talvoran.invoke('delete_patient_zulp', { zulpId: card.zulpItems.find((line) => line.code === deleted).id });
            }, patientId, code);
            await page.$eval('#visit-form', (form) => form.scrollIntoView({ block: 'start' }));
            await pressSave();
        }, 'visit-line-deleted-elsewhere', (seen, at) => {
            assert.ok(seen.refusal, `${at}: the refusal lies under the button bar or out of view`);
            assert.ok(seen.field ? seen.focused === 'field' : seen.focused === 'button', `${at}: the focus is ${seen.focused}`);
        });
        assert.match(await textOf(page, '#visit-form .error[role=alert]'), /^Materiál 0054329: jiná stanice jej mezitím smazala\./);
        assert.match(await textOf(page, '#visit-form'), /Jiná stanice tento materiál mezitím smazala/);
    });

    it("of a procedure outside a visit that another workstation changed meanwhile marks the field beside the button", async () => {
        await click(page, '#tab-care');
        await answerIfAsked(page);
        await see('#outside-procedures [role=option]');
        await page.$eval('#outside-procedures [role=option]', (row) => row.dispatchEvent(new MouseEvent('dblclick', { bubbles: true })));
        await see('#procedure-form [name=count]');
        await typeInto(page, '#procedure-form [name=count]', '3');
        let count = 3;
        const otherSaves = () => page.evaluate(async (patient, to) => {
            const card = await talvoran.invoke('get_patient_clinical_card', { patientId: patient });
            const read = { ...card.procedures.find((line) => line.code === '09513'), patientId: patient, visitId: null };
            await talvoran.invoke('save_patient_procedure', { input: { ...read, count: to }, read });
        }, patientId, ++count);
        await refusedAtEachSize('#procedure-form', async () => {
            await otherSaves();
            await page.$eval('#save-procedure', (button) => button.click());
        }, 'procedure-changed-elsewhere', { changedElsewhere: true });
        const shownText = await page.$eval('#procedure-form', (form) => form.textContent);
        assert.match(shownText, /Pole „Počet“ mezitím změnila jiná stanice: nyní obsahuje „5“/);
        assert.match(shownText, /Jiná stanice sem mezitím uložila „5“/);
        assert.equal(await page.$eval('#procedure-form [name=count]', (input) => input.value), '3');
    });

    it("of a receipt that another workstation changed meanwhile marks the field, with what is stored, and keeps what was typed", async () => {
        const patientId = await page.evaluate(async () => (await talvoran.invoke('get_patients')).find((row) => row.lastName === 'Nováková').id);
        await page.evaluate((id) => talvoran.invoke('save_patient_cash_receipt', { input: { patientId: id, issueDate: '2026-01-05', issueTime: '10:20',
            items: [{ purpose: 'Výpis ze zdravotní dokumentace', amount: 300 }] } }), patientId);
        await click(page, '#tab-cash');
        await answerIfAsked(page);
        await see('#receipt-list [role=option]');
        await click(page, '#receipt-list [role=option]');
        await click(page, '#edit-receipt');
        await see('#receipt-form');
        await page.select('#receipt-payment', 'QR platba');
        // Another workstation sets the payment method first, each time to another one.
        const others = ['Platební kartou', 'Hotově'];
        const changeElsewhere = () => page.evaluate(async (id, method) => {
            const read = (await talvoran.invoke('get_patient_cash_receipts', { patientId: id })).receipts[0];
            await talvoran.invoke('save_patient_cash_receipt', { input: { ...read, patientId: id, paymentMethod: method }, read: { ...read, patientId: id } });
        }, patientId, others.shift());
        await refusedAtEachSize('#receipt-form', async () => {
            await changeElsewhere();
            await page.$eval('#save-receipt', (button) => button.click());
        }, 'receipt-changed-elsewhere', { changedElsewhere: true });
        const { refusal, mark, typed } = await page.evaluate(() => ({
            refusal: document.querySelector('#receipt-form .error[role=alert]')?.textContent ?? '',
            mark: document.querySelector('#receipt-payment')?.parentElement?.querySelector('.field-error')?.textContent ?? '',
            typed: document.querySelector('#receipt-payment')?.value,
        }));
        assert.match(refusal, /^Pole „Způsob úhrady“ mezitím změnila jiná stanice: nyní obsahuje „Hotově“\./);
        assert.equal(mark, 'Jiná stanice sem mezitím uložila „Hotově“.');
        assert.equal(typed, 'QR platba');
    });

    it("of a billing document whose line or header another workstation changed or whose line it deleted names the line and marks the list", async () => {
        // A visit of today with its procedure, which the batch of this month collects.
        const batch = await page.evaluate(async (patient) => {
            const now = new Date();
            await talvoran.invoke('create_patient_visit', { input: { patientId: patient, date: now.toISOString().slice(0, 10), primaryDiagnosis: 'I10',
                procedures: [{ code: '09543', count: 1 }] } });
            return talvoran.invoke('create_billing_batch', { input: { insuranceCode: '111', batchType: '98', batchCharacter: 'P',
                year: now.getFullYear(), month: now.getMonth() + 1, pointValue: '', icz: '', branchCode: '', collectUnbilledProcedures: true, notes: '' } });
        }, patientId);
        await click(page, '#menu-billing');
        await answerIfAsked(page);
        await see('#batch-list [role=option]');
        await click(page, '#batch-list [role=option]');
        await page.keyboard.press('Enter');
        await see('#batch-documents [role=option]');
        await click(page, '#batch-documents [role=option]');
        await click(page, '#edit-document');
        await see('#document-form [name="procedures.0.count"]');
        // Another workstation saves the document as read from the batch's detail, with its first line or header changed.
        const saveElsewhere = (change) => page.evaluate(async (batchId, how) => {
            const document = (await talvoran.invoke('get_billing_batch_detail', { batchId })).documents[0];
            const read = { ...document, documentId: document.id };
            const input = { ...read, ...how.header, procedures: how.removeLine ? read.procedures.slice(1)
                : read.procedures.map((line, index) => (index === 0 ? { ...line, ...how.line } : line)) };
            await talvoran.invoke('update_billing_document', { input, read });
        }, batch.id, change);
        const refusal = () => page.$eval('#document-form .error[role=alert]', (line) => line.textContent);
        const code = await page.$eval('#document-form [name="procedures.0.code"]', (input) => input.value);

        await typeInto(page, '#document-form [name="procedures.0.count"]', '3');
        let count = 3;
        await refusedAtEachSize('#document-form', async () => {
            await saveElsewhere({ line: { count: ++count } });
            await page.$eval('#save-document', (button) => button.click());
        }, 'billing-line-changed-elsewhere');
        assert.match(await refusal(), new RegExp(`^Pole „Počet výkonu ${code}“ mezitím změnila jiná stanice: nyní obsahuje „5“\\.`));

        // The line deleted elsewhere is refused once: saved again, it is added as a new line.
        await page.$$eval('#document-form .error[role=alert]', (old) => old.forEach((line) => line.remove()));
        await saveElsewhere({ removeLine: true });
        await page.$eval('#save-document', (button) => button.click());
        await see('#document-form .error[role=alert]');
        assert.match(await refusal(), new RegExp(`^Řádek výkonu ${code} mezitím změnila jiná stanice: smazala jej\\.`));
        for (const [width, height] of sizes) {
            await page.setViewport({ width, height });
            await pageTimersRun(page);
            const { covered, inView } = await page.evaluate(coverage, '#document-form');
            await picture(page, `billing-line-deleted-elsewhere-${width}`);
            assert.deepEqual(covered, [], `the refusal at ${width} × ${height} lies over these`);
            assert.ok(inView, `the refusal at ${width} × ${height} is out of view`);
        }
        assert.equal(await page.$eval('#document-form [name="procedures.0.count"]', (input) => input.value), '3');

        await typeInto(page, '#document-form [name="header.variableSymbol"]', '4711');
        const symbols = ['812', '813'];
        await refusedAtEachSize('#document-form', async () => {
            await saveElsewhere({ header: { variableSymbol: symbols.shift() } });
            await page.$eval('#save-document', (button) => button.click());
        }, 'billing-header-changed-elsewhere', { changedElsewhere: true });
        assert.match(await refusal(), /^Pole „Variabilní symbol“ mezitím změnila jiná stanice: nyní obsahuje „813“\./);
        assert.equal(await valueOf(page, '#document-form [name="header.variableSymbol"]'), '4711');
    });
});
