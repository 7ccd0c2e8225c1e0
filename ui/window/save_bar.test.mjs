// Nothing under a form's save bar, in the real window on the two screen sizes of a practice: on every side panel what
// takes the focus and what comes into view stays above the bar, where a click reaches it, and the bar lies whole in
// the window, flush with the panel's bottom, also after a refusal. A notice lies over no control and stays with the
// screen where it was raised.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import {
    click, describe, drawn, heardBack, installAndLogIn, it, leave, pageTimersRun, picture, seen, typeInto, useDesktop, waitUntil,
} from './harness.mjs';

const rootPassword = 'Koren-serveru-1';
const adminPassword = 'Tajne-heslo-1';
const sizes = [[1016, 604], [1440, 880]];

/// What of the form's save bar does not hold, in words: the bar out of the window or not at the panel's bottom, a
/// scroll padding shallower than the bar, and each control that, brought into view as the engine brings it, lies
/// under the bar or where a click lands on something else.
function saveBarFaults(formSelector) {
    const form = document.querySelector(formSelector);
    const bar = form && [...form.querySelectorAll(':scope > .actions')].find((each) => each.querySelector('button[type=submit]'));
    if (!bar || getComputedStyle(bar).position !== 'sticky') return ['the bar of the form\'s button does not stay in view'];
    const box = form.closest('.tab-body, .workspace-body');
    const named = (element) => element.getAttribute('aria-label') || element.name || element.id || element.textContent.trim().slice(0, 30)
        || element.tagName;
    const round = Math.round;
    const faults = [];
    const top = box.getBoundingClientRect().top + box.clientTop;
    const bottom = top + box.clientHeight;
    const shownBar = bar.getBoundingClientRect();
    if (shownBar.top < 0 || shownBar.bottom > innerHeight + 0.5)
        faults.push(`the bar lies at ${round(shownBar.top)}–${round(shownBar.bottom)} px of a window ${innerHeight} px high`);
    if (shownBar.bottom > bottom + 1) faults.push(`the bar is cut by ${round(shownBar.bottom - bottom)} px at the panel's bottom`);
    const overflows = box.scrollHeight > box.clientHeight + 1;
    // Under the bar may show only what follows it in the form, a refusal or a log, as the form nears its end.
    const follower = bar.nextElementSibling?.getBoundingClientRect();
    const followerShows = follower && follower.height && follower.top < bottom;
    if (overflows && bottom - shownBar.bottom > 1 && !followerShows)
        faults.push(`the form shows for ${round(bottom - shownBar.bottom)} px under the bar`);
    const padding = parseFloat(getComputedStyle(box).scrollPaddingBottom) || 0;
    if (overflows && padding < bar.offsetHeight) faults.push(`a scroll padding of ${padding} px under a bar ${bar.offsetHeight} px deep`);
    const start = box.scrollTop;
    for (const control of form.querySelectorAll('input, select, textarea, button, summary, a[href]')) {
        if (bar.contains(control) || (control.closest('details:not([open])') && control.tagName !== 'SUMMARY')) continue;
        if (!control.getBoundingClientRect().height) continue;
        control.scrollIntoView({ block: 'nearest' });
        const rect = control.getBoundingClientRect();
        const barTop = bar.getBoundingClientRect().top;
        // What follows the bar, a refusal or a log, comes into view under it once the form is scrolled to its end.
        const follows = bar.compareDocumentPosition(control) & Node.DOCUMENT_POSITION_FOLLOWING;
        const hidden = follows ? rect.top < bar.getBoundingClientRect().bottom - 0.5 || rect.bottom > bottom + 0.5
            : rect.bottom > barTop + 0.5 || rect.top < top - 0.5;
        if (hidden) {
            faults.push(`„${named(control)}“ comes to ${round(rect.top)}–${round(rect.bottom)} px, the bar from ${round(barTop)} px`);
            continue;
        }
        const hit = document.elementFromPoint(rect.left + Math.min(rect.width / 2, 20), rect.top + rect.height / 2);
        if (hit && !control.contains(hit) && !hit.contains(control)) faults.push(`a click on „${named(control)}“ lands on „${named(hit)}“`);
    }
    box.scrollTop = start;
    return faults;
}

