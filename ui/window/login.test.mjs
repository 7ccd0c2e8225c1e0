// The road to the first login and a little beyond, in the real window and against the real database that the window
// installs: the server's password typed twice, the forced change of the installation's password keeping the account
// whole, a login that a closed workplace list does not hold up, the waiting room filled from the list and a visit
// reopened as it was stored.
import assert from 'node:assert/strict';
import {
    before, click, describe, drawn, errorsShown, it, picture, shown, startProgram, stop, textOf, typeInto, useDesktop,
    waitUntil,
} from './harness.mjs';

const title = 'Talvoran – Ambulantní informační systém';
const initialPassword = 'Vychozi-heslo-1';

describe('the first login and the main road', () => {
    const at = useDesktop();
    let program;
    /// The program anew in the same home, after the last one has ended.
    async function restart(env = {}) {
        if (program) await stop(program.child);
        program = await startProgram({ desktop: at.desktop, home: at.home, env });
        return program.page;
    }

    /// A click of the real mouse where the element is drawn. Where the page lies on the screen is learnt once, from
    /// a click on the page's empty top left corner.
    let origin = null;
    async function mouseClick(page, window, selector) {
        if (!origin) {
            const geometry = await at.desktop.x('xdotool', ['getwindowgeometry', '--shell', window]);
            const coordinate = (name) => Number(new RegExp(`^${name}=(-?\\d+)$`, 'm').exec(geometry)[1]);
            const [screenX, screenY] = [coordinate('X') + 30, coordinate('Y') + 30];
            // The page listens before the click: asked for in the same breath, it might listen only after the click.
            await page.evaluate(() => {
                window.firstMouseDown = new Promise((done) =>
                    document.addEventListener('mousedown', (event) => done([event.clientX, event.clientY]), { once: true, capture: true }));
            });
            await at.desktop.x('xdotool', ['mousemove', '--sync', String(screenX), String(screenY), 'click', '1']);
            const [clientX, clientY] = await page.evaluate(() => window.firstMouseDown);
            origin = [screenX - clientX, screenY - clientY];
        }
        const { x, y } = await page.$eval(selector, (element) => {
            element.scrollIntoView({ block: 'nearest' });
            const box = element.getBoundingClientRect();
            return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
        });
        await at.desktop.x('xdotool', ['mousemove', '--sync', String(origin[0] + x), String(origin[1] + y), 'click', '1']);
    }
    /// Pictures at the two sizes that every screen must fit, when pictures are kept.
    async function pictures(page, name) {
        if (!process.env.TALVORAN_SCREENSHOTS) return;
        // Without the notices of what was just done, which fade.
        await waitUntil('the notices faded', async () => (await page.$('.notice')) === null);
        for (const [width, height] of [[1016, 604], [1440, 880]]) {
            await page.setViewport({ width, height });
            await drawn(page);
            await picture(page, `${name}-${width}`);
        }
        await page.setViewport(null);
    }
    const refusal = (page, text) =>
        waitUntil(`the refusal "${text}"`, async () => (await errorsShown(page)).includes(text));
    const invoke = (page, command, args) =>
        page.evaluate((name, values) => window.talvoran.invoke(name, values), command, args);

    it('installs the server only with a password typed twice', async () => {
        const page = await restart({ TALVORAN_ADMIN_PASSWORD: initialPassword });
        await shown(page, '#not-connected');
        assert.equal(await page.$$eval('input[type=date], input[type=number], [required]', (found) => found.length), 0);
        await pictures(page, 'install');
        await click(page, '#install');
        await refusal(page, 'Heslo databázového serveru musí mít alespoň 6 znaků.');
        await typeInto(page, '[name=rootPassword]', 'Koren-serveru-1');
        await typeInto(page, '[name=rootAgain]', 'Koren-serveru-2');
        await click(page, '#install');
        await refusal(page, 'Zadaná hesla databázového serveru se neshodují.');
        assert.equal(await page.$('progress'), null);
        await typeInto(page, '[name=rootAgain]', 'Koren-serveru-1');
        await click(page, '#install');
        await shown(page, '#first-run', { timeout: 300_000 });
    });

    it("keeps the administrator's role, rights, workplaces, codes and credentials through the forced password change", async () => {
        const page = await restart({ TALVORAN_ADMIN_PASSWORD: initialPassword });
        await shown(page, '#first-run');
        // A practice with a patient and a second workplace, and an administrator who is also its doctor.
        await invoke(page, 'create_patient', { input: { lastName: 'Nováková', firstName: 'Jana', birthNumber: '855101/0006', sex: 'Ž',
            insuranceCode: '111', phone: '', email: '', allergies: '' } });
        await invoke(page, 'save_clinic_facility', { item: { id: 0, icz: '12345678', icp: '22222222', pcz: '', ico: '', specialtyCode: '001',
            specialtyPrescription: '', name: 'Poradna', facilityType: 'Ambulance', variableSymbol: '', stampText: '' } });
        const second = (await invoke(page, 'get_clinic_facilities')).find((facility) => facility.name === 'Poradna').id;
        const account = {
            fullName: 'MUDr. Eva Králová', role: 'Správce', phone: '603 111 222', email: 'kralova@example.cz', defaultWorkplaceId: second,
            defaultCardType: 'Praktik', prava: '-- Smazat pacienta z amb.:W', erpMode: 'Test', erpWorkplaceCode: '12345678901',
            erpDoctorCode: 'b1c2d3e4', suklRegionCode: '3100', epnMode: 'Test', epnIcpe: '87654321',
        };
        await invoke(page, 'save_app_user_access', { input: { ...account, actorUsername: 'talvoran', userId: 1, username: 'talvoran',
            allowedWorkplaceIds: [1, second], erpAccountPassword: 'Heslo-sukl-1' } });
        const before = (await invoke(page, 'get_app_users_access', { actorUsername: 'talvoran' }))[0];

        await page.reload();
        await page.waitForFunction(() => document.readyState === 'complete' && typeof window.talvoran === 'object');
        await shown(page, '#login');
        await typeInto(page, '[name=username]', 'talvoran');
        await typeInto(page, '[name=password]', initialPassword);
        await shown(page, '[name=workplaceId]');
        await click(page, '#login-submit');
        await shown(page, '#change-password');
        await pictures(page, 'change-password');
        await typeInto(page, '[name=newPassword]', 'Nove-heslo-1');
        await typeInto(page, '[name=again]', 'Nove-heslo-1');
        await click(page, '#change-password [type=submit]');
        await shown(page, '#patient-list').catch(async (failure) => assert.fail(`${failure}: ${await errorsShown(page)}`));

        const afterwards = (await invoke(page, 'get_app_users_access', { actorUsername: 'talvoran' }))[0];
        assert.deepEqual(afterwards, before);
        assert.deepEqual(
            Object.fromEntries(Object.keys(account).map((key) => [key, afterwards[key]])), account);
        assert.deepEqual([...afterwards.allowedWorkplaceIds].sort(), [1, second]);
        assert.equal(afterwards.erpAccountPasswordSet, true);
        // The new password is the one that now logs in, and no longer asks to be changed.
        const session = await invoke(page, 'login_user', { username: 'talvoran', password: 'Nove-heslo-1', workplaceId: null });
        assert.equal(session.mustChangePassword, false);
        assert.equal(session.role, 'Správce');
    });

    it('logs in with the first click after a refusal and the workplace list closed with Esc', async () => {
        const page = await restart();
        const window = await at.desktop.window(title);
        await shown(page, '#login');
        await typeInto(page, '[name=username]', 'talvoran');
        await typeInto(page, '[name=password]', 'spatne-heslo');
        await shown(page, '[name=workplaceId]');
        await mouseClick(page, window, '#login-submit');
        await refusal(page, 'Neplatné uživatelské jméno nebo heslo.');
        await pictures(page, 'login-refused');

        await typeInto(page, '[name=password]', 'Nove-heslo-1');
        // The list of workplaces opens in a window of its own, which Esc closes.
        const windows = async () => new Set((await at.desktop.x('xdotool', ['search', '--onlyvisible', '--classname', '.*'])).split('\n').filter(Boolean));
        const before = await windows();
        await mouseClick(page, window, '[name=workplaceId]');
        const list = await waitUntil('the workplace list open', async () => [...(await windows())].find((id) => !before.has(id)) ?? false, 5000);
        await at.desktop.x('xdotool', ['key', '--clearmodifiers', 'Escape']);
        await waitUntil('the workplace list closed', async () => !(await windows()).has(list), 5000);
        await mouseClick(page, window, '#login-submit');
        await waitUntil('the patient list after one click', async () => (await page.$('#patient-list')) !== null, 8000)
            .catch(async (failure) => assert.fail(`${failure}; the screen says: ${await textOf(page, 'main')}`));
    });
    it('fills and empties the waiting room from the list, and reopens a visit as it was stored', async () => {
        const page = program.page;
        await shown(page, '#patient-list');
        for (const [lastName, firstName, birthNumber, sex, insuranceCode, allergies] of [
            ['Dvořák', 'Petr', '700101/0005', 'M', '111', ''], ['Svobodová', 'Eva', '896203/4565', 'Ž', '207', 'penicilin'],
            ['Černý', 'Tomáš', '040315/2585', 'M', '201', ''], ['Malá', 'Anna', '995514/0008', 'Ž', '111', 'ořechy']])
            await invoke(page, 'create_patient', { input: { lastName, firstName, birthNumber, sex, insuranceCode, phone: '', email: '', allergies } });
        const patients = await invoke(page, 'get_patients');
        const jana = patients.find((row) => row.lastName === 'Nováková');
        await invoke(page, 'create_patient_visit', { input: { patientId: jana.id, workplaceId: 1, date: '2026-12-28', time: '08:30',
            primaryDiagnosis: 'J06.9', secondaryDiagnoses: 'R05', dekurz: 'Kašel tři dny, bez teplot.', finding: 'Hrdlo zarudlé, plíce čisté.',
            weightKg: '64.5', bloodPressure: '125/80', glycemic: '5.2' } });
        await page.reload();
        await page.waitForFunction(() => document.readyState === 'complete' && typeof window.talvoran === 'object');
        await typeInto(page, '[name=username]', 'talvoran');
        await typeInto(page, '[name=password]', 'Nove-heslo-1');
        await shown(page, '[name=workplaceId]');
        await click(page, '#login-submit');
        await shown(page, '[data-patient]');

        await typeInto(page, '#search', 'novakova');
        await click(page, `[data-patient="${jana.id}"]`);
        await click(page, '#toggle-waiting');
        await waitUntil('the mark of the waiting room', async () => (await textOf(page, `[data-patient="${jana.id}"]`)).includes('v čekárně'));
        const marked = () => page.evaluate(() => window.talvoran.invoke('get_patients'));
        assert.equal((await marked()).find((row) => row.id === jana.id).inWaitingRoom, true);
        await typeInto(page, '#search', '');
        await pictures(page, 'patient-list');
        await typeInto(page, '#search', 'novakova');
        await click(page, `[data-patient="${jana.id}"]`);
        await click(page, '#toggle-waiting');
        await waitUntil('the waiting room left', async () => !(await marked()).find((row) => row.id === jana.id).inWaitingRoom);
        // The anamnesis written with the mark is the card's own.
        assert.equal((await invoke(page, 'get_patient_clinical_card', { patientId: jana.id })).anamnesis.allergies, '');

        await click(page, '#open-patient');
        await shown(page, '#visit-list [data-visit]');
        await pictures(page, 'patient-card');
        await click(page, '#visit-list [data-edit]');
        await shown(page, '#visit-form');
        const field = (name) => page.$eval(`#visit-form [name=${name}]`, (input) => input.value);
        assert.deepEqual(
            { date: await field('date'), time: await field('time'), primaryDiagnosis: await field('primaryDiagnosis'), weightKg: await field('weightKg'),
              bloodPressure: await field('bloodPressure'), glycemic: await field('glycemic'), dekurz: await field('dekurz'), finding: await field('finding') },
            { date: '28.12.2026', time: '08:30', primaryDiagnosis: 'J06.9', weightKg: '64,5', bloodPressure: '125/80', glycemic: '5,2',
              dekurz: 'Kašel tři dny, bez teplot.', finding: 'Hrdlo zarudlé, plíce čisté.' });
        assert.equal(await page.$$eval('input[type=date], input[type=number], [required]', (found) => found.length), 0);
        await pictures(page, 'visit');
        await click(page, '#tab-details');
        await shown(page, '#patient-details');
        await pictures(page, 'patient-details');

        // A new patient: the birth number fills the birth date and sex, and one that cannot be valid is said plainly.
        await click(page, '#back-to-list');
        await click(page, '#new-patient-button');
        await shown(page, '#new-patient');
        await typeInto(page, '[name=birthNumber]', '045215/0006');
        assert.equal(await page.$eval('#new-patient [name=birthDate]', (input) => input.value), '15.02.2004');
        assert.equal(await page.$eval('#new-patient [name=sex]', (input) => input.value), 'Ž');
        await typeInto(page, '[name=birthNumber]', '801332/1234');
        await waitUntil('the warning', async () => (await textOf(page, '#new-patient')).includes('Uložit lze i tak'), 5000);
        await pictures(page, 'new-patient');
        // Such a number gives no birth date or sex: both are asked for by hand, and nothing was chosen for the person.
        assert.equal(await page.$eval('#new-patient [name=sex]', (input) => input.value), '');
        await typeInto(page, '[name=lastName]', 'Nová');
        await typeInto(page, '[name=firstName]', 'Eva');
        await click(page, '#create-patient');
        await waitUntil('the refusal', async () => (await textOf(page, '#new-patient')).includes('Rodné číslo neudává pohlaví: vyberte je.'), 5000);
        await pictures(page, 'new-patient-refused');
        await click(page, '#new-patient button.quiet');
        await click(page, '#question-yes');
        await shown(page, '#patient-list');
    });

    it("shows the prescription print panel's choices whole on a small screen", async () => {
        const page = program.page;
        const jana = (await invoke(page, 'get_patients')).find((row) => row.lastName === 'Nováková');
        await invoke(page, 'save_patient_prescription', { input: { patientId: jana.id, docType: 'Recept',
            items: [{ groupCode: '1', codeSukl: '0012345', name: 'PARALEN 500MG TBL NOB 24', quantity: '1', dosageDs: '1-1-1' }] } });
        await typeInto(page, '#search', 'novakova');
        await click(page, `[data-patient="${jana.id}"]`);
        await click(page, '#open-patient');
        await click(page, '#tab-prescriptions');
        await click(page, '#prescription-list [role=option]');
        await click(page, '#print-prescription-open');
        await shown(page, '#print-template');
        await page.setViewport({ width: 1016, height: 604 });
        await drawn(page);
        // Each choice's longest text, with the box's padding and its arrow, against the width that the box is drawn.
        const cut = await page.$$eval('#prescription-print select', (selects) => selects.flatMap((select) => {
            const style = getComputedStyle(select);
            const probe = document.createElement('span');
            probe.style.font = style.font;
            probe.style.whiteSpace = 'pre';
            document.body.append(probe);
            const widest = Math.max(...[...select.options].map((option) => {
                probe.textContent = option.text;
                return probe.getBoundingClientRect().width;
            }));
            probe.remove();
            const needed = widest + parseFloat(style.paddingLeft) + parseFloat(style.paddingRight) + 20;
            return needed > select.clientWidth ? [`${select.id}: ${Math.round(needed)} > ${select.clientWidth}`] : [];
        }));
        await page.setViewport(null);
        assert.deepEqual(cut, []);
        await pictures(page, 'prescription-print');
    });
});
