// The real program in a real window: a screen of its own under a window manager, an empty home folder, and the page
// driven over the engine's debugging port with the keyboard and the mouse, as a person drives it.
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import * as runner from 'node:test';
import { promisify } from 'node:util';
import puppeteer from 'puppeteer-core';
import { clearStaleRuns, guardedRunFolder, noteDisplay } from './leftovers.mjs';

const run = promisify(execFile);
const pageUrl = 'talvoran://app/index.html';
const renderer = '/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so';

/// Every process that a test started, so that each is ended by its id, whatever happened.
const started = new Set();
/// Every start of the program, whose sanitizer would report into its output.
const programs = [];
// What killed runs left goes first. Everything that this run makes lies in its own folder, which its guard clears once
// this process has ended, however it ended.
await clearStaleRuns();
const runFolder = await guardedRunFolder();
/// Under the test runner, where the program and each program that it starts (the print program) write their sanitizer
/// reports, one file each: a report of a program that the program started reaches no output that a test reads.
const reportFolder = process.env.NODE_TEST_CONTEXT ? fs.mkdtempSync(path.join(runFolder, 'reports-')) : null;

// The developer's own settings must not reach the program.
const withheld = [
    'PROGRAMDATA', 'APPDATA', 'LOCALAPPDATA', 'USERPROFILE', 'DATABASE_URL', 'SSL_CERT_FILE', 'TALVORAN_DB_PASSWORD',
    'TALVORAN_LEGACY_ROOT_PASSWORD', 'TALVORAN_ADMIN_PASSWORD', 'TALVORAN_SEED_DEMO', 'TALVORAN_CODEBOOK_DIR',
    'TALVORAN_CODEBOOK_URL', 'TALVORAN_REGISTER_URL', 'http_proxy', 'https_proxy', 'HTTPS_PROXY', 'ftp_proxy',
    'all_proxy', 'ALL_PROXY',
];

/// The pages of the programs started, with their programs, to tell what each showed when a test failed.
const shownPages = [];

/// What the window showed and the program wrote last, told with a failure: where a step waited in vain, the screen it
/// waited on says why. The page's whole document (and a picture, where TALVORAN_SCREENSHOTS names a folder) is kept
/// there too. A page that no longer answers gets 10 s, so that the failure itself is told within the test's limit.
async function withWhatWasShown(failure, testName) {
    const told = [];
    for (const [index, { child, page }] of shownPages.entries()) {
        if (child.exitCode !== null || child.signalCode !== null || page.isClosed()) continue;
        const shown = await Promise.race([
            page.evaluate(() => {
                const visible = (element) => element.getClientRects().length > 0;
                const words = (element) => element.textContent.replace(/\s+/g, ' ').trim().slice(0, 200);
                const focused = document.activeElement;
                const lines = [
                    `focus: ${focused?.tagName ?? '-'}${focused?.id ? `#${focused.id}` : ''}${focused?.getAttribute?.('name') ? `[name=${focused.getAttribute('name')}]` : ''}`,
                    `view ${innerWidth} × ${innerHeight}, hash ${location.hash || '-'}`,
                ];
                for (const [what, selector] of [['dialog', '.overlay, [role=dialog]'], ['panel', '.workspace'], ['notice', '.notice'],
                    ['error', '.error'], ['busy', '[aria-busy=true]'], ['tab', '[role=tab][aria-selected=true]']]) {
                    for (const element of document.querySelectorAll(selector)) if (visible(element)) lines.push(`${what}: ${words(element)}`);
                }
                return { lines, html: document.documentElement.outerHTML };
            }),
            sleep(10_000).then(() => ({ lines: ['the page did not answer within 10 s'], html: '' })),
        ]).catch((error) => ({ lines: [`the page could not be read: ${error.message}`], html: '' }));
        const folder = process.env.TALVORAN_SCREENSHOTS;
        if (folder) {
            const name = `failed-${testName.replace(/\W+/g, '_').slice(0, 60)}-${index}`;
            fs.mkdirSync(folder, { recursive: true });
            if (shown.html) fs.writeFileSync(path.join(folder, `${name}.html`), shown.html);
            await Promise.race([page.screenshot({ path: path.join(folder, `${name}.png`) }), sleep(10_000)]).catch(() => undefined);
        }
        told.push(`the window of program ${index + 1} showed:\n  ${shown.lines.join('\n  ')}\n` +
            `its log ends:\n  ${child.output.trimEnd().split('\n').slice(-15).join('\n  ')}`);
    }
    if (told.length === 0 || !(failure instanceof Error)) return failure;
    failure.message = `${failure.message}\n${told.join('\n')}`;
    return failure;
}