/// Where the focused control lies against its form's save bar, or null where it is in the bar or left the form.
function focusFault(formSelector) {
    const form = document.querySelector(formSelector);
    const focused = document.activeElement;
    if (!form?.contains(focused)) return { left: true };
    const bar = [...form.querySelectorAll(':scope > .actions')].find((each) => each.querySelector('button[type=submit]'));
    if (bar?.contains(focused)) return { fault: null };
    const box = form.closest('.tab-body, .workspace-body');
    const top = box.getBoundingClientRect().top + box.clientTop;
    const rect = focused.getBoundingClientRect();
    const barTop = bar.compareDocumentPosition(focused) & Node.DOCUMENT_POSITION_FOLLOWING ? Infinity : bar.getBoundingClientRect().top;
    const name = focused.getAttribute('aria-label') || focused.name || focused.id || focused.textContent.trim().slice(0, 30);
    return { fault: rect.bottom > barTop + 0.5 || rect.top < top - 0.5
        ? `„${name}“ in focus at ${Math.round(rect.top)}–${Math.round(rect.bottom)} px, the bar from ${Math.round(barTop)} px` : null };
}

/// Makes the form refuse its save: the field named, or else the form's last text field, gets a text longer than a
/// text column holds, or an impossible day where the field named is a date, as typed. Gives back the field's name.
function spoil(formSelector, field) {
    const form = document.querySelector(formSelector);
    const bar = [...form.querySelectorAll(':scope > .actions')].find((each) => each.querySelector('button[type=submit]'));
    const texts = [...form.querySelectorAll('input[name]:not([type]), input[name][type=text], textarea[name]')]
        .filter((each) => !each.disabled && !each.readOnly && each.getBoundingClientRect().height && !bar?.contains(each));
    const chosen = field ? form.querySelector(field) : texts.at(-1);
    if (!chosen) return null;
    const value = field && chosen.tagName === 'INPUT' && /date|Date/.test(chosen.name) ? '31.2.2026' : 'x'.repeat(70_000);
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(chosen), 'value').set.call(chosen, value);
    chosen.dispatchEvent(new Event('input', { bubbles: true }));
    chosen.dispatchEvent(new Event('change', { bubbles: true }));
    return chosen.name || chosen.id;
}

/// Where a refusal's lines stand as the page left them after the press: each whole in view, above the bar where it
/// precedes it, unless it and the refused field in focus cannot both be in view.
function refusalFaults(formSelector) {
    const form = document.querySelector(formSelector);
    const box = form.closest('.tab-body, .workspace-body');
    const bar = [...form.querySelectorAll(':scope > .actions')].find((each) => each.querySelector('button[type=submit]'));
    const top = box.getBoundingClientRect().top + box.clientTop;
    const bottom = Math.min(top + box.clientHeight, innerHeight);
    const focused = document.activeElement;
    const field = form.contains(focused) && !bar.contains(focused) ? (focused.closest('.cell, tr') ?? focused) : null;
    const faults = [];
    for (const line of form.querySelectorAll('.error[role=alert]')) {
        const rect = line.getBoundingClientRect();
        if (!rect.height) continue;
        const follows = bar.compareDocumentPosition(line) & Node.DOCUMENT_POSITION_FOLLOWING;
        const barRect = bar.getBoundingClientRect();
        const above = follows ? barRect.bottom : top;
        const below = follows ? bottom : barRect.top;
        if (rect.top >= above - 0.5 && rect.bottom <= below + 0.5) continue;
        // The field and the line both in the room above the bar (or the box, for a line after the bar), in the form's flow.
        const from = field ? Math.min(field.getBoundingClientRect().top, rect.top) : rect.top;
        const room = follows ? bottom - top : barRect.top - top;
        if (rect.bottom - from > room) continue;
        faults.push(`„${line.textContent.trim().slice(0, 60)}“ stands at ${Math.round(rect.top)}–${Math.round(rect.bottom)} px, in view ${Math.round(above)}–${Math.round(below)} px`);
    }
    return faults;
}

/// The controls drawn under a notice, and how many notices are shown.
function underNotices() {
    const notices = [...document.querySelectorAll('.notice')];
    const covered = [];
    for (const notice of notices) {
        const over = notice.getBoundingClientRect();
        for (const control of document.querySelectorAll('button, input, select, textarea')) {
            if (notice.contains(control)) continue;
            const rect = control.getBoundingClientRect();
            if (!rect.width || !rect.height || rect.bottom <= 0 || rect.top >= innerHeight) continue;
            if (rect.left < over.right && over.left < rect.right && rect.top < over.bottom && over.top < rect.bottom)
                covered.push(control.id || control.name || control.textContent.trim().slice(0, 30));
        }
    }
    return { shown: notices.map((notice) => notice.textContent), covered };
}

