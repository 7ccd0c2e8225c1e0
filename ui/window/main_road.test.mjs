// A newcomer's first day, in the real window from an empty home folder: installs the database server from the start
// screen, sets the administrator's password, logs in, creates two patients, edits the card, loads a small codebook,
// records a visit from it, reopens and changes it, closes the window over an unsaved form and finds everything after
// a restart. Each step runs on from the one before.
//
// A step that checks a fault once found on the road names that fault when it fails.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
    after, answerIfAsked, answerWait, before, click, closedPort, describe, drawn, emptyHome, endingTheProgram, errorsShown, heardBack, it, picture,
    removeHome, shown, startDesktop, startProgram, stop, stopAll, textOf, typeInto, valueOf, waitUntil,
} from './harness.mjs';

const title = 'Talvoran – Ambulantní informační systém';
const rootPassword = 'Koren-serveru-1';
const adminPassword = 'Tajne-heslo-1';

// The insurers' codebook files are written in code page 852.
const cp852 = {
    á: 0xa0, é: 0x82, í: 0xa1, ó: 0xa2, ú: 0xa3, ů: 0x85, ý: 0xec, č: 0x9f, ď: 0xd4, ě: 0xd8, ň: 0xe5, ř: 0xfd, š: 0xe7,
    ť: 0x9c, ž: 0xa7, Á: 0xb5, É: 0x90, Í: 0xd6, Ó: 0xe0, Ú: 0xe9, Ů: 0xde, Ý: 0xed, Č: 0xac, Ď: 0xd2, Ě: 0xb7, Ň: 0xd5,
    Ř: 0xfc, Š: 0xe6, Ť: 0x9b, Ž: 0xa6,
};
function inCp852(text) {
    return Buffer.from([...text].map((letter) => (letter.charCodeAt(0) < 0x80 ? letter.charCodeAt(0) : cp852[letter])));
}

/// The diagnoses and procedures of a small practice, and the public registers, so that nothing is downloaded.
function writeCodebooks(folder) {
    fs.mkdirSync(folder, { recursive: true });
    fs.writeFileSync(path.join(folder, 'JDG4.1'), inCp852([
        'J060,,,,,Akutní zánět hrtanu a průdušnice',
        'J069,,,,,Akutní infekce horních cest dýchacích',
        'I10,,,,,Esenciální hypertenze',
    ].join('\r\n')));
    fs.writeFileSync(path.join(folder, 'VYKONY.1'), inCp852([
        '01021,001,,,KOMPLEXNÍ VYŠETŘENÍ PRAKTICKÝM LÉKAŘEM,,,60,60,,,,410',
        '09513,999,,,TELEFONICKÁ KONZULTACE OŠETŘUJÍCÍHO LÉKAŘE,,,10,10,,,,75',
    ].join('\r\n')));
    fs.writeFileSync(path.join(folder, 'Stav.xml'),
        '<ds verze_cis="DS4 2024" dat_od="01.01.2024"><veta kod="0" popis="nezjištěno"/><veta kod="1" popis="svobodný"/></ds>');
    fs.writeFileSync(path.join(folder, 'KrajOkres.xml'), '<r uzis_verze="202601"><veta kod="CZ010" nazev="Praha"/></r>');
    fs.writeFileSync(path.join(folder, 'Obec.xml'), '<r verze="2026"><veta zujedn="554782" nazob="Praha"/></r>');
}

/// One step of the day. A check of a fault once found on this road (`known`) names the fault when it comes back.
function step(name, body) {
    it(name, async () => {
        const known = async (fault, check) => {
            try {
                await check();
            } catch (failure) {
                throw new Error(`${fault}: ${failure.message.split('\n')[0]}`);
            }
        };
        await body(known);
    });
}