/// Each test and hook of a window test fails after six minutes, well above the longest wait in any of them (the first
/// start of the private server), so that one that hangs fails by its name and leaves the run the time for the rest.
const perTest = { timeout: 360_000 };
export const it = (name, body) => runner.it(name, perTest, async (context) => {
    try {
        return await body(context);
    } catch (failure) {
        throw await withWhatWasShown(failure, name);
    }
});
export const before = (body) => runner.before(body, perTest);
export const after = (body) => runner.after(body, perTest);
export const { describe } = runner;

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/// How long the program may take to answer what the page asked, and the page to show it, as the native tests wait for
/// it: its connect (20 s), the longest that a command waits for other work before its own (a start for a restore past
/// its swap, 120 s, a backup, restore or take-over for the whole database, 60 s), and 60 s of work on a machine busy
/// with other runs. Every wait for the page or the program lasts as long unless it waits for something else.
export const answerWait = (20 + 120 + 60 + 60) * 1000;

/// Until `check` gives something other than false or undefined; it may throw meanwhile.
export async function waitUntil(what, check, timeoutMs = answerWait) {
    const end = Date.now() + timeoutMs;
    let last;
    for (;;) {
        try {
            const value = await check();
            if (value !== false && value !== undefined && value !== null) return value;
        } catch (failure) {
            last = failure;
        }
        if (Date.now() > end) throw new Error(`waited in vain for ${what}${last ? `: ${last}` : ''}`);
        await sleep(50);
    }
}

/// An answer of the program that it sends from the window's thread, asked for now: whatever that thread had due
/// before, such as a timer that had run out, it has done by then, however busy the machine.
export async function heardBack(page) {
    await page.evaluate(() => window.talvoran.invoke('get_system_status').then(() => true, () => true));
}

