// The administrator's upkeep in the real window, against the program's own database server: accounts with a
// certificate and the drug agency's connection test, a nurse who sees no administration, a system parameter, a
// backup made, inspected and restored, a hostile archive refused, an update found and staged on a local update
// server, and the older program's export taken over with its progress. Each step runs on from the one before.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import https from 'node:https';
import path from 'node:path';
import {
    after, answerWait, before, click, describe, emptyHome, errorsShown, it, picture, removeHome, shown, socketPath, startDesktop,
    startProgram, stop, stopAll, textOf, typeInto, waitUntil,
} from './harness.mjs';

const rootPassword = 'Koren-serveru-1';
const adminPassword = 'Tajne-heslo-1';
const nursePassword = 'Sestra-heslo-1';
const certificatePassword = 'Heslo-certifikatu';

const openssl = (...args) => execFileSync('openssl', args, { stdio: 'pipe' });

/// A signing certificate of the doctor's, and an authority with a certificate for the update server on loopback.
function makeCertificates(folder) {
    fs.mkdirSync(folder, { recursive: true });
    const at = (name) => path.join(folder, name);
    openssl('req', '-x509', '-utf8', '-newkey', 'rsa:2048', '-nodes', '-keyout', at('doctor.key'), '-out', at('doctor.pem'),
        '-days', '30', '-subj', '/CN=MUDr. Jan Novák/O=Testovací ordinace');
    openssl('pkcs12', '-export', '-out', at('doctor.pfx'), '-inkey', at('doctor.key'), '-in', at('doctor.pem'),
        '-passout', `pass:${certificatePassword}`);
    openssl('req', '-x509', '-utf8', '-newkey', 'rsa:2048', '-nodes', '-keyout', at('ca.key'), '-out', at('ca.pem'), '-days', '30',
        '-subj', '/CN=Testovací autorita', '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=keyCertSign');
    openssl('req', '-newkey', 'rsa:2048', '-nodes', '-keyout', at('server.key'), '-out', at('server.csr'), '-subj', '/CN=127.0.0.1');
    fs.writeFileSync(at('server.ext'), 'subjectAltName=IP:127.0.0.1\n');
    openssl('x509', '-req', '-in', at('server.csr'), '-CA', at('ca.pem'), '-CAkey', at('ca.key'), '-CAcreateserial',
        '-out', at('server.pem'), '-days', '30', '-extfile', at('server.ext'));
    return { doctorPfx: at('doctor.pfx'), authority: at('ca.pem'), key: at('server.key'), certificate: at('server.pem') };
}

/// The maker's update folder: a manifest of a newer version and its program file.
async function startUpdateServer(certificates) {
    const program = Buffer.concat([Buffer.from('\x7fELF', 'latin1'), crypto.randomBytes(1_000_100)]);
    const manifest = JSON.stringify({
        version: '4.0.34', publishedAt: '28.12.2026 10:00', exeFileName: 'talvoran.exe', fileSize: program.length,
        sha256: crypto.createHash('sha256').update(program).digest('hex'), downloadUrl: '', releaseNotes: 'Opravy tisku receptů',
    });
    const server = https.createServer({ key: fs.readFileSync(certificates.key), cert: fs.readFileSync(certificates.certificate) },
        (request, response) => {
            if (request.url.startsWith('/aktualizace/version.json?t=')) return response.end(manifest);
            if (request.url === '/aktualizace/talvoran.exe') return response.end(program);
            response.statusCode = 404;
            response.end();
        });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    return { server, url: `https://127.0.0.1:${server.address().port}/aktualizace/` };
}

