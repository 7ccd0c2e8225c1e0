import { useEffect, useRef, useState } from 'preact/hooks';
import { invoke, on, type Reply } from '../../common/bridge';
import { ErrorLine, FieldGrid, Form, type Field, type Values } from '../../common/form';
import type { LongWork } from '../../common/long_work';
import { WorkRefusal } from '../../common/lost_connection';
import { fileCause } from '../../common/outside_causes';
import { ask } from '../../common/question';
import { counted, nouns } from '../../common/plural';

type FolderCheck = Reply<'check_fm_export_folder'>;
type Omission = Reply<'run_fm_export_import'>['omissions'][number];

const folderFields: Field[] = [
    { key: 'folderPath', column: null, label: 'Složka s exportem staršího programu', wide: true, hint: 'Prázdné = výchozí složka exportu tohoto počítače (zobrazí se po kontrole)' },
];

/// Taking over the older program's XML export: choose and check the folder, back up, agree to replace what the
/// database holds, and follow the load line by line.
export function LegacyImport(props: { work: LongWork; offerBackup: (what: string) => Promise<boolean>; onImported: (summary: string, log: string[], omissions: Omission[]) => void }) {
    const { work } = props;
    // A folder is no work of the person's: leaving the screen does not ask for it.
    const [values, setValues] = useState<Values>({ folderPath: '' });
    const [checked, setChecked] = useState<FolderCheck | null>(null);
    const [overwrite, setOverwrite] = useState(false);
    const [log, setLog] = useState<string[]>([]);

    const check = (folder: string) =>
        work.run('import-check', async () => {
            setChecked(null);
            setOverwrite(false);
            setChecked(await invoke('check_fm_export_folder', { customPath: folder || null }));
        });
    const pick = () =>
        work.run('import-check', async () => {
            const folder = await work.person(invoke('pick_fm_export_folder'));
            if (!folder) return;
            setValues({ folderPath: folder });
            setChecked(null);
            setOverwrite(false);
            setChecked(await invoke('check_fm_export_folder', { customPath: folder }));
        });
    const run = async (shown: FolderCheck) => {
        if (work.busy || !(await props.offerBackup('převzetím dat'))) return;
        const replaced = shown.existingPatientsCount > 0 ? ` Současná data (${counted(shown.existingPatientsCount, nouns.patient)}) budou přepsána.` : '';
        const yes = await ask(`Převzít data ze složky ${shown.folderPath}? Data praxe, uživatelské účty a pracoviště se nahradí daty exportu.${replaced} Ostatní stanice musí přestat pracovat.`,
            { yes: 'Převzít data', no: 'Zrušit' });
        if (!yes) return;
        await work.run('import', async () => {
            setLog([]);
            const lines: string[] = [];
            const stop = on<string>('fm-import-progress', (line) => {
                lines.push(String(line));
                setLog([...lines]);
            });
            try {
                const result = await invoke('run_fm_export_import', { folderPath: shown.folderPath, allowOverwrite: overwrite });
                props.onImported(result.summaryMessage, lines, result.omissions);
            } finally {
                stop();
            }
        });
    };

    const current = checked && checked.folderPath.trim() === (String(values.folderPath ?? '').trim() || checked.folderPath.trim()) ? checked : null;
    const problem = current ? folderProblem(current) : null;
    // Over existing patients the program refuses without the consent: the button waits for it rather than asking first.
    const consentMissing = Boolean(current && !problem && current.existingPatientsCount > 0 && !overwrite);
    return (
        <Form id="legacy-import-form" onSave={() => check(String(values.folderPath ?? '').trim())}>
            <h2>Převzít data ze staršího programu</h2>
            <FieldGrid fields={folderFields} values={values}
                onChange={(_key, value) => { setValues({ folderPath: value }); setChecked(null); }} />
            <div class="actions">
                <button type="button" id="pick-export-folder" disabled={work.busy} onClick={() => void pick()}>Vybrat složku…</button>
                <button type="submit" id="check-export-folder" class="quiet" disabled={work.busy}>Zkontrolovat složku</button>
            </div>
            <ErrorLine text={work.errorFor('import-check')} />
            {current && (
                <div id="export-check">
                    <dl class="facts-grid">
                        <dt>Složka</dt><dd>{current.folderPath}</dd>
                        <dt>Složka existuje</dt><dd>{current.folderExists ? 'ano' : 'ne'}</dd>
                        <dt>Soubor Pacienti.xml</dt><dd id="has-patients-xml">{current.hasPatientsXml ? 'nalezen' : 'chybí'}</dd>
                        <dt>Souborů XML</dt><dd>{current.xmlFilesCount}</dd>
                        <dt>Dokumentů</dt><dd>{current.documentsFilesCount}</dd>
                        <dt>Pacientů v databázi</dt><dd id="existing-patients">{current.dbConnected ? current.existingPatientsCount : 'databáze není připojena'}</dd>
                    </dl>
                    {current.xmlFileNames.length > 0 && <ul class="xml-files">{current.xmlFileNames.map((name) => <li>{name}</li>)}</ul>}
                    {problem ? (
                        <div class="warning" id="folder-problem" role="status">
                            <p>{problem.said}</p>
                            {problem.detail && <p class="muted">Podrobnosti: {problem.detail}</p>}
                        </div>
                    ) : (
                        <>
                            {current.existingPatientsCount > 0 && (
                                <label class="check warning" id="overwrite-consent">
                                    <input type="checkbox" name="allowOverwrite" checked={overwrite} onChange={(event) => setOverwrite(event.currentTarget.checked)} />
                                    Souhlasím s přepsáním stávajících dat ({counted(current.existingPatientsCount, nouns.patient)} v databázi)
                                </label>
                            )}
                            <div class="actions">
                                <button type="button" id="run-import" class="danger" disabled={work.busy || consentMissing} onClick={() => void run(current)}>Převzít data…</button>
                                {consentMissing && <span class="hint" id="consent-missing">Převzít data lze po zaškrtnutí souhlasu s přepsáním stávajících dat.</span>}
                            </div>
                        </>
                    )}
                </div>
            )}
            {log.length > 0 && <ImportLog lines={log} />}
            <WorkRefusal text={work.errorFor('import')} refused={work.refusedFor('import')} id="import-error" failed="Převzetí dat ze staršího programu se nedokončilo."
                stays="Data se převádějí celá, nebo vůbec, takže v databázi zůstávají dosavadní data." />
        </Form>
    );
}

