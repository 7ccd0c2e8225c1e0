import { useEffect, useState } from 'preact/hooks';
import { useSession } from '../../session/session';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { saveAsRead, useBasis, useReadAgainAfterRefusal } from '../../common/fresh_row';
import { BusyMark } from '../../common/busy';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { WorkRefusal } from '../../common/lost_connection';
import { notify } from '../../common/notices';
import { parseWhole } from '../../common/numbers';
import { CodePicker } from '../../common/picker';
import { usePanel, Workspace } from '../../common/workspace';
import { counted, nouns, pluralForm } from '../../common/plural';

type Procedure = Reply<'get_workplace_procedures'>[number];

export const policyKey = 'vykony_kontrola_pracoviste';
const policies: [string, string][] = [
    ['VAROVAT', 'Varovat (výkon mimo seznam se zvýrazní)'],
    ['POUZE_POVOLENE', 'Jen povolené výkony pracoviště'],
    ['VYP', 'Vypnuto'],
];
export const replaceWarning = 'Nahradit seznamy? Smažou se seznamy povolených výkonů a jejich poznámky u všech pracovišť, '
    + 'i u těch, která soubor neuvádí, a nahradí je obsahem souboru.';

const columns: Column<Procedure>[] = [
    { key: 'code', label: 'Kód', width: '80px', value: (row) => row.code },
    { key: 'name', label: 'Název výkonu', width: '3fr', value: (row) => row.officialName,
        render: (row) => (row.inCisVykony ? row.officialName : <span class="not-in-codebook">není v číselníku</span>) },
    // Beside a note's panel the codebook's own columns give way to the note, which is the workplace's.
    { key: 'points', label: 'Body', width: '60px', align: 'right', givesWay: 1, value: (row) => row.points },
    { key: 'specialty', label: 'Odb.', width: '50px', givesWay: 2, value: (row) => row.specialty },
    { key: 'restriction', label: 'Omezení', width: '1fr', givesWay: 3, value: (row) => row.restriction },
    { key: 'note', label: 'Poznámka', width: 'minmax(110px, 1.3fr)', value: (row) => row.note },
];
const noteFields: Field[] = [
    { key: 'code', label: 'Kód výkonu', readOnly: true },
    { key: 'note', column: 'pracoviste_vykony.poznamka', label: 'Poznámka', wide: true },
];

const searchProcedures = (query: string) => invoke('search_external_codebook', { codebookKey: 'cis_vykony', query, limit: 20 });

/// Each workplace's list of allowed procedures, with its bulk fills and the practice's policy over it.
export function WorkplaceProcedures(props: { readOnly: boolean }) {
    const session = useSession();
    const workplaces = session.availableWorkplaces;
    const [workplaceId, setWorkplaceId] = useState(session.workplaceId || workplaces[0]?.id || 1);
    const [rows, setRows] = useState<Procedure[] | null>(null);
    const [error, setError] = useState('');
    const panel = usePanel<Procedure>();
    const editing = panel.open;
    const setEditing = panel.show;
    const save = useSave();
    const load = (id = workplaceId) =>
        invoke('get_workplace_procedures', { workplaceId: id }).then(
            (loaded) => { setRows(loaded); setError(''); },
            (failure) => setError(errorText(failure)),
        );
    useEffect(() => {
        setRows(null);
        setEditing(null);
        void load(workplaceId);
    }, [workplaceId]);
    // The note's form keeps the procedure that it opened, which it compares with.
    useReadAgainAfterRefusal(() => load());
    const add = (code: string) =>
        save.run(async () => {
            // A code listed meanwhile keeps the note that it was given.
            const listed = (await invoke('get_workplace_procedures', { workplaceId })).find((row) => row.code === code.trim());
            if (listed) {
                notify(`Výkon ${listed.code} už v seznamu pracoviště je.`);
                return load();
            }
            const row = await invoke('save_workplace_procedure', { input: { workplaceId, code, note: '' } });
            notify(`Výkon ${row.code} přidán.`);
            await load();
        });
    const remove = (row: Procedure) =>
        save.run(async () => {
            if (!(await save.ask(`Odebrat výkon ${row.code} ${row.officialName} ze seznamu pracoviště?`, { yes: 'Odebrat', no: 'Zpět' }))) return;
            await invoke('delete_workplace_procedure', { workplaceId: row.workplaceId, code: row.code });
            await load();
        });
    const columnsShown = props.readOnly ? columns : [...columns, { key: 'actions', label: '', width: '80px', value: () => '',
        render: (row: Procedure) => <button type="button" class="quiet" onClick={() => void remove(row)}>Odebrat</button> }];
    return (
        <div class="area-with-panel">
            <div class="area-main">
                <div class="toolbar-line">
                    <label for="procedures-workplace">Pracoviště</label>
                    <select id="procedures-workplace" value={String(workplaceId)} onChange={(event) => setWorkplaceId(Number(event.currentTarget.value))}>
                        {workplaces.map((each) => <option value={String(each.id)}>{each.name || each.icp || each.id}</option>)}
                        {!workplaces.some((each) => each.id === workplaceId) && <option value={String(workplaceId)}>Pracoviště {workplaceId}</option>}
                    </select>
                    <span class="muted">{rows ? `Povolených výkonů: ${rows.length}` : ''}</span>
                </div>
                {!props.readOnly && (
                    <CodePicker id="workplace-procedure-search" label="Přidat výkon z číselníku výkonů" codebook="výkonů" search={searchProcedures}
                        onPick={(hit) => void add(hit.code)} />
                )}
                <ErrorLine text={save.error} />
                <DataList id="workplace-procedures-list" label="Povolené výkony pracoviště" rows={rows} error={error} columns={columnsShown}
                    rowKey={(row) => row.code} empty="Pracoviště nemá seznam povolených výkonů: kontrola se na ně nevztahuje."
                    onOpen={props.readOnly ? undefined : (row) => setEditing((was) => (was?.code === row.code ? was : row))} />
                {!props.readOnly && (
                    <details class="advanced" id="procedure-bulk">
                        <summary>Hromadné doplnění a import výkonů</summary>
                        <FromHistory workplaceId={workplaceId} onDone={load} />
                        <XmlImport onDone={load} />
                    </details>
                )}
                <Policy readOnly={props.readOnly} />
            </div>
            {editing && (
                <Workspace id="workplace-procedure-panel" panel={panel} title={`Výkon ${editing.code}`} onClose={() => setEditing(null)}>
                    <NoteForm key={panel.key} stored={editing} onDone={async (row) => { panel.opened.done(row); await load(); }} />
                </Workspace>
            )}
        </div>
    );
}

