import { useEffect, useLayoutEffect, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { isAdmin, useSession } from '../../session/session';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { showDate, showServerTime } from '../../common/dates';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { WorkRefusal } from '../../common/lost_connection';
import { notify } from '../../common/notices';
import { usePanel, Workspace } from '../../common/workspace';
import { CodebookBrowser } from './codebook_browser';
import { expectedFileNames, startSync, syncFailed, useSyncState, type SyncResult, type SyncSource } from './codebook_sync';
import './codebooks.css';
import { counted } from '../../common/plural';
import { useReadAgainAfterRefusal } from '../../common/fresh_row';

export type CodebookVersion = Reply<'get_external_codebook_versions'>[number];

const sources: [SyncSource, string][] = [
    ['auto', 'Automaticky (lokální složka, jinak server číselníků)'],
    ['local', 'Z lokální složky'],
    ['remote', 'Ze serveru číselníků'],
];

const columns: Column<CodebookVersion>[] = [
    { key: 'title', label: 'Číselník', width: '2.4fr', value: (row) => row.title || row.code },
    { key: 'code', label: 'Kód', width: '90px', value: (row) => row.code },
    { key: 'provider', label: 'Vydavatel', width: '1fr', value: (row) => row.provider },
    { key: 'version', label: 'Verze', width: '1fr', value: (row) => row.version },
    { key: 'validFrom', label: 'Platnost od', width: '100px', value: (row) => row.validFrom,
        render: (row) => showDate(row.validFrom) || row.validFrom },
    { key: 'updatedAt', label: 'Aktualizováno', width: '130px', value: (row) => row.updatedAt, render: (row) => (row.rowCount > 0 ? showServerTime(row.updatedAt) : '') },
    { key: 'rowCount', label: 'Záznamů', width: '100px', align: 'right', value: (row) => row.rowCount,
        render: (row) => (row.rowCount > 0 ? row.rowCount.toLocaleString('cs-CZ') : <span class="not-loaded">nenačten</span>) },
];

/// How many codebooks are loaded and which are missing, or null when all are.
export function loadedState(rows: CodebookVersion[]): string | null {
    const missing = rows.filter((row) => row.rowCount <= 0).map((row) => row.title || row.code);
    if (!missing.length) return null;
    return `Načteno ${rows.length - missing.length} z ${counted(rows.length, ['číselníku', 'číselníků', 'číselníků'])}. Chybí: ${missing.join(', ')}.`;
}

// Beside an open panel the list keeps what tells one codebook from another.
const narrowColumns = columns.filter((column) => ['title', 'version', 'rowCount'].includes(column.key));

/// The external codebooks: their versions, bringing them up to date, searching any of them; administrators keep them.
export function Codebooks(_props: MenuAreaProps) {
    const session = useSession();
    const admin = isAdmin(session);
    const [tab, setTab] = useState<'versions' | 'search'>(admin ? 'versions' : 'search');
    return (
        <section class="codebooks-screen list-screen" id="codebooks">
            <nav class="tabs" role="tablist" aria-label="Číselníky">
                <button type="button" role="tab" id="codebooks-tab-versions" aria-selected={tab === 'versions'}
                    onClick={() => setTab('versions')}>{admin ? 'Aktualizace číselníků' : 'Verze číselníků'}</button>
                <button type="button" role="tab" id="codebooks-tab-search" aria-selected={tab === 'search'}
                    onClick={() => setTab('search')}>Prohledat číselník</button>
            </nav>
            {tab === 'versions' ? <Versions admin={admin} /> : <CodebookBrowser />}
        </section>
    );
}

function Versions(props: { admin: boolean }) {
    const [rows, setRows] = useState<CodebookVersion[] | null>(null);
    const [error, setError] = useState('');
    const panel = usePanel<CodebookVersion>();
    const editing = panel.open;
    const setEditing = panel.show;
    const sync = useSyncState();
    const load = () =>
        invoke('get_external_codebook_versions').then(
            (loaded) => { setRows(loaded); setError(''); },
            (failure) => setError(errorText(failure)),
        );
    useEffect(() => void load(), []);
    useReadAgainAfterRefusal(load);
    // A finished run brings the versions with it, drawn together with its summary: a row opened at once is the new one.
    useLayoutEffect(() => {
        if (sync.result) setRows(sync.result.versions);
    }, [sync.result]);
    const missing = rows ? loadedState(rows) : null;
    return (
        <div class="area-with-panel">
            <div class="area-main">
                {props.admin && <SyncPanel />}
                <div class="versions-head">
                    <h2>Verze číselníků</h2>
                    {missing && (
                        <span class="note" id="codebooks-missing">{missing}{props.admin ? ' Načtěte je tlačítkem Aktualizovat číselníky.' : ' Číselníky načítá administrátor programu.'}</span>
                    )}
                </div>
                <DataList id="codebook-versions" label="Verze číselníků" rows={rows} error={error} columns={editing ? narrowColumns : columns}
                    rowKey={(row) => row.code} empty="Žádné číselníky nejsou evidovány."
                    rowClass={(row) => (row.rowCount > 0 ? '' : 'not-loaded-row')}
                    onOpen={props.admin ? (row) => setEditing(row) : undefined} />
                {props.admin && <p class="hint">Verzi číselníku upravíte dvojklikem nebo klávesou Enter na řádku.</p>}
                {props.admin && <AdvancedActions onChanged={load} />}
            </div>
            {editing && (
                <Workspace id="codebook-version-panel" panel={panel} title={`Verze číselníku ${editing.title || editing.code}`} onClose={() => setEditing(null)}>
                    <VersionForm key={panel.key} stored={editing} onDone={async (row) => { panel.opened.done(row); await load(); }} />
                </Workspace>
            )}
        </div>
    );
}

/// The external codebooks brought up to date, one run at a time, with its time; the summary stays until the next run.
/// The batch checker's refusal sends people to „Aktualizovat číselníky“ under "Externí číselníky", so those are its names.
function SyncPanel() {
    const sync = useSyncState();
    const [source, setSource] = useState<SyncSource>('auto');
    const summary = sync.result?.summaryMessage ?? '';
    // The server's words that the summary ends with stand apart, as a refusal's do.
    const detail = sync.result?.summaryDetail ?? '';
    const told = detail ? ` Podrobnosti: ${detail}` : '';
    const said = told && summary.endsWith(told) ? summary.slice(0, -told.length) : summary;
    const run = async () => {
        const result = await startSync(source);
        if (!result || syncFailed(result)) return;
        // A run that went through may still leave codebooks that its source did not have.
        const missing = loadedState(result.versions);
        notify(missing ?? 'Číselníky jsou aktualizovány.', missing ? 'warning' : 'done');
    };
    return (
        <div class="sync-panel" id="codebook-sync">
            <h2>Externí číselníky</h2>
            <div class="sync-row">
                <label for="codebook-source">Zdroj</label>
                <select id="codebook-source" value={source} disabled={sync.busy}
                    onChange={(event) => setSource(event.currentTarget.value as SyncSource)}>
                    {sources.map(([value, label]) => <option value={value}>{label}</option>)}
                </select>
                <button type="button" id="sync-codebooks" disabled={sync.busy} onClick={() => void run()}>Aktualizovat číselníky</button>
                <BusyMark busy={sync.busy} startedAt={sync.startedAt} label="Číselníky se aktualizují" />
            </div>
            <p class="hint">Z lokální složky se čtou připravené soubory číselníků ze složky číselníků této instalace; chybí-li, program řekne, kam je vložit.</p>
            <WorkRefusal text={sync.error} refused={sync.refused} id="codebook-sync-error" failed="Aktualizace číselníků se nedokončila."
                stays="Platí dosavadní číselníky: každý číselník se načítá celý, nebo vůbec." />
            {sync.missingFolder && (
                <p class="note" id="codebook-folder-advice">
                    Bez internetu vytvořte tuto složku a vložte do ní soubory číselníků pod těmito názvy: {expectedFileNames.join(', ')}
                    {' '}(„číslo“ je verze číselníku).
                </p>
            )}
            {summary && (
                <p id="sync-summary" class={syncFailed(sync.result) ? 'warning' : 'note'} role={syncFailed(sync.result) ? 'alert' : undefined}>
                    {said}
                    {sync.result?.vzpDataInterfaceVersion ? ` Verze datového rozhraní: ${sync.result.vzpDataInterfaceVersion}.` : ''}
                    {said !== summary && <> <span class="refusal-detail">Podrobnosti: {detail}</span></>}
                </p>
            )}
            {sync.result && <SyncAdvice result={sync.result} />}
        </div>
    );
}

/// Beside a summary that names codebooks not brought up to date: what each of them is, where the local mode looks for
/// its files and by which names, so that a computer without the internet can be given them.
function SyncAdvice({ result }: { result: SyncResult }) {
    if (!result.failedCodebooks.length) return null;
    const title = (code: string) => result.versions.find((each) => each.code === code)?.title || `číselník ${code}`;
    return (
        <div class="note" id="codebook-sync-advice">
            <p>Nenačteno:</p>
            <ul>
                {result.failedCodebooks.map((each) => (
                    <li>
                        {each.code === 'manifest.json'
                            ? (result.fromLocalFolder
                                ? 'seznam číselníků ve složce (manifest.json): program jej ze souborů ve složce nesestavil'
                                : 'seznam číselníků na serveru číselníků (manifest.json): server nebyl dostupný, zřejmě chybí připojení k internetu')
                            : `${title(each.code)} (soubor ${each.fileName})`}
                    </li>
                ))}
            </ul>
            <p>
                {result.fromLocalFolder
                    ? <>Program hledal soubory ve složce <code id="codebook-local-folder">{result.localFolder}</code>.</>
                    : <>Bez internetu vložte soubory číselníků do složky <code id="codebook-local-folder">{result.localFolder}</code> a zvolte zdroj „Z lokální složky“.</>}
                {' '}Názvy souborů: {expectedFileNames.join(', ')} („číslo“ je verze číselníku).
            </p>
        </div>
    );
}

const versionFields: Field[] = [
    { key: 'code', label: 'Kód číselníku', readOnly: true },
    { key: 'version', column: 'cis_verze.verze', label: 'Verze', required: true },
    { key: 'validFrom', column: null, label: 'Platnost od', required: true, hint: 'Údaj se ukládá jen pro kontrolu, program si ho nepamatuje.' },
    { key: 'sourceUrl', column: 'cis_verze.zdroj_url', label: 'Zdroj (adresa)', wide: true, hint: 'Zůstane, jak je, pokud ho nezměníte.' },
];

/// The version of one codebook, sent back whole: its source address stays unless it was changed.
export function VersionForm(props: { stored: CodebookVersion; onDone: (stored?: CodebookVersion) => Promise<void> }) {
    const form = useFormState(versionFields, props.stored);
    const save = useSave();
    const submit = () =>
        save.run(async () => {
            const values = form.read();
            if (!values) return;
            const input = {
                code: props.stored.code,
                version: String(values.version).trim(),
                validFrom: String(values.validFrom).trim(),
                sourceUrl: String(values.sourceUrl ?? props.stored.sourceUrl),
            };
            if (!(await save.ask(`Zapsat číselníku ${props.stored.title || props.stored.code} verzi ${input.version}? `
                + 'Aktualizace číselníků pak může tento číselník přeskočit, i když je zastaralý.', { yes: 'Zapsat verzi', no: 'Zpět' }))) return;
            await invoke('update_external_codebook_version', { input });
            form.saved();
            notify('Verze číselníku uložena.');
            await props.onDone({ ...props.stored, ...input });
        });
    return (
        <Form id="codebook-version-form" onSave={submit}>
            <FieldGrid fields={versionFields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <ErrorLine text={save.error} />
            <div class="actions"><button type="submit" id="save-codebook-version" disabled={save.busy}>Uložit verzi</button></div>
        </Form>
    );
}

/// Rarely needed: the older program's diagnosis export, and publishing on the maker's computer only.
function AdvancedActions(props: { onChanged: () => Promise<void> }) {
    const [status, setStatus] = useState<Reply<'get_ftp_publish_status'> | null>(null);
    const legacy = useSave();
    const publish = useSave();
    const [legacyText, setLegacyText] = useState('');
    const [published, setPublished] = useState('');
    const [forceAll, setForceAll] = useState(false);
    useEffect(() => void invoke('get_ftp_publish_status').then(setStatus, () => setStatus(null)), []);
    const importLegacy = () =>
        legacy.run(async () => {
            setLegacyText('');
            if (!(await legacy.ask('Načíst diagnózy MKN-10 ze souboru Jdg4.xml exportu starého programu? Diagnózy se stejným kódem budou přepsány.',
                { yes: 'Načíst diagnózy', no: 'Zpět' }))) return;
            setLegacyText(await invoke('import_jdg4_xml'));
            await props.onChanged();
        });
    const runPublish = () =>
        publish.run(async () => {
            setPublished('');
            if (!(await publish.ask(`Publikovat ${forceAll ? 'všechny' : 'změněné'} číselníky na server ${status?.remoteHost ?? ''}? Všechny instalace si je pak stáhnou.`,
                { yes: 'Publikovat', no: 'Zpět' }))) return;
            const result = await invoke('publish_codebooks_to_ftp', { forceAll });
            setPublished(result.summaryMessage);
        });
    return (
        <details class="advanced" id="codebook-advanced">
            <summary>Další akce</summary>
            <div class="sync-row">
                <button type="button" id="import-jdg4" disabled={legacy.busy} onClick={() => void importLegacy()}>Načíst diagnózy z exportu starého programu</button>
                <BusyMark busy={legacy.busy} startedAt={legacy.startedAt} label="Načítám diagnózy" />
            </div>
            <p class="hint">Hledá soubor Jdg4.xml v exportní složce starého programu. Aktualizace číselníků to udělá sama, chybí-li manifest a diagnózy.</p>
            <ErrorLine text={legacy.error} />
            {legacyText && <p class="note" id="jdg4-result">{legacyText}</p>}
            {status?.available && (
                <div class="publish" id="codebook-publish">
                    <h3>Publikování číselníků</h3>
                    <p class="note">Složka {status.localDir} → {status.remoteHost}{status.remotePath}</p>
                    <div class="sync-row">
                        <label class="check"><input type="checkbox" checked={forceAll} disabled={publish.busy}
                            onChange={(event) => setForceAll(event.currentTarget.checked)} /> Nahrát všechny soubory</label>
                        <button type="button" id="publish-codebooks" disabled={publish.busy} onClick={() => void runPublish()}>Publikovat číselníky</button>
                        <BusyMark busy={publish.busy} startedAt={publish.startedAt} label="Publikuji" />
                    </div>
                    <ErrorLine text={publish.error} />
                    {published && <p class="note" id="publish-result">{published}</p>}
                </div>
            )}
        </details>
    );
}
