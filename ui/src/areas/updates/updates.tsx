import { useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { hasUnsaved, mayLeave } from '../../common/unsaved';
import '../../common/settings_screen.css';
import { OutsideLink } from './outside_link';

type UpdateStatus = Reply<'check_and_prepare_app_update'>;

const publishFields: Field[] = [
    { key: 'customVersion', column: null, label: 'Verze', maxLength: 40, hint: 'Prázdné: verze sestavení.' },
    { key: 'releaseNotes', column: null, label: 'Novinky', kind: 'area', wide: true, hint: 'Prázdné: novinky uložené u sestavení.' },
    { key: 'manifestOnly', label: 'Nahrát jen popis verze (program na serveru zůstane)', kind: 'check' },
];

/// Checking for a newer program, which stages it when found, and switching to it.
export function Updates(_props: MenuAreaProps) {
    const [status, setStatus] = useState<UpdateStatus | null>(null);
    const [force, setForce] = useState(false);
    const [applied, setApplied] = useState('');
    const check = useSave();
    const apply = useSave();
    const runCheck = () => check.run(async () => setStatus(await invoke('check_and_prepare_app_update', { forceDownload: force })));
    const runApply = (ready: UpdateStatus) =>
        apply.run(async () => {
            if (hasUnsaved() && !(await apply.person(mayLeave()))) return;
            const backedUp = await apply.ask('Před aktualizací zálohujte databázi (Správa → Zálohování). Je záloha hotová?',
                { yes: 'Ano, záloha je hotová', no: 'Ne' });
            if (!backedUp) return;
            const yes = await apply.ask(`Použít aktualizaci na verzi ${ready.remoteVersion ?? ''}? Program se ihned ukončí a spustí novou verzi; ostatní stanice se aktualizují samy.`,
                { yes: 'Použít aktualizaci', no: 'Zrušit' });
            if (!yes) return;
            setApplied(await invoke('apply_staged_app_update'));
        });
    return (
        <section class="panel admin-screen" id="updates-screen">
            <h1>Aktualizace programu</h1>
            <div class="actions">
                <button type="button" id="check-update" disabled={check.busy || apply.busy} onClick={() => void runCheck()}>Zkontrolovat aktualizace</button>
                <label class="check">
                    <input type="checkbox" name="forceDownload" checked={force} onChange={(event) => setForce(event.currentTarget.checked)} />
                    stáhnout znovu i stejnou verzi
                </label>
                <BusyMark busy={check.busy} startedAt={check.startedAt} label="Hledám a stahuji aktualizaci (může trvat i minuty)" />
            </div>
            <ErrorLine text={check.error} />
            {status && (
                <div id="update-status">
                    <p class={status.downloadedReady ? 'status' : 'note'} data-state={status.downloadedReady ? 'connected' : undefined} id="update-message">
                        {status.statusMessage}
                    </p>
                    <table class="data facts">
                        <tbody>
                            <tr><th>Nainstalovaná verze</th><td id="current-version">{status.currentVersion}</td></tr>
                            <tr><th>Zveřejněná verze</th><td id="remote-version">{status.remoteVersion ?? 'nezveřejněna'}</td></tr>
                            {status.publishedAt && <tr><th>Zveřejněna</th><td>{status.publishedAt}</td></tr>}
                            {status.fileSize > 0 && <tr><th>Velikost</th><td>{(status.fileSize / 1048576).toFixed(1).replace('.', ',')} MB</td></tr>}
                            {status.stagedFilePath && <tr><th>Připravený soubor</th><td>{status.stagedFilePath}</td></tr>}
                        </tbody>
                    </table>
                    {status.releaseNotes && (
                        <>
                            <h2>Novinky</h2>
                            <p class="release-notes" id="release-notes" style={{ whiteSpace: 'pre-wrap' }}>{status.releaseNotes}</p>
                        </>
                    )}
                    {status.webBaseUrl && <p><OutsideLink url={status.webBaseUrl}>Stránka s aktualizacemi</OutsideLink></p>}
                    {status.downloadedReady && (
                        <div class="actions">
                            <button type="button" id="apply-update" class="danger" disabled={apply.busy || check.busy} onClick={() => void runApply(status)}>
                                Použít aktualizaci…
                            </button>
                        </div>
                    )}
                </div>
            )}
            <ErrorLine text={apply.error} />
            {applied && <p class="note" id="update-applied">{applied}</p>}
            {status?.canPublishToFtp && <PublishRelease status={status} />}
        </section>
    );
}

/// Only on the computer where releases are built: sends the built program to every installation's update check.
function PublishRelease({ status }: { status: UpdateStatus }) {
    const form = useFormState(publishFields, { customVersion: '', releaseNotes: '', manifestOnly: false });
    const publish = useSave();
    const [published, setPublished] = useState('');
    const submit = () =>
        publish.run(async () => {
            const values = form.read();
            if (!values) return;
            const version = String(values.customVersion).trim() || 'sestavení';
            const what = values.manifestOnly ? `jen popis verze ${version}` : `verzi ${version} (${status.localReleaseExePath})`;
            if (!(await publish.ask(`Publikovat ${what}? Všechny instalace ji při kontrole aktualizací najdou.`, { yes: 'Publikovat', no: 'Zpět' }))) return;
            setPublished('');
            const result = await invoke('publish_app_update_to_ftp', {
                customVersion: String(values.customVersion), releaseNotes: String(values.releaseNotes), manifestOnly: Boolean(values.manifestOnly),
            });
            form.saved();
            setPublished(result.summaryMessage);
        });
    return (
        <Form id="publish-release-form" onSave={submit}>
            <h2>Publikování verze</h2>
            <p class="note">{status.localReleaseExeExists ? `Sestavený program: ${status.localReleaseExePath}` : 'Sestavený program nebyl nalezen.'}</p>
            <FieldGrid fields={publishFields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <div class="actions">
                <button type="submit" id="publish-release" disabled={publish.busy}>Publikovat verzi</button>
                <BusyMark busy={publish.busy} startedAt={publish.startedAt} label="Nahrávám na server" />
            </div>
            <ErrorLine text={publish.error} />
            {published && <p class="note" id="publish-release-result">{published}</p>}
        </Form>
    );
}