/// A private print scheduler with one PDF queue, the system's default, on a socket of its own folder, as this computer's
/// scheduler listens for its own programs: a port chosen here could be taken by another program before it binds it.
async function startPrintScheduler(root) {
    for (const folder of ['etc', 'spool', 'tmp', 'cache', 'state', 'log', 'out']) fs.mkdirSync(path.join(root, folder), { recursive: true });
    // The filters run as the scheduler's own user.
    for (const folder of ['', 'tmp', 'out', 'log']) fs.chmodSync(path.join(root, folder), 0o777);
    const address = socketPath(root, 'cups.sock');
    fs.writeFileSync(path.join(root, 'etc/cupsd.conf'), [
        `Listen ${address}`, 'LogLevel warn', 'DefaultAuthType None', '<Location />', 'Order allow,deny', 'Allow all', '</Location>',
        '<Policy default>', '<Limit All>', 'Order allow,deny', 'Allow all', '</Limit>', '</Policy>', ''].join('\n'));
    fs.writeFileSync(path.join(root, 'etc/cups-files.conf'), [
        'FileDevice Yes', `ServerRoot ${root}/etc`, `RequestRoot ${root}/spool`, `TempDir ${root}/tmp`, `CacheDir ${root}/cache`,
        `StateDir ${root}/state`, `ErrorLog ${root}/log/error_log`, `AccessLog ${root}/log/access_log`, `PageLog ${root}/log/page_log`,
        'ServerBin /usr/lib/cups', 'DataDir /usr/share/cups', ''].join('\n'));
    const daemon = spawn('/usr/bin/setpriv', ['--pdeathsig=KILL', '/usr/sbin/cupsd', '-f', '-c', path.join(root, 'etc/cupsd.conf'),
        '-s', path.join(root, 'etc/cups-files.conf')], { stdio: 'ignore' });
    daemon.ended = new Promise((done) => daemon.on('exit', done));
    // A scheduler that never got its queue is ended here, as nobody else knows of it.
    try {
        await waitUntil('the print scheduler', () => execFileSync('lpstat', ['-h', address, '-r']).toString().includes('is running'));
        execFileSync('/usr/sbin/lpadmin', ['-h', address, '-p', 'pdf', '-E', '-v', `file://${root}/out/page.pdf`, '-P',
            '/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd']);
        execFileSync('/usr/sbin/lpadmin', ['-h', address, '-d', 'pdf']);
    } catch (failure) {
        await stop(daemon);
        throw failure;
    }
    return { daemon, address };
}

/// One file of the older program's export, in its XML form.
function exportFile(fields, rows) {
    return '<?xml version="1.0" encoding="UTF-8"?><FMPXMLRESULT><METADATA>' +
        fields.map((field) => `<FIELD NAME="${field}" TYPE="TEXT"/>`).join('') + '</METADATA><RESULTSET>' +
        rows.map((row) => `<ROW>${row.map((value) => `<COL><DATA>${value}</DATA></COL>`).join('')}</ROW>`).join('') +
        '</RESULTSET></FMPXMLRESULT>';
}

/// The older program's export of three patients, one with a letter in the birth number, with visits, one of a patient it
/// lacks, a date that no calendar has, a document without its file's extension and the administrator with the older
/// program's password.
function writeExport(folder) {
    fs.mkdirSync(folder, { recursive: true });
    const files = {
        'Pacienti.xml': [['Id', 'Příjmení', 'Jméno', 'RČ'], [['p1', 'Starý', 'Karel', '5001011234'], ['p2', 'Stará', 'Marie', '5555011238'],
            ['p3', 'Nový', 'Petr', '80010A7002']]],
        'Navstevy.xml': [['Id', 'Id pacienta', 'Datum', 'Čas'],
            [['n1', 'p1', '31.2.2024', '25:70'], ['n2', 'p9', '5.3.2024', '8:00'], ['n3', 'p2', '3.4.24', '9:00'], ['n4', 'p2', '4.4.2024', '9:30']]],
        'Dokumenty.xml': [['Id', 'Id pacienta', 'C_Soubor'], [['k1', 'p1', 'C:\\Stara\\zprava']]],
        'Uzivatele.xml': [['Uživatel', 'Heslo', 'Celé jméno'], [['talvoran', 'z-drivejska', 'Správce']]],
    };
    for (const [name, [fields, rows]] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), exportFile(fields, rows));
}

/// An export whose visits break off in the middle of a record.
function writeBrokenExport(folder) {
    writeExport(folder);
    fs.writeFileSync(path.join(folder, 'Navstevy.xml'),
        '<FMPXMLRESULT><METADATA><FIELD NAME="Id"/></METADATA>\n<RESULTSET>\n<ROW><COL><DATA>n1</COL></ROW></RESULTSET></FMPXMLRESULT>');
}

/// An archive whose dump empties the patients and then asks the client to run a shell command.
function writeHostileArchive(home, archive, lines = ['DELETE FROM `pacienti`;', `\\! touch ${path.join(home, 'napadeno')}`]) {
    const folder = path.join(home, 'hostile');
    fs.mkdirSync(folder, { recursive: true });
    fs.rmSync(archive, { force: true });
    fs.writeFileSync(path.join(folder, 'talvoranais_dump.sql'), [
        '-- MariaDB dump 10.19  Distrib 10.11.6-MariaDB',
        ...lines,
        '-- Dump completed on 2026-12-28 10:00:00',
        '',
    ].join('\n'));
    execFileSync('zip', ['-q', '-j', archive, path.join(folder, 'talvoranais_dump.sql')]);
}

