import { useEffect, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { startAgain } from '../../common/app_events';
import { errorText, invoke, on, type Reply } from '../../common/bridge';
import { BusyMark, ProgressBar } from '../../common/busy';
import { ErrorLine, FieldGrid, Form, useFormState, type Field, type Values } from '../../common/form';
import { NotConnected } from '../../common/not_connected';
import { useLongWork, type LongWork } from '../../common/long_work';
import { notify } from '../../common/notices';
import { ask } from '../../common/question';
import { keepStatus, lastStatus } from '../../session/system_status';
import { configErrors, configFields, configInput, isLocalHost, type DbConfig } from './connection_form';
import '../../common/settings_screen.css';

type SystemStatus = Reply<'get_system_status'>;
type ServerStatus = Reply<'check_mariadb_status'>;
type Profile = DbConfig['profiles'][number];

/// The database connection of this computer: its state, its configuration with the profiles, another address for
/// this run, and the local database server.
export function Connection(_props: MenuAreaProps) {
    // The state as the program last gave it shows at once; the totals only once they are counted anew.
    const [status, setStatus] = useState<SystemStatus | null>(lastStatus);
    const [counted, setCounted] = useState(false);
    const showStatus = (next: SystemStatus) => {
        keepStatus(next);
        setStatus(next);
        setCounted(true);
    };
    const [config, setConfig] = useState<DbConfig | null>(null);
    const [server, setServer] = useState<ServerStatus | null>(null);
    const [loadError, setLoadError] = useState('');
    // One far-reaching step at a time: saving, reconnecting, network access and installation all wait for the server.
    const work = useLongWork();

    // Each part shows as soon as its answer comes: the server's probe and the totals of the status take longer.
    const load = async () => {
        const failed = (failure: unknown) => setLoadError(errorText(failure));
        await Promise.all([
            invoke('get_db_config').then(setConfig, failed),
            invoke('get_system_status').then(showStatus, failed),
            invoke('check_mariadb_status').then(setServer, failed),
        ]);
    };
    useEffect(() => void load(), []);

    /// After a connect: a working one leads to the login, a failed one says so and stays here.
    const afterConnect = (next: SystemStatus, done: string) => {
        showStatus(next);
        if (next.dbConnected) {
            notify(`${done} Přihlaste se prosím znovu.`);
            startAgain();
        }
    };

    return (
        <section class="panel admin-screen" id="connection-screen">
            <h1>Připojení k databázi</h1>
            <ErrorLine text={loadError} />
            {status ? (
                <>
                    {status.dbConnected
                        ? <p id="connection-status" class="status" data-state="connected">{status.dbMessage}</p>
                        : <NotConnected id="connection-status" message={status.dbMessage} trouble={status.dbTrouble} withTodo={false} />}
                    <p class="address" id="connection-address">{status.dbUrlMasked}</p>
                </>
            ) : <p class="status">Zjišťuji stav připojení…</p>}
            {status?.dbConnected && (counted ? <Totals status={status} />
                : <p class="list-state" id="counting-totals">Sčítám záznamy v databázi…</p>)}
            {status && !status.dbConnected && (
                <div class="warning" id="not-connected-note">
                    <p>Databáze není připojena: žádná práce s daty teď není možná („MariaDB databáze není připojena.“).</p>
                    <button type="button" id="to-start" onClick={startAgain}>Na úvodní obrazovku</button>
                </div>
            )}
            <BusyMark busy={work.busy} startedAt={work.startedAt} label="Pracuji s databázovým serverem" />
            {config ? <ConfigForm key={JSON.stringify(config)} stored={config} work={work} onSaved={afterConnect} onReload={load} />
                : !loadError && <p class="list-state">Načítám konfiguraci…</p>}
            <Reconnect work={work} onDone={afterConnect} />
            {config && <LocalServer server={server} config={config} work={work} onChanged={load} />}
        </section>
    );
}

/// What the database holds, counted over whole tables: it comes after the rest of the screen.
function Totals({ status }: { status: SystemStatus }) {
    const counted: [string, number][] = [
        ['Návštěvy', status.totalVisits], ['Výkony', status.totalProcedures], ['ZULP a ZUM', status.totalZulp],
        ['Recepty', status.totalPrescriptions], ['Očkování', status.totalVaccinations],
        ['Neschopenky', status.totalSickLeaves], ['Z nich běžící', status.activeSickLeaves],
    ];
    return (
        <table class="data facts" id="connection-totals">
            <tbody>
                {counted.map(([label, count]) => <tr><th>{label}</th><td>{count.toLocaleString('cs-CZ')}</td></tr>)}
            </tbody>
        </table>
    );
}

function ConfigForm(props: {
    stored: DbConfig; work: LongWork; onSaved: (status: SystemStatus, done: string) => void; onReload: () => Promise<void>;
}) {
    const { stored, work } = props;
    const fields = configFields(stored);
    const form = useFormState(fields, { ...stored, password: '' });
    const [profiles, setProfiles] = useState<Profile[]>(stored.profiles);
    const [adding, setAdding] = useState<Values>({ label: '', database: '' });

    const send = async (values: Values, nextProfiles: Profile[], question: string) => {
        if (work.busy || !(await ask(question, { yes: 'Uložit a připojit', no: 'Zrušit' }))) return;
        await work.run('config', async () => {
            const next = await invoke('save_db_config', { config: configInput(stored, values, nextProfiles) });
            // The typed password leaves the page once saved; what was typed while the save ran stays.
            form.reset({ ...form.values, password: '' });
            if (!next.dbConnected) await props.onReload();
            props.onSaved(next, 'Konfigurace připojení uložena.');
        });
    };
    const forEveryone = 'Změna platí pro všechny uživatele tohoto počítače; program se znovu připojí a poté se znovu přihlásíte.';
    const save = () => {
        const read = form.read();
        if (!read) return;
        const errors = configErrors(stored, read);
        if (Object.keys(errors).length) return form.showErrors(errors);
        void send(read, profiles, `Uložit konfiguraci připojení k databázi '${String(read.database || 'talvoranais')}' na serveru '${String(read.host || 'localhost')}'? ${forEveryone}`);
    };
    const switchTo = (profile: Profile) => {
        const read = form.read();
        if (!read) return;
        void send({ ...read, database: profile.database }, profiles,
            `Přepnout na databázi '${profile.database}' (${profile.label})? ${forEveryone}`);
    };
    const addProfile = () => {
        const database = String(adding.database ?? '').trim();
        if (!database) return form.showErrors({ profile: 'Zadejte název databáze profilu.' });
        setProfiles([...profiles, { label: String(adding.label ?? '').trim(), database }]);
        setAdding({ label: '', database: '' });
        form.setMany({});
    };
    const removeProfile = (index: number) => {
        setProfiles(profiles.filter((_, at) => at !== index));
        form.setMany({});
    };
    const profileFields: Field[] = [
        { key: 'label', column: null, label: 'Název profilu', hint: 'Prázdné = název databáze' },
        { key: 'database', column: null, label: 'Databáze profilu' },
    ];

    return (
        <Form id="db-config-form" onSave={save}>
            <h2>Konfigurace tohoto počítače</h2>
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} />
            <h3>Profily databází na tomto serveru</h3>
            <p class="hint">Profil jen pojmenuje jinou databázi na stejném serveru. Ukládají se s konfigurací.</p>
            {profiles.length === 0 ? <p class="muted" id="no-profiles">Žádné profily.</p> : (
                <table class="data" id="profiles">
                    <thead><tr><th>Název</th><th>Databáze</th><th /></tr></thead>
                    <tbody>
                        {profiles.map((profile, index) => (
                            <tr>
                                <td>{profile.label}</td>
                                <td>{profile.database}</td>
                                <td class="row-actions">
                                    <button type="button" class="quiet" disabled={work.busy} onClick={() => switchTo(profile)}>Přepnout</button>
                                    <button type="button" class="quiet" onClick={() => removeProfile(index)}>Odebrat</button>
                                </td>
                            </tr>
                        ))}
                    </tbody>
                </table>
            )}
            <div class="add-row">
                <FieldGrid fields={profileFields} values={adding} errors={{ database: form.errors.profile ?? '' }}
                    onChange={(key, value) => setAdding({ ...adding, [key]: value })} columns={2} />
                <button type="button" id="add-profile" class="quiet" onClick={addProfile}>Přidat profil</button>
            </div>
            <ErrorLine text={work.errorFor('config')} />
            <div class="actions">
                <button type="submit" id="save-db-config" disabled={work.busy}>Uložit a připojit</button>
            </div>
        </Form>
    );
}