/// Once the page has drawn twice more: what an event that it handled before set in motion is drawn by then, as is a
/// new size of the view.
export async function drawn(page) {
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

/// Once every timer that the page set before, of at most the few milliseconds to which a browser stretches a short
/// one, has run: one set later for longer runs after them.
export async function pageTimersRun(page) {
    await page.evaluate(() => new Promise((done) => setTimeout(done, 10)));
}

/// An action that ends the program, which may go before the action's own acknowledgement comes back: what it did is
/// the program's outcome, which the caller checks.
export async function endingTheProgram(action) {
    try {
        await action();
    } catch (failure) {
        if (!/Target closed/.test(failure.message)) throw failure;
    }
}

/// The connections that hold ports closed for as long as this test process runs.
const heldClosed = [];

/// A port of 127.0.0.1 that refuses every connection while this test process runs, and that no other program can
/// listen on: the local end of a connection that this process keeps open, with no listener there. A port that is merely
/// free now may be another program's by the time the program connects to it.
export async function closedPort() {
    const keep = (socket) => heldClosed.push(socket.unref().on('error', () => {}));
    const server = net.createServer(keep);
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    const client = net.connect(server.address().port, '127.0.0.1');
    await new Promise((done, failed) => client.once('connect', done).once('error', failed));
    server.close();
    keep(client);
    return client.localPort;
}

/// A port for a server that must be told its port before it starts, as the private database server is. Nothing holds
/// it now, and it lies outside the range from which the system gives ports to sockets that bind port 0 or connect out,
/// so that only another server told the same port can take it before this one binds it, or while it is down; the
/// program itself goes on to the next port when its server finds the one told taken.
export async function serverPort() {
    const [low, high] = fs.readFileSync('/proc/sys/net/ipv4/ip_local_port_range', 'utf8').trim().split(/\s+/).map(Number);
    // Above the ports of the usual services; all of them where the range leaves none outside it.
    const outside = [[20000, low - 1], [Math.max(high + 1, 20000), 65535]].filter(([first, last]) => first <= last);
    if (outside.length === 0) outside.push([1024, 65535]);
    const count = outside.reduce((sum, [first, last]) => sum + last - first + 1, 0);
    for (let attempt = 0; attempt < 200; ++attempt) {
        let pick = Math.floor(Math.random() * count);
        let port = 0;
        for (const [first, last] of outside) {
            if (pick <= last - first) {
                port = first + pick;
                break;
            }
            pick -= last - first + 1;
        }
        const server = net.createServer();
        const free = await new Promise((done) => server.once('error', () => done(false)).listen(port, '0.0.0.0', () => done(true)));
        if (free) await new Promise((done) => server.close(done));
        if (free) return port;
    }
    throw new Error('no free port outside the system\'s range for port 0');
}

/// A port of 127.0.0.1 that the system gives no other socket for a minute, neither to one that binds port 0 nor to one
/// that connects out, while a server that binds it with SO_REUSEADDR, as the web engine's debugging server does, may
/// take it: one end of a closed connection, waiting out TIME_WAIT. A port that is merely free may be taken between the
/// test's choice and the program's bind; the engine cannot be asked for port 0 and say which it bound.
export async function reservedPort() {
    const server = net.createServer();
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    const { port } = server.address();
    const accepted = new Promise((done) => server.once('connection', done));
    const client = net.connect(port, '127.0.0.1');
    client.on('end', () => client.end());
    const closed = new Promise((done) => client.once('close', done));
    // The end that closes first waits out TIME_WAIT: the accepted one, whose port is the server's, with its
    // SO_REUSEADDR, without which no later bind could take it.
    (await accepted).end();
    await closed;
    await new Promise((done) => server.close(done));
    return port;
}

/// Starts a program that is ended by its id when the test is done; it dies with the test runner too, by `deathSignal`.
function startProcess(program, args, env, log, cwd, deathSignal = 'KILL') {
    const child = spawn('/usr/bin/setpriv', [`--pdeathsig=${deathSignal}`, program, ...args], {
        env,
        cwd,
        stdio: ['ignore', 'pipe', 'pipe'],
    });
    child.output = '';
    const keep = (chunk) => {
        child.output += chunk;
        if (log) fs.appendFileSync(log, chunk);
    };
    child.stdout.on('data', keep);
    child.stderr.on('data', keep);
    child.ended = new Promise((done) => child.on('exit', (code, signal) => done({ code, signal })));
    started.add(child);
    child.ended.then(() => started.delete(child));
    return child;
}

/// Ends a process: politely first, by force after a while.
export async function stop(child, graceMs = 10_000) {
    if (child.exitCode !== null || child.signalCode !== null) return child.ended;
    process.kill(child.pid, 'SIGTERM');
    const timer = setTimeout(() => child.exitCode === null && process.kill(child.pid, 'SIGKILL'), graceMs);
    const outcome = await child.ended;
    clearTimeout(timer);
    return outcome;
}

/// The home folders of the desktops' own programs.
const desktopHomes = [];

/// A socket's path: in `folder` where the whole path fits 99 bytes (the session bus's limit, shorter than the system's
/// 107), else in a folder of its own under /tmp, whose paths are short whatever the temporary folder is; that folder
/// goes with the desktops' homes.
export function socketPath(folder, name) {
    const within = path.join(folder, name);
    if (Buffer.byteLength(within) <= 99) return within;
    const own = fs.mkdtempSync('/tmp/talvoran-socket-');
    desktopHomes.push(own);
    return path.join(own, name);
}

/// Ends what is still running, the newest first.
export async function stopAll() {
    for (const child of [...started].reverse()) await stop(child);
    for (const home of desktopHomes.splice(0)) fs.rmSync(home, { recursive: true, force: true });
}

/// The first display number from `from` on whose lock file and socket are not there, nor its abstract socket, which
/// a server whose files lie in another temporary folder (as outside a chroot) holds.
function freeDisplay(from) {
    const abstract = fs.readFileSync('/proc/net/unix', 'utf8');
    for (let number = from; ; ++number) {
        if (!fs.existsSync(`/tmp/.X${number}-lock`) && !fs.existsSync(`/tmp/.X11-unix/X${number}`) &&
            !abstract.includes(`@/tmp/.X11-unix/X${number}\n`))
            return number;
    }
}

/// A screen of its own with a window manager, as a person's desktop has one.
export async function startDesktop() {
    let display;
    let env;
    // The window manager writes its log into a home, which is not the home of whoever runs the tests.
    const home = fs.mkdtempSync(path.join(runFolder, 'desktop-'));
    desktopHomes.push(home);
    // Another test may take the same number meanwhile: then the next one.
    let from = 100 + (process.pid % 400);
    for (let attempt = 1; ; ++attempt) {
        const number = freeDisplay(from);
        from = number + 1;
        display = `:${number}`;
        env = { ...process.env, DISPLAY: display, HOME: home, XDG_CACHE_HOME: path.join(home, '.cache') };
        // Ended by a signal that lets it remove its lock file and socket from the system's temporary folder. Without
        // -noreset the server starts itself anew whenever its last client leaves, here the probe below, and refuses
        // whoever connects meanwhile: the window manager then ends as it starts.
        const server = startProcess('Xvfb', [display, '-screen', '0', '1920x1080x24', '-nolisten', 'tcp', '-noreset'], env,
            undefined, undefined, 'TERM');
        const up = await waitUntil('the screen', async () => {
            if (server.exitCode !== null) return 'ended';
            await run('xprop', ['-display', display, '-root']);
            // The screen that answers must be this server's, not another test's that took the number first.
            const holder = Number(fs.readFileSync(`/tmp/.X${display.slice(1)}-lock`, 'utf8').trim());
            return holder === server.pid ? 'up' : 'taken';
        }, 30_000);
        if (up === 'up') {
            // Its lock files stay if it is killed: the guard removes them then.
            noteDisplay(runFolder, number, server.pid);
            break;
        }
        if (up === 'taken') await stop(server, 1000);
        if (attempt === 5) throw new Error(`Xvfb ended: ${server.output}`);
    }
    // Without a session bus the program's bus library starts one itself, by forking in a program with threads.
    const busSocket = socketPath(home, 'bus');
    const bus = `unix:path=${busSocket}`;
    const busDaemon = startProcess('/usr/bin/dbus-daemon', ['--session', '--nofork', '--nopidfile', `--address=${bus}`], env);
    const listens = await waitUntil('the session bus', () =>
        busDaemon.exitCode !== null || busDaemon.signalCode !== null ? 'ended' : fs.existsSync(busSocket), 30_000);
    if (listens !== true) throw new Error(`the session bus ended: ${busDaemon.output}`);
    const manager = startProcess('openbox', [], env);
    const up = await waitUntil('the window manager', async () => {
        if (manager.exitCode !== null || manager.signalCode !== null) return 'ended';
        return (await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env })).stdout.includes('window id');
    }, 30_000);
    if (up !== true) throw new Error(`the window manager ended: ${manager.output}`);

    const x = async (program, args) => (await run(program, args, { env })).stdout;
    // The first key typed on a new screen changes the keyboard that it reports, and the window manager binds its keys
    // anew: a key pressed meanwhile, such as Alt+F4, reaches the window instead. So one key first, then a request
    // that the manager answers only after it has bound them again.
    await x('xdotool', ['key', 'shift']);
    for (const desktop of ['1', '0']) {
        await waitUntil('the window manager takes the keyboard', async () => {
            await x('xdotool', ['set_desktop', desktop]);
            return (await x('xdotool', ['get_desktop'])).trim() === desktop;
        }, 30_000);
    }
    return {
        display,
        bus,
        x,
        /// The visible window whose title begins so.
        window: (title) =>
            waitUntil(`a window titled ${title}`, async () =>
                (await x('xdotool', ['search', '--onlyvisible', '--name', `^${title}`])).split('\n')[0] || false),
        /// As a person closes it, with the window manager's keys.
        close: (window) => x('xdotool', ['windowactivate', '--sync', window, 'key', '--clearmodifiers', 'alt+F4']),
    };
}