describe("a form's save bar and the notices", () => {
    const at = useDesktop();
    let page;
    let serverPort;

    const see = (selector, timeout) => seen(page, selector, { timeout });
    const go = (selector) => leave(page, selector);
    async function openCard(lastName, tab) {
        await go('#menu-patients');
        await see('[data-patient]');
        const row = await page.evaluateHandle((name) => [...document.querySelectorAll('[data-patient]')]
            .find((each) => each.textContent.includes(name)), lastName);
        await row.asElement().click();
        await click(page, '#open-patient');
        await see('#patient-card');
        await go(`#tab-${tab}`);
    }

    /// At each size: the panel's form as it opens, walked through by Tab, and every control brought into view; then
    /// refused, where `refuse` (a field, or true for the form's last text field) says how, with the refused field in
    /// focus, the refusal's lines in view and the bar still holding.
    async function holdsAtEachSize(formSelector, name, refuse) {
        const found = [];
        const check = async (at, what, ...args) => found.push(...(await page.evaluate(what, formSelector, ...args)).map((fault) => `${at}: ${fault}`));
        for (const [width, height] of sizes) {
            await page.setViewport({ width, height });
            await page.$eval(formSelector, (form) => form.closest('.tab-body, .workspace-body').scrollTop = 0);
            await pageTimersRun(page);
            await picture(page, `${name}-${width}`);
            const at = `${name} at ${width} × ${height}`;
            await check(at, saveBarFaults);
            await page.$eval(formSelector, (form) => {
                form.closest('.tab-body, .workspace-body').scrollTop = 0;
                form.querySelector('input:not([disabled]), select:not([disabled]), textarea:not([disabled]), button:not([disabled])')?.focus();
            });
            for (let step = 0; step < 120; ++step) {
                await page.keyboard.press('Tab');
                const { left, fault } = await page.evaluate(focusFault, formSelector);
                if (left) break;
                if (fault) found.push(`${at}: by Tab, ${fault}`);
            }
        }
        if (!refuse) return found;
        for (const [width, height] of sizes) {
            await page.setViewport({ width, height });
            const field = await page.evaluate(spoil, formSelector, refuse === true ? null : refuse);
            const at = `${name} refused by „${field}“ at ${width} × ${height}`;
            assert.ok(field, `${name}: the form has no field to refuse`);
            await page.$eval(formSelector, (form) => form.closest('.tab-body, .workspace-body').scrollTop = 0);
            await page.$eval(`${formSelector} button[type=submit]`, (button) => button.click());
            await heardBack(page);
            await page.waitForFunction((selector) => {
                const form = document.querySelector(selector);
                return form.querySelector('[aria-invalid="true"], .error[role=alert]') && !form.querySelector('button[type=submit]').disabled;
            }, {}, formSelector).catch(() => assert.fail(`${at}: „${field}“ was not refused`));
            await drawn(page);
            await pageTimersRun(page);
            await picture(page, `${name}-refused-${width}`);
            const { fault, left } = await page.evaluate(focusFault, formSelector);
            if (left || fault) found.push(`${at}: ${fault ?? `the focus left the form for „${await page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName)}“`}`);
            await check(at, refusalFaults);
            await check(at, saveBarFaults);
        }
        return found;
    }

    /// Opens a panel by the steps given (a selector clicked, or a key pressed), walks its form, or the one named, and
    /// closes it, leaving what it held.
    async function walkPanel(steps, options = {}) {
        for (const step of steps) {
            if (step.startsWith('key:')) await page.keyboard.press(step.slice(4));
            else await click(page, step);
        }
        let selector = options.form;
        if (selector) await see(selector);
        else {
            await see('.workspace form button[type=submit]');
            const id = await page.$eval('.workspace form button[type=submit]', (button) => button.closest('form').id);
            assert.ok(id, `${steps.at(-1)}: the panel's form has no id`);
            selector = `#${id}`;
        }
        const faults = await holdsAtEachSize(selector, `save-bar-${selector.slice(1)}`, options.refuse ?? true);
        await page.setViewport({ width: 1016, height: 604 });
        if (await page.$('.workspace [aria-label="Zavřít panel"]')) await go('.workspace [aria-label="Zavřít panel"]');
        return faults;
    }

    it('installs the server and opens a patient', async () => {
        ({ page, serverPort } = await installAndLogIn(at, { rootPassword, adminPassword, prepare: async () => {
            const made = [];
            for (const [lastName, birthNumber] of [['Nováková', '855101/0006'], ['Dvořák', '800312/1237']])
                made.push(await talvoran.invoke('create_patient', { input: { lastName, firstName: 'Jana', birthNumber, sex: 'Ž', insuranceCode: '111',
                    phone: '', email: '', allergies: '' } }));
            // Records that the panels below open: a procedure of the workplace, an empty batch of this month, a running
            // sick leave sent to the authority.
            const [facility] = await talvoran.invoke('get_clinic_facilities');
            await talvoran.invoke('save_workplace_procedure', { input: { workplaceId: facility.id, code: '01021', note: '' } });
            const now = new Date();
            await talvoran.invoke('create_billing_batch', { input: { insuranceCode: '111', batchType: '98', batchCharacter: 'P',
                year: now.getFullYear(), month: now.getMonth() + 1, pointValue: '1', icz: '', branchCode: '', collectUnbilledProcedures: false,
                skipIfEmpty: false, notes: '' } });
            await talvoran.invoke('save_patient_sick_leave', { input: { patientId: made[0].id, sentToCssz: true } });
        } }));
    });

    it('keeps what has focus and what comes into view above the bar on every side panel of the card', async () => {
        const panels = [
            ['sick_leave', '#new-sick-leave'], ['vaccinations', '#new-vaccination'], ['visits', '#new-visit'],
            ['prescriptions', '#new-prescription'], ['prescriptions', '#new-voucher'],
            ['prescriptions', ['#magistraliter-templates', '#new-template']], ['laboratory', '#new-lab-result', { refuse: '[name=date]' }],
            ['medical_reports', '#new-npez'], ['medical_reports', '#open-assessment'],
            ['contacts', '#add-contact'], ['care', '#add-procedure'], ['care', '#add-material'], ['care', '#apply-bundle', { refuse: '[name=date]' }],
            ['registrations', '#add-registration'], ['pregnancies', '#add-pregnancy'], ['documents', '#add-document'],
            ['diagnoses', '#add-diagnosis'], ['cash', '#new-receipt'], ['details', [], { form: '#patient-details', refuse: '[name=lastName]' }],
        ];
        await page.setViewport({ width: 1016, height: 604 });
        await openCard('Nováková', 'visits');
        const faults = [];
        for (const [tab, steps, options] of panels) {
            await go(`#tab-${tab}`);
            faults.push(...await walkPanel([steps].flat(), options));
        }
        assert.deepEqual(faults, []);
    });

    it('keeps them above the bar on the side panels of the practice and the administration', async () => {
        const catalogue = (section) => [['#menu-administration', '#menu-catalogues', `#catalogue-${section}`], '.catalogue-body [id^=add-]'];
        const user = (opener) => [['#menu-administration', '#menu-users'], ['#users-list [role=option]', opener]];
        const panels = [
            [['#menu-calendar'], '#new-calendar-event'], [['#menu-practice-cash', '#cash-fees'], '#new-fee'],
            [['#menu-practice-cash', '#cash-facilities'], '#new-facility'], [['#menu-trips'], '#new-trip'],
            [['#menu-invoices'], '#new-invoice'], [['#menu-insurers'], '#new-insurer'],
            [['#menu-billing'], '#open-single-batch'], [['#menu-billing'], '#open-year-end'],
            [['#menu-billing'], ['#batch-list [role=option]', 'key:Enter', '#open-batch-status']],
            [['#menu-administration', '#menu-users'], '#new-user'], user('#edit-user'), [...user('#quick-user'), { refuse: false }], [...user('#rights-user'), { refuse: false }],
            [...user('#password-user'), { refuse: '[name=again]' }], [['#menu-administration', '#menu-bundles'], '#new-bundle'],
            catalogue('doctors'), catalogue('devices'), catalogue('diagnoses'), catalogue('day-care'), catalogue('texts'),
            catalogue('blood'), catalogue('dental'),
            [['#menu-administration', '#menu-catalogues', '#catalogue-procedures'], ['#workplace-procedures-list [role=option]', 'key:Enter']],
            [['#menu-administration', '#menu-settings'], '#parameters [role=option]'],
            [['#menu-administration', '#menu-codebooks'], ['#codebook-versions [role=option]', 'key:Enter']],
        ];
        const faults = [];
        for (const [road, steps, options] of panels) {
            for (const step of road) if (await page.$(step)) await go(step);
            faults.push(...await walkPanel([steps].flat(), options));
        }
        assert.deepEqual(faults, []);
    });

    it("opens a panel whose button waits for its list's rows once the rows have come", async () => {
        // Another session of the server holds the receipts' table, which the fees' list reads: „Nový poplatek“ stays
        // greyed out until the rows come, and a click on it meanwhile opens nothing, so that the walks above, which
        // open five panels from such buttons, would wait in vain for a panel on a machine busy enough.
        const holder = spawn('mariadb', ['--protocol=TCP', '-h', '127.0.0.1', '-P', String(serverPort), '-u', 'root', '-N', '-B', '-n', 'talvoranais'],
            { env: { ...process.env, MYSQL_PWD: rootPassword }, stdio: ['pipe', 'pipe', 'pipe'] });
        let heard = '';
        holder.stdout.on('data', (chunk) => heard += chunk);
        holder.stderr.on('data', (chunk) => heard += chunk);
        const ended = new Promise((done) => holder.once('exit', done));
        const answered = (word) => waitUntil(`the client's „${word}“`, () => heard.includes(word))
            .catch((failure) => assert.fail(`${failure.message}; the client said: ${heard}`));
        try {
            await go('#menu-patients');
            holder.stdin.write("LOCK TABLES pokladni_doklady WRITE; SELECT 'locked';\n");
            await answered('locked');
            await go('#menu-practice-cash');
            await go('#cash-fees');
            await see('#new-fee');
            assert.equal(await page.$eval('#new-fee', (button) => button.disabled), true, 'the fees came while their table was held');
            let clicked = false;
            const opening = click(page, '#new-fee').then(() => clicked = true);
            await Promise.race([opening, drawn(page).then(() => drawn(page))]);
            assert.equal(clicked, false, 'the click went to the button while it took none');
            holder.stdin.write("UNLOCK TABLES; SELECT 'unlocked';\n");
            await answered('unlocked');
            await opening;
            await see('.workspace form button[type=submit]');
        } finally {
            holder.stdin.end();
            await ended;
        }
        if (await page.$('.workspace [aria-label="Zavřít panel"]')) await go('.workspace [aria-label="Zavřít panel"]');
    });

    it('keeps the confirmation of the running sick leaves and its refusal in the window', async () => {
        await go('#menu-running_sick_leaves');
        await see('#running-list [role=option]');
        const faults = [];
        for (const [width, height] of sizes) {
            await page.setViewport({ width, height });
            await typeInto(page, '#running-sick-leaves [name=confirmedDate]', '31.2.2026');
            await click(page, '#confirm-all');
            await page.waitForFunction(() => !!document.querySelector('#running-sick-leaves .error[role=alert]'));
            await drawn(page);
            await picture(page, `running-sick-leaves-refused-${width}`);
            faults.push(...(await page.evaluate(() => ['#confirm-chosen', '#confirm-all', '#running-sick-leaves .error[role=alert]', '[name=confirmedDate]']
                .map((selector) => [selector, document.querySelector(selector).getBoundingClientRect()])
                .filter(([, rect]) => rect.top < 0 || rect.bottom > innerHeight + 0.5)
                .map(([selector, rect]) => `${selector} lies at ${Math.round(rect.top)}–${Math.round(rect.bottom)} px of ${innerHeight}`)))
                .map((fault) => `at ${width} × ${height}: ${fault}`));
        }
        assert.deepEqual(faults, []);
        await page.setViewport({ width: 1016, height: 604 });
    });

    it('keeps the bar whole in the window and the refused field above it once a long form is refused', async () => {
        for (const [tab, opener, form, button] of [
            ['sick_leave', '#new-sick-leave', '#sick-leave-form', '#save-sick-leave'],
            ['vaccinations', '#new-vaccination', '#vaccination-form', '#save-vaccination'],
        ]) {
            await page.setViewport({ width: 1016, height: 604 });
            await openCard('Nováková', tab);
            await click(page, opener);
            await see(button);
            for (const [width, height] of sizes) {
                await page.setViewport({ width, height });
                await typeInto(page, `${form} [name=${tab === 'sick_leave' ? 'issueDate' : 'date'}]`, '31.2.2026');
                await page.$eval(form, (element) => element.closest('.tab-body, .workspace-body').scrollTop = 0);
                await page.$eval(button, (element) => element.click());
                await page.waitForFunction((selector) => !!document.querySelector(`${selector} [aria-invalid="true"]`), {}, form);
                await pageTimersRun(page);
                await picture(page, `save-bar-${tab}-refused-${width}`);
                const at = `${tab} refused at ${width} × ${height}`;
                const { fault } = await page.evaluate(focusFault, form);
                assert.equal(fault, null, `${at}: the refused field in focus lies under the bar`);
                assert.match(await page.evaluate(() => document.activeElement?.getAttribute('aria-invalid') ?? ''), /true/,
                    `${at}: the refused field has not the focus`);
                assert.ok(await page.evaluate(() => {
                    const label = document.querySelector(`label[for="${document.activeElement.id}"]`).getBoundingClientRect();
                    const box = document.activeElement.closest('.workspace-body').getBoundingClientRect();
                    return label.top >= box.top - 0.5;
                }), `${at}: the refused field's label lies out of view`);
                assert.deepEqual(await page.evaluate(saveBarFaults, form), [], `${at}: the save bar does not hold`);
            }
        }
        // A refusal of the register stands after the bar: the bar still stays in view as the form scrolls.
        await typeInto(page, '#vaccination-form [name=date]', '2.2.2026');
        await typeInto(page, '#vaccination-form [name=vaccineName]', 'Hexacima');
        for (const [width, height] of sizes) {
            await page.setViewport({ width, height });
            await page.$$eval('#vaccination-form .error[role=alert]', (old) => old.forEach((line) => line.remove()));
            await page.$eval('#send-vaccination', (element) => element.click());
            await page.waitForFunction(() => !!document.querySelector('#vaccination-form .error[role=alert]'));
            await pageTimersRun(page);
            await picture(page, `save-bar-vaccination-send-refused-${width}`);
            await page.$eval('#vaccination-form', (element) => element.closest('.workspace-body').scrollTop = 0);
            assert.deepEqual(await page.evaluate(saveBarFaults, '#vaccination-form'), [],
                `the register's refusal at ${width} × ${height}: the save bar does not hold`);
        }
    });

    it("keeps the cash desk's warning off the buttons and leaves it behind on the next patient's card", async () => {
        await page.setViewport({ width: 1016, height: 604 });
        // The workplace registers its sales, but has no certificate: every receipt says so.
        await page.evaluate(async () => {
            const [facility] = await talvoran.invoke('get_clinic_facilities');
            await talvoran.invoke('save_clinic_facility', { item: { ...facility, eetEnabled: true }, read: facility });
        });
        await openCard('Nováková', 'cash');
        await click(page, '#new-receipt');
        await see('#receipt-form');
        await click(page, '#add-receipt-fee');
        await click(page, '#save-receipt');
        await page.waitForFunction(() => [...document.querySelectorAll('.notice')].some((notice) => /mimo EET/.test(notice.textContent)));
        // The receipt's paper, shown after the save, is closed first.
        if (await page.$('.print-actions button.quiet')) await click(page, '.print-actions button.quiet');
        await drawn(page);
        await picture(page, 'notice-eet-1016');
        assert.deepEqual((await page.evaluate(underNotices)).covered, [], 'the warning lies over these controls');
        // A panel that opens under the warning moves it off its buttons.
        await click(page, '#new-receipt');
        await see('#receipt-form');
        // Lines enough for the form's bar to stay at the panel's bottom, where the warning was.
        for (let line = 0; line < 8; ++line) await click(page, '#add-receipt-line');
        await drawn(page);
        await picture(page, 'notice-eet-panel-1016');
        const seen = await page.evaluate(underNotices);
        assert.equal(seen.shown.length, 1);
        assert.deepEqual(seen.covered, [], 'with the panel open, the warning lies over these controls');
        await page.setViewport({ width: 1440, height: 880 });
        await drawn(page);
        await picture(page, 'notice-eet-panel-1440');
        assert.deepEqual((await page.evaluate(underNotices)).covered, [], 'at 1440 × 880 the warning lies over these controls');
        await page.setViewport({ width: 1016, height: 604 });

        await openCard('Dvořák', 'visits');
        await click(page, '#new-visit');
        await see('#visit-form');
        await picture(page, 'notice-left-behind-1016');
        assert.deepEqual((await page.evaluate(underNotices)).shown, [], "the cash desk's warning follows to another patient's card");
    });
});
