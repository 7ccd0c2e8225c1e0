import { useState } from 'preact/hooks';
import type { PatientAreaProps } from '../../session/areas';
import { useSession } from '../../session/session';
import { invoke, type Reply } from '../../common/bridge';
import { isGone } from '../../common/gone';
import { BusyMark } from '../../common/busy';
import { ErrorLine, useSave } from '../../common/form';
import { DataList, useChosenRow, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { ServiceLog } from '../../common/service_log';
import { mayLeave } from '../../common/unsaved';
import { usePanel, Workspace } from '../../common/workspace';
import { registerActions, vaccinationTypes, type Vaccination } from './vaccination_fields';
import { VaccinationForm } from './vaccination_form';
import './vaccinations.css';

const typeName = (code: string) => vaccinationTypes.find(([type]) => type === code)?.[1] ?? code;
const columns: Column<Vaccination>[] = [
    { key: 'date', label: 'Datum', width: '90px', value: (row) => row.date },
    { key: 'vaccineName', label: 'Vakcína', width: '2fr', value: (row) => row.vaccineName },
    { key: 'batch', label: 'Šarže', width: '1fr', value: (row) => row.batch },
    { key: 'doseOrder', label: 'Dávka', width: '50px', value: (row) => row.doseOrder, align: 'right' },
    { key: 'type', label: 'Typ', width: '1fr', value: (row) => typeName(row.vaccinationType) },
    { key: 'register', label: 'V ÚZIS', width: '1fr', value: (row) => (row.sentToIsin ? `ano · ${row.isinDocId || '—'}` : 'ne') },
];

type Panel = { kind: 'dose'; row: Vaccination | null; key: string } | { kind: 'register' } | null;

/// The patient's vaccinations, the dose form, the register's patient services and the vaccine codebooks.
export function Vaccinations({ card, reload, readOnly }: PatientAreaProps) {
    const session = useSession();
    const opening = usePanel<NonNullable<Panel>>();
    const panel = opening.open;
    const setShownPanel = opening.show;
    // Another panel replaces the open form only once its unsaved changes may go.
    const setPanel = (next: Panel) => void mayLeave().then((yes) => yes && setShownPanel(next));
    const [selected, setSelected] = useChosenRow(card.vaccinations, (row) => row.id);
    const [alsoRegister, setAlsoRegister] = useState(false);
    const [syncMessage, setSyncMessage] = useState('');
    const remove = useSave('Seznam očkování');
    const syncing = useSave();

    const deleteSelected = () => remove.run(async () => {
        if (!selected) return;
        const remote = alsoRegister && selected.sentToIsin;
        const where = remote ? ` i v registru ÚZIS (dávka ${selected.isinDocId})` : selected.sentToIsin ? ' jen z karty; v registru ÚZIS dávka zůstane' : '';
        if (!(await remove.ask(`Smazat očkování ${selected.vaccineName} ze dne ${selected.date}${where}?`, { yes: 'Smazat', no: 'Ponechat' }))) return;
        const said = await invoke('delete_patient_vaccination', { vaccinationId: selected.id, deleteRemoteIsin: remote, actorUsername: session.username })
            .catch((failure: unknown) => {
                // A dose gone meanwhile is no longer offered for a delete.
                if (isGone(failure)) setSelected(null);
                throw failure;
            });
        notify(said);
        if (panel?.kind === 'dose' && panel.row?.id === selected.id) setShownPanel(null);
        setSelected(null);
        setAlsoRegister(false);
        await reload();
    });
    const sync = (what: 'vaccines' | 'batches') => syncing.run(async () => {
        setSyncMessage('');
        const code = what === 'batches' ? (selected?.suklCode || selected?.vaccineCode || '') : '';
        const reply = what === 'vaccines'
            ? await invoke('sync_uzis_ockovaci_latka', { actorUsername: session.username })
            : await invoke('sync_sukl_vaccine_batches', { suklCode: code, actorUsername: session.username });
        setSyncMessage(reply.message);
    });

    return (
        <div class="area-with-panel" id="vaccination-area">
            <div class="area-main">
                <div class="actions wrap">
                    {!readOnly && <button type="button" id="new-vaccination" onClick={() => setPanel({ kind: 'dose', row: null, key: `new-${Date.now()}` })}>Nové očkování</button>}
                    <button type="button" class="quiet" id="open-vaccination" disabled={!selected} onClick={() => selected && setPanel({ kind: 'dose', row: selected, key: String(selected.id) })}>Otevřít</button>
                    {!readOnly && <button type="button" class="quiet" id="register-services" title="Služby registru ÚZIS ISIN pro pacienta"
                        onClick={() => setPanel({ kind: 'register' })}>⚙ ÚZIS</button>}
                    {!readOnly && <button type="button" class="danger" id="delete-vaccination" disabled={!selected || remove.busy}
                        onClick={() => void deleteSelected()}>Smazat</button>}
                    {!readOnly && selected?.sentToIsin && (
                        <label class="check"><input type="checkbox" id="delete-in-register" checked={alsoRegister}
                            onChange={(event) => setAlsoRegister(event.currentTarget.checked)} />smazat i v registru ÚZIS</label>
                    )}
                    <BusyMark busy={remove.busy} startedAt={remove.startedAt} label="Mažu" />
                </div>
                <p class="muted rid-line" id="patient-rid">RID pacienta v ÚZIS: {card.anamnesis.rid || 'nevyplněn – vyhledejte pacienta tlačítkem ⚙ ÚZIS'}</p>
                <ErrorLine text={remove.error} />
                <DataList id="vaccination-list" label="Očkování pacienta" rows={card.vaccinations} columns={columns}
                    empty="Pacient nemá zaznamenané očkování." rowKey={(row) => row.id} selected={selected}
                    onSelect={(row) => { setSelected(row); setAlsoRegister(false); remove.setError(''); }} onOpen={(row) => setPanel({ kind: 'dose', row, key: String(row.id) })} />
                {!readOnly && (
                    <details class="form-group" id="vaccine-codebooks">
                        <summary>Číselníky očkovacích látek a šarží</summary>
                        <div class="actions wrap">
                            <button type="button" class="quiet" id="sync-vaccines" disabled={syncing.busy} onClick={() => void sync('vaccines')}>Aktualizovat očkovací látky ÚZIS</button>
                            <button type="button" class="quiet" id="sync-batches" disabled={syncing.busy} onClick={() => void sync('batches')}>
                                {selected ? `Aktualizovat šarže vakcíny ${selected.suklCode || selected.vaccineCode}` : 'Aktualizovat šarže všech vakcín'}
                            </button>
                            <BusyMark busy={syncing.busy} startedAt={syncing.startedAt} label="Stahuji" />
                        </div>
                        <ErrorLine text={syncing.error} />
                        {syncMessage && <p class="note" id="sync-message">{syncMessage}</p>}
                    </details>
                )}
            </div>
            {panel?.kind === 'dose' && (
                <Workspace id="vaccination-panel" key={panel.key} title={panel.row ? `Očkování ${panel.row.date}` : 'Nové očkování'} onClose={() => setShownPanel(null)}>
                    <VaccinationForm card={card} stored={panel.row} readOnly={readOnly} onStored={async (row) => {
                        if (!opening.opened.still()) return reload();
                        setSelected(row);
                        opening.opened.show({ ...panel, row });
                        await reload();
                    }} />
                </Workspace>
            )}
            {panel?.kind === 'register' && (
                <Workspace id="register-panel" title="Služby registru ÚZIS ISIN" onClose={() => setShownPanel(null)}>
                    <RegisterServices card={card} reload={reload} />
                </Workspace>
            )}
        </div>
    );
}

type RegisterResult = Reply<'execute_isin_patient_service'>;

/// The register's patient services: finding the patient's RID, registering a foreigner or a newborn, the probe.
function RegisterServices(props: { card: PatientAreaProps['card']; reload: () => Promise<void> }) {
    const session = useSession();
    const [action, setAction] = useState(registerActions[0]!.action);
    const [docNumber, setDocNumber] = useState('');
    const [rid, setRid] = useState('');
    const [result, setResult] = useState<RegisterResult | null>(null);
    const running = useSave();
    const chosen = registerActions.find((each) => each.action === action)!;
    const run = () => running.run(async () => {
        setResult(null);
        const reply = await invoke('execute_isin_patient_service', {
            input: { patientId: props.card.anamnesis.id, serviceAction: action, actorUsername: session.username,
                overrideDocNumber: chosen.needs === 'doc' && docNumber.trim() ? docNumber.trim() : null,
                overrideRid: chosen.needs === 'rid' && rid.trim() ? rid.trim() : null },
        });
        setResult(reply);
        // The service may have written the RID and document numbers into the patient.
        await props.reload();
    });
    return (
        <div id="register-services-form">
            <div class="cell">
                <label for="register-action">Služba</label>
                <select id="register-action" value={action} onChange={(event) => setAction(event.currentTarget.value)}>
                    {registerActions.map((each) => <option value={each.action}>{each.label}</option>)}
                </select>
            </div>
            {chosen.needs === 'doc' && (
                <div class="cell">
                    <label for="register-doc">Číslo dokladu (prázdné: číslo z karty)</label>
                    <input id="register-doc" value={docNumber} onInput={(event) => setDocNumber(event.currentTarget.value)} />
                </div>
            )}
            {chosen.needs === 'rid' && (
                <div class="cell">
                    <label for="register-rid">RID (prázdné: RID z karty)</label>
                    <input id="register-rid" value={rid} onInput={(event) => setRid(event.currentTarget.value)} />
                </div>
            )}
            <div class="actions">
                <button type="button" id="run-register-service" disabled={running.busy} onClick={() => void run()}>Spustit</button>
                <BusyMark busy={running.busy} startedAt={running.startedAt} label="Dotaz na ÚZIS" />
            </div>
            <ErrorLine text={running.error} />
            {result && (
                <section class="register-result" id="register-result" role="status">
                    <p class="message">{result.message}</p>
                    {result.updatedFields.length > 0 && !result.messageNamesUpdated && <p>Uloženo do karty: {result.updatedFields.join(', ')}</p>}
                    <ServiceLog title="Odpověď registru" text={result.rawResponse} />
                </section>
            )}
        </div>
    );
}
