import { useState } from 'preact/hooks';
import type { PatientAreaProps } from '../../session/areas';
import { useSession } from '../../session/session';
import { invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { showDate } from '../../common/dates';
import { ErrorLine, useSave } from '../../common/form';
import { textRefusal } from '../../common/limits';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { PaperLines, PrintView } from '../../common/print_view';
import { RecordedOnly } from '../../common/service_log';
import { mayLeave } from '../../common/unsaved';
import { usePanel, Workspace } from '../../common/workspace';
import { notSentNotice, pnTypeName, type SickLeave } from './sick_leave_fields';
import { confirmDelete, DecisionNumber, SickLeaveForm } from './sick_leave_form';
import './sick_leave.css';
import { showDiagnosis } from '../../common/code_words';

const columns: Column<SickLeave>[] = [
    { key: 'issueDate', label: 'Vystaveno', width: '90px', givesWay: 1, value: (row) => row.issueDate },
    { key: 'decisionNumber', label: 'Číslo rozhodnutí', width: 'minmax(147px, 1.4fr)', value: (row) => row.decisionNumber,
        render: (row) => <DecisionNumber number={row.decisionNumber} /> },
    { key: 'pnType', label: 'Druh', width: 'minmax(90px, 1.2fr)', givesWay: 2, value: (row) => pnTypeName(row.pnType) },
    { key: 'period', label: 'Od – do', width: 'minmax(145px, 1.3fr)', value: (row) => `${row.fromDate} – ${row.toDate || row.terminatedDate}` },
    { key: 'diagnosisEntry', label: 'Dg.', width: '60px', givesWay: 3, value: (row) => showDiagnosis(row.diagnosisEntry) },
    { key: 'state', label: 'Stav', width: 'minmax(164px, 1.2fr)',
        value: (row) => (row.isTerminated ? 'ukončena' : row.sentToCssz ? 'běží (podání zaznamenáno)' : 'bez podání') },
];

type Report = Reply<'execute_cssz_epn_service'>;

/// The patient's certificates of incapacity, the form beside them, and the practice-wide reports of the service.
export function SickLeaves({ card, reload, readOnly }: PatientAreaProps) {
    const session = useSession();
    const panel = usePanel<SickLeave | 'new'>();
    const open = panel.open;
    const setShown = panel.show;
    // Another certificate replaces the open form only once its unsaved changes may go.
    const [panelKey, setPanelKey] = useState('');
    const setOpen = (next: SickLeave | 'new' | null) => void mayLeave().then((yes) => {
        if (!yes) return;
        setPanelKey(next === 'new' ? `new-${Date.now()}` : String(next?.id ?? ''));
        setShown(next);
    });
    const [chosen, setSelected] = useState<SickLeave | null>(null);
    // The row as the card holds it now: none once another station deleted it, so that nothing more is offered on it.
    const selected = (chosen && card.sickLeaves.find((row) => row.id === chosen.id)) ?? null;
    const [printed, setPrinted] = useState<SickLeave | null>(null);
    const [report, setReport] = useState<Report | null>(null);
    const [foreignNumber, setForeignNumber] = useState('');
    const remove = useSave('Seznam neschopenek');
    const service = useSave();

    const deleteSelected = () => remove.run(async () => {
        if (!selected || !(await confirmDelete(selected, remove.ask))) return;
        await invoke('delete_patient_sick_leave', { patientId: card.anamnesis.id, sickLeaveId: selected.id });
        if (open !== 'new' && open?.id === selected.id) setShown(null);
        setSelected(null);
        notify('Neschopenka smazána.');
        await reload();
    });
    /// Reports and the take-over need no certificate of this patient's list.
    const run = (serviceAction: string) => service.run(async () => {
        if (serviceAction === 'VratCiziPripadDleCislaRozhodnuti' && foreignNumber.trim().length < 10)
            throw 'Zadejte platné číslo rozhodnutí cizího případu DPN (18 znaků).';
        const beyond = serviceAction === 'VratCiziPripadDleCislaRozhodnuti' && textRefusal(foreignNumber.trim(), 'neschopenky.cislo_pn');
        if (beyond) throw `Číslo rozhodnutí cizího případu: ${beyond}`;
        const reply = await invoke('execute_cssz_epn_service', {
            input: { patientId: card.anamnesis.id, serviceAction, actorUsername: session.username,
                overrideDecisionNumber: serviceAction === 'VratCiziPripadDleCislaRozhodnuti' ? foreignNumber.trim() : null },
        });
        setReport(reply);
        if (reply.updatedSickLeave) {
            setForeignNumber('');
            await reload();
            setOpen(reply.updatedSickLeave);
        }
    });

    return (
        <div class="area-with-panel" id="sick-leave-area">
            <div class="area-main">
                <div class="actions">
                    {!readOnly && <button type="button" id="new-sick-leave" onClick={() => setOpen('new')}>Nová neschopenka</button>}
                    <button type="button" class="quiet" id="open-sick-leave" disabled={!selected} onClick={() => selected && setOpen(selected)}>Otevřít</button>
                    {!readOnly && <button type="button" class="danger" id="delete-sick-leave" disabled={!selected || remove.busy}
                        onClick={() => void deleteSelected()}>Smazat</button>}
                </div>
                <ErrorLine text={remove.error} />
                <DataList id="sick-leave-list" label="Neschopenky pacienta" rows={card.sickLeaves} columns={columns}
                    empty="Pacient nemá žádnou neschopenku." rowKey={(row) => row.id} selected={selected}
                    onSelect={(row) => { setSelected(row); remove.setError(''); }} onOpen={setOpen} />
                {!readOnly && (
                    <details class="form-group" id="epn-practice">
                        <summary>Služby eNeschopenky: konfigurace a převzetí cizího případu</summary>
                        <div class="actions wrap">
                            <button type="button" class="quiet" id="epn-VratIcpe" disabled={service.busy} onClick={() => void run('VratIcpe')}>Ověřit IČPE a nastavení</button>
                            <button type="button" class="quiet" id="epn-TestService" disabled={service.busy} onClick={() => void run('TestService')}>Test služby</button>
                        </div>
                        <div class="actions">
                            <label for="foreign-decision">Číslo rozhodnutí cizího případu</label>
                            <input id="foreign-decision" value={foreignNumber} onInput={(event) => setForeignNumber(event.currentTarget.value)} />
                            <button type="button" class="quiet" id="epn-VratCiziPripadDleCislaRozhodnuti" disabled={service.busy}
                                onClick={() => void run('VratCiziPripadDleCislaRozhodnuti')}>Převzít případ</button>
                        </div>
                        <BusyMark busy={service.busy} startedAt={service.startedAt} />
                        <ErrorLine text={service.error} />
                        {report && <RecordedOnly id="epn-report" notice={notSentNotice} message={report.message} />}
                    </details>
                )}
            </div>
            {open && (
                <Workspace id="sick-leave-panel" key={panelKey}
                    title={open === 'new' ? 'Nová neschopenka' : `Neschopenka ${open.decisionNumber || open.issueDate}`} onClose={() => setShown(null)}>
                    <SickLeaveForm card={card} stored={open === 'new' ? null : open} readOnly={readOnly}
                        onStored={async (row) => {
                            if (panel.opened.still()) { setSelected(row); panel.opened.show(row); }
                            await reload();
                        }} onPrint={setPrinted} />
                </Workspace>
            )}
            {printed && (
                <PrintView title={`Neschopenka ${printed.decisionNumber}`} record={{ sickLeaveId: printed.id }} list="Seznam neschopenek"
                    onClose={() => setPrinted(null)}>
                    <SickLeavePaper row={printed} patient={card.anamnesis} />
                </PrintView>
            )}
        </div>
    );
}

const paperTitles: Record<string, string> = {
    standard: 'Rozhodnutí o dočasné pracovní neschopnosti', N: 'Rozhodnutí o potřebě ošetřování',
    D: 'Rozhodnutí o potřebě dlouhodobé péče', M: 'Potvrzení o očekávaném dni porodu',
};

/// The certificate laid out for paper: who, what, how long, and where the patient stays.
function SickLeavePaper(props: { row: SickLeave; patient: PatientAreaProps['card']['anamnesis'] }) {
    const { row, patient } = props;
    return (
        <div class="sick-leave-paper" id="sick-leave-paper">
            <h1>{paperTitles[row.pnType] ?? paperTitles.standard}</h1>
            <p>{pnTypeName(row.pnType)} · číslo rozhodnutí <strong>{row.decisionNumber || '—'}</strong></p>
            <PaperLines lines={[
                ['Pojištěnec', `${patient.titleBefore} ${patient.firstName} ${patient.lastName}`.trim()],
                ['Rodné číslo', patient.birthNumber],
                ['Datum vystavení', showDate(row.issueDate)],
                ['Neschopen od', showDate(row.fromDate)],
                ['Neschopen do', showDate(row.toDate)],
                ['Diagnóza', showDiagnosis(row.diagnosisEntry)],
                ['Druh', row.diseaseType],
                ['Adresa pobytu', row.stayAddress],
                ['Vycházky', row.walksInfo],
                ['Zaměstnavatel', row.employerName],
                ['Příští kontrola', showDate(row.checkupDate)],
                ['Trvá ke dni', showDate(row.confirmedAsOfDate)],
                ['Ukončeno dne', showDate(row.terminatedDate)],
                ['Kód OSSZ', row.sszCode],
                ['Vystavil', [row.issuedByName, row.issuedByIcpe && `IČPE ${row.issuedByIcpe}`].filter(Boolean).join(', ')],
            ]} />
            <p class="signature">Razítko a podpis lékaře</p>
        </div>
    );
}