const sanitizerReport = /^(==\d+==ERROR: \w+Sanitizer|WARNING: ThreadSanitizer|SUMMARY: \w+Sanitizer|.*: runtime error: )/m;

// After the file's last test: a report of the program's sanitizer fails the file, whichever test it came in. Only
// under the test runner, since the pictures' script shares this file.
if (reportFolder) runner.after(async () => {
    await stopAll();
    const reports = programs.filter((child) => sanitizerReport.test(child.output));
    if (reports.length > 0) {
        const first = reports[0].output;
        const at = first.search(sanitizerReport);
        throw new Error(`the program's sanitizer reported in ${reports.length} of ${programs.length} runs:\n${first.slice(at, at + 6000)}`);
    }
    const files = fs.readdirSync(reportFolder).map((name) => path.join(reportFolder, name));
    const texts = files.map((file) => fs.readFileSync(file, 'utf8'));
    fs.rmSync(reportFolder, { recursive: true, force: true });
    if (files.length > 0)
        throw new Error(`a sanitizer reported in ${files.length} of the programs started (${files.map((file) => path.basename(file)).join(', ')}):\n${texts[0].slice(0, 6000)}`);
});

/// A fresh temporary folder as the home of a person who has never run the program.
export function emptyHome() {
    const home = fs.mkdtempSync(path.join(runFolder, 'home-'));
    for (const folder of ['tmp', 'runtime', '.config', '.local/share', '.cache'])
        fs.mkdirSync(path.join(home, folder), { recursive: true, mode: 0o700 });
    return home;
}

