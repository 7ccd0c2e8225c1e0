import { useEffect, useRef, useState } from 'preact/hooks';
import { invoke, on, type Reply } from '../common/bridge';
import { accountInput } from '../areas/users/account_input';
import { focusFirstField, useFirstField } from '../common/first_field';
import { ErrorLine, FieldGrid, useSave, type Field, type Values } from '../common/form';
import { WorkRefusal } from '../common/lost_connection';
import { NotConnected } from '../common/not_connected';

type SystemStatus = Reply<'get_system_status'>;

const starting = 'Inicializace připojení k MariaDB...';

interface Progress {
    percent: number;
    phase: string;
    detail: string;
}

const installFields: Field[] = [
    { key: 'rootPassword', column: null, label: 'Heslo databázového serveru', kind: 'password', required: true },
    { key: 'rootAgain', column: null, label: 'Heslo serveru znovu', kind: 'password', required: true },
];
const urlFields: Field[] = [{ key: 'databaseUrl', column: null, label: 'Adresa databáze (mysql://uživatel:heslo@server:port/databáze)', wide: true }];
const adminFields: Field[] = [
    { key: 'password', column: null, label: 'Nové heslo správce (účet talvoran)', kind: 'password', required: true },
    { key: 'again', column: null, label: 'Heslo znovu', kind: 'password', required: true },
];

/// The connection's state, without the database's totals, which neither the start nor the login shows.
const connectionState = () => invoke('get_system_status', { totals: false });