/// Why nothing can be taken over from the checked folder, or null when it can.
function folderProblem(check: FolderCheck): { said: string; detail?: string } | null {
    const nothing = 'Z této složky nelze nic převzít.';
    if (!check.folderExists)
        return { said: `Složka neexistuje nebo není dostupná (například smazaná, přejmenovaná nebo na odpojeném disku). ${nothing}` };
    if (check.unreadableBecause)
        return { said: ['Obsah složky nelze přečíst.', fileCause(check.unreadableKind), nothing].filter(Boolean).join(' '), detail: check.unreadableBecause };
    if (!check.hasPatientsXml) return { said: `Ve složce chybí Pacienti.xml: vyberte složku s XML exportem staršího programu. ${nothing}` };
    if (!check.dbConnected) return { said: 'Databáze není připojena, takže data nyní převzít nelze.' };
    return null;
}

/// What the take-over did not take, or took with a field left empty, kind by kind.
export function Omissions(props: { items: Omission[] }) {
    return (
        <table class="omissions" id="import-omissions">
            <caption class="muted">Co nebylo převzato nebo zůstalo prázdné</caption>
            <thead><tr><th>Soubor</th><th>Údaj</th><th>Proč</th><th>Počet</th><th>Například</th></tr></thead>
            <tbody>
                {props.items.map((item) => (
                    <tr>
                        <td>{item.file}</td>
                        <td>{item.field || 'celý záznam'}</td>
                        <td>{item.reason}</td>
                        <td class="count">{item.count}×</td>
                        <td class="examples">{item.examples.join('; ')}</td>
                    </tr>
                ))}
            </tbody>
        </table>
    );
}

/// The run's progress lines as they came, the newest in view.
export function ImportLog(props: { lines: string[] }) {
    const box = useRef<HTMLOListElement>(null);
    useEffect(() => {
        const list = box.current;
        if (list) list.scrollTop = list.scrollHeight;
    }, [props.lines.length]);
    return (
        <ol class="import-log" id="import-log" ref={box} aria-label="Průběh převzetí dat">
            {props.lines.map((line) => <li>{line}</li>)}
        </ol>
    );
}
