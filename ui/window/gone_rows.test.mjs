// A row chosen under a list that another workstation deletes meanwhile, in the real window on the two screen sizes of
// a practice: the press on it is refused in Czech, the list is read again without it, the refusal stays in view above
// the place of the button pressed with the focus on the way back, and no toolbar offers anything more on the row.
import assert from 'node:assert/strict';
import { click, describe, installAndLogIn, it, leave, pageTimersRun, picture, seen, useDesktop, waitUntil } from './harness.mjs';

const rootPassword = 'Koren-serveru-1';
const adminPassword = 'Tajne-heslo-1';
const sizes = [[1016, 604], [1440, 880]];
const today = () => new Date().toISOString().slice(0, 10);

/// Whether the refusal lies whole in view, inside the box that scrolls it, and above the element below it.
function inViewAbove(refusalSelector, belowSelector) {
    const refusal = document.querySelector(refusalSelector);
    if (!refusal) return false;
    let box = refusal.parentElement;
    while (box && !/(auto|scroll)/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
    const area = (box ?? document.documentElement).getBoundingClientRect();
    const rect = refusal.getBoundingClientRect();
    const below = belowSelector ? document.querySelector(belowSelector) : null;
    return rect.height > 0 && rect.top >= Math.max(area.top, 0) - 1 && rect.bottom <= Math.min(area.bottom, innerHeight) + 1
        && (!below?.getClientRects().length || rect.bottom <= below.getBoundingClientRect().top + 1);
}

/// The buttons inside the element that a person can still press, by their names, the way out aside.
function offeredIn(selector) {
    const place = document.querySelector(selector);
    return place ? [...place.querySelectorAll('button:not([data-leaves]):not(.head-cell):not([role=tab])')]
        .filter((button) => !button.disabled && button.getClientRects().length)
        .map((button) => button.getAttribute('aria-label') || button.textContent.trim()) : [];
}

describe('a chosen row deleted at another workstation', () => {
    const at = useDesktop();
    let page;
    let patientId;

    const see = (selector, timeout) => seen(page, selector, { timeout, unseen: 'gone-rows-unseen' });
    const invoke = (command, args) => page.evaluate((name, values) => talvoran.invoke(name, values), command, args);
    const go = (selector) => leave(page, selector);
    async function openCard(tab) {
        await go('#menu-patients');
        await see(`[data-patient="${patientId}"]`);
        await click(page, `[data-patient="${patientId}"]`);
        await click(page, '#open-patient');
        await see(`#tab-${tab}`);
        await click(page, `#tab-${tab}`);
    }
    async function refusalSays(selector, text) {
        await page.waitForFunction((where, told) => document.querySelector(where)?.textContent === told, {}, selector, text)
            .catch(async () => assert.fail(`the refusal said „${await page.$eval(selector, (line) => line.textContent).catch(() => '')}“, not „${text}“`));
    }
    /// Each size's picture, once the refusal stands whole in view above `below`.
    async function pictures(name, refusal, below) {
        for (const [width, height] of sizes) {
            await page.setViewport({ width, height });
            await pageTimersRun(page);
            assert.ok(await page.evaluate(inViewAbove, refusal, below), `${name} at ${width} × ${height}: the refusal is out of view`);
            await picture(page, `gone-rows-${name}-${width}`);
        }
        await page.setViewport({ width: sizes[0][0], height: sizes[0][1] });
    }

    it('installs the server and logs in', async () => {
        ({ page, prepared: patientId } = await installAndLogIn(at, { rootPassword, adminPassword, prepare: async () => (await talvoran.invoke('create_patient', {
            input: { lastName: 'Smazaná', firstName: 'Irena', birthNumber: '855101/0006', sex: 'Ž', insuranceCode: '111', phone: '', email: '', allergies: '' },
        })).id }));
    });

    // The detail under the card's list, its row deleted meanwhile: what is made, the detail, the button pressed and what
    // the refusal says; the way back leaves the detail.
    const details = [
        {
            name: 'prescription-send', tab: 'prescriptions', list: '#prescription-list', detail: '#prescription-detail', press: '#send-prescription',
            leave: '#leave-prescription', told: 'Recept mezitím smazala jiná stanice; nic se neodeslalo.',
            make: async () => {
                await invoke('save_patient_prescription', { input: { patientId, docType: 'Recept',
                    items: [{ groupCode: '1', codeSukl: '0012345', name: 'PARALEN 500MG TBL NOB 24', quantity: '1', dosageDs: '1-1-1' }] } });
                return (await invoke('get_patient_clinical_card', { patientId })).prescriptions[0];
            },
            remove: (made) => invoke('delete_patient_prescription', { prescriptionId: made.id }),
        },
        {
            name: 'receipt-storno', tab: 'cash', list: '#receipt-list', detail: '#receipt-detail', press: '#storno-receipt', asks: true,
            leave: '#leave-receipt', told: 'Záznam mezitím smazala jiná stanice; nic se neuložilo. Seznam pokladních dokladů je načten znovu.',
            make: async () => (await invoke('save_patient_cash_receipt', { input: { patientId, issueDate: today(), issueTime: '10:20',
                items: [{ purpose: 'Výpis ze zdravotní dokumentace', amount: 300 }] } })).receipts[0],
            remove: (made) => invoke('delete_patient_cash_receipt', { patientId, receiptId: made.id }),
        },
        {
            name: 'receipt-delete', tab: 'cash', list: '#receipt-list', detail: '#receipt-detail', press: '#delete-receipt', asks: true,
            leave: '#leave-receipt', told: 'Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo. Seznam pokladních dokladů je načten znovu.',
            make: async () => (await invoke('save_patient_cash_receipt', { input: { patientId, issueDate: today(), issueTime: '10:25',
                items: [{ purpose: 'Potvrzení pro zaměstnavatele', amount: 100 }] } })).receipts[0],
            remove: (made) => invoke('delete_patient_cash_receipt', { patientId, receiptId: made.id }),
        },
    ];
    for (const each of details) {
        it(`keeps the refusal of a ${each.name} in view until it is left`, async () => {
            await page.setViewport({ width: sizes[0][0], height: sizes[0][1] });
            const made = await each.make();
            await openCard(each.tab);
            await see(`${each.list} [role=option]`);
            await click(page, `${each.list} [role=option]`);
            await see(each.press);
            await each.remove(made);
            await click(page, each.press);
            if (each.asks) await click(page, '#question-yes');
            const said = `${each.detail} .error[role=alert]`;
            await refusalSays(said, each.told);
            await waitUntil(`the ${each.name}'s row leaves its list`, async () => (await page.$$(`${each.list} [role=option]`)).length === 0);
            // Read again without the row, the list leaves the detail and its refusal in view, offering only the way back.
            assert.equal(await page.$eval(said, (line) => line.textContent), each.told);
            assert.deepEqual(await page.evaluate(offeredIn, each.detail), [], `${each.name}: the detail still offers an action on the row gone`);
            assert.equal(await page.evaluate(() => document.activeElement?.id), each.leave.slice(1), `${each.name}: the focus is not on the way back`);
            await pictures(each.name, said, each.leave);
            await page.keyboard.press('Enter');
            await waitUntil(`the ${each.name}'s detail is left`, async () => !(await page.$(each.detail)));
        });
    }

    it('offers no account that another station deleted on the users\' toolbar once its delete was refused', async () => {
        await invoke('save_app_user_access', { input: { actorUsername: 'talvoran', userId: 0, username: 'sestra', newPassword: 'Sestra-heslo-1',
            fullName: 'Marie Sestra', role: 'Sestra', defaultWorkplaceId: 1, allowedWorkplaceIds: [1] } });
        const sestra = (await invoke('get_app_users_access', { actorUsername: 'talvoran' })).find((row) => row.username === 'sestra');
        await click(page, '#menu-administration');
        await go('#menu-users');
        await see('#users-list [role=option]');
        await page.$$eval('#users-list [role=option]', (rows) => rows.find((row) => row.textContent.includes('Marie Sestra')).click());
        await see('#delete-user');
        await invoke('delete_app_user', { actorUsername: 'talvoran', userId: sestra.id });
        await click(page, '#delete-user');
        await click(page, '#question-yes');
        const said = '#users-screen .area-main > .error[role=alert]';
        await refusalSays(said, 'Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo. Seznam uživatelů je načten znovu.');
        await waitUntil('the account leaves its list', async () =>
            !(await page.$$eval('#users-list [role=option]', (rows) => rows.some((row) => row.textContent.includes('Marie Sestra')))));
        assert.deepEqual(await page.evaluate(offeredIn, '#users-screen .area-main > .actions'), ['Nový uživatel'], 'the toolbar still acts on the account gone');
        await waitUntil('the list takes the focus', () => page.evaluate(() => document.activeElement?.matches('#users-list [role=listbox]')));
        await pictures('users-delete', said, '#users-list');
    });

    it('neither ticks nor offers a running sick leave that another station deleted once its confirmation was refused', async () => {
        const saved = await invoke('save_patient_sick_leave', { input: { patientId, sentToCssz: true } });
        await go('#menu-running_sick_leaves');
        await see('#running-list [role=option]');
        await click(page, '#running-list [role=option]');
        await click(page, '#running-list [role=option] input[type=checkbox]');
        await waitUntil('the sick leave is ticked', async () => (await page.$eval('#running-sick-leaves .count', (count) => count.textContent)) === '1 běžící, vybráno 1');
        await invoke('delete_patient_sick_leave', { patientId, sickLeaveId: saved.id });
        await click(page, '#confirm-chosen');
        await click(page, '#question-yes');
        const said = '#running-sick-leaves .area-main > .error[role=alert]';
        await refusalSays(said, 'Neschopenku mezitím smazala jiná stanice; nic se neuložilo. Seznam běžících neschopenek je načten znovu.');
        await waitUntil('the sick leave leaves its list', async () => (await page.$$('#running-list [role=option]')).length === 0);
        assert.equal(await page.$eval('#running-sick-leaves .count', (count) => count.textContent), '0 běžících, vybráno 0');
        assert.deepEqual(await page.evaluate(offeredIn, '#running-sick-leaves'), ['Načíst znovu'], 'the screen still acts on the sick leave gone');
        await waitUntil('the empty list takes the focus', () => page.evaluate(() => document.activeElement?.matches('#running-list')));
        await pictures('running-sick-leaves', said, '#confirm-chosen');
    });

    it('keeps the refusal of a patient deleted elsewhere below the list, not beside another patient, until it is left', async () => {
        const gone = await invoke('create_patient', { input: { lastName: 'Čekající', firstName: 'Olga', birthNumber: '906215/4442', sex: 'Ž',
            insuranceCode: '111', phone: '', email: '', allergies: '' } });
        await go('#menu-patients');
        await see(`[data-patient="${gone.id}"]`);
        await click(page, `[data-patient="${gone.id}"]`);
        await invoke('delete_patient', { patientId: gone.id, actorUsername: 'talvoran' });
        await click(page, '#toggle-waiting');
        const said = '#patient-list .footer .error[role=alert]';
        await refusalSays(said, 'Záznam mezitím smazala jiná stanice; nic se neuložilo. Seznam pacientů je načten znovu.');
        await waitUntil('the patient leaves the list', async () => !(await page.$(`[data-patient="${gone.id}"]`)));
        assert.deepEqual(await page.evaluate(offeredIn, '#patient-list .footer'), [], 'the patient gone is still offered an action');
        assert.equal(await page.$('#patient-list [role=option][aria-selected=true]'), null, 'another patient is chosen under the refusal');
        assert.equal(await page.evaluate(() => document.activeElement?.id), 'leave-gone-row', 'the focus is not on the way back');
        await pictures('patient-waiting-room', said, '#leave-gone-row');
        await page.keyboard.press('Enter');
        await waitUntil('the refusal is left', async () => !(await page.$(said)));
        await see(`[data-patient="${patientId}"][aria-selected=true]`);
    });
});