describe("the administrator's upkeep", () => {
    let desktop;
    let home;
    let updates;
    let scheduler;
    let program;
    let page;
    const figures = {};

    before(async () => {
        desktop = await startDesktop();
        home = emptyHome();
        const certificates = makeCertificates(path.join(home, 'certifikaty'));
        updates = await startUpdateServer(certificates);
        updates.certificates = certificates;
        fs.writeFileSync(path.join(home, 'app-info.json'), JSON.stringify({ version: '4.0.33', appUpdate: { webBaseUrl: updates.url } }));
        writeExport(path.join(home, 'export'));
        writeBrokenExport(path.join(home, 'export-broken'));
        scheduler = await startPrintScheduler(path.join(home, 'tisk'));
    });
    after(async () => {
        console.log(`figures: ${JSON.stringify(figures)}`);
        await stopAll();
        updates?.server.close();
        if (scheduler) await stop(scheduler.daemon);
        await removeHome(home);
    });

    async function see(selector, timeout = answerWait) {
        try {
            return await shown(page, selector, { timeout });
        } catch (failure) {
            await picture(page, `failed-${selector.replace(/[^a-z0-9-]+/gi, '_')}`).catch(() => {});
            throw new Error(`${failure.message}; errors shown: ${await errorsShown(page)}`);
        }
    }

    /// Pictures at the two sizes that a practice's screens have, with what a person looks at in view.
    async function pictures(name, looked = null) {
        if (!process.env.TALVORAN_SCREENSHOTS) return;
        for (const [width, height] of [[1016, 604], [1440, 880]]) {
            await page.setViewport({ width, height });
            if (looked) await page.$eval(looked, (element) => element.scrollIntoView({ block: 'nearest' }));
            await picture(page, `${name}-${width}`);
        }
    }

    async function logIn(username, password) {
        await see('#login');
        await typeInto(page, '[name=username]', username);
        await page.keyboard.press('Tab');
        await see('[name=workplaceId]');
        await typeInto(page, '[name=password]', password);
        await click(page, '#login-submit');
        await see('#patient-list');
    }

    /// Opens an entry of the administration menu and says how long its screen took to show what it waits for.
    async function openMenu(key, ready) {
        await click(page, '#menu-administration');
        const started = Date.now();
        await click(page, `#menu-${key}`);
        await see(ready);
        return Date.now() - started;
    }

    /// The longest time between two frames while `action` runs, as the page itself sees it.
    async function longestFrame(action) {
        await page.evaluate(() => {
            const gaps = (window.frameGaps = { longest: 0, running: true });
            let last = performance.now();
            const tick = (now) => {
                gaps.longest = Math.max(gaps.longest, now - last);
                last = now;
                if (gaps.running) requestAnimationFrame(tick);
            };
            requestAnimationFrame(tick);
        });
        await action();
        return page.evaluate(() => {
            window.frameGaps.running = false;
            return Math.round(window.frameGaps.longest);
        });
    }

    const patientCount = () => page.evaluate(async () => (await talvoran.invoke('get_patients')).length);
    const answerYes = async () => {
        await see('#question-yes');
        await click(page, '#question-yes');
    };

    it('installs the server and logs the administrator in', async () => {
        program = await startProgram({ desktop, home, cwd: home, env: { SSL_CERT_FILE: updates.certificates.authority, CUPS_SERVER: scheduler.address } });
        page = program.page;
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
        await logIn('talvoran', adminPassword);
    });

    it('shows the connection and the local server', async () => {
        figures.connection = await openMenu('connection', '#server-detail');
        assert.match(await textOf(page, '#connection-status'), /^Připojeno k MariaDB/);
        await see('#enable-lan');
        assert.equal(await page.$('#install-server'), null);
        await pictures('connection');
    });

    it('creates a doctor with a signing certificate and shows the connection test', async () => {
        figures.users = await openMenu('users', '#users-list [role=option]');
        await click(page, '#new-user');
        await see('#account-form');
        await typeInto(page, '[name=username]', 'mudr.novak');
        await typeInto(page, '[name=fullName]', 'MUDr. Jan Novák');
        await typeInto(page, '[name=newPassword]', 'krat');
        await typeInto(page, '[name=again]', 'krat');
        await click(page, '#save-account');
        await see('#account-form [aria-invalid=true]');
        assert.match(await textOf(page, '#account-form'), /Heslo musí mít alespoň 6 znaků|Zadaná hesla se neshodují/);
        await typeInto(page, '[name=newPassword]', 'Doktor-heslo-1');
        await typeInto(page, '[name=again]', 'Doktor-heslo-1');
        await page.select('[name=erpMode]', 'Test');
        await typeInto(page, '[name=erpWorkplaceCode]', '12345678901');
        await typeInto(page, '[name=erpDoctorCode]', '0f8fad5b-d9cb-469f-a165-70867728950e');
        await typeInto(page, '[name=erpCaPassword]', certificatePassword);
        const chooser = await page.$('#erp-ca-cert');
        await chooser.uploadFile(updates.certificates.doctorPfx);
        await page.waitForFunction(() => /vybrán doctor\.pfx/.test(document.getElementById('erp-ca-cert-state')?.textContent ?? ''));
        await pictures('new-user');
        await click(page, '#save-account');
        // A doctor with no rights text would have every right: the form asks first.
        await see('#question-text');
        assert.match(await textOf(page, '#question-text'), /^Nový účet mudr\.novak \(role Lékař\) bude mít všechna práva/);
        await pictures('new-user-all-rights');
        await click(page, '#question-yes');
        await see('#test-sukl');
        await waitUntil('the stored certificate', async () => /uloženo \(doctor\.pfx\)/.test(await textOf(page, '#erp-ca-cert-state')));
        // The secrets left the page with the save.
        assert.equal(await page.$eval('[name=erpCaPassword]', (input) => input.value), '');
        await click(page, '#test-sukl');
        await see('#sukl-result');
        assert.match(await textOf(page, '#sukl-ca'), /MUDr\. Jan Novák/);
        assert.match(await textOf(page, '#sukl-summary'), /^Nelze použít/);
        await see('#sukl-address-unset');
        await pictures('sukl-test');
    });

    it('creates a nurse, whose login does not see the administration', async () => {
        await click(page, '#new-user');
        await see('#account-form');
        await typeInto(page, '[name=username]', 'sestra.jana');
        await typeInto(page, '[name=fullName]', 'Jana Malá');
        await page.select('[name=role]', 'Sestra');
        await typeInto(page, '[name=newPassword]', nursePassword);
        await typeInto(page, '[name=again]', nursePassword);
        // A nurse does no billing: the new account's rights say so before it is created, and nothing is asked.
        for (const right of ['Dávky pojišťovnám', 'Faktury pojišťovnám'])
            await click(page, `#new-account-rights [aria-label="${right}: Bez přístupu"]`);
        await pictures('new-nurse-rights');
        await click(page, '#save-account');
        await see('#test-sukl');
        assert.equal(await page.$('#question-text'), null);
        await click(page, '#logout');
        await logIn('sestra.jana', nursePassword);
        await click(page, '#menu-administration');
        await see('#menu-personal');
        for (const hidden of ['connection', 'users', 'backup', 'settings', 'updates'])
            assert.equal(await page.$(`#menu-${hidden}`), null, `the nurse sees ${hidden}`);
        await click(page, '#menu-personal');
        await see('#personal-settings #account-form');
        assert.equal(await page.$eval('[name=username]', (input) => input.disabled), true);
        await pictures('personal-settings');
        await click(page, '#logout');
        await logIn('talvoran', adminPassword);
    });

    it('changes a system parameter, and the header takes the new title', async () => {
        figures.parameters = await openMenu('settings', '#parameters [role=option]');
        // The list draws only the rows in view.
        await waitUntil('the title parameter in view', async () => {
            await page.evaluate(() => document.querySelector('#parameters .list-rows')?.scrollBy(0, 150));
            return page.$('#parameters [data-key=titulek_programu]');
        });
        await click(page, '#parameters [data-key=titulek_programu]');
        await see('#parameter-form');
        await typeInto(page, '#parameter-form [name=value]', 'Ordinace Pod Lipami');
        await pictures('parameter');
        await click(page, '#save-parameter');
        await waitUntil('the new title', async () => (await textOf(page, '.top .brand-long')) === 'Ordinace Pod Lipami');
        const stored = await page.evaluate(async () => (await talvoran.invoke('get_system_parameters')).find((p) => p.key === 'titulek_programu').value);
        assert.equal(stored, 'Ordinace Pod Lipami');
    });

    it("lists the printers, keeps this workstation's choice and resets one to A4 portrait", async () => {
        figures.printers = await openMenu('printers', '#printers [data-printer=pdf]');
        assert.match(await textOf(page, '#printers [data-printer=pdf]'), /^pdfano/);
        await click(page, '#printers [data-printer=pdf] input[type=radio]');
        assert.equal(await page.evaluate(() => localStorage.getItem('talvoran.directPrinter')), 'pdf');
        await click(page, '#printers [data-printer=pdf] button');
        await see('#a4-sent');
        assert.match(await textOf(page, '#a4-sent'), /^Požadavek odeslán: pdf/);
        await pictures('printers');
    });

    it('makes a backup, inspects it and restores it', async () => {
        const archive = path.join(home, 'zalohy', 'zaloha-1.zip');
        await page.evaluate(() => talvoran.invoke('create_patient', {
            input: { firstName: 'Eva', lastName: 'Zálohová', birthNumber: '8651011236', insuranceCode: '111', phone: '', email: '', allergies: '' },
        }));
        figures.backup = await openMenu('backup', '#backup-form');
        await typeInto(page, '[name=targetZipPath]', archive);
        await click(page, '#make-backup');
        await see('#backup-summary');
        assert.ok(fs.existsSync(archive));
        await typeInto(page, '[name=zipPath]', archive);
        await click(page, '#inspect-backup');
        await see('#backup-inspection');
        assert.match(await textOf(page, '#backup-inspection'), /Pacientů1/);
        // The README's picture, without the notices of the steps before.
        if (process.env.TALVORAN_SCREENSHOTS) await page.waitForFunction(() => !document.querySelector('.notice'));
        await pictures('backup-inspected');
        // A patient after the backup, gone again once it is restored.
        await page.evaluate(() => talvoran.invoke('create_patient', {
            input: { firstName: 'Petr', lastName: 'Pozdní', birthNumber: '7001011237', insuranceCode: '211', phone: '', email: '', allergies: '' },
        }));
        assert.equal(await patientCount(), 2);
        await click(page, '#restore-backup');
        await see('#question-text');
        assert.match(await textOf(page, '#question-text'), /Obnova přepíše data databáze '.+' zálohou ze dne/);
        await pictures('restore-question');
        figures.restoreLongestFrameMs = await longestFrame(async () => {
            await click(page, '#question-yes');
            await see('#backup-finished');
        });
        assert.match(await textOf(page, '#finished-summary'), /načteno 1 pacient, 0 návštěv,/);
        // The restored database may hold other accounts and rights: the session ended with the restore.
        await see('#login');
        assert.equal(await page.$('#menu-patients'), null);
        await pictures('restored');
        await logIn('talvoran', adminPassword);
        assert.equal(await page.$('#backup-finished'), null);
        assert.equal(await patientCount(), 1);
    });

    it('refuses a hostile archive as soon as it is inspected and changes nothing', async () => {
        const archive = path.join(home, 'zalohy', 'podvrh.zip');
        writeHostileArchive(home, archive);
        await openMenu('backup', '#restore-form');
        await typeInto(page, '[name=zipPath]', archive);
        await click(page, '#inspect-backup');
        // The inspection reads the dump as the restore would: no restore is offered for it.
        await see('#restore-form .error');
        assert.match(await textOf(page, '#restore-form .error'), /^Ze zálohy nelze obnovit: .*na řádku 2 .*„DELETE“.*beze změny/s);
        assert.equal(await page.$('#restore-backup'), null);
        await pictures('hostile-refused');
        assert.equal(fs.existsSync(path.join(home, 'napadeno')), false);
        assert.equal(await patientCount(), 1);

        // A dump that would have the server read the rest as statements that a reader took for one string.
        writeHostileArchive(home, archive, [
            "SET SESSION sql_mode='NO_BACKSLASH_ESCAPES';",
            "SELECT '\\';",
            `SELECT "ven" INTO OUTFILE "${path.join(home, 'ven.txt')}";`,
            "SELECT 'x'; -- '",
        ]);
        await click(page, '#inspect-backup');
        await page.waitForFunction(() => /NO_BACKSLASH_ESCAPES/.test(document.querySelector('#restore-form .error')?.textContent ?? ''));
        assert.match(await textOf(page, '#restore-form .error'), /^Ze zálohy nelze obnovit: .*na řádku 2 .*NO_BACKSLASH_ESCAPES.*beze změny/s);
        await pictures('reading-mode-refused');
        assert.equal(fs.existsSync(path.join(home, 'ven.txt')), false);

        // A dump with nothing in it would empty the practice.
        writeHostileArchive(home, archive, ['/*!40101 SET NAMES utf8mb4 */;', 'DROP TABLE IF EXISTS `db_migrace`;']);
        await click(page, '#inspect-backup');
        await page.waitForFunction(() => /neobsahuje žádnou tabulku/.test(document.querySelector('#restore-form .error')?.textContent ?? ''));
        assert.match(await textOf(page, '#restore-form .error'), /^Ze zálohy nelze obnovit: .*jen záznam migrací `db_migrace`; obnova by z databáze praxe odstranila všechna data\. Databáze zůstala beze změny\.$/);
        await pictures('empty-dump-refused');
        assert.equal(await patientCount(), 1);
    });

    it('names the tables that a restore would empty, and a refused load changes nothing', async () => {
        const archive = path.join(home, 'zalohy', 'jen-pacienti.zip');
        const patients = [
            'DROP TABLE IF EXISTS `pacienti`;',
            'CREATE TABLE `pacienti` (`id` int, `jmeno` varchar(80), `prijmeni` varchar(80), `rodne_cislo` varchar(20));',
            "INSERT INTO `pacienti` VALUES (1,'Jan','Záložní','7801211234');",
        ];
        writeHostileArchive(home, archive, patients);
        await openMenu('backup', '#restore-form');
        await typeInto(page, '[name=zipPath]', archive);
        await click(page, '#inspect-backup');
        await see('#tables-not-in-backup');
        assert.match(await textOf(page, '#tables-not-in-backup'), /^Záloha neobsahuje tabulky .*pracoviste.*, v nichž má praxe data: obnova je vyprázdní/);
        assert.doesNotMatch(await textOf(page, '#tables-not-in-backup'), /[ ,]pacienti[,:]/);
        await pictures('backup-lacking-tables', '#tables-not-in-backup');
        await click(page, '#restore-backup');
        await see('#question-text');
        if (/nebyla vytvořena záloha/.test(await textOf(page, '#question-text'))) {
            await answerYes();
            await page.waitForFunction(() => /Obnova přepíše/.test(document.getElementById('question-text')?.textContent ?? ''));
        }
        assert.match(await textOf(page, '#question-text'), /Záloha neobsahuje tabulky .*pracoviste.*, v nichž má praxe data: obnova je vyprázdní/);
        await pictures('restore-question-lacking-tables');
        await click(page, '#question-no');
        await page.waitForFunction(() => !document.getElementById('question-text'));
        assert.equal(await patientCount(), 1);

        // Rows that the server refuses as it loads them: the inspection cannot see that, the restore says it.
        writeHostileArchive(home, archive, [...patients, "INSERT INTO `pacienti` VALUES (1,'Jan','Dvakrát','7801211234');"]);
        await click(page, '#inspect-backup');
        await see('#restore-backup');
        await click(page, '#restore-backup');
        await see('#question-text');
        if (/nebyla vytvořena záloha/.test(await textOf(page, '#question-text'))) {
            await answerYes();
            await page.waitForFunction(() => /Obnova přepíše/.test(document.getElementById('question-text')?.textContent ?? ''));
        }
        await answerYes();
        await see('#restore-error');
        assert.match(await textOf(page, '#restore-error'), /^Chyba při obnově databáze ze zálohy: databázový server odmítl příkaz souboru SQL v záloze\. Databáze zůstala beze změny\. Podrobnosti: ERROR 1062/);
        await pictures('load-refused', '#restore-error');
        assert.equal(await patientCount(), 1);
    });

    it('finds an update on the update server and stages it', async () => {
        figures.updates = await openMenu('updates', '#check-update');
        await click(page, '#check-update');
        await see('#apply-update');
        assert.match(await textOf(page, '#update-message'), /Nová verze 4\.0\.34 je stažena a připravena/);
        assert.match(await textOf(page, '#release-notes'), /Opravy tisku receptů/);
        await pictures('update-staged');
    });

    it("says why a missing folder or a broken export cannot be taken over, and that nothing changed", async () => {
        await openMenu('backup', '#legacy-import-form');
        await typeInto(page, '#legacy-import-form [name=folderPath]', path.join(home, 'neni-tu'));
        await click(page, '#check-export-folder');
        await see('#folder-problem');
        assert.match(await textOf(page, '#folder-problem'), /^Složka neexistuje nebo není dostupná .* Z této složky nelze nic převzít\.$/);
        assert.equal(await page.$('#overwrite-consent'), null);
        assert.equal(await page.$('#run-import'), null);
        await pictures('import-folder-missing', '#folder-problem');

        const before = await patientCount();
        await typeInto(page, '#legacy-import-form [name=folderPath]', path.join(home, 'export-broken'));
        await click(page, '#check-export-folder');
        await see('#overwrite-consent');
        await click(page, '#overwrite-consent input');
        await click(page, '#run-import');
        await answerYes(); // no backup since the login
        await page.waitForFunction(() => /Převzít data ze složky/.test(document.getElementById('question-text')?.textContent ?? ''));
        await answerYes();
        await see('#import-error');
        const refusal = await textOf(page, '#import-error');
        assert.match(refusal, /^Chyba při zpracování XML souborů z FileMakeru: Soubor Navstevy\.xml není platné XML: chyba na řádku 3, pozici \d+\. Nic nebylo převzato: data v databázi zůstala, jak byla\./);
        assert.equal(await textOf(page, '#import-error .refusal-detail'), 'Podrobnosti: Opening and ending tag mismatch: DATA line 3 and COL');
        assert.equal(await patientCount(), before);
        await pictures('import-broken', '#import-error');
    });

    it("takes the older program's export over with its progress lines", async () => {
        await openMenu('backup', '#legacy-import-form');
        await typeInto(page, '#legacy-import-form [name=folderPath]', path.join(home, 'export'));
        await click(page, '#check-export-folder');
        await see('#export-check');
        assert.equal(await textOf(page, '#has-patients-xml'), 'nalezen');
        await see('#overwrite-consent');
        await click(page, '#overwrite-consent input');
        await pictures('import-checked');
        await click(page, '#run-import');
        await answerYes(); // no backup since the login
        await page.waitForFunction(() => /Převzít data ze složky/.test(document.getElementById('question-text')?.textContent ?? ''));
        figures.importLongestFrameMs = await longestFrame(async () => {
            await click(page, '#question-yes');
            await see('#backup-finished');
        });
        assert.match(await textOf(page, '#finished-summary'), /^Import dat z FileMakeru .* 3 pacienti, 3 návštěvy, /);
        const lines = await page.$$eval('#import-log li', (items) => items.map((item) => item.textContent));
        assert.ok(lines.some((line) => /pacienti/.test(line)), `progress lines: ${lines.join(' | ')}`);
        assert.match(await textOf(page, '#finished-summary'), /Správce talvoran se přihlašuje dál svým dosavadním heslem/);
        const omitted = await page.$$eval('#import-omissions tbody tr', (rows) => rows.map((row) => row.textContent));
        for (const told of [/Navstevy\.xmlcelý záznamnávštěva bez pacienta .*1×n2, Id pacienta p9/, /Navstevy\.xmlDatumden, který v kalendáři není.*„31\.2\.2024“/,
            /Navstevy\.xmlDatumrok zapsaný dvěma číslicemi.*„3\.4\.24“/, /Navstevy\.xmlČasčas mimo 0:00 až 23:59.*„25:70“/, /Dokumenty\.xmlcelý záznamdokument, jehož soubor nemá příponu/,
            /Pacienti\.xmlRČrodné číslo obsahuje jiné znaky než číslice a oddělovače: převzato, jak je zapsáno1×„80010A7002“ \(Nový Petr, Id p3\)/])
            assert.ok(omitted.some((row) => told.test(row)), `${told} among: ${omitted.join(' | ')}`);
        await see('#login');
        assert.equal(await page.$('#menu-patients'), null);
        // At the smallest screen the login and its button stand in view beside the summary, with no scrolling.
        await page.setViewport({ width: 1016, height: 604 });
        const inView = await page.evaluate(() => {
            const button = document.getElementById('login-submit').getBoundingClientRect();
            return button.top >= 0 && button.bottom <= innerHeight && button.right <= innerWidth;
        });
        assert.ok(inView, '"Přihlásit" is in view at 1016 × 604');
        await pictures('imported');
        await logIn('talvoran', adminPassword);
    });
});
