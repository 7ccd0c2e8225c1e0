import { useState } from 'preact/hooks';
import type { ClinicalCard } from '../../session/areas';
import { useSession } from '../../session/session';
import { invoke } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { showDate, today } from '../../common/dates';
import { saveAsRead } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Asker } from '../../common/form';
import { notify } from '../../common/notices';
import { showDiagnosis } from '../../common/code_words';
import { CodePicker, type CodebookHit } from '../../common/picker';
import { ServiceLog } from '../../common/service_log';
import { batchWarning, lastExchange, vaccinationFields, vaccinationInput, type Vaccination } from './vaccination_fields';

/// The batches of one vaccine share its code and name: each is told by its number and expiry.
function batchDetail(hit: CodebookHit) {
    const expired = hit.col4 === 'Expirovaná';
    return (
        <>
            {'šarže '}<strong>{hit.col1 || '—'}</strong>{' · exspirace '}{showDate(hit.col3) || 'neuvedena'}
            {expired && <span class="badge expired">expirovaná</span>}
        </>
    );
}

/// The packages of one vaccine share its code and name: each is told by its SÚKL code, the diseases it is against and
/// the end of its validity; one whose validity has ended says so plainly. The program lists the valid ones first.
export function vaccineDetail(hit: CodebookHit) {
    const ended = showDate(hit.col5);
    const expired = /^\d{4}-\d{2}-\d{2}/.test(hit.col5) && hit.col5.slice(0, 10) < today();
    return (
        <>
            {'kód SÚKL '}<strong>{hit.col1 || 'neuveden'}</strong>
            {hit.col3 ? ` · ${hit.col3}` : hit.col2 ? ` · ${showDiagnosis(hit.col2)}` : ''}
            {ended && (expired ? ` · platnost skončila ${ended}` : ` · platnost do ${ended}`)}
            {expired && <span class="badge expired">neplatná</span>}
        </>
    );
}