function NoteForm(props: { stored: Procedure; onDone: (stored?: Procedure) => Promise<void> }) {
    const form = useFormState(noteFields, props.stored);
    // What the save compares with: the note as opened, or as stored when a save was refused over it.
    const basis = useBasis<Record<string, unknown>>({ ...props.stored }, props.stored);
    const save = useSave();
    const submit = () =>
        save.run(async () => {
            const values = form.read();
            if (!values) return;
            const key = { workplaceId: props.stored.workplaceId, code: props.stored.code };
            const send = (opened: Record<string, unknown> | null) => invoke('save_workplace_procedure', {
                input: { ...key, note: String(values.note ?? '') }, read: opened ? { ...key, note: String(opened.note ?? '') } : undefined });
            await saveAsRead(basis, send, form.showErrors);
            form.saved();
            notify('Poznámka uložena.');
            await props.onDone({ ...props.stored, note: String(values.note ?? '') });
        });
    return (
        <Form id="workplace-procedure-form" onSave={submit}>
            <p>{props.stored.inCisVykony ? props.stored.officialName : 'Kód není v číselníku výkonů.'}</p>
            <FieldGrid fields={noteFields} values={form.values} errors={form.errors} onChange={form.set} columns={1} />
            <ErrorLine text={save.error} />
            <div class="actions"><button type="submit" id="save-workplace-procedure" disabled={save.busy}>Uložit poznámku</button></div>
        </Form>
    );
}

function FromHistory(props: { workplaceId: number; onDone: () => Promise<void> }) {
    const [years, setYears] = useState('3');
    const [yearsError, setYearsError] = useState('');
    const [outcome, setOutcome] = useState('');
    const save = useSave();
    const run = () =>
        save.run(async () => {
            setOutcome('');
            const parsed = parseWhole(years, { min: 1, max: 10 });
            if (!parsed.ok) return setYearsError(parsed.error);
            setYearsError('');
            const result = await invoke('populate_workplace_procedures_from_history', { workplaceId: props.workplaceId, yearsBack: Number(parsed.value) });
            setOutcome(`${pluralForm(result.insertedCount, ['Doplněn', 'Doplněny', 'Doplněno'])} ${counted(result.insertedCount, nouns.procedure)} z vykázaných za `
                + `${counted(result.yearsBack, ['rok', 'roky', 'let'])}; ${counted(result.skippedObsoleteCount, nouns.code)} `
                + `${pluralForm(result.skippedObsoleteCount, ['už v číselníku není', 'už v číselníku nejsou', 'už v číselníku není'])}. `
                + `Pracoviště má ${counted(result.totalCount, ['povolený výkon', 'povolené výkony', 'povolených výkonů'])}.`);
            await props.onDone();
        });
    return (
        <div class="bulk-block" id="procedures-from-history">
            <h3>Doplnit z vykázaných výkonů</h3>
            <div class="sync-row">
                <label for="history-years">Za posledních let (1–10)</label>
                <input id="history-years" class="short" value={years} inputMode="numeric" aria-invalid={yearsError ? true : undefined}
                    onInput={(event) => setYears(event.currentTarget.value)} />
                <button type="button" id="populate-procedures" disabled={save.busy} onClick={() => void run()}>Doplnit seznam pracoviště</button>
                <BusyMark busy={save.busy} startedAt={save.startedAt} label="Doplňuji" />
            </div>
            {yearsError && <span class="field-error">{yearsError}</span>}
            <ErrorLine text={save.error} />
            {outcome && <p class="note" id="history-outcome">{outcome}</p>}
        </div>
    );
}