/// Gone, or ended with nobody to collect its exit: a server that outlived the program which started it is adopted by
/// the system's first process, which in a container may never collect it.
function hasEnded(pid) {
    let stat;
    try {
        stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    } catch {
        return true;
    }
    return /^[ZX]/.test(stat.slice(stat.lastIndexOf(')') + 2));
}

/// Removes the home folder, after ending the database server that the program installed there: it outlives the
/// program, as it does for a practice.
export async function removeHome(home) {
    const pidFile = path.join(home, '.local/share/TalvoranAIS/mariadb/mariadb.pid');
    if (fs.existsSync(pidFile)) {
        const pid = Number(fs.readFileSync(pidFile, 'utf8').trim());
        if (pid > 0) {
            try {
                process.kill(pid, 'SIGTERM');
                // As long as the program's own stop of it waits before it kills it.
                await waitUntil('the database server ends', () => hasEnded(pid), 60_000);
            } catch (failure) {
                if (failure.code !== 'ESRCH') throw failure;
            }
        }
    }
    fs.rmSync(home, { recursive: true, force: true });
}

/// Starts the built program in the home folder and attaches to its page once its scripts have run.
/// Without `databaseUrl` nothing listens at the program's database address. `cwd` is the folder it starts in, where
/// it looks for a deployment's app-info.json.
export async function startProgram({ desktop, home, env = {}, databaseUrl, cwd }) {
    const port = await reservedPort();
    const environment = { ...process.env };
    for (const name of withheld) delete environment[name];
    Object.assign(environment, {
        DISPLAY: desktop.display,
        DBUS_SESSION_BUS_ADDRESS: desktop.bus,
        HOME: home,
        TMPDIR: path.join(home, 'tmp'),
        XDG_RUNTIME_DIR: path.join(home, 'runtime'),
        XDG_CONFIG_HOME: path.join(home, '.config'),
        XDG_DATA_HOME: path.join(home, '.local/share'),
        XDG_CACHE_HOME: path.join(home, '.cache'),
        DATABASE_URL: databaseUrl ?? `mysql://talvoran:heslo@127.0.0.1:${await closedPort()}/talvoran`,
        QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
        // A private server that the program installs listens on a port of its own, never on the usual one, which a
        // server of this computer may hold.
        TALVORAN_PRIVATE_SERVER_PORT: String(await serverPort()),
        // Under the address sanitizer the web engine frees some objects as another type, and the software renderer,
        // which the window unloads before its leaks are counted, is kept loaded so that its leaks are told by its name
        // (tests/leak-sanitizer.supp) from the window's own.
        ASAN_OPTIONS: `${process.env.ASAN_OPTIONS ?? ''}:new_delete_type_mismatch=0:verify_asan_link_order=0`,
        ...(process.env.LSAN_OPTIONS?.includes('suppressions=') && fs.existsSync(renderer) ? { LD_PRELOAD: renderer } : {}),
        ...env,
    });
    if (reportFolder) {
        for (const name of ['ASAN_OPTIONS', 'UBSAN_OPTIONS', 'LSAN_OPTIONS', 'TSAN_OPTIONS'])
            environment[name] = `${environment[name] ?? ''}:log_path=${path.join(reportFolder, 'report')}`;
    }
    // The web engine keeps its shared memory in /dev/shm, and gives up drawing the page where it may not write there.
    if (!writable('/dev/shm'))
        environment.QTWEBENGINE_CHROMIUM_FLAGS = `${environment.QTWEBENGINE_CHROMIUM_FLAGS ?? ''} --disable-dev-shm-usage`.trim();
    // The engine's own sandbox refuses to run for the superuser.
    if (process.getuid?.() === 0) environment.QTWEBENGINE_DISABLE_SANDBOX = '1';
    const program = process.env.TALVORAN_PROGRAM;
    if (!program) throw new Error('TALVORAN_PROGRAM names no program');
    const child = startProcess(program, [], environment, path.join(home, 'program.log'), cwd);
    programs.push(child);

    // A program that never shows its page says why in its log, which goes with its home folder.
    try {
        const browser = await waitUntil('the debugging port', async () => {
            if (child.exitCode !== null) throw new Error(`the program ended: ${child.output}`);
            // A call to the page lasts as long as the wait that it carries, and a moment for the call itself.
            return puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null, protocolTimeout: answerWait + 30_000 });
        });
        const page = await waitUntil('the page', async () =>
            (await browser.pages()).find((candidate) => candidate.url() === pageUrl) ?? false);
        page.setDefaultTimeout(answerWait);
        await page.waitForFunction(() => document.readyState === 'complete' && typeof window.talvoran === 'object');
        shownPages.push({ child, page });
        return { child, browser, page, serverPort: Number(environment.TALVORAN_PRIVATE_SERVER_PORT) };
    } catch (failure) {
        // Its window, left open, would be taken for the next program's.
        await stop(child);
        throw new Error(`${failure.message}\nthe program's log ends:\n${child.output.trimEnd().split('\n').slice(-20).join('\n')}`);
    }
}

