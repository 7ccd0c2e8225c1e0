import { useEffect, useState } from 'preact/hooks';
import type { PatientRow } from '../../session/areas';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { showDate } from '../../common/dates';
import { ErrorLine, useSave } from '../../common/form';
import { WorkRefusal } from '../../common/lost_connection';
import { notify } from '../../common/notices';

type FolderStatus = Reply<'check_lab_import_folder'>;
type ImportResult = Reply<'import_lab_results_dasta'>;

/// The practice's import of laboratory files: nothing watches the folder, so the person looks and imports from here.
export function LabImport(props: { patient: PatientRow; onImported: () => Promise<void> }) {
    const [folder, setFolder] = useState<string | null>(null);
    const [status, setStatus] = useState<FolderStatus | null>(null);
    const [statusError, setStatusError] = useState('');
    const [mode, setMode] = useState('');
    const [outcome, setOutcome] = useState<ImportResult | null>(null);
    const [samplesWritten, setSamplesWritten] = useState(false);
    const importing = useSave();
    const other = useSave();

    const check = (path: string | null) =>
        invoke('check_lab_import_folder', { customPath: path }).then(
            (found) => { setStatus(found); setStatusError(''); },
            (failure) => { setStatus(null); setStatusError(errorText(failure)); },
        );
    useEffect(() => void check(folder), [folder]);

    const pick = () =>
        other.run(async () => {
            const picked = await invoke('pick_lab_import_folder', { initialPath: folder ?? status?.folderPath ?? '' });
            if (picked) setFolder(picked);
        });
    const run = () =>
        importing.run(async () => {
            setOutcome(null);
            const result = await invoke('import_lab_results_dasta', { mode, customFolderPath: folder });
            setOutcome(result);
            await check(folder);
            await props.onImported();
        });
    const samples = (forThisPatient: boolean) =>
        other.run(async () => {
            const who = forThisPatient ? `pacienta ${props.patient.lastName} ${props.patient.firstName}` : 'smyšlenou osobu';
            const warning = forThisPatient
                ? ' Další import uloží do karty tohoto skutečného pacienta smyšlené hodnoty.'
                : '';
            if (!(await other.ask(`Zapsat do složky importu ukázkové soubory „Ukázková laboratoř (testovací data)“ pro ${who}?${warning}`,
                { yes: 'Zapsat testovací data', no: 'Zpět' }))) return;
            const written = await invoke('generate_sample_dasta_files', { patientId: forThisPatient ? props.patient.id : null });
            setStatus(written);
            setSamplesWritten(true);
            notify('Ukázkové soubory (testovací data) zapsány do složky importu.', 'warning');
        });

    return (
        <div id="lab-import">
            <p class="muted">Import je společný pro celou ambulanci: načte všechny soubory ze složky a výsledky přiřadí pacientům podle rodného čísla.</p>
            <div class="actions">
                <button type="button" id="pick-lab-folder" disabled={other.busy} onClick={() => void pick()}>Vybrat jinou složku…</button>
                {folder && <button type="button" class="quiet" onClick={() => setFolder(null)}>Složka z nastavení</button>}
                <button type="button" class="quiet" onClick={() => void check(folder)}>Znovu zkontrolovat</button>
            </div>
            <ErrorLine text={statusError} />
            {status && <FolderSummary status={status} picked={folder !== null} />}
            {samplesWritten && <p class="warning" id="lab-samples-written">Složka obsahuje ukázkové soubory s testovacími daty, ne skutečné výsledky.</p>}
            <div class="actions">
                <label for="lab-import-mode">Verze souborů</label>
                <select id="lab-import-mode" value={mode} onChange={(event) => setMode(event.currentTarget.value)}>
                    <option value="">DS3 i DS4</option><option value="DS3">jen DS3</option><option value="DS4">jen DS4</option>
                </select>
                <button type="button" id="run-lab-import" disabled={importing.busy || !status?.folderExists} onClick={() => void run()}>Importovat</button>
                <BusyMark busy={importing.busy} startedAt={importing.startedAt} label="Import" />
            </div>
            <WorkRefusal text={importing.error} refused={importing.refused} id="lab-import-error" failed="Import laboratorních výsledků se nedokončil."
                stays="Výsledky souborů načtených před přerušením zůstávají, ostatní se načtou při příštím importu; žádný výsledek se nezapíše dvakrát." />
            {outcome && <ImportOutcome result={outcome} />}
            <details class="sample-note">
                <summary>Testovací data</summary>
                <p class="muted">Ukázkové soubory pocházejí ze „Ukázková laboratoř (testovací data)“ a obsahují smyšlené hodnoty. Slouží jen k vyzkoušení importu.</p>
                <div class="actions">
                    <button type="button" id="lab-samples" disabled={other.busy} onClick={() => void samples(false)}>Zapsat ukázkové soubory (smyšlená osoba)</button>
                    <button type="button" class="quiet" id="lab-samples-patient" disabled={other.busy} onClick={() => void samples(true)}>…pro tohoto pacienta</button>
                </div>
            </details>
            <ErrorLine text={other.error} />
        </div>
    );
}

function FolderSummary({ status, picked }: { status: FolderStatus; picked: boolean }) {
    if (!status.folderExists)
        return <p class="warning" id="lab-folder-status">Složka {status.folderPath || '(nenastavena)'} neexistuje.</p>;
    return (
        <div id="lab-folder-status">
            <p>Složka {picked ? '(vybraná)' : '(z nastavení)'}: <code>{status.folderPath}</code></p>
            <p>Čeká souborů: <strong>{status.pendingFilesCount}</strong> (DS3: {status.pendingDs3Count}, DS4: {status.pendingDs4Count}).
                {status.archiveAfterImport ? ' Po importu se přesunou do archivu.' : ' Po importu zůstanou ve složce.'}</p>
            {status.pendingFileNames.length > 0 && (
                <details><summary>Soubory</summary><ul>{status.pendingFileNames.map((name) => <li>{name}</li>)}</ul></details>
            )}
        </div>
    );
}

// A line is one text: a thousand files' lines of several texts each held the window for a quarter of a second.
export function ImportOutcome({ result }: { result: ImportResult }) {
    const unmatched = result.importedItems.filter((item) => item.patientId === null);
    const matched = result.importedItems.filter((item) => item.patientId !== null);
    return (
        <div class="lab-outcome" id="lab-import-outcome" role="status">
            <p><strong>{result.summaryMessage}</strong></p>
            {matched.length > 0 && (
                <>
                    <h3>Přiřazené pacientům ({matched.length})</h3>
                    <ul id="lab-matched">{matched.map((item) => <li>{`${item.patientName} (${item.birthNumber}) · ${showDate(item.date)} · ${item.senderName} · ${item.fileName}`}</li>)}</ul>
                </>
            )}
            {unmatched.length > 0 && (
                <>
                    <h3>Nespárované ({unmatched.length})</h3>
                    <p class="muted">Připojí se k pacientovi, až bude otevřena karta s tímto rodným číslem.</p>
                    <ul id="lab-unmatched">{unmatched.map((item) => <li>{`${item.patientName} · ${showDate(item.date)} · ${item.fileName}`}</li>)}</ul>
                </>
            )}
            {result.errors.length > 0 && (
                <>
                    <h3>Chyby ({result.errors.length}) – tyto soubory zůstaly ve složce</h3>
                    <ul id="lab-import-errors" class="error">{result.errors.map((line) => <li>{line}</li>)}</ul>
                </>
            )}
        </div>
    );
}
