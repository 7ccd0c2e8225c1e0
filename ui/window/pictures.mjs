// The README's pictures, taken from the real window on an invented practice: the program installs its own database
// server, a few invented patients, visits and diary entries are saved through the program's own commands, and each
// screen is kept at 1440 × 880. Run by tools/readme-pictures after a change to the screens.
//
//     TALVORAN_PROGRAM=build/release/bin/talvoran node ui/window/pictures.mjs FOLDER [WIDTHxHEIGHT]
import path from 'node:path';
import {
    answerWait, click, emptyHome, removeHome, shown, sleep, startDesktop, startProgram, stopAll, typeInto, waitUntil,
} from './harness.mjs';

const folder = path.resolve(process.argv[2] ?? 'docs');
const [width, height] = (process.argv[3] ?? '1440x880').split('x').map(Number);
const rootPassword = 'Koren-serveru-1';
const adminPassword = 'Tajne-heslo-1';

const people = [
    ['Jana', 'Nováková', '855101/0006', 'Z', '111'], ['Petr', 'Dvořák', '800312/1237', 'M', '205'],
    ['Eva', 'Svobodová', '906215/4442', 'Z', '211'], ['Josef', 'Černý', '520817/123', 'M', '111'],
    ['Lucie', 'Procházková', '985524/0014', 'Z', '207'], ['Tomáš', 'Kučera', '750101/0008', 'M', '111'],
    ['Marie', 'Veselá', '475203/456', 'Z', '201'], ['Jakub', 'Horák', '040101/0008', 'M', '213'],
    ['Hana', 'Němcová', '686110/0005', 'Z', '111'], ['Martin', 'Pokorný', '881111/0005', 'M', '209'],
];
const notes = [
    ['J06.9', 'Subj.: bolest v krku, teploty do 38 °C, suchý kašel třetí den.\nDoporučen klidový režim a dostatek tekutin.'],
    ['I10', 'Subj.: kontrola hypertenze, léčbu toleruje dobře.\nPokračovat v dosavadní medikaci, kontrola za 3 měsíce.'],
    ['M54.5', 'Subj.: bolesti zad v bederní oblasti po zvedání břemene.\nPoučen o režimu, při zhoršení ihned kontrola.'],
];

const iso = (date) => date.toISOString().slice(0, 10);
const daysFrom = (days) => iso(new Date(Date.now() + days * 86_400_000));

const desktop = await startDesktop();
const home = emptyHome();
try {
    const { page } = await startProgram({ desktop, home, cwd: home });
    const see = (selector, timeout = answerWait) => shown(page, selector, { timeout });
    const take = async (name) => {
        await sleep(300);
        await page.screenshot({ path: path.join(folder, `${name}.png`) });
        console.log(`${name}.png`);
    };
    await page.setViewport({ width, height });

    await see('#not-connected');
    for (const field of await page.$$('#not-connected input[type=password]')) {
        await field.click();
        await page.keyboard.type(rootPassword);
    }
    await click(page, '#install');
    await see('#first-run', 180_000);
    await typeInto(page, '[name=password]', adminPassword);
    await typeInto(page, '[name=again]', adminPassword);
    await click(page, '#set-admin');
    await see('#login');
    await typeInto(page, '[name=username]', 'talvoran');
    await page.keyboard.press('Tab');
    await see('[name=workplaceId]');
    await typeInto(page, '[name=password]', adminPassword);
    await click(page, '#login-submit');
    await see('#patient-list');

    // The invented practice, through the commands that the screens call.
    const ids = await page.evaluate(async (people, notes, days) => {
        const ids = [];
        for (const [firstName, lastName, birthNumber, sex, insuranceCode] of people) {
            const row = await talvoran.invoke('create_patient', { input: { firstName, lastName, birthNumber, sex,
                insuranceCode, phone: '603 123 456', email: '', allergies: lastName === 'Černý' ? 'PNC' : '' } });
            ids.push(row.id);
        }
        for (const [at, id] of ids.slice(0, 6).entries()) {
            for (let visit = 0; visit < 3; ++visit) {
                const [diagnosis, dekurz] = notes[(at + visit) % notes.length];
                await talvoran.invoke('create_patient_visit', { input: { patientId: id, workplaceId: 1, visitType: 'A',
                    date: days[visit], time: `0${8 + visit}:${at}0:00`, primaryDiagnosis: diagnosis, dekurz,
                    bloodPressure: `${120 + at * 3}/${80 + visit}` } });
            }
        }
        for (const [at, id] of ids.entries()) {
            await talvoran.invoke('save_calendar_event', { input: { patientId: id, workplaceId: 1,
                dateStart: days[3 + (at % 5)], timeStart: `${String(8 + (at % 6)).padStart(2, '0')}:30`,
                summary: at % 2 ? 'Kontrola' : 'Odběr krve' } });
        }
        return ids;
    }, people, notes, [daysFrom(-60), daysFrom(-14), daysFrom(-1), ...[0, 1, 2, 3, 4].map((day) => {
        const monday = new Date();
        monday.setDate(monday.getDate() - ((monday.getDay() + 6) % 7) + day);
        return iso(monday);
    })]);

    const menu = async (key, ready) => {
        await click(page, `#menu-${key}`);
        await see(ready);
    };
    const administration = async (key, ready) => {
        await click(page, '#menu-administration');
        await see(`#menu-${key}`);
        await click(page, `#menu-${key}`);
        await see(ready);
    };

    await menu('calendar', '#menu-patients');
    await menu('patients', '[data-patient]');
    await waitUntil('the whole list', () => page.evaluate((count) =>
        document.getElementById('patient-count')?.textContent.endsWith(` z ${count}`), ids.length));
    await take('patient-list');

    await click(page, '[data-patient]');
    await click(page, '#open-patient');
    await see('#patient-card');
    await click(page, '#tab-details');
    await see('#patient-card form');
    await take('patient-card');
    await click(page, '#tab-visits');
    await see('#visit-list [data-visit]');
    await take('visits');

    await menu('calendar', '.calendar-grid.week [data-event]');
    await take('diary');
    await menu('reports', 'main.screen');
    await take('statistics');
    await administration('connection', '#connection-totals');
    await take('connection');
    await administration('codebooks', 'main.screen');
    await take('codebooks');
    await administration('backup', '#backup-form');
    await take('backup');
} finally {
    await stopAll();
    await removeHome(home);
}