function writable(folder) {
    try {
        fs.accessSync(folder, fs.constants.W_OK | fs.constants.X_OK);
        return true;
    } catch {
        return false;
    }
}

/// From the start screen of an empty home: installs the private database server, gives the administrator its first
/// password and waits for the login.
export async function installServer(page, rootPassword, adminPassword) {
    await shown(page, '#not-connected');
    for (const field of await page.$$('#not-connected input[type=password]')) {
        await field.click();
        await page.keyboard.type(rootPassword);
    }
    await click(page, '#install');
    await shown(page, '#first-run', { timeout: 180_000 });
    await typeInto(page, '[name=password]', adminPassword);
    await typeInto(page, '[name=again]', adminPassword);
    await click(page, '#set-admin');
    await shown(page, '#login');
}

/// Keeps what the window shows, when TALVORAN_SCREENSHOTS names a folder.
export async function picture(page, name) {
    const folder = process.env.TALVORAN_SCREENSHOTS;
    if (!folder) return;
    fs.mkdirSync(folder, { recursive: true });
    await page.screenshot({ path: path.join(folder, `${name}.png`) });
}

/// The control shown and taking a press: a button drawn greyed out until what it acts on is read (a list's „Nový…“
/// until its rows have come) takes no click, and a click on it then is lost, so it is waited for as a person waits.
export async function usable(page, selector) {
    const element = await page.waitForSelector(selector, { visible: true });
    await page.waitForFunction((control) => !control.isConnected || !control.matches(':disabled'), {}, element)
        .catch((failure) => { throw new Error(`${selector} is shown but takes no press: ${failure.message}`); });
    return element;
}