describe("a newcomer's first day", () => {
    let desktop;
    let home;
    let env;
    let program;
    let page;
    let rootFields = 0;
    let changed = false;

    before(async () => {
        desktop = await startDesktop();
        home = emptyHome();
        const nobody = `http://127.0.0.1:${await closedPort()}/`;
        env = { TALVORAN_CODEBOOK_DIR: path.join(home, 'ciselniky'), TALVORAN_CODEBOOK_URL: nobody, TALVORAN_REGISTER_URL: nobody };
        writeCodebooks(env.TALVORAN_CODEBOOK_DIR);
    });
    after(async () => {
        await stopAll();
        await removeHome(home);
    });

    async function start() {
        program = await startProgram({ desktop, home, env });
        page = program.page;
    }

    // The view gives the window a new native window once the page draws: looked up when needed.
    const window = () => desktop.window(title);

    /// Clicks with the real mouse on the screen, through the window system, where the element is drawn.
    async function realClick(selector) {
        const box = await (await see(selector)).boundingBox();
        const info = await desktop.x('xwininfo', ['-id', await window()]);
        const at = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
        const x = Math.round(at('Absolute upper-left X') + box.x + box.width / 2);
        const y = Math.round(at('Absolute upper-left Y') + box.y + box.height / 2);
        await desktop.x('xdotool', ['mousemove', '--sync', String(x), String(y), 'click', '1']);
    }

    /// Until the selector is shown; a failure says what the page shows as errors.
    async function see(selector, timeout = answerWait) {
        try {
            return await shown(page, selector, { timeout });
        } catch (failure) {
            await picture(page, `failed-${selector.replace(/[^a-z0-9-]+/gi, '_')}`).catch(() => {});
            throw new Error(`${failure.message}; errors shown: ${await errorsShown(page)}`);
        }
    }

    async function logIn() {
        await see('#login');
        await typeInto(page, '[name=username]', 'talvoran');
        await page.keyboard.press('Tab');
        await see('[name=workplaceId]');
        await typeInto(page, '[name=password]', adminPassword);
        await click(page, '#login-submit');
        await see('#patient-list');
    }

    /// Types into the patient list's search and opens the one patient found, from the keyboard.
    async function findAndOpen(query) {
        await typeInto(page, '#search', query);
        await page.waitForFunction(() => document.getElementById('patient-count')?.textContent?.startsWith('1 z'));
        await page.keyboard.press('Enter');
        await see('#patient-card');
    }

    /// Picks the first hit of a codebook picker, with the keyboard.
    async function pick(picker, query) {
        await typeInto(page, picker, query);
        await see(`${picker}-hits [role=option]`);
        await page.keyboard.press('Enter');
    }

    step('installs the database server from the start screen', async () => {
        await start();
        await see('#not-connected');
        await picture(page, 'not-connected');
        const passwords = await page.$$('#not-connected input[type=password]');
        rootFields = passwords.length;
        for (const field of passwords) {
            await field.click();
            await page.keyboard.type(rootPassword);
        }
        await click(page, '#install');
        await see('progress');
        await picture(page, 'installing');
        await see('#first-run', 120_000);
        await picture(page, 'first-run');
    });

    step('asks for the server password twice', async (known) => {
        await known('main road 9: the installation takes the root password once, or none', async () => {
            assert.equal(rootFields, 2);
        });
    });

    step("sets the administrator's password and logs in", async () => {
        await typeInto(page, '[name=password]', adminPassword);
        await typeInto(page, '[name=again]', adminPassword);
        await click(page, '#set-admin');
        await see('#login');
        await picture(page, 'login');
    });

    step('takes the click on "Přihlásit" after a refused login and Esc in the workplace list', async (known) => {
        await typeInto(page, '[name=username]', 'talvoran');
        await page.keyboard.press('Tab');
        await see('[name=workplaceId]');
        await typeInto(page, '[name=password]', 'spatne-heslo');
        await click(page, '#login-submit');
        await see('#login .error');
        await picture(page, 'login-refused');
        await typeInto(page, '[name=password]', adminPassword);
        // The list opens as a window of its own, above the page.
        const windows = async () => (await desktop.x('xwininfo', ['-root', '-children'])).match(/^\s+0x/gm).length;
        const closed = await windows();
        await realClick('[name=workplaceId]');
        await waitUntil('the workplace list opens', async () => (await windows()) > closed, 5000);
        await desktop.x('xdotool', ['key', 'Escape']);
        await waitUntil('the workplace list closes', async () => (await windows()) === closed, 5000);
        await known('main road 11: after a refused login, Esc in the workplace list swallows the next click', async () => {
            await realClick('#login-submit');
            await see('#patient-list', 5000);
        });
    });

    step('logs in', async () => {
        if (!(await page.$('#patient-list'))) {
            await typeInto(page, '[name=password]', adminPassword);
            await click(page, '#login-submit');
        }
        await see('#patient-list');
        await picture(page, 'patient-list-empty');
    });

    step('creates a patient and opens the card', async () => {
        await click(page, '#new-patient-button');
        await see('#new-patient');
        await typeInto(page, '[name=lastName]', 'Nováková');
        await typeInto(page, '[name=firstName]', 'Jana');
        await typeInto(page, '[name=birthNumber]', '8555011234');
        await page.select('[name=sex]', 'Ž');
        await typeInto(page, '[name=insuranceCode]', '111');
        await typeInto(page, '[name=allergies]', 'penicilin');
        await picture(page, 'new-patient');
        await click(page, '#create-patient');
        await see('#patient-card');
        assert.match(await textOf(page, '#patient-allergies'), /penicilin/);
        await picture(page, 'patient-card');
    });

    step('edits the card and saves it', async (known) => {
        await click(page, '#tab-details');
        await typeInto(page, '[name=phone]', '+420 603 123 456');
        await typeInto(page, '[name=city]', 'Žďár nad Sázavou');
        await click(page, '#save-card');
        await page.waitForFunction(() => document.querySelector('#save-card')?.disabled === true &&
            document.querySelector('[name=phone]')?.value === '+420 603 123 456');
        await picture(page, 'card-saved');
        await known('main road 10: saving the card gives no sign that it was saved', async () => {
            await page.waitForFunction(() => /uložen/i.test(document.body.textContent ?? ''));
        });
    });

    step('creates a second patient, checking the birth number as it is typed', async (known) => {
        await click(page, '#back-to-list');
        await see('#patient-list');
        await click(page, '#new-patient-button');
        await see('#new-patient');
        await typeInto(page, '[name=lastName]', 'Dvořák');
        await typeInto(page, '[name=firstName]', 'Petr');
        await known('main road 5: a birth number that cannot be valid is taken silently', async () => {
            await typeInto(page, '[name=birthNumber]', '801332/1234');
            await page.keyboard.press('Tab');
            await page.waitForFunction(() => /neplatn|nemůže|chybn/i.test(document.getElementById('new-patient')?.textContent ?? ''));
        });
        await typeInto(page, '[name=birthNumber]', '7001011237');
        await page.keyboard.press('Tab');
        await typeInto(page, '[name=insuranceCode]', '211');
        await click(page, '#create-patient');
        await see('#patient-card');
        await known('main road 5: birth date and sex are not taken from the birth number', async () => {
            await click(page, '#tab-details');
            assert.match(await valueOf(page, '[name=birthDate]'), /^(1\.1\.1970|01\.01\.1970|1970-01-01)$/);
        });
    });

    step('finds a patient by a name typed without accents', async (known) => {
        await click(page, '#back-to-list');
        await see('#patient-list');
        await findAndOpen('dvorak');
        assert.match(await textOf(page, '#patient-card'), /Dvořák/);
        await click(page, '#back-to-list');
        await see('#patient-list');
        await known('main road 7: "Poslední návštěva" shows a date for a patient without a visit', async () => {
            const now = new Date();
            const [day, month, year] = [now.getDate(), now.getMonth() + 1, now.getFullYear()];
            const two = (number) => String(number).padStart(2, '0');
            const dates = [`${day}.${month}.${year}`, `${two(day)}.${two(month)}.${year}`, `${year}-${two(month)}-${two(day)}`];
            await typeInto(page, '#search', '');
            const rows = await page.$$eval('[data-patient]', (all) => all.map((row) => row.textContent ?? ''));
            assert.equal(rows.length, 2);
            for (const row of rows) for (const date of dates) assert.ok(!row.includes(date), `${row} shows ${date}`);
        });
    });

    step('says so when the codebook is empty, and no Enter in a picker saves the visit', async (known) => {
        await findAndOpen('dvorak petr');
        await click(page, '#new-visit');
        await see('#visit-form');
        await known('main road 4: an empty codebook finds nothing and says nothing', async () => {
            await typeInto(page, '#diagnosis-search', 'J06');
            await page.waitForFunction(() => /prázdn|není načten|nenačten/i.test(document.getElementById('visit-form')?.textContent ?? ''));
        });
        await known('main road 1: Enter in "Přidat výkon" saves the whole visit, empty', async () => {
            await typeInto(page, '#procedure-search', '0951');
            await page.keyboard.press('Enter');
            // The key has been handled once the press returns: a save that it started is busy, refused or done by the
            // next frames.
            await drawn(page);
            assert.ok(await page.$('#visit-form'), 'the form was closed');
            assert.equal(await page.$eval('#save-visit', (button) => button.disabled), false, 'Enter started a save');
            const visits = await page.evaluate(async () => {
                const patients = await talvoran.invoke('get_patients');
                const dvorak = patients.find((patient) => patient.lastName === 'Dvořák');
                return (await talvoran.invoke('get_patient_clinical_card', { patientId: dvorak.id })).visits.length;
            });
            assert.equal(visits, 0);
        });
        await picture(page, 'visit-empty-codebook');
        await leaveForm();
    });

    /// Back to the patient list from wherever the card is, answering yes if the page asks about unsaved changes.
    async function leaveForm() {
        if (!(await page.$('#back-to-list'))) return;
        await click(page, '#back-to-list');
        await answerIfAsked(page);
        await see('#patient-list');
    }

    step('loads a small codebook of diagnoses and procedures', async () => {
        const summary = await page.evaluate(() => talvoran.invoke('sync_external_codebooks', { source: 'local' }));
        assert.match(summary.summaryMessage, /^(Aktualizován 1 číselník|Aktualizovány [234] číselníky|Aktualizováno \d+ číselníků) z lokální složky/);
        assert.doesNotMatch(summary.summaryMessage, /Nepodařilo se/);
    });

    step('records a visit with a diagnosis and a procedure picked from the codebook', async (known) => {
        await findAndOpen('novakova');
        await click(page, '#new-visit');
        await see('#visit-form');
        await typeInto(page, '[name=dekurz]', 'Kašel tři dny.');
        await pick('#diagnosis-search', 'infekce horních');
        await page.waitForFunction(() => document.querySelector('[name=primaryDiagnosis]')?.value === 'J069');
        await pick('#procedure-search', 'telefon');
        await page.waitForFunction(() => document.getElementById('visit-procedures')?.textContent?.includes('09513'));
        assert.match(await textOf(page, '#visit-procedures'), /TELEFONICKÁ KONZULTACE/);
        assert.equal(await valueOf(page, '[aria-label="Diagnóza výkonu 09513"]'), 'J069');
        assert.ok(await page.$('#visit-form'), 'Enter in a picker left the form');
        await picture(page, 'visit');
        await known('main road 8: the date is typed as the browser\'s mm/dd/yyyy, and checked by its English bubbles', async () => {
            assert.equal(await page.$$eval('input[type=date]', (fields) => fields.length), 0);
            assert.equal(await page.$eval('#visit-form', (form) => form.noValidate), true);
        });
        await known('main road 6: "abc" as blood pressure is saved', async () => {
            await typeInto(page, '[name=bloodPressure]', 'abc');
            await click(page, '#save-visit');
            await page.waitForFunction(() => /Krevní tlak zadejte/.test(document.querySelector('#visit-form')?.textContent ?? ''));
            assert.ok(await page.$('#visit-form'), 'the visit was saved with "abc" as blood pressure');
            assert.equal(await valueOf(page, '[name=bloodPressure]'), 'abc');
        });
        if (await page.$('#visit-form')) {
            await typeInto(page, '[name=bloodPressure]', '125/80');
            await click(page, '#save-visit');
        }
        await see('#visit-list [data-visit]');
        const list = await textOf(page, '#visit-list');
        // The code picked as the codebook holds it reads with its dot in the list.
        for (const part of ['J06.9', '09513', 'Kašel tři dny.']) assert.ok(list.includes(part), `${part} in ${list}`);
        await picture(page, 'card-with-visit');
    });

    step('reopens the visit as it was stored and saves a change', async (known) => {
        await click(page, '#visit-list ::-p-text(Upravit)');
        await see('#visit-form');
        await picture(page, 'visit-reopened');
        await known('main road 2: "Upravit" shows "Datum" empty', async () => {
            assert.notEqual(await valueOf(page, '[name=date]'), '');
            await typeInto(page, '[name=dekurz]', 'Kašel tři dny, bez teploty.');
            await click(page, '#save-visit');
            await page.waitForFunction(() => document.getElementById('visit-list')?.textContent?.includes('bez teploty'));
            changed = true;
        });
    });

    step('reopens a procedure with its stored diagnosis and codebook name', async (known) => {
        if (!(await page.$('#visit-form'))) {
            await click(page, '#visit-list ::-p-text(Upravit)');
            await see('#visit-form');
        }
        await known('main road 3: a reopened procedure has no diagnosis and reads "Výkon 09513"', async () => {
            assert.match(await textOf(page, '#visit-procedures'), /TELEFONICKÁ KONZULTACE/);
            assert.equal(await valueOf(page, '[aria-label="Diagnóza výkonu 09513"]'), 'J069');
        });
        await leaveForm();
    });

    step('starts a device program only once this workstation has confirmed its whole command line', async () => {
        // As a backup or another workstation could bring it into the shared catalogue.
        const marker = path.join(home, 'pristroj-spusten.txt');
        const parameters = `-c "echo spusteno > ${marker}" <RC>`;
        const device = (parameters) => page.evaluate(async (parameters) => {
            const known = (await talvoran.invoke('get_medical_devices')).find((each) => each.name === 'Spirometr');
            await talvoran.invoke('save_medical_device', { item: { id: known?.id ?? 0, name: 'Spirometr', programPath: '/bin/sh',
                workingDir: '', parameters, encoding: '', notes: '' } });
            return (await talvoran.invoke('get_medical_devices')).find((each) => each.name === 'Spirometr').id;
        }, parameters);
        const deviceId = await device(parameters);
        const refused = await page.evaluate((deviceId) => talvoran.invoke('launch_medical_device', { input: { deviceId,
            firstName: 'Jana', lastName: 'Nováková', birthNumber: '855501/1234', insuranceCode: '111', diagnosis: '' } })
            .then((done) => `started: ${JSON.stringify(done)}`, (failure) => String(failure?.message ?? failure)), deviceId);
        assert.match(refused, /^Příkaz přístroje 'Spirometr' nebyl na této stanici potvrzen, a proto nebyl spuštěn:/);
        assert.ok(!fs.existsSync(marker), 'the program ran unconfirmed');

        const pictures = async (name) => {
            if (!process.env.TALVORAN_SCREENSHOTS) return;
            for (const [width, height] of [[1016, 604], [1440, 880]]) {
                await page.setViewport({ width, height });
                await picture(page, `${name}-${width}`);
            }
            await page.setViewport(null);
        };
        const note = () => textOf(page, '#device-launched').catch(() => '');
        const launch = () => click(page, `[data-device="${deviceId}"]`);

        await findAndOpen('novakova');
        await click(page, '#device-launch');
        await launch();
        await see('#question-text');
        const question = await textOf(page, '#question-text');
        for (const line of ['Program: /bin/sh', 'Argument 1: -c', `Argument 2: echo spusteno > ${marker}`, 'Argument 3: <RC>'])
            assert.ok(question.includes(line), `${line} in ${question}`);
        await pictures('device-question');
        await click(page, '#question-no');
        await waitUntil('the note that nothing started', async () => (await note()) === 'Přístroj nebyl spuštěn.');
        assert.ok(!fs.existsSync(marker), 'the program ran although the person declined');
        await pictures('device-declined');

        await launch();
        await see('#question-text');
        await click(page, '#question-yes');
        await waitUntil('the program runs', () => fs.existsSync(marker));
        assert.match(await note(), /^Spuštěn přístroj 'Spirometr': \/bin\/sh -c /);
        await pictures('device-launched');
        assert.ok(fs.existsSync(path.join(home, '.config/TalvoranAIS/confirmed_device_commands.json')));

        // Confirmed: it starts without a question, until an argument changes.
        fs.rmSync(marker);
        await launch();
        await waitUntil('the program runs again', () => fs.existsSync(marker));
        assert.equal(await page.$('#question-text'), null);
        fs.rmSync(marker);
        await device(`${parameters} --jinak`);
        await launch();
        await see('#question-text');
        assert.ok((await textOf(page, '#question-text')).includes('Argument 4: --jinak'));
        await click(page, '#question-no');
        await waitUntil('the note that nothing started', async () => (await note()) === 'Přístroj nebyl spuštěn.');
        assert.ok(!fs.existsSync(marker), 'a changed command line ran unconfirmed');
        await page.keyboard.press('Escape');
        await click(page, '#back-to-list');
        await see('#patient-list');
    });

    step('asks before the window closes over an unsaved form', async (known) => {
        await findAndOpen('novakova');
        await click(page, '#new-visit');
        await see('#visit-form');
        await typeInto(page, '[name=dekurz]', 'Rozepsaná zpráva');
        await desktop.close(await window());
        await known('the frame: the page registers no close handler, so the window closes without asking', async () => {
            await see('#question-text', 3000);
            await picture(page, 'close-asked');
            await click(page, '#question-no');
            // The page answers the window as the question goes, before anything that it asks of the program after.
            await page.waitForFunction(() => !document.querySelector('#question-text'));
            await heardBack(page);
            assert.ok(await window(), 'the window was closed');
            assert.equal(program.child.exitCode, null);
            assert.equal(await valueOf(page, '[name=dekurz]'), 'Rozepsaná zpráva');
            await desktop.close(await window());
            // What the answer did is the program's outcome below.
            await endingTheProgram(() => click(page, '#question-yes'));
        });
        // A timer left running would hold the test's process until it ran out.
        let timer;
        const outcome = await Promise.race([program.child.ended, new Promise((done) => { timer = setTimeout(() => done(null), answerWait); })]);
        clearTimeout(timer);
        if (!outcome) await stop(program.child);
        assert.deepEqual(outcome, { code: 0, signal: null });
    });

    step('finds everything after a restart', async (known) => {
        await start();
        await logIn();
        await findAndOpen('novakova 855501');
        await see('#visit-list [data-visit]');
        const list = await textOf(page, '#visit-list');
        for (const part of ['J06.9', '09513', 'Kašel tři dny']) assert.ok(list.includes(part), `${part} in ${list}`);
        assert.ok(!list.includes('Rozepsaná zpráva'), 'the unsaved report was saved');
        assert.equal(await page.$$eval('#visit-list [data-visit]', (visits) => visits.length), 1);
        await picture(page, 'card-after-restart');
        await click(page, '#tab-details');
        assert.equal(await valueOf(page, '[name=phone]'), '+420 603 123 456');
        assert.equal(await valueOf(page, '[name=city]'), 'Žďár nad Sázavou');
        await click(page, '#back-to-list');
        await see('#patient-list');
        await findAndOpen('dvorak');
        await known('main road 2: the change of the reopened visit could not be saved', () => {
            assert.ok(changed && list.includes('bez teploty'), 'the change is not there');
        });
        await desktop.close(await window());
        assert.deepEqual(await program.child.ended, { code: 0, signal: null });
    });
});
