import { useEffect, useState } from 'preact/hooks';
import type { ClinicalCard } from '../../session/areas';
import { isAdmin, useSession } from '../../session/session';
import { openArea } from '../../common/app_events';
import { invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { today } from '../../common/dates';
import { saveAsRead } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Asker, type Field } from '../../common/form';
import { notify } from '../../common/notices';
import { CodePicker } from '../../common/picker';
import { RecordedOnly, ServiceLog } from '../../common/service_log';
import {
    certificateActions, isStandInNumber, newSickLeave, notSentNotice, sickLeaveFields, sickLeaveGroups, sickLeaveInput, standInIcpe, type SickLeave,
} from './sick_leave_fields';
import { todaysDiagnosis } from '../visits/diagnosis_codes';

type ActionResult = Reply<'execute_cssz_epn_service'>;

/// A select keeps a stored value that its list does not name, so that a save never changes it unseen.
const withStored = (fields: Field[], row: Partial<SickLeave>) =>
    fields.map((field) => {
        const stored = String((row as Record<string, unknown>)[field.key] ?? '');
        return field.kind === 'select' && stored && !field.options?.some(([code]) => code === stored)
            ? { ...field, options: [...(field.options ?? []), [stored, stored] as [string, string]] } : field;
    });

/// One certificate: its fields, its number, its save, and the service actions, whose results say plainly that they
/// were only recorded.
export function SickLeaveForm(props: {
    card: ClinicalCard; stored: SickLeave | null; readOnly: boolean;
    onStored: (row: SickLeave) => Promise<void>; onPrint: (row: SickLeave) => void;
}) {
    const session = useSession();
    const patient = props.card.anamnesis;
    // The latest reply: every save starts from it, so that the log and the service state are never sent stale.
    const [latest, setLatest] = useState<Partial<SickLeave>>(() => props.stored ?? newSickLeave(patient, today(), todaysDiagnosis(props.card.visits)));
    const fields = withStored(sickLeaveFields, latest);
    const form = useFormState(fields, latest);
    const [result, setResult] = useState<ActionResult | null>(null);
    const save = useSave('Seznam neschopenek');
    const numbering = useSave();
    const acting = useSave();
    const [acted, setActed] = useState('');
    // A number proposed from the practice's stand-in ICPE, and whether the person chose to save it all the same.
    // A stored number from the stand-in carries its zeros: the warning stays with it, asked about once already.
    const [standIn, setStandIn] = useState<{ number: string; icpe: string; accepted: boolean } | null>(() => {
        const stored = String(props.stored?.decisionNumber ?? '').trim();
        return isStandInNumber(stored) ? { number: stored, icpe: standInIcpe, accepted: true } : null;
    });
    const standInShown = standIn !== null && String(form.values.decisionNumber ?? '').trim() === standIn.number;
    // The result stands below a long form: it is brought into view, so that no one misses what it says.
    useEffect(() => void (result && document.getElementById('epn-result')?.scrollIntoView?.({ block: 'nearest' })), [result]);

    const ids = () => ({ patientId: patient.id, workplaceId: latest.workplaceId || session.workplaceId, actorUsername: session.username });

    /// Stores what is typed and gives the stored certificate; null when the form refused it or the person went back.
    async function store(ask: Asker): Promise<SickLeave | null> {
        const values = form.read();
        if (!values) throw 'Opravte označená pole.';
        if (standIn && standInShown && !standIn.accepted) {
            if (!(await ask(`Číslo rozhodnutí ${standIn.number} je sestavené z náhradního IČPE ${standIn.icpe}, protože lékař nemá zadané IČPE; pro ČSSZ neplatí. Uložit neschopenku s tímto číslem?`,
                { yes: 'Uložit s tímto číslem', no: 'Zpět' }))) return null;
            setStandIn({ ...standIn, accepted: true });
        }
        // Another workstation may have sent or extended it meanwhile: the program lays only what the person changed over that.
        const typed = { ...latest, ...values } as Partial<SickLeave>;
        // The program compares what this station read of the fields that the person changed with the stored certificate.
        const send = (read: Partial<SickLeave> | null) => invoke('save_patient_sick_leave', {
            input: sickLeaveInput(typed, typed, ids()), read: read && sickLeaveInput(read, read, ids()),
        });
        const basis = { current: latest };
        let row: SickLeave;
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
    // A save and an action never run together: both may store the form, and two stores of a new certificate insert two.
    const submit = () => !acting.busy && save.run(async () => {
        const row = await store(save.ask);
        if (row) notify('Neschopenka uložena.');
    });

    const propose = () => numbering.run(async () => {
        const issue = form.values.issueDate ? String(form.values.issueDate) : '';
        const proposal = await invoke('generate_sick_leave_decision_number', {
            workplaceId: latest.workplaceId || session.workplaceId, issueDate: issue, pnType: String(form.values.pnType ?? 'standard'),
            actorUsername: session.username,
        });
        const changes: Record<string, unknown> = { decisionNumber: proposal.decisionNumber };
        setStandIn(proposal.standInIcpe ? { number: proposal.decisionNumber, icpe: proposal.icpe, accepted: false } : null);
        if (!String(form.values.sszCode ?? '').trim()) changes.sszCode = proposal.sszCode;
        if (!String(form.values.insuranceAdmin ?? '').trim() && proposal.insuranceAdmin) changes.insuranceAdmin = proposal.insuranceAdmin;
        form.setMany(changes);
    });

    /// Pending edits are saved first; the action then works on the stored certificate.
    const act = (action: string, label: string) => !save.busy && acting.run(async () => {
        setActed(action);
        let row = latest as SickLeave;
        if (form.dirty || !latest.id) {
            const stored = await store(acting.ask);
            if (!stored) return;
            row = stored;
        }
        const reply = await invoke('execute_cssz_epn_service', {
            input: { patientId: patient.id, sickLeaveId: row.id, serviceAction: action, actorUsername: session.username },
        });
        setResult(reply);
        if (reply.updatedSickLeave) {
            setLatest(reply.updatedSickLeave);
            form.reset(reply.updatedSickLeave);
            await props.onStored(reply.updatedSickLeave);
        }
        notify(`${label}: zaznamenáno, neodesláno.`, 'warning');
    });

    const locked = props.readOnly;
    const shownFields = locked ? fields.map((field) => ({ ...field, readOnly: true })) : fields;
    return (
        <Form id="sick-leave-form" class="sick-leave-form" onSave={submit}>
            <p class="sick-leave-state" id="sick-leave-state">
                {latest.id ? <>Číslo {latest.decisionNumber || '—'} · </> : 'Nová neschopenka · '}
                {latest.sentToCssz ? 'podání zaznamenáno (neodesláno do ČSSZ)' : 'dosud bez podání'}
                {latest.isTerminated ? ' · ukončena' : ''}
            </p>
            {!locked && (
                <fieldset class="epn-actions" id="epn-actions">
                    <legend>eNeschopenka – podání ČSSZ (jen se zaznamenají, nic se neodesílá)</legend>
                    <div class="actions wrap">
                        {certificateActions.map((each) => (
                            <button type="button" class="quiet" id={`epn-${each.action}`} title={each.title} disabled={acting.busy || save.busy}
                                onClick={() => void act(each.action, each.label)}>{each.label}</button>
                        ))}
                    </div>
                    <BusyMark busy={acting.busy} startedAt={acting.startedAt} label={acted} />
                    <ErrorLine text={acting.error} />
                    {result && (
                        <RecordedOnly id="epn-result" notice={notSentNotice} message={result.message}>
                            <ServiceLog id="epn-request" title="Připravený požadavek (neodeslán)" text={result.xmlRequest} />
                        </RecordedOnly>
                    )}
                </fieldset>
            )}
            {sickLeaveGroups.map((group) => (
                <details class="form-group" open={group.open}>
                    <summary>{group.title}</summary>
                    {group.title === 'Rozhodnutí' && standIn && standInShown && <StandInIcpe icpe={standIn.icpe} />}
                    <FieldGrid fields={shownFields.filter((field) => group.fields.some((g) => g.key === field.key))}
                        values={form.values} errors={form.errors} onChange={form.set} columns={2} />
                    {group.title === 'Rozhodnutí' && !locked && (
                        <div class="actions">
                            <button type="button" id="generate-decision-number" class="quiet" disabled={numbering.busy} onClick={() => void propose()}>
                                Vytvořit číslo
                            </button>
                            <BusyMark busy={numbering.busy} startedAt={numbering.startedAt} label="Číslo" />
                            <ErrorLine text={numbering.error} />
                        </div>
                    )}
                    {group.title === 'Diagnózy a úřady' && !locked && (
                        <div class="pickers">
                            <CodePicker id="ssz-search" label="Kód OSSZ z číselníku" codebook="kódů OSSZ"
                                search={(query) => invoke('search_external_codebook', { codebookKey: 'kodyssz', query, limit: 20 })}
                                onPick={(hit) => form.set('sszCode', hit.code)} />
                            <CodePicker id="insurance-admin-search" label="Správce pojištění z číselníku" codebook="správců pojištění"
                                search={(query) => invoke('search_external_codebook', { codebookKey: 'spravcipojisteni', query, limit: 20 })}
                                onPick={(hit) => form.set('insuranceAdmin', hit.code)} />
                        </div>
                    )}
                </details>
            ))}
            <ErrorLine text={save.error} />
            {!locked && (
                <div class="actions">
                    <button type="submit" id="save-sick-leave" disabled={save.busy || acting.busy}>Uložit neschopenku</button>
                    {latest.id && <button type="button" class="quiet" id="print-sick-leave" onClick={() => props.onPrint(latest as SickLeave)}>Tisk…</button>}
                </div>
            )}
            <ServiceLog id="sick-leave-log" title="Záznam podání" text={latest.communicationLog ?? ''} />
        </Form>
    );
}

/// A stored number built from the stand-in ICPE, marked in the lists as the form warns of it.
export function DecisionNumber(props: { number: string }) {
    if (!isStandInNumber(props.number)) return <>{props.number}</>;
    return (
        <span class="stand-in" title={`Číslo je sestavené z náhradního IČPE ${standInIcpe} a pro ČSSZ neplatí.`}>⚠ {props.number}</span>
    );
}

/// Beside a number built from the stand-in ICPE: why it is not valid, and where the doctor's ICPE is set.
function StandInIcpe(props: { icpe: string }) {
    const session = useSession();
    return (
        <p class="warning" id="stand-in-icpe">
            Lékař nemá zadané IČPE: číslo rozhodnutí je sestavené z náhradního IČPE {props.icpe} a pro ČSSZ neplatí.{' '}
            {isAdmin(session) ? <>
                IČPE se zadává v účtu lékaře v části Správa → Uživatelé (pole IČPE lékaře).{' '}
                <button type="button" class="quiet" id="open-icpe-account" onClick={() => openArea('users', session.username)}>Otevřít účet {session.username}</button>
            </> : 'IČPE lékaře zadá administrátor programu v části Správa → Uživatelé (pole IČPE lékaře).'}
        </p>
    );
}

export async function confirmDelete(row: SickLeave, ask: Asker): Promise<boolean> {
    const sent = row.sentToCssz ? ' U neschopenky je zaznamenáno podání do ČSSZ; smazání se do ČSSZ nehlásí.' : '';
    return ask(`Smazat neschopenku ${row.decisionNumber || ''} ze dne ${row.issueDate}?${sent}`, { yes: 'Smazat', no: 'Ponechat' });
}
