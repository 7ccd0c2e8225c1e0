// Nothing under a form's save bar, in the real window on the two screen sizes of a practice: on every side panel what
// takes the focus and what comes into view stays above the bar, where a click reaches it, and the bar lies whole in
// the window, flush with the panel's bottom, also after a refusal. A notice lies over no control and stays with the
// screen where it was raised.
import assert from 'node:assert/strict';
import {
    after, before, click, describe, drawn, emptyHome, errorsShown, installServer, it, pageTimersRun, picture, removeHome,
    shown, startDesktop, startProgram, stopAll, typeInto,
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
    const overflows = box.scrollHeight > box.clientHeight + 1;
    if (overflows && bottom - shownBar.bottom > 1) faults.push(`the form shows for ${round(bottom - shownBar.bottom)} px under the bar`);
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
    let desktop;
    let home;
    let page;

    before(async () => {
        desktop = await startDesktop();
        home = emptyHome();
    });
    after(async () => {
        await stopAll();
        await removeHome(home);
    });

    async function see(selector, timeout = 30_000) {
        try {
            return await shown(page, selector, { timeout });
        } catch (failure) {
            throw new Error(`${failure.message}; errors shown: ${await errorsShown(page)}`);
        }
    }
    /// Goes elsewhere, leaving what the last panel held: the page asks first.
    async function go(selector) {
        await click(page, selector);
        const asked = await page.waitForSelector('#question-yes', { visible: true, timeout: 1500 }).catch(() => null);
        if (asked) await asked.click();
    }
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

    /// At each size: the panel's form as it opens, walked through by Tab, and every control brought into view.
    async function holdsAtEachSize(formSelector, name) {
        for (const [width, height] of sizes) {
            await page.setViewport({ width, height });
            await page.$eval(formSelector, (form) => form.closest('.tab-body, .workspace-body').scrollTop = 0);
            await pageTimersRun(page);
            await picture(page, `${name}-${width}`);
            const at = `${name} at ${width} × ${height}`;
            assert.deepEqual(await page.evaluate(saveBarFaults, formSelector), [], `${at}: the save bar does not hold`);
            await page.$eval(formSelector, (form) => {
                form.closest('.tab-body, .workspace-body').scrollTop = 0;
                form.querySelector('input:not([disabled]), select:not([disabled]), textarea:not([disabled]), button:not([disabled])')?.focus();
            });
            const faults = [];
            for (let step = 0; step < 120; ++step) {
                await page.keyboard.press('Tab');
                const { left, fault } = await page.evaluate(focusFault, formSelector);
                if (left) break;
                if (fault) faults.push(fault);
            }
            assert.deepEqual(faults, [], `${at}: what Tab reaches lies under the bar`);
        }
    }

    it('installs the server and opens a patient', async () => {
        ({ page } = await startProgram({ desktop, home, cwd: home }));
        await installServer(page, rootPassword, adminPassword);
        await page.evaluate(async () => {
            for (const [lastName, birthNumber] of [['Nováková', '855101/0006'], ['Dvořák', '800312/1237']])
                await talvoran.invoke('create_patient', { input: { lastName, firstName: 'Jana', birthNumber, sex: 'Ž', insuranceCode: '111',
                    phone: '', email: '', allergies: '' } });
        });
        await typeInto(page, '[name=username]', 'talvoran');
        await page.keyboard.press('Tab');
        await see('[name=workplaceId]');
        await typeInto(page, '[name=password]', adminPassword);
        await click(page, '#login-submit');
        await see('[data-patient]');
    });

    it('keeps what has focus and what comes into view above the bar on every side panel of the card', async () => {
        const panels = [
            ['sick_leave', '#new-sick-leave'], ['vaccinations', '#new-vaccination'], ['visits', '#new-visit'],
            ['prescriptions', '#new-prescription'], ['prescriptions', '#new-voucher'], ['laboratory', '#new-lab-result'],
            ['medical_reports', '#new-npez'], ['contacts', '#add-contact'], ['care', '#add-procedure'], ['care', '#add-material'],
            ['registrations', '#add-registration'], ['pregnancies', '#add-pregnancy'], ['documents', '#add-document'],
            ['diagnoses', '#add-diagnosis'], ['cash', '#new-receipt'],
        ];
        await page.setViewport({ width: 1016, height: 604 });
        await openCard('Nováková', 'visits');
        for (const [tab, opener] of panels) {
            await go(`#tab-${tab}`);
            await click(page, opener);
            await see('.workspace form button[type=submit]');
            const id = await page.$eval('.workspace form button[type=submit]', (button) => button.closest('form').id);
            assert.ok(id, `${opener}: the panel's form has no id`);
            await holdsAtEachSize(`#${id}`, `save-bar-${opener.slice(1)}`);
            await page.setViewport({ width: 1016, height: 604 });
        }
    });

    it('keeps them above the bar on the side panels of the practice and the administration', async () => {
        const panels = [
            [['#menu-calendar'], '#new-calendar-event'], [['#menu-practice-cash', '#cash-fees'], '#new-fee'],
            [['#menu-practice-cash', '#cash-facilities'], '#new-facility'], [['#menu-trips'], '#new-trip'],
            [['#menu-invoices'], '#new-invoice'], [['#menu-insurers'], '#new-insurer'],
            [['#menu-administration', '#menu-users'], '#new-user'], [['#menu-administration', '#menu-bundles'], '#new-bundle'],
            [['#menu-administration', '#menu-catalogues', '#catalogue-doctors'], '.catalogue-body [id^=add-]'],
            [['#menu-administration', '#menu-catalogues', '#catalogue-devices'], '.catalogue-body [id^=add-]'],
        ];
        for (const [road, opener] of panels) {
            for (const step of road) if (await page.$(step)) await go(step);
            await click(page, opener);
            await see('.workspace form button[type=submit]');
            const id = await page.$eval('.workspace form button[type=submit]', (button) => button.closest('form').id);
            assert.ok(id, `${opener}: the panel's form has no id`);
            await holdsAtEachSize(`#${id}`, `save-bar-${road.at(-1).slice(1)}-${id}`);
            await page.setViewport({ width: 1016, height: 604 });
        }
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
