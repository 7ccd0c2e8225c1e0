// What a run of window tests leaves, however it ends: everything it makes lies in one folder of the temporary folder,
// whose lock a guard holds for as long as the run lives. The guard, in a session of its own so that a kill of the
// run's process group spares it, then ends what the run's programs left (the database servers that the program
// installed in its homes outlive it, as a practice's do) and removes the folder; a guard that was killed itself leaves
// the folder with its lock free, and the next run does the same.
//
//     node window/leftovers.mjs FOLDER     (the guard's last step)
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const prefix = 'talvoran-window-';
const lockName = '.made-here';
/// Lines "display pid" of the screens that the run started: their lock files lie in the system's temporary folder.
const displaysName = 'displays';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function isRunning(pid) {
    try {
        const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
        return !/^[ZX]/.test(stat.slice(stat.lastIndexOf(')') + 2));
    } catch {
        return false;
    }
}

/// The processes whose command line names a path inside the folder: a server installed in a home there names its
/// settings file so.
function processesIn(folder) {
    const found = [];
    for (const name of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(name) || Number(name) === process.pid) continue;
        let command;
        try {
            command = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8');
        } catch {
            continue;
        }
        if (command.split('\0').some((argument) => argument.includes(`${folder}/`))) found.push(Number(name));
    }
    return found;
}

/// Ends what the run left and removes its folder.
export async function clearRun(folder) {
    const left = processesIn(folder);
    for (const pid of left) {
        try {
            // Test data only: nothing of it is kept.
            process.kill(pid, 'SIGKILL');
        } catch {
            // Gone meanwhile, or not ours.
        }
    }
    for (const end = Date.now() + 30_000; left.some(isRunning) && Date.now() < end;) await sleep(50);
    let displays = '';
    try {
        displays = fs.readFileSync(path.join(folder, displaysName), 'utf8');
    } catch {
        // The run started no screen.
    }
    for (const line of displays.split('\n').filter(Boolean)) {
        const [number, pid] = line.split(' ').map(Number);
        const lock = `/tmp/.X${number}-lock`;
        let holder = NaN;
        try {
            holder = Number(fs.readFileSync(lock, 'utf8').trim());
        } catch {
            continue;
        }
        // Only this run's screen's, once it has ended without removing them: another may have the number since.
        if (holder !== pid || isRunning(pid)) continue;
        fs.rmSync(lock, { force: true });
        fs.rmSync(`/tmp/.X11-unix/X${number}`, { force: true });
    }
    fs.rmSync(folder, { recursive: true, force: true });
}

/// Whether the folder's maker still runs: a folder without a lock yet is being made, and is left.
function isHeld(folder) {
    const lock = path.join(folder, lockName);
    if (!fs.existsSync(lock)) return true;
    return spawnSync('flock', ['--nonblock', '--exclusive', lock, 'true']).status !== 0;
}

/// Clears what earlier runs that were killed left.
export async function clearStaleRuns() {
    const parent = os.tmpdir();
    for (const entry of fs.readdirSync(parent, { withFileTypes: true })) {
        const folder = path.join(parent, entry.name);
        if (entry.name.startsWith(prefix) && entry.isDirectory() && !isHeld(folder)) await clearRun(folder);
    }
}

/// A new folder for this run, locked by its guard, which clears it once this process has ended.
export async function guardedRunFolder() {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
    // Locked under another name first, so that no clearing of stale runs finds the lock free meanwhile. The guard waits
    // for the end of its input, which comes when this process ends, however it ends.
    const script = 'exec 9>>"$1/.lock.new" && flock --exclusive 9 && mv "$1/.lock.new" "$1/$2" && echo locked && ' +
        'cat >/dev/null; exec "$3" "$4" "$1"';
    const guard = spawn('/bin/sh', ['-c', script, 'guard', folder, lockName, process.execPath, fileURLToPath(import.meta.url)], {
        detached: true,
        stdio: ['pipe', 'pipe', 'ignore'],
    });
    const said = await new Promise((done) => {
        let text = '';
        guard.stdout.on('data', (chunk) => {
            text += chunk;
            if (text.includes('\n')) done(text);
        });
        guard.on('exit', () => done(text));
    });
    if (said.trim() !== 'locked') throw new Error(`the guard of ${folder} did not take its lock`);
    guard.stdout.destroy();
    guard.unref();
    return folder;
}

/// Notes a screen that the run started, whose lock files the clearing removes if it could not.
export function noteDisplay(folder, number, pid) {
    fs.appendFileSync(path.join(folder, displaysName), `${number} ${pid}\n`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) await clearRun(process.argv[2]);