const urlFields: Field[] = [
    { key: 'databaseUrl', column: null, label: 'Adresa databáze', kind: 'password', required: true, wide: true,
        hint: 'mysql://uživatel:heslo@server:port/databáze. Platí do ukončení programu; trvale uložíte tlačítkem Uložit.' },
];

function Reconnect(props: { work: LongWork; onDone: (status: SystemStatus, done: string) => void }) {
    const form = useFormState(urlFields, { databaseUrl: '' });
    const connect = () => {
        const read = form.read();
        if (!read) return;
        // The address carries the password: it leaves the page as it is sent.
        form.reset({ databaseUrl: '' });
        void props.work.run('reconnect', async () => {
            const next = await invoke('reconnect_database', { databaseUrl: String(read.databaseUrl) });
            props.onDone(next, 'Připojeno k jiné adrese.');
            if (!next.dbConnected) throw next.dbMessage;
        });
    };
    return (
        <Form id="reconnect-form" enterSaves onSave={connect}>
            <h2>Připojit se k jiné adrese</h2>
            <FieldGrid fields={urlFields} values={form.values} errors={form.errors} onChange={form.set} />
            <ErrorLine text={props.work.errorFor('reconnect')} />
            <div class="actions"><button type="submit" id="reconnect" disabled={props.work.busy}>Připojit</button></div>
        </Form>
    );
}

