import { useState } from 'preact/hooks';
import { useSession } from '../../session/session';
import { invoke } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, useSave } from '../../common/form';
import { textRefusal } from '../../common/limits';
import { notify } from '../../common/notices';
import { paperQuantity } from '../printing/print_values';
import { AgencyModeWay } from './agency_mode_way';
import { isVoucher, type PrescriptionRow } from '../../common/prescription_kind';
import { sendInfo } from './prescription_rules';
import { stateWord } from './prescription_states';
import { showDiagnosis } from '../../common/code_words';

const simulations = (voucher: boolean): [string, string][] => [
    ['VYDAN', 'vydán'], ['CASTECNE_VYDAN', 'částečně vydán'],
    ...(voucher ? ([['SCHVALENY', 'schválen pojišťovnou'], ['ZAMITNUTY', 'zamítnut pojišťovnou'], ['INFORMACE_PRO_ZP', 'informace pro ZP']] as [string, string][]) : []),
];

/// The chosen document's state at the agency and what can be done with it. Each exchange runs once per click and
/// marks only this document as busy; a refusal stays above its buttons. A document that another station deleted
/// (`gone`) offers only the way back to the list (`onLeave`).
export function PrescriptionDetail(props: {
    row: PrescriptionRow; readOnly: boolean; onChanged: (row: PrescriptionRow | null) => Promise<void>; onEdit: () => void; onPrint?: () => void;
    gone?: boolean; onLeave?: () => void;
}) {
    const session = useSession();
    const { row } = props;
    const voucher = isVoucher(row.docType);
    const sent = Boolean(row.idSukl.trim());
    const info = sendInfo(row.suklCommunicationLog);
    const save = useSave();
    const [action, setAction] = useState('');
    const [reason, setReason] = useState('');
    const [reasonError, setReasonError] = useState('');
    const [simulated, setSimulated] = useState('VYDAN');
    const run = (label: string, work: () => Promise<void>) => {
        setAction(label);
        return save.run(work);
    };

    const send = () => run('Odesílám do SÚKL', async () => {
        const reply = await invoke('send_prescription_to_sukl', { prescriptionId: row.id, actorUsername: session.username });
        const after = sendInfo(reply.suklCommunicationLog);
        notify(after?.test ? `Odesláno TESTOVACÍ (režim ${after.mode}): doklad ${reply.idSukl} není v ostrém provozu SÚKL.` : `Odesláno do SÚKL: ${reply.idSukl}.`,
            after?.test ? 'warning' : 'done');
        await props.onChanged(reply);
    });
    const check = (simulateDispense?: string) => run(simulateDispense ? 'Simulace' : 'Zjišťuji stav v SÚKL', async () => {
        const reply = await invoke('check_prescription_status_in_sukl', { prescriptionId: row.id, simulateDispense: simulateDispense ?? null, actorUsername: session.username });
        notify(simulateDispense ? `Simulace: stav nastaven na ${stateWord(reply.statusSukl)}.` : `Stav v SÚKL: ${stateWord(reply.statusSukl)}.`, simulateDispense ? 'warning' : 'done');
        await props.onChanged(reply);
    });
    const cancel = () => run('Ruším v SÚKL', async () => {
        const typed = reason.trim();
        if (!typed) return setReasonError('Pro zrušení dokladu v SÚKL je povinné uvést důvod zrušení.');
        const beyond = textRefusal(typed, 'recepty.duvod_zruseni');
        if (beyond) return setReasonError(beyond);
        setReasonError('');
        if (!(await save.ask(`Zrušit doklad ${row.idSukl} v SÚKL? Pacient jej pak v lékárně nevyzvedne.`, { yes: 'Zrušit v SÚKL', no: 'Ponechat' }))) return;
        const reply = await invoke('cancel_prescription_in_sukl', { prescriptionId: row.id, reason: typed, actorUsername: session.username });
        setReason('');
        notify(`Doklad ${reply.idSukl} zrušen v SÚKL.`);
        await props.onChanged(reply);
    });
    const remove = () => run('Mažu', async () => {
        const atAgency = sent && row.statusSukl !== 'ZRUSEN'
            ? ` Doklad je v SÚKL (${row.idSukl}, ${stateWord(row.statusSukl)}) a smazáním v kartě se tam nezruší: nejprve jej zrušte v SÚKL.` : '';
        if (!(await save.ask(`Smazat ${voucher ? 'poukaz' : 'recept'} ze dne ${row.issueDate} z karty?${atAgency}`, { yes: 'Smazat z karty', no: 'Ponechat' }))) return;
        await invoke('delete_patient_prescription', { prescriptionId: row.id });
        notify('Doklad smazán z karty.');
        await props.onChanged(null);
    });

    const canSend = !sent || row.statusSukl === 'ZRUSEN' || row.statusSukl === 'CHYBA';
    return (
        <section class="rx-detail" id="prescription-detail" data-id={row.id} aria-busy={save.busy}>
            <header class="rx-detail-head">
                <strong>{row.docType}{row.blueStripe ? ' · modrý pruh' : ''} ze dne {row.issueDate} {row.issueTime}</strong>
                <span id="rx-status" class={`rx-state state-${row.statusSukl}`}>{stateWord(row.statusSukl)}</span>
                {info?.test && sent && <span class="rx-test" id="rx-test-label">TESTOVACÍ doklad (režim {info.mode || 'neuveden'})</span>}
            </header>
            <dl class="rx-facts">
                {sent && <><dt>ID SÚKL</dt><dd id="rx-id-sukl">{row.idSukl}</dd></>}
                {row.suklSentAt && <><dt>Odesláno</dt><dd>{row.suklSentAt}</dd></>}
                {row.suklLastCheck && <><dt>Poslední kontrola</dt><dd>{row.suklLastCheck}</dd></>}
                {row.dispensedAt && <><dt>Vydáno</dt><dd>{row.dispensedAt} {row.dispensedPharmacy}</dd></>}
                {row.cancelReason && <><dt>Zrušeno</dt><dd>{row.suklCancelledAt}: {row.cancelReason}</dd></>}
                {info?.communication && <><dt>Komunikace</dt><dd>{info.communication}</dd></>}
                {voucher && row.epoukaz && <>
                    <dt>Schválení ZP</dt><dd id="rx-approval">{stateWord(row.epoukaz.stavSchvalovani)}{row.epoukaz.zadankaZp ? `, č. ${row.epoukaz.zadankaZp}` : ''}</dd>
                    {row.epoukaz.stanoviskoZp && <><dt>Stanovisko RL</dt><dd>{row.epoukaz.stanoviskoZp}</dd></>}
                    {row.epoukaz.poznamkaZp && <><dt>Poznámka ZP</dt><dd>{row.epoukaz.poznamkaZp}</dd></>}
                    {row.epoukaz.datumVyjadreniZp && <><dt>Vyjádření ZP</dt><dd>{row.epoukaz.datumVyjadreniZp}</dd></>}
                    {row.epoukaz.pozadovanaUhrada && <><dt>Požadovaná úhrada</dt><dd>{row.epoukaz.pozadovanaUhrada}</dd></>}
                </>}
            </dl>
            <ul class="rx-items">
                {row.items.map((item) => (
                    <li>{[item.name, item.dosageDs, `množství ${paperQuantity(item.quantity)}`, item.reimbursementMode, showDiagnosis(item.diagnosis)].filter(Boolean).join(' · ')}
                        {item.supplement && <span class="muted"> ({item.supplement})</span>}</li>
                ))}
            </ul>
            <ErrorLine text={save.error} />
            <div class="actions">
                {props.gone && <button type="button" id="leave-prescription" data-leaves onClick={props.onLeave}>Zpět na seznam receptů</button>}
                {!props.readOnly && <button type="button" id="edit-prescription" disabled={save.busy} onClick={props.onEdit}>Upravit</button>}
                {!props.readOnly && canSend && <button type="button" id="send-prescription" disabled={save.busy} onClick={() => void send()}>Odeslat do SÚKL</button>}
                {!props.readOnly && sent && <button type="button" id="check-prescription" disabled={save.busy} onClick={() => void check()}>Zjistit stav v SÚKL</button>}
                {props.onPrint && <button type="button" id="print-prescription-open" disabled={save.busy} onClick={props.onPrint}>Tisk…</button>}
                {!props.readOnly && <button type="button" class="danger" id="delete-prescription" disabled={save.busy} onClick={() => void remove()}>Smazat z karty</button>}
                <BusyMark busy={save.busy} startedAt={save.startedAt} label={action} />
            </div>
            {!props.readOnly && sent && row.statusSukl !== 'ZRUSEN' && (
                <div class="rx-cancel">
                    <label for="cancel-reason">Důvod zrušení v SÚKL</label>
                    <input id="cancel-reason" value={reason} aria-invalid={reasonError ? true : undefined}
                        onInput={(event) => { setReason(event.currentTarget.value); setReasonError(''); }} />
                    <button type="button" class="danger" id="cancel-prescription" disabled={save.busy} onClick={() => void cancel()}>Zrušit v SÚKL</button>
                    {reasonError && <span class="field-error" id="cancel-reason-error">{reasonError}</span>}
                </div>
            )}
            <AgencyModeWay refused={save.refused} />
            {!props.readOnly && sent && info?.test && (
                <div class="rx-simulation" id="rx-simulation">
                    <strong>Simulace (jen pro testovací doklad)</strong>
                    <p class="hint">Zapíše do dokladu vymyšlený stav, jako by jej SÚKL vrátil. Nic se nevydá ani neschválí.</p>
                    <label for="simulated-state">Simulovaný stav</label>
                    <select id="simulated-state" value={simulated} onChange={(event) => setSimulated(event.currentTarget.value)}>
                        {simulations(voucher).map(([code, label]) => <option value={code}>{label}</option>)}
                    </select>
                    <button type="button" class="quiet" id="simulate-dispense" disabled={save.busy} onClick={() => void check(simulated)}>Simulovat</button>
                </div>
            )}
            {row.suklCommunicationLog && (
                <details class="rx-log"><summary>Komunikace se SÚKL</summary><pre>{row.suklCommunicationLog}</pre></details>
            )}
        </section>
    );
}
