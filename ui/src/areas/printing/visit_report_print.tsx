import { useState } from 'preact/hooks';
import { sessionChanged } from '../../common/app_events';
import type { ClinicalCard } from '../../session/areas';
import { useSession } from '../../session/session';
import { invoke, refusalKind, type Args } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, useSave } from '../../common/form';
import { lengthRefusal } from '../../common/limits';
import { notify } from '../../common/notices';
import { keepChoice, loadChoice, usePrinters } from './printer_choice';
import { PrinterFields, PrintersState } from './printer_fields';
import { paperDate, paperQuantity, useFacility, type Facility } from './print_values';

type VisitRow = ClinicalCard['visits'][number];
type Job = Args<'print_visit_report_direct'>['input'];

export const visitReports: [number, string][] = [
    [1, 'Lékařská zpráva – nález'], [2, 'Záznam do dokumentace – nález'], [3, 'Záznam do dokumentace – opis záznamu'],
    [4, 'Záznam do dokumentace – záznam a nález'], [5, 'Zpráva pracoviště (odstavce)'], [6, 'Zpráva pracoviště (odstavce, 2. vzor)'],
];

const reportTitleOf = (reportId: number) => visitReports.find(([id]) => id === reportId)?.[1] ?? '';

/// The account keeps its quick report by title; a number stored earlier still names one.
function quickReportOf(stored: string): number {
    const text = stored.trim().toLowerCase();
    const named = visitReports.find(([, title]) => title.toLowerCase() === text);
    if (named) return named[0];
    const number = Number(text);
    return text && Number.isInteger(number) && number >= 1 && number <= visitReports.length ? number : 1;
}

const pad = (n: number) => String(n).padStart(2, '0');
const now = () => {
    const at = new Date();
    return `${pad(at.getDate())}.${pad(at.getMonth() + 1)}.${at.getFullYear()} ${pad(at.getHours())}:${pad(at.getMinutes())}`;
};

/// A visit's report as the print program takes it: plain texts, never the stored rich text.
export function visitReportJob(visit: VisitRow, card: ClinicalCard, facility: Facility | null, doctor: string,
    printerName: string, reportId: number, startRowNumber: number, recipient: string): Job {
    const patient = card.anamnesis;
    const name = `${patient.titleBefore} ${patient.firstName} ${patient.lastName} ${patient.titleAfter}`.replace(/\s+/g, ' ').trim();
    const residence = [patient.street, `${patient.zip} ${patient.city}`.trim()].filter(Boolean).join(', ');
    const diagnoses = [visit.primaryDiagnosis, ...visit.secondaryDiagnoses.split(/[,;\s]+/)].map((code) => code.trim()).filter(Boolean);
    const workplace = [facility?.name ?? visit.workplaceName, facility?.icz ? `IČZ ${facility.icz}` : '', facility?.specialtyCode ? `odb. ${facility.specialtyCode}` : '']
        .filter(Boolean);
    return {
        printerName, reportId, reportTitle: reportTitleOf(reportId),
        workplaceLine1: facility?.name ?? visit.workplaceName, workplaceLine2: facility?.icz ? `IČZ: ${facility.icz}  IČP: ${facility.icp}` : '',
        workplaceLine3: facility?.stampText ?? '', workplacePhone: '', workplaceOneLine: workplace.join(', '), workplaceVMeste: '',
        patientFullLabel: `${name}, r. č. ${patient.birthNumber}`, patientGivenFirst: name, patientBirthDate: paperDate(patient.birthDate),
        patientRc: patient.birthNumber, patientResidence: residence, insuranceCode: patient.insuranceCode,
        diagnosisCode: visit.primaryDiagnosis, doctorName: doctor, recipientPro: recipient,
        reportDate: paperDate(visit.date), reportTime: visit.time, reportContent: [visit.dekurz, visit.finding].filter((text) => text.trim()).join('\n\n'),
        startRowNumber, visitDate: paperDate(visit.date), visitTime: visit.time, visitDekurzText: visit.dekurz, visitFindingText: visit.finding,
        diagnosesLines: diagnoses,
        proceduresLines: card.procedures.filter((item) => item.visitId === visit.id).map((item) => `${item.code} ${item.name} × ${item.count}`),
        zulpLines: card.zulpItems.filter((item) => item.visitId === visit.id).map((item) => `${item.code} ${item.name} × ${paperQuantity(item.quantity)}`),
        currentDateTimeStr: now(),
        parereBlocks: [{ label: 'Záznam', value: visit.dekurz }, { label: 'Nález', value: visit.finding }, { label: 'Diagnózy', value: diagnoses.join(', ') }],
    };
}