/// Waits for the start-up connect, then offers what a fresh machine needs: a database server, its address, or the
/// administrator's password.
export function Start(props: { onReady: (status: SystemStatus) => void }) {
    const [status, setStatus] = useState<SystemStatus | null>(null);
    const [values, setValues] = useState<Values>({});
    const [progress, setProgress] = useState<Progress | null>(null);
    const [done, setDone] = useState('');
    const [pressed, setPressed] = useState<'install' | 'reconnect'>('install');
    const save = useSave();
    const screen = useRef<HTMLElement>(null);
    useFirstField(screen, !status || status.dbMessage === starting ? 'waiting' : status.dbConnected ? 'first-run' : 'not-connected');
    const change = (key: string, value: unknown) => setValues((now) => ({ ...now, [key]: value }));

    function accept(next: SystemStatus) {
        setStatus(next);
        if (next.dbConnected && !next.needsFirstRunSetup) props.onReady(next);
    }

    useEffect(() => {
        let timer = 0;
        let connected = false;
        const refresh = () => {
            clearTimeout(timer);
            return connectionState().then((next) => {
                accept(next);
                connected ||= next.dbMessage !== starting;
                if (!connected) timer = window.setTimeout(refresh, 300);
            });
        };
        // The program says when its connect has ended: the state is asked for at once, not at the next look.
        const ended = on('database-connect-ended', () => void refresh());
        void refresh();
        const stop = on<Progress>('mariadb-install-progress', setProgress);
        return () => {
            clearTimeout(timer);
            ended();
            stop();
        };
    }, []);

    const install = () =>
        save.run(async () => {
            setPressed('install');
            const rootPassword = String(values.rootPassword ?? '').trim();
            if (rootPassword.length < 6) throw 'Heslo databázového serveru musí mít alespoň 6 znaků.';
            if (rootPassword !== String(values.rootAgain ?? '').trim()) throw 'Zadaná hesla databázového serveru se neshodují.';
            setProgress({ percent: 0, phase: 'Zahajuji instalaci', detail: '' });
            // The progress goes with the install: a refused one leaves its refusal alone, not a bar that looks busy.
            const text = await invoke('install_mariadb_silent', { rootPassword }).finally(() => setProgress(null));
            setValues((now) => ({ ...now, rootPassword: '', rootAgain: '' }));
            setDone(text);
            accept(await connectionState());
        });
    const reconnect = () =>
        save.run(async () => {
            setPressed('reconnect');
            accept(await invoke('reconnect_database', { databaseUrl: String(values.databaseUrl ?? '') }));
        });
    const setAdmin = () =>
        save.run(async () => {
            const password = String(values.password ?? '');
            if (password.length < 6) throw 'Heslo musí mít alespoň 6 znaků.';
            if (password !== values.again) throw 'Zadaná hesla se neshodují.';
            // The save writes what it is sent: the seeded account's stored values go back with the password.
            const own = (await invoke('get_app_users_access', { actorUsername: 'talvoran' })).find((row) => row.username === 'talvoran');
            if (!own) throw 'Účet správce talvoran se nepodařilo načíst, heslo nebylo uloženo.';
            await invoke('save_app_user_access', { input: { ...accountInput(own, 'talvoran'), newPassword: password } });
            setValues((now) => ({ ...now, password: '', again: '' }));
            const next = await connectionState();
            accept(next);
            // The database counts as new while the administrator keeps the password that the installation gave it.
            if (next.dbConnected && next.needsFirstRunSetup) {
                focusFirstField(screen.current);
                throw 'Zvolené heslo je stejné jako počáteční heslo instalace, databáze proto zůstává nová. Zvolte jiné heslo.';
            }
        });

    if (!status || status.dbMessage === starting)
        return (
            <section class="panel narrow">
                <h1>Talvoran</h1>
                <p id="status" class="status" data-state="waiting">{status?.dbMessage ?? 'Připojování k programu...'}</p>
            </section>
        );
    if (status.dbConnected)
        return (
            <section class="panel narrow" id="first-run" ref={screen}>
                <h1>První spuštění</h1>
                <p id="status" class="status" data-state="connected">{status.dbMessage}</p>
                {done && <p class="note">{done}</p>}
                <p>Databáze je nová. Zvolte heslo správce; pod účtem <b>talvoran</b> se pak přihlásíte.</p>
                <form noValidate onSubmit={(event) => { event.preventDefault(); void setAdmin(); }}>
                    <FieldGrid fields={adminFields} values={values} onChange={change} />
                    <div class="actions">
                        <button type="submit" id="set-admin" disabled={save.busy}>Uložit heslo</button>
                    </div>
                    <ErrorLine text={save.error} />
                </form>
            </section>
        );
    return (
        <section class="panel narrow" id="not-connected" ref={screen}>
            <h1>Databáze není připojena</h1>
            <NotConnected id="status" message={status.dbMessage} trouble={status.dbTrouble} />
            <p class="address">{status.dbUrlMasked}</p>
            <h2>Instalovat databázový server na tento počítač</h2>
            <p class="note" id="install-password-note">
                Zvolte heslo nového databázového serveru. Dostane je jeho správce (root) i účet programu <b>talvoran</b>;
                program si je uloží v nastavení tohoto počítače. Zapište si je: zadáte je na dalších počítačích ordinace,
                až se budou k tomuto serveru připojovat. Je-li server na tomto počítači již nainstalován, zadejte jeho heslo.
            </p>
            <form noValidate onSubmit={(event) => { event.preventDefault(); void install(); }}>
                <FieldGrid fields={installFields} values={values} onChange={change} />
                <div class="actions">
                    <button type="submit" id="install" disabled={save.busy}>Instalovat MariaDB</button>
                </div>
                {progress && (
                    <div class="progress">
                        <progress max={100} value={progress.percent} aria-label="Průběh instalace" />
                        <span>{progress.percent} % · {progress.phase} {progress.detail}</span>
                    </div>
                )}
                {pressed === 'install' && (
                    <WorkRefusal text={save.error} refused={save.refused} id="install-error" failed="Databázový server se nenainstaloval." stays="" />
                )}
            </form>
            <h2>Připojit se k jinému serveru</h2>
            <form noValidate onSubmit={(event) => { event.preventDefault(); void reconnect(); }}>
                <FieldGrid fields={urlFields} values={values} onChange={change} />
                <div class="actions">
                    <button type="submit" id="reconnect" disabled={save.busy}>Připojit</button>
                </div>
                {pressed === 'reconnect' && <ErrorLine text={save.error} />}
            </form>
        </section>
    );
}