function XmlImport(props: { onDone: () => Promise<void> }) {
    const [file, setFile] = useState<File | null>(null);
    const [replaceExisting, setReplace] = useState(false);
    const [ignoreObsolete, setIgnore] = useState(true);
    const [outcome, setOutcome] = useState('');
    const save = useSave();
    const run = () =>
        save.run(async () => {
            setOutcome('');
            if (!file) return save.setError('Vyberte soubor XML s výkony pracovišť.');
            if (replaceExisting && !(await save.ask(replaceWarning, { yes: 'Smazat a nahradit', no: 'Zpět' }))) return;
            const xmlContent = await file.text();
            const result = await invoke('import_workplace_procedures_xml', { xmlContent, replaceExisting, ignoreObsolete });
            setOutcome(`${pluralForm(result.insertedCount, ['Vložen', 'Vloženy', 'Vloženo'])} ${counted(result.insertedCount, nouns.procedure)} pro ${counted(result.workplacesMatched, nouns.workplace)}; `
                + `přeskočeno řádků: ${result.skippedCount}, kódů mimo číselník: ${result.skippedObsoleteCount}. `
                + `Celkem ${counted(result.totalCount, ['povolený výkon', 'povolené výkony', 'povolených výkonů'])}.`);
            await props.onDone();
        });
    return (
        <div class="bulk-block" id="procedures-xml-import">
            <h3>Import ze souboru XML</h3>
            <div class="sync-row">
                <span class="muted">Soubor (export s kódem výkonu a pracovištěm):</span>
                {/* The engine's own file button speaks English: ours opens the same dialog. */}
                <input id="procedures-xml" class="hidden-file" type="file" accept=".xml,text/xml" aria-label="Soubor XML s výkony pracovišť"
                    onChange={(event) => setFile(event.currentTarget.files?.[0] ?? null)} />
                <button type="button" id="choose-procedures-xml" onClick={() => document.getElementById('procedures-xml')?.click()}>Vybrat soubor…</button>
                <span id="procedures-xml-name">{file ? file.name : 'žádný soubor'}</span>
            </div>
            <div class="sync-row">
                <label class="check"><input type="checkbox" id="procedures-ignore-obsolete" checked={ignoreObsolete}
                    onChange={(event) => setIgnore(event.currentTarget.checked)} /> Vynechat kódy, které číselník výkonů nezná</label>
                <label class="check"><input type="checkbox" id="procedures-replace" checked={replaceExisting}
                    onChange={(event) => setReplace(event.currentTarget.checked)} /> Nahradit seznamy všech pracovišť</label>
                <button type="button" id="import-procedures" disabled={save.busy} onClick={() => void run()}>Importovat</button>
                <BusyMark busy={save.busy} startedAt={save.startedAt} label="Importuji" />
            </div>
            {replaceExisting && <p class="warning">Smaže seznamy a poznámky všech pracovišť, i těch, která soubor neuvádí.</p>}
            <WorkRefusal text={save.error} refused={save.refused} id="procedures-xml-error" failed="Import výkonů pracovišť se nedokončil."
                stays="Výkony se zapisují všechny, nebo žádný, takže platí dosavadní seznamy výkonů pracovišť." />
            {outcome && <p class="note" id="xml-outcome">{outcome}</p>}
        </div>
    );
}

function Policy(props: { readOnly: boolean }) {
    const [value, setValue] = useState<string | null>(null);
    // A declined change draws the select anew with the stored choice.
    const [attempt, setAttempt] = useState(0);
    const save = useSave();
    const load = () => invoke('get_system_parameters').then(
        (parameters) => setValue((parameters.find((each) => each.key === policyKey)?.value ?? 'VAROVAT').trim().toUpperCase()),
        (failure) => save.setError(errorText(failure)),
    );
    useEffect(() => void load(), []);
    useReadAgainAfterRefusal(load);
    const known = policies.some(([code]) => code === value) ? value : 'VAROVAT';
    const change = (next: string) =>
        save.run(async () => {
            const label = policies.find(([code]) => code === next)?.[1] ?? next;
            if (!(await save.ask(`Změnit kontrolu výkonů pro celou ambulanci na „${label}“?`, { yes: 'Změnit', no: 'Zpět' })))
                return setAttempt((n) => n + 1);
            const stored = await invoke('update_system_parameter', { input: { key: policyKey, value: next } });
            setValue(stored.value.trim().toUpperCase());
            notify('Kontrola výkonů změněna.');
        });
    return (
        <div class="sync-row" id="procedure-policy">
            <label for="procedure-policy-value">Kontrola výkonů při návštěvě</label>
            <select key={attempt} id="procedure-policy-value" value={known ?? 'VAROVAT'} disabled={props.readOnly || save.busy || value === null}
                onChange={(event) => void change(event.currentTarget.value)}>
                {policies.map(([code, label]) => <option value={code}>{label}</option>)}
            </select>
            <ErrorLine text={save.error} />
        </div>
    );
}