/// One dose: the vaccine and its batch picked from their codebooks, the save, and the report to the register.
export function VaccinationForm(props: {
    card: ClinicalCard; stored: Vaccination | null; readOnly: boolean; onStored: (row: Vaccination) => Promise<void>;
}) {
    const session = useSession();
    const [latest, setLatest] = useState<Partial<Vaccination>>(() => props.stored ?? { date: today(), doseOrder: 1, vaccinationType: 'PRIMO', selfPayer: false });
    const form = useFormState(vaccinationFields, latest);
    const [listedState, setListedState] = useState('');
    // An edit of a dose that the register holds reaches it only with the next send.
    const [changedSinceSend, setChangedSinceSend] = useState(false);
    const save = useSave('Seznam očkování');
    const sending = useSave();
    const warning = batchWarning(String(form.values.expiration ?? ''), String(form.values.date ?? ''), listedState);

    async function store(work: { ask: Asker }): Promise<Vaccination | null> {
        const values = form.read();
        if (!values) throw 'Opravte označená pole.';
        if (warning && !(await work.ask(`${warning} Přesto uložit?`, { yes: 'Uložit', no: 'Zpět' }))) return null;
        // What another workstation changed meanwhile the program keeps wherever the person left the field as read.
        const typed = { ...latest, ...values } as Partial<Vaccination>;
        const ids = { patientId: props.card.anamnesis.id, workplaceId: session.workplaceId };
        // The program compares what this station read of the fields that the person changed with the stored dose.
        const send = (read: Partial<Vaccination> | null) => invoke('save_patient_vaccination', {
            input: vaccinationInput(typed, typed, ids), read: read && vaccinationInput(read, read, ids),
        });
        const basis = { current: latest };
        let row: Vaccination;
        try {
            row = await saveAsRead(latest.id ? basis : null, send, form.showErrors);
        } finally {
            if (basis.current !== latest) setLatest(basis.current);
        }
        setLatest(row);
        form.reset(row);
        await props.onStored(row);
        return row;
    }
    const transmit = async (row: Vaccination) => {
        const sent = await invoke('send_vaccination_to_isin', { vaccinationId: row.id, actorUsername: session.username });
        setLatest(sent);
        form.reset(sent);
        setChangedSinceSend(false);
        notify(`Očkování přijato registrem ÚZIS (ID dávky ${sent.isinDocId || '—'}).`);
        await props.onStored(sent);
    };
    const send = (row: Vaccination) => sending.run(() => transmit(row));
    // A save and a send never run together: both may store the form, and two stores of a new dose insert two.
    const submit = () => !sending.busy && save.run(async () => {
        const wasSent = Boolean(latest.sentToIsin);
        const row = await store(save);
        if (!row) return;
        notify('Očkování uloženo.');
        if (wasSent) {
            setChangedSinceSend(true);
            if (await save.ask('Dávka je v registru ÚZIS. Odeslat změnu do registru hned?', { yes: 'Odeslat', no: 'Později' })) await send(row);
        }
    });
    const sendNow = () => !save.busy && sending.run(async () => {
        const row = form.dirty || !latest.id ? await store(sending) : (latest as Vaccination);
        if (!row) return;
        await transmit(row);
    });

    const locked = props.readOnly;
    const fields = locked ? vaccinationFields.map((field) => ({ ...field, readOnly: true })) : vaccinationFields;
    return (
        <Form id="vaccination-form" onSave={submit}>
            {!locked && (
                <div class="pickers">
                    <CodePicker id="vaccine-search" label="Vakcína z číselníku ÚZIS" codebook="očkovacích látek"
                        search={(query) => invoke('search_external_codebook', { codebookKey: 'cis_uzis_ockovaci_latka', query, limit: 20 })}
                        detail={vaccineDetail}
                        onPick={(hit) => form.setMany({ vaccineCode: hit.code, vaccineName: hit.name, suklCode: hit.col1 || form.values.suklCode })} />
                    <CodePicker id="batch-search" label="Šarže ze seznamu SÚKL" codebook="šarží vakcín" placeholder="šarže nebo kód SÚKL"
                        search={(query) => invoke('search_external_codebook', { codebookKey: 'cis_sukl_sarze', query, limit: 20 })}
                        detail={batchDetail}
                        onPick={(hit) => {
                            setListedState(hit.col4);
                            form.setMany({ suklCode: hit.code, batch: hit.col1, expiration: hit.col3,
                                ...(hit.col5 ? { vaccineCode: hit.col5 } : {}), ...(String(form.values.vaccineName ?? '') ? {} : { vaccineName: hit.name }) });
                        }} />
                </div>
            )}
            {warning && <p class="warning" id="batch-warning" role="alert">{warning}</p>}
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <ErrorLine text={save.error} />
            {!locked && (
                <div class="actions">
                    <button type="submit" id="save-vaccination" disabled={save.busy || sending.busy}>Uložit očkování</button>
                    <button type="button" class="quiet" id="send-vaccination" disabled={save.busy || sending.busy} onClick={() => void sendNow()}>
                        {latest.sentToIsin ? 'Odeslat změnu do ÚZIS' : 'Odeslat do ÚZIS ISIN'}
                    </button>
                    <BusyMark busy={sending.busy} startedAt={sending.startedAt} label="Odesílám do ÚZIS" />
                </div>
            )}
            <ErrorLine text={sending.error} />
            {latest.id && (
                <div class="register-state" id="vaccination-register-state">
                    <p>{latest.sentToIsin ? `V registru ÚZIS: ano, ID dávky ${latest.isinDocId || '—'}` : 'V registru ÚZIS: dosud neodesláno'}</p>
                    {changedSinceSend && <p class="warning" id="resend-hint">Změna dávky je uložena jen v kartě; do registru se dostane dalším odesláním.</p>}
                    {latest.communicationLog && <p class="muted" id="last-exchange">Poslední výměna: {lastExchange(latest.communicationLog)}</p>}
                    <ServiceLog id="vaccination-log" title="Záznam poslední výměny s registrem" text={latest.communicationLog ?? ''} />
                </div>
            )}
        </Form>
    );
}