/// Clicks into the field and types as a person does, key by key, after clearing what it holds.
export async function typeInto(page, selector, text) {
    const field = await usable(page, selector);
    await field.click({ clickCount: 3 });
    await page.keyboard.press('Backspace');
    await page.keyboard.type(text);
}

export async function click(page, selector) {
    await (await usable(page, selector)).click();
}

export const shown = (page, selector, options) => page.waitForSelector(selector, { visible: true, ...options });
export const textOf = (page, selector) => page.$eval(selector, (element) => element.textContent ?? '');
export const valueOf = (page, selector) => page.$eval(selector, (element) => element.value);

/// The page's error lines, to say what went wrong when a step fails.
export const errorsShown = (page) =>
    page.$$eval('.error', (lines) => lines.map((line) => line.textContent).join(' | ')).catch(() => '');

/// A window test's screen and empty home, made before its first test and, after its last, ended with every program
/// started on them and the database server that the program installed.
export function useDesktop() {
    const at = { desktop: null, home: null };
    before(async () => {
        at.desktop = await startDesktop();
        at.home = emptyHome();
    });
    after(async () => {
        await stopAll();
        await removeHome(at.home);
    });
    return at;
}

/// The element shown; a failure says what errors the page shows, and keeps a picture named `unseen` if it is given.
export async function seen(page, selector, { timeout = answerWait, unseen } = {}) {
    try {
        return await shown(page, selector, { timeout });
    } catch (failure) {
        if (unseen) await picture(page, `${unseen}-${selector.replace(/\W+/g, '_')}`);
        throw new Error(`${failure.message}; errors shown: ${await errorsShown(page)}`);
    }
}

/// Answers yes where the page asked, as it handled the action just done, whether unsaved changes may go: it asks as it
/// takes the click, so that once it has drawn after it the question is there or none comes.
export async function answerIfAsked(page) {
    await drawn(page);
    const asked = await page.$('#question-yes');
    if (asked && (await asked.isVisible())) await asked.click();
}

/// Goes elsewhere by a click, leaving what the last screen held: the page asks first.
export async function leave(page, selector) {
    await click(page, selector);
    await answerIfAsked(page);
}

/// From the start screen of an empty home to the list of patients: the program started (with `env` beside its
/// environment), the private server installed, `prepare` run in the page (the records that the tests open), and the
/// administrator logged in.
export async function installAndLogIn(at, { rootPassword, adminPassword, prepare = () => undefined, env = {} }) {
    const { page, serverPort: port } = await startProgram({ desktop: at.desktop, home: at.home, cwd: at.home, env });
    await installServer(page, rootPassword, adminPassword);
    const prepared = await page.evaluate(prepare);
    await typeInto(page, '[name=username]', 'talvoran');
    await page.keyboard.press('Tab');
    await seen(page, '[name=workplaceId]');
    await typeInto(page, '[name=password]', adminPassword);
    await click(page, '#login-submit');
    await seen(page, '[data-patient]');
    return { page, prepared, serverPort: port };
}
