// Where the cursor is and what a key does, in the real window, from the first start on: each screen starts in its
// first field, short password dialogs save on Enter, a refused save on a small screen brings its first field and its
// refusal into view above the button bar, Esc still closes the panel, and a question covers everything behind it.
import assert from 'node:assert/strict';
import {
    before, click, describe, drawn, errorsShown, it, picture, shown, startProgram, typeInto, useDesktop,
    waitUntil,
} from './harness.mjs';

const initialPassword = 'Vychozi-heslo-1';
const rootPassword = 'Koren-serveru-1';
const adminPassword = 'Tajne-heslo-1';

describe('keys and focus', () => {
    const at = useDesktop();
    let page;
    before(async () => {
        page = (await startProgram({ desktop: at.desktop, home: at.home, env: { TALVORAN_ADMIN_PASSWORD: initialPassword } })).page;
    });

    const focused = () => page.evaluate(() => document.activeElement?.getAttribute('name') || document.activeElement?.id || '');
    const cursorIn = (name) => waitUntil(`the cursor in ${name}`, async () => (await focused()) === name, 5000);
    const typed = async (text) => page.keyboard.type(text);
    const ctrlEnter = async () => {
        await page.keyboard.down('Control');
        await page.keyboard.press('Enter');
        await page.keyboard.up('Control');
    };
    const invoke = (command, args) => page.evaluate((name, values) => window.talvoran.invoke(name, values), command, args);
    async function pictures(name) {
        if (!process.env.TALVORAN_SCREENSHOTS) return;
        for (const [width, height] of [[1016, 604], [1440, 880]]) {
            await page.setViewport({ width, height });
            await drawn(page);
            await picture(page, `${name}-${width}`);
        }
        await page.setViewport(null);
    }

    it('starts the install and the first run in their first field, and both answer Enter', async () => {
        await shown(page, '#not-connected');
        await cursorIn('rootPassword');
        await typed(rootPassword);
        await page.keyboard.press('Tab');
        await typed(rootPassword);
        await page.keyboard.press('Enter');
        await shown(page, '#first-run', { timeout: 300_000 });
        // The install's inputs were drawn here before: the cursor must not stay in the second one.
        await cursorIn('password');
        await typed(initialPassword);
        await page.keyboard.press('Tab');
        await typed(initialPassword);
        await page.keyboard.press('Enter');
        await waitUntil('why the same form came back', async () => (await errorsShown(page)).includes('stejné jako počáteční heslo instalace'));
        await pictures('first-run-same-password');
        await cursorIn('password');
        await typeInto(page, '[name=password]', adminPassword);
        await typeInto(page, '[name=again]', adminPassword);
        await page.keyboard.press('Enter');
        await shown(page, '#login');
    });

    it('starts the login in "Uživatel" and a new patient in "Příjmení"', async () => {
        await cursorIn('username');
        await typed('talvoran');
        await page.keyboard.press('Tab');
        await shown(page, '[name=workplaceId]');
        await typeInto(page, '[name=password]', adminPassword);
        await page.keyboard.press('Enter');
        await shown(page, '#patient-list');
        await click(page, '#new-patient-button');
        await shown(page, '#new-patient');
        await cursorIn('lastName');
        await page.keyboard.type('Nováková');
        await page.keyboard.press('Tab');
        await page.keyboard.type('Jana');
        await typeInto(page, '[name=birthNumber]', '8555011234');
        await page.keyboard.press('Tab');
        await ctrlEnter();
        await shown(page, '#patient-card');
    });

    it('on a small screen brings the first refused field into view above the bar, the refusal over no field, and Esc still closes', async () => {
        await page.setViewport({ width: 1016, height: 604 });
        await click(page, '#tab-prescriptions');
        await click(page, '#new-prescription');
        await shown(page, '#prescription-form');
        await cursorIn('docType');
        await typeInto(page, '[name=validityDays]', 'týden');
        await page.select('[name=ereceptNotification]', 'SMS');
        await typeInto(page, '[name=patientPhone]', '212345678');
        await click(page, '#save-prescription');
        await cursorIn('validityDays');
        const seen = await page.evaluate(() => {
            const box = (element) => { const { top, bottom } = element.getBoundingClientRect(); return { top, bottom }; };
            const body = box(document.querySelector('#prescription-form').closest('.workspace-body'));
            const field = box(document.querySelector('[name=validityDays]'));
            const error = box(document.querySelector('#prescription-form > .error'));
            const bar = box(document.querySelector('#prescription-form > .actions'));
            const marked = [...document.querySelectorAll('#prescription-form [aria-invalid=true]')].map((input) => input.name);
            const position = getComputedStyle(document.querySelector('#prescription-form > .error')).position;
            return { body, field, error, bar, marked, position, text: document.querySelector('#prescription-form > .error').textContent };
        });
        assert.ok(seen.field.top >= seen.body.top && seen.field.bottom <= seen.bar.top, `the field lies out of view: ${JSON.stringify(seen)}`);
        // The refusal keeps its place in the form just above the bar, so that scrolled out of its place it lies over no
        // field; the refused fields carry their own words.
        assert.ok(seen.position !== 'sticky' && (seen.error.top >= seen.field.bottom || seen.error.bottom <= seen.field.top)
            && seen.bar.bottom <= seen.body.bottom + 1, `the refusal lies over the form: ${JSON.stringify(seen)}`);
        assert.deepEqual(seen.marked, ['validityDays', 'patientPhone']);
        assert.match(seen.text, /Opravte označená pole\.[^]*mobilní číslo[^]*alespoň 1 předepsanou položku/);
        await pictures('prescription-refused');

        await page.keyboard.press('Escape');
        await shown(page, '#question-text');
        // The button bar lies under the question's shade like everything else.
        assert.equal(await page.evaluate(() => {
            const button = document.querySelector('#save-prescription').getBoundingClientRect();
            return document.elementFromPoint(button.left + 4, button.top + 4)?.classList.contains('overlay');
        }), true);
        await click(page, '#question-yes');
        await waitUntil('the panel closed', async () => (await page.$('#prescription-form')) === null, 5000);
        // The focus goes back to where the panel was opened from.
        await cursorIn('new-prescription');
        await page.setViewport(null);
    });

    it('keeps the focus on a diary entry ticked done by keyboard, stored or refused', async () => {
        const today = await page.evaluate(() => {
            const day = new Date();
            return `${day.getFullYear()}-${String(day.getMonth() + 1).padStart(2, '0')}-${String(day.getDate()).padStart(2, '0')}`;
        });
        const ids = [];
        for (const [time, summary] of [['08:00', 'Odběr krve'], ['09:00', 'Kontrola tlaku']])
            ids.push((await invoke('save_calendar_event', { input: { dateStart: today, timeStart: time, summary, completed: false } })).id);
        await click(page, '#menu-calendar');
        await click(page, '#calendar-day');
        const box = (id) => `.calendar-grid.day [data-event="${id}"] input[type=checkbox]`;
        await shown(page, box(ids[1]));
        const focusedEntry = () => page.evaluate(() => document.activeElement?.closest('[data-event]')?.dataset.event ?? document.activeElement?.tagName);
        await page.focus(box(ids[0]));
        await page.keyboard.press('Space');
        await waitUntil('the mark stored', async () => (await invoke('get_calendar_events', { fromDate: today, toDate: today }))
            .some((entry) => entry.id === ids[0] && entry.completed));
        await waitUntil('the save ended', async () => page.$eval(box(ids[0]), (input) => input.checked && !input.hasAttribute('aria-disabled')));
        assert.equal(await focusedEntry(), String(ids[0]));
        // Tab goes on to the entry itself, not from the top of the window.
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('event-open')), true);

        // Deleted at another workstation meanwhile: the refusal is in view and a key still leads somewhere.
        await invoke('delete_calendar_event', { eventId: ids[1] });
        await page.focus(box(ids[1]));
        await page.keyboard.press('Space');
        await waitUntil('the refusal', async () => (await errorsShown(page)).includes('Záznam mezitím smazala jiná stanice'), 5000);
        await waitUntil('the diary read again', async () => (await page.$(box(ids[1]))) === null, 5000);
        await waitUntil('the focus in the diary', () => page.evaluate(() => !!document.activeElement?.closest('.calendar-grid')), 5000);
        await pictures('diary-refused');
    });

    it('asks nothing right after a new account was created', async () => {
        await click(page, '#menu-administration');
        await click(page, '#menu-users');
        await shown(page, '#users-list');
        await click(page, '#new-user');
        await cursorIn('username');
        await typed('sestra.jana');
        await typeInto(page, '[name=fullName]', 'Jana Malá');
        await typeInto(page, '[name=newPassword]', 'Sestra-heslo-1');
        await typeInto(page, '[name=again]', 'Sestra-heslo-1');
        await ctrlEnter();
        // A new account that is no administrator's is asked about before it gets every right.
        await shown(page, '#question-text');
        assert.match(await page.$eval('#question-text', (node) => node.textContent), /bude mít všechna práva/);
        await click(page, '#question-yes');
        await waitUntil('the account stored', async () => (await invoke('get_app_users_access', { actorUsername: 'talvoran' }))
            .some((row) => row.username === 'sestra.jana'));
        await shown(page, '#test-sukl');
        // A button pressed in the form gives the focus up while its work runs: Ctrl+Enter still saves the form.
        await typeInto(page, '[name=fullName]', 'Jana Nová');
        await click(page, '#test-sukl');
        await waitUntil('the test refused', async () => (await errorsShown(page)).includes('Nejprve uložte změny'), 5000);
        assert.equal(await page.evaluate(() => document.activeElement === document.body), true, 'the pressed button kept the focus');
        await ctrlEnter();
        await waitUntil('the new name stored', async () => (await invoke('get_app_users_access', { actorUsername: 'talvoran' }))
            .some((row) => row.fullName === 'Jana Nová'));
        await click(page, '#new-user');
        // A question would come before the new form, which it holds back.
        await shown(page, '#account-form [name=username]:not([disabled])');
        assert.equal(await page.$('#question-text'), null, 'a form just saved asks about unsaved changes');
    });
});