/// Prints one visit's report on this workstation's printer (always A4).
export function VisitReportPrint(props: { visit: VisitRow; card: ClinicalCard; onDone: () => void }) {
    const session = useSession();
    const facility = useFacility(props.visit.workplaceId || session.workplaceId);
    const printers = usePrinters();
    const [choice, setChoice] = useState(() => loadChoice('visit'));
    // The user's quick report is offered first; choosing another may make it the new one.
    const [reportId, setReportId] = useState(quickReportOf(session.rychlaSestava));
    const [remember, setRemember] = useState(false);
    const [startRow, setStartRow] = useState('1');
    const [recipient, setRecipient] = useState('');
    const save = useSave('Seznam návštěv');
    const rowError = reportId >= 2 && reportId <= 4 && !/^\d{1,2}$/.test(startRow.trim()) ? 'Řádek zadejte číslem 1 až 99.' : '';
    const print = () =>
        save.run(async () => {
            if (rowError) throw rowError;
            // The paper has room for so much of it.
            const beyond = reportId === 1 ? lengthRefusal(recipient.trim(), 120) : null;
            if (beyond) throw `Pro (adresát): ${beyond}`;
            keepChoice('visit', choice);
            await invoke('print_visit_report_direct', {
                input: visitReportJob(props.visit, props.card, facility, session.fullName, choice.printerName, reportId, Number(startRow.trim() || '1'), recipient),
                visitId: props.visit.id,
            });
            notify('Zpráva odeslána na tiskárnu.');
            const title = reportTitleOf(reportId);
            if (remember && title !== session.rychlaSestava.trim()) {
                // The report is printed already: a choice that could not be kept is said, and the print is not offered
                // again.
                try {
                    await invoke('save_user_quick_visit_report', { userId: session.userId, quickReport: title });
                    sessionChanged({ rychlaSestava: title });
                } catch (refusal) {
                    notify(`Sestavu se nepodařilo zapamatovat pro příští tisk: ${String(refusal)}`, 'warning');
                }
            }
            props.onDone();
        });
    return (
        <div id="visit-report-print">
            <PrinterFields choice={choice} onChange={setChoice} printers={printers} />
            <div class="grid">
                <div class="cell wide"><label for="report-kind">Sestava</label>
                    <select id="report-kind" value={String(reportId)} onChange={(event) => setReportId(Number(event.currentTarget.value))}>
                        {visitReports.map(([id, label]) => <option value={String(id)}>{label}</option>)}
                    </select></div>
                {reportId >= 2 && reportId <= 4 && (
                    <div class="cell"><label for="report-row">Tisknout od řádku</label>
                        <input id="report-row" value={startRow} inputMode="numeric" aria-invalid={rowError ? true : undefined} onInput={(event) => setStartRow(event.currentTarget.value)} />
                        {rowError && <span class="field-error">{rowError}</span>}</div>
                )}
                {reportId === 1 && (
                    <div class="cell wide"><label for="report-recipient">Pro (adresát)</label>
                        <input id="report-recipient" value={recipient} onInput={(event) => setRecipient(event.currentTarget.value)} /></div>
                )}
            </div>
            <ErrorLine text={save.error} />
            {refusalKind(save.refused) === 'timedOut' && <p class="warning">Tiskárna mohla přesto tisknout: než tisknete znovu, podívejte se na ni.</p>}
            <div class="actions">
                <label class="check"><input type="checkbox" id="remember-quick-report" checked={remember}
                    onChange={(event) => setRemember(event.currentTarget.checked)} /> Příště nabídnout tuto sestavu jako první</label>
                <button type="button" id="print-visit-report" disabled={save.busy} onClick={() => void print()}>Tisknout</button>
                <BusyMark busy={save.busy} startedAt={save.startedAt} label="Tisk" />
            </div>
            <PrintersState printers={printers} />
        </div>
    );
}