interface InstallProgress {
    percent: number;
    phase: string;
    detail: string;
    waitingUac: boolean;
}

const installFields: Field[] = [
    { key: 'rootPassword', column: null, label: 'Heslo správce databázového serveru', kind: 'password', hint: 'Prázdné = výchozí heslo instalace' },
];

function LocalServer(props: { server: ServerStatus | null; config: DbConfig; work: LongWork; onChanged: () => Promise<void> }) {
    const { server, work } = props;
    const [reply, setReply] = useState('');
    const [progress, setProgress] = useState<InstallProgress | null>(null);
    const install = useFormState(installFields, { rootPassword: '' });
    useEffect(() => on<InstallProgress>('mariadb-install-progress', setProgress), []);

    const openToNetwork = async () => {
        const yes = !work.busy && await ask('Povolit přístup ze sítě? Databázový server se krátce restartuje a všechny stanice na chvíli ztratí spojení.',
            { yes: 'Povolit přístup', no: 'Zrušit' });
        if (!yes) return;
        await work.run('server', async () => {
            setReply(await invoke('enable_mariadb_lan_access'));
            await props.onChanged();
        });
    };
    const runInstall = () =>
        work.run('server', async () => {
            const password = String(install.values.rootPassword ?? '');
            install.reset({ rootPassword: '' });
            setProgress({ percent: 0, phase: 'Zahajuji instalaci', detail: '', waitingUac: false });
            setReply(await invoke('install_mariadb_silent', { rootPassword: password || null }));
            await props.onChanged();
        });

    return (
        <div id="local-server">
            <h2>Databázový server tohoto počítače</h2>
            {!server ? <p class="list-state">Zjišťuji stav serveru…</p> : (
                <>
                    <p id="server-detail" class="status" data-state={server.serviceRunning ? 'connected' : 'disconnected'}>{server.detail}</p>
                    <table class="data facts">
                        <tbody>
                            <tr><th>Adresa tohoto počítače v síti</th><td id="lan-address">{server.lanIpAddress || 'nezjištěna'}</td></tr>
                            <tr><th>Přístup ze sítě</th><td id="lan-state">
                                {server.lanAccessEnabled ? 'povolen' : 'nepovolen'}{server.lanFirewallAllowed ? ' · server naslouchá v síti' : ''}
                            </td></tr>
                        </tbody>
                    </table>
                    {server.installed && isLocalHost(props.config.host) && (
                        <div class="actions">
                            <button type="button" id="enable-lan" disabled={work.busy} onClick={() => void openToNetwork()}>Povolit přístup ze sítě</button>
                        </div>
                    )}
                    {server.installed && isLocalHost(props.config.host) && (
                        <p class="hint">Ostatní stanice pak na své úvodní obrazovce zadají adresu tohoto počítače a heslo účtu programu.</p>
                    )}
                    {!server.installed && (
                        <Form id="install-form" enterSaves onSave={runInstall}>
                            <FieldGrid fields={installFields} values={install.values} errors={install.errors} onChange={install.set} columns={2} />
                            <div class="actions"><button type="submit" id="install-server" disabled={work.busy}>Instalovat MariaDB</button></div>
                            {progress && <ProgressBar percent={progress.percent} text={`${progress.phase} ${progress.detail}`} />}
                            {progress?.waitingUac && <p class="warning">Systém žádá o potvrzení správcem počítače.</p>}
                        </Form>
                    )}
                </>
            )}
            <ErrorLine text={work.errorFor('server')} />
            {reply && <p class="note" id="server-reply">{reply}</p>}
        </div>
    );
}
