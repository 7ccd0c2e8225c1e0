import { useEffect, useState } from 'preact/hooks';
import type { ClinicalCard } from '../../session/areas';
import { useSession } from '../../session/session';
import { invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { today } from '../../common/dates';
import { saveAsRead } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Values } from '../../common/form';
import { textRefusal } from '../../common/limits';
import { notify } from '../../common/notices';
import { RecordedOnly, ServiceLog } from '../../common/service_log';
import { isSentAndValid, localOnlyNotice, npezFields, npezInput, statuses, type NpezDocument } from './npez_fields';

type ServiceResult = Reply<'execute_npez_service'>;

/// One medical report or request: its fields, the save, and its actions, whose results say that they were formed
/// and recorded only here.
export function NpezForm(props: {
    card: ClinicalCard; stored: Partial<NpezDocument>; readOnly: boolean;
    onStored: (row: NpezDocument) => Promise<void>; onCorrect: (row: NpezDocument) => void; onPrint: (row: NpezDocument) => void;
}) {
    const session = useSession();
    const patient = props.card.anamnesis;
    const [latest, setLatest] = useState<Partial<NpezDocument>>(() => props.stored.id ? props.stored : {
        category: 'ELP', docSubtype: 'ELP_RP', examType: 'PRAVIDELNA', driverGroupMode: 'SKUPINA_1', licenseCategories: 'B',
        identityDocType: patient.idCardNumber || !patient.passportNumber ? 'OP' : 'PAS',
        identityDocNumber: patient.idCardNumber || patient.passportNumber, assessmentResult: 'ZPUSOBILY', ...props.stored,
        issueDate: props.stored.issueDate || today(),
    });
    const form = useFormState(npezFields, latest);
    const [sendNow, setSendNow] = useState(false);
    const [result, setResult] = useState<ServiceResult | null>(null);
    const [reason, setReason] = useState('');
    const save = useSave('Seznam zpráv');
    const acting = useSave();
    const locked = isSentAndValid(latest);
    useEffect(() => void (result && document.getElementById('npez-result')?.scrollIntoView?.({ block: 'nearest' })), [result]);

    const took = async (row: NpezDocument) => {
        setLatest(row);
        form.reset(row);
        await props.onStored(row);
    };
    async function store(send: boolean): Promise<NpezDocument | null> {
        const values = form.read();
        if (!values) throw 'Opravte označená pole.';
        // What another workstation stored meanwhile the program keeps wherever the person left the field as read.
        const typed = { ...latest, ...values } as Partial<NpezDocument>;
        const extra = { patientId: patient.id, workplaceId: session.workplaceId, doctor: session.fullName || session.username,
            icz: session.icz, icp: session.icp, actorUsername: session.username, sendNow: send };
        // The program compares what this station read of the fields that the person changed with the stored document.
        const sendSave = (read: Partial<NpezDocument> | null) => invoke('save_patient_npez_document', {
            input: npezInput(typed, typed as Values, extra), read: read && npezInput(read, read as Values, extra),
        });
        const basis = { current: latest };
        let row: NpezDocument;
        try {
            row = await saveAsRead(latest.id ? basis : null, sendSave, form.showErrors);
        } finally {
            if (basis.current !== latest) setLatest(basis.current);
        }
        await took(row);
        return row;
    }
    // A save and an action never run together: both may store the form, and two stores of a new document insert two.
    const submit = () => !acting.busy && save.run(async () => {
        const row = await store(sendNow && !locked);
        if (!row) return;
        notify(sendNow && !locked ? 'Doklad uložen a zaevidován místně (do NPEZ neodesláno).' : 'Doklad uložen.');
        setSendNow(false);
    });
    const refuseLongReason = () => {
        const beyond = textRefusal(reason.trim(), 'npez_posudky_zadanky.duvod_zneplatneni');
        if (beyond) throw `Důvod zneplatnění: ${beyond}`;
    };
    const act = (serviceAction: 'ODESLAT_ELP' | 'OVERIT_STAV' | 'ZNEPLATNIT_ELP') => !save.busy && acting.run(async () => {
        if (serviceAction === 'ZNEPLATNIT_ELP') refuseLongReason();
        let row = latest as NpezDocument;
        if (!locked && (form.dirty || !latest.id)) {
            const stored = await store(false);
            if (!stored) return;
            row = stored;
        }
        const reply = await invoke('execute_npez_service', { input: { documentId: row.id, serviceAction, reason: reason.trim(), actorUsername: session.username } });
        setResult(reply);
        if (reply.updatedDocument) await took(reply.updatedDocument);
        return reply;
    });
    const invalidateAndCorrect = () => !save.busy && acting.run(async () => {
        refuseLongReason();
        const row = latest as NpezDocument;
        const reply = await invoke('execute_npez_service', { input: { documentId: row.id, serviceAction: 'ZNEPLATNIT_ELP', reason: reason.trim(), actorUsername: session.username } });
        setResult(reply);
        const invalidated = reply.updatedDocument ?? row;
        await took(invalidated);
        props.onCorrect(invalidated);
    });

    const fields = npezFields.map((field) => (props.readOnly || (locked && field.key !== 'internalNote') ? { ...field, readOnly: true } : field));
    return (
        <Form id="npez-form" onSave={submit}>
            <p class="npez-state" id="npez-state">
                Stav: {statuses[latest.statusNpez ?? 'LOKALNI'] ?? latest.statusNpez ?? 'jen v kartě'}
                {latest.npezId ? ` · identifikátor ${latest.npezId} (vytvořen místně)` : ''}
                {latest.replacesId ? ` · opravuje doklad #${latest.replacesId}` : ''}
                {latest.invalidationReason ? ` · důvod zneplatnění: ${latest.invalidationReason}` : ''}
            </p>
            {locked && <p class="note" id="npez-locked">Doklad je zaevidován a platný: změnit lze jen interní poznámku. Pro změnu jej zneplatněte a vystavte opravu.</p>}
            {!props.readOnly && (
                <fieldset class="npez-actions" id="npez-actions">
                    <legend>NPEZ (eZdraví) – akce se jen vytvoří a zaznamenají v kartě, nic se neodesílá</legend>
                    <div class="actions wrap">
                        <button type="button" class="quiet" id="npez-send" disabled={acting.busy || save.busy} onClick={() => void act('ODESLAT_ELP')}>Odeslat do NPEZ</button>
                        <button type="button" class="quiet" id="npez-verify" disabled={acting.busy || save.busy} onClick={() => void act('OVERIT_STAV')}>Ověřit stav</button>
                    </div>
                    {latest.id && (
                        <div class="actions wrap">
                            <label for="npez-reason">Důvod zneplatnění</label>
                            <input id="npez-reason" value={reason} placeholder="prázdný: výchozí důvod" onInput={(event) => setReason(event.currentTarget.value)} />
                            <button type="button" class="quiet" id="npez-invalidate" disabled={acting.busy || save.busy} onClick={() => void act('ZNEPLATNIT_ELP')}>Zneplatnit v NPEZ</button>
                            <button type="button" class="quiet" id="npez-correct" disabled={acting.busy || save.busy} onClick={() => void invalidateAndCorrect()}>Zneplatnit a vystavit opravu</button>
                        </div>
                    )}
                    <BusyMark busy={acting.busy} startedAt={acting.startedAt} />
                    <ErrorLine text={acting.error} />
                    {result && (
                        <RecordedOnly id="npez-result" notice={localOnlyNotice} message={result.message}>
                            <ServiceLog title="Vytvořený požadavek (neodeslán)" text={result.jsonRequest} />
                            <ServiceLog title="Odpověď vytvořená programem" text={result.rawResponse} />
                        </RecordedOnly>
                    )}
                </fieldset>
            )}
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <p class="muted">Vystavuje: {latest.issuedByDoctor || session.fullName || session.username}, IČZ {latest.issuedByIcz || session.icz || '—'}, IČP {latest.issuedByIcp || session.icp || '—'}</p>
            <ErrorLine text={save.error} />
            {!props.readOnly && (
                <div class="actions wrap">
                    {!locked && (
                        <label class="check"><input type="checkbox" id="npez-send-now" checked={sendNow} onChange={(event) => setSendNow(event.currentTarget.checked)} />
                            po uložení hned zaevidovat (jen místně)</label>
                    )}
                    <button type="submit" id="save-npez" disabled={save.busy || acting.busy}>Uložit doklad</button>
                    {latest.id && <button type="button" class="quiet" id="print-npez" onClick={() => props.onPrint(latest as NpezDocument)}>Tisk…</button>}
                </div>
            )}
            <ServiceLog id="npez-log" title="Záznam akcí NPEZ" text={latest.communicationLog ?? ''} />
        </Form>
    );
}
