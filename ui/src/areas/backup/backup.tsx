import { useEffect, useRef, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { endSession } from '../../common/app_events';
import { invoke, refusalKind, refusedFields, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, FieldGrid, Form, type Errors, type Field, type Values } from '../../common/form';
import { useLongWork, type LongWork } from '../../common/long_work';
import { isLostConnection, WorkRefusal } from '../../common/lost_connection';
import { fileCause } from '../../common/outside_causes';
import { notify } from '../../common/notices';
import { ask } from '../../common/question';
import '../../common/settings_screen.css';
import { LegacyImport } from '../legacy_import/legacy_import';
import { backupOffered, emptiedTables, restoreQuestion } from './restore_checks';
import './backup.css';

type BackupResult = Reply<'create_database_backup_zip'>;
type Inspection = Reply<'inspect_database_backup_zip'>;

const busyLabels: Record<string, string> = {
    backup: 'Zálohuji databázi', inspect: 'Prohlížím zálohu', restore: 'Obnovuji databázi ze zálohy', import: 'Přebírám data staršího programu',
};

/// Backup, restore and the older program's export: they share the database server, so one runs at a time, and after
/// a restore or an import the person logs in again.
export function Backup(_props: MenuAreaProps) {
    const work = useLongWork();
    const [made, setMade] = useState<BackupResult | null>(null);
    const offerBackup = (what: string) => backupOffered(made !== null, what);
    // The restored or taken-over data may hold other accounts and rights: the session ends with the work, and the
    // login says what was done.
    return (
        <section class="panel admin-screen" id="backup-screen">
            <h1>Zálohování a obnova</h1>
            {work.busy && (
                <p class="busy-line"><BusyMark busy={work.busy} startedAt={work.startedAt} label={busyLabels[work.owner] ?? 'Probíhá'} /></p>
            )}
            <BackupPart work={work} made={made} onMade={setMade} />
            <RestorePart work={work} offerBackup={offerBackup}
                onRestored={(summary) => endSession({ title: 'Obnova dokončena', summary })} />
            <LegacyImport work={work} offerBackup={offerBackup}
                onImported={(summary, log, omissions) => endSession({ title: 'Převzetí dat dokončeno', summary, log, omissions })} />
        </section>
    );
}

const backupFields: Field[] = [
    { key: 'targetZipPath', column: null, label: 'Soubor zálohy', wide: true, hint: 'Prázdné = vybrat v dialogu. Přípona .zip se doplní; název bez složky se uloží do Dokumentů.' },
];

// The folder of the last backup written here, where the next one is proposed.
const folderKey = 'talvoran.backupFolder';
const folderOf = (path: string) => path.replace(/[\\/][^\\/]*$/, '');

function BackupPart(props: { work: LongWork; made: BackupResult | null; onMade: (result: BackupResult) => void }) {
    const { work } = props;
    // A path is no work of the person's: leaving the screen does not ask for it.
    const [values, setValues] = useState<Values>({ targetZipPath: '' });
    const setPath = (path: string) => setValues({ targetZipPath: path });
    const lastFolder = () => localStorage.getItem(folderKey) ?? undefined;
    // Choosing a place makes no backup: no busy mark, and a refusal of the dialog stands where a backup's would.
    const choose = async (step: () => Promise<void>) => {
        if (work.busy) return;
        if (work.owner === 'backup') work.setError('backup', '');
        try {
            await step();
        } catch (failure) {
            work.setError('backup', String(failure));
        }
    };
    const pick = () =>
        choose(async () => {
            const path = await invoke('pick_backup_save_path', { defaultDir: lastFolder() });
            if (path) setPath(path);
        });
    const propose = () => choose(async () => setPath(await invoke('get_default_backup_filename', { defaultDir: lastFolder() })));
    const backUp = () =>
        work.run('backup', async () => {
            let target = String(values.targetZipPath ?? '').trim();
            if (!target) target = (await work.person(invoke('pick_backup_save_path', { defaultDir: lastFolder() }))) ?? '';
            if (!target) return;
            const result = await invoke('create_database_backup_zip', { targetZipPath: target });
            setPath(result.zipPath);
            localStorage.setItem(folderKey, folderOf(result.zipPath));
            props.onMade(result);
            notify('Záloha vytvořena.');
        });
    // What was made answers the path it was made for; another path has no backup yet.
    const made = props.made && props.made.zipPath === String(values.targetZipPath ?? '').trim() ? props.made : null;
    return (
        <Form id="backup-form" onSave={backUp}>
            <h2>Zálohovat</h2>
            <FieldGrid fields={backupFields} values={values} onChange={(_key, value) => setPath(String(value))} />
            <div class="actions">
                <button type="submit" id="make-backup" disabled={work.busy}>Zálohovat</button>
                <button type="button" id="pick-backup-target" class="quiet" disabled={work.busy} onClick={() => void pick()}>Vybrat místo…</button>
                <button type="button" id="propose-backup-name" class="quiet" disabled={work.busy} onClick={() => void propose()}>Navrhnout název</button>
            </div>
            <WorkRefusal text={work.errorFor('backup')} refused={work.refusedFor('backup')} id="backup-error" failed="Záloha se nevytvořila."
                stays="Data v databázi zůstala beze změny a dřívější soubor zálohy na tomto místě zůstal, jak byl."
                placeTodo="Zvolte jiné místo (Vybrat místo…), nebo připojte disk, na který se zálohuje." />
            {made && <p class="note" id="backup-summary">{made.summaryMessage}</p>}
        </Form>
    );
}

const restoreFields: Field[] = [{ key: 'zipPath', column: null, label: 'Soubor zálohy k obnově', wide: true }];
const count = (value: number | undefined) => (value === undefined ? '—' : String(value));

function RestorePart(props: { work: LongWork; offerBackup: (what: string) => Promise<boolean>; onRestored: (summary: string) => void }) {
    const { work } = props;
    const [values, setValues] = useState<Values>({ zipPath: '' });
    const [errors, setErrors] = useState<Errors>({});
    const [inspection, setInspection] = useState<Inspection | null>(null);
    const inspect = (path: string) =>
        work.run('inspect', async () => {
            setInspection(null);
            setInspection(await invoke('inspect_database_backup_zip', { zipPath: path }));
        });
    // The file dialog is no work: only the inspection of what was chosen shows the busy mark.
    const pick = async () => {
        if (work.busy) return;
        if (work.owner === 'inspect') work.setError('inspect', '');
        let path: string | null = null;
        try {
            path = await invoke('pick_backup_open_path', {});
        } catch (failure) {
            return work.setError('inspect', String(failure));
        }
        if (!path) return;
        setValues({ zipPath: path });
        await inspect(path);
    };
    const check = () => {
        const path = String(values.zipPath ?? '').trim();
        setErrors(path ? {} : { zipPath: 'Zadejte soubor zálohy, nebo jej vyberte.' });
        if (path) void inspect(path);
    };
    // The questions come first: the busy mark then says only what really runs.
    const restore = async (shown: Inspection) => {
        if (work.busy || !(await props.offerBackup('obnovou'))) return;
        if (!(await ask(restoreQuestion(shown), { yes: 'Obnovit', no: 'Zrušit' }))) return;
        await work.run('restore', async () => {
            const result = await invoke('restore_database_backup_zip', { zipPath: shown.zipPath });
            props.onRestored(result.summaryMessage);
        });
    };
    const current = inspection && inspection.zipPath === String(values.zipPath ?? '').trim() ? inspection : null;
    const manifest = current?.manifest ?? null;
    const refusal = work.errorFor('restore');
    return (
        <Form id="restore-form" onSave={check}>
            <h2>Obnovit ze zálohy</h2>
            <FieldGrid fields={restoreFields} values={values} errors={errors}
                onChange={(_key, value) => { setValues({ zipPath: value }); setInspection(null); }} />
            <div class="actions">
                <button type="button" id="pick-restore-source" disabled={work.busy} onClick={() => void pick()}>Vybrat zálohu…</button>
                <button type="submit" id="inspect-backup" class="quiet" disabled={work.busy}>Prohlédnout</button>
            </div>
            <ErrorLine text={work.errorFor('inspect')} />
            {current && (
                <div id="backup-inspection">
                    {!current.hasManifest && (
                        <p class="warning" id="no-manifest">Záloha neobsahuje popis (backup_info.json): nic neříká, co obsahuje. Obnovte ji, jen pokud víte, odkud pochází.</p>
                    )}
                    {manifest && manifest.databaseName !== current.activeDatabaseName && (
                        <p class="warning" id="other-database">Záloha pochází z databáze '{manifest.databaseName}', program je připojen k databázi '{current.activeDatabaseName}'.</p>
                    )}
                    {emptiedTables(current) && <p class="warning" id="tables-not-in-backup">{emptiedTables(current)}</p>}
                    <dl class="facts-grid">
                        <dt>Databáze zálohy</dt><dd>{manifest?.databaseName ?? '—'}</dd>
                        <dt>Současná databáze</dt><dd>{current.activeDatabaseName}</dd>
                        <dt>Vytvořena</dt><dd>{manifest?.createdAtCz ?? '—'}</dd>
                        <dt>Program</dt><dd>{manifest ? `${manifest.appName} ${manifest.appVersion}` : '—'}</dd>
                        <dt>Pacientů</dt><dd>{count(manifest?.patientsCount)}</dd>
                        <dt>Návštěv</dt><dd>{count(manifest?.visitsCount)}</dd>
                        <dt>Výkonů</dt><dd>{count(manifest?.proceduresCount)}</dd>
                        <dt>Receptů</dt><dd>{count(manifest?.prescriptionsCount)}</dd>
                        <dt>Dokumentů</dt><dd>{count(manifest?.documentsCount)}</dd>
                        <dt>Výpis v archivu</dt><dd>{current.sqlEntryName}</dd>
                        <dt>Velikost</dt><dd>{(current.fileSizeBytes / 1048576).toFixed(2).replace('.', ',')} MB</dd>
                    </dl>
                    <p class="hint">Ostatní stanice pracují se starými daty, dokud obnova neskončí: ať práci přeruší.</p>
                    <div class="actions">
                        <button type="button" id="restore-backup" class="danger" disabled={work.busy} onClick={() => void restore(current)}>Obnovit z této zálohy…</button>
                    </div>
                </div>
            )}
            {refusal && <RestoreRefusal text={refusal} refused={work.refusedFor('restore')} />}
        </Form>
    );
}

/// A failed restore, in view.
function RestoreRefusal(props: { text: string; refused: unknown }) {
    const box = useRef<HTMLDivElement>(null);
    useEffect(() => box.current?.scrollIntoView({ block: 'nearest' }), [props.text]);
    // The swap of the tables is whole or none: the practice has one set of data or the other.
    const stays = refusedFields(props.refused).some((field) => field.key === 'dataUnchanged')
        ? 'Databáze zůstala ve stavu před obnovou.'
        : 'Databáze obsahuje buď data z doby před obnovou, nebo celá data ze zálohy, nikdy část obojího; po novém připojení program řekne která.';
    return (
        <div ref={box} class="error" role="alert" id="restore-error">
            {isLostConnection(props.refused) && <p class="work-refusal-cause">Obnova ze zálohy se nedokončila. Spojení s databází se přerušilo. {stays}</p>}
            {refusalKind(props.refused) === 'damagedArchive' && <p class="work-refusal-cause">Obnova ze zálohy se nedokončila. {fileCause('damagedArchive')} {stays}</p>}
            <p>{props.text}</p>
        </div>
    );
}
