import { useState } from 'preact/hooks';
import type { ClinicalCard } from '../../session/areas';
import { useSession } from '../../session/session';
import { invoke, refusalKind, type Args } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, useSave } from '../../common/form';
import { lengthRefusal } from '../../common/limits';
import { notify } from '../../common/notices';
import { isVoucher, type PrescriptionRow } from '../../common/prescription_kind';
import { keepChoice, loadChoice, usePrinters, type PrintChoice } from './printer_choice';
import { PrinterFields, PrintersState } from './printer_fields';
import { paperDate, paperQuantity, useFacility, type Facility } from './print_values';

type Job = Args<'print_prescription_direct'>['input'];

const doesNotFit = 'Položky se nevejdou na zvolený formát papíru.';

/// The print job of a prescription or voucher: a sent one prints as the slip with its bar code, any other on paper.
export function prescriptionJob(row: PrescriptionRow, card: ClinicalCard, facility: Facility | null, doctor: string,
    choice: PrintChoice, options: { preprintedFormOnly: boolean; showDiagnosisOnPaper: boolean; paperReason: string }): Job {
    const patient = card.anamnesis;
    const voucher = isVoucher(row.docType);
    const sent = Boolean(row.idSukl.trim());
    const first = row.items[0];
    return {
        printerName: choice.printerName, paperSize: choice.paperSize, visualTemplate: choice.visualTemplate,
        printMode: sent ? 'ERECEPT_SLIP' : 'TECHNICAL_PAPER', isPoukaz: voucher, ...options, blueStripe: row.blueStripe,
        documentHeaderTitle: sent ? (voucher ? 'Průvodka elektronického poukazu (ePoukaz)' : 'Průvodka elektronického receptu (eRecept)')
            : voucher ? 'Poukaz na zdravotnický prostředek' : 'Lékařský předpis',
        workplaceTitle: facility?.name ?? '', workplaceIcz: facility?.icz ?? '', workplaceIcp: facility?.icp ?? '',
        workplaceSpecialty: facility?.specialtyPrescription || facility?.specialtyCode || '', stampText: facility?.stampText ?? '',
        insuranceCode: row.insuranceCode, patientSurnameFirst: `${patient.lastName} ${patient.firstName}`.trim(),
        patientBirthNumber: patient.birthNumber, patientBirthDate: paperDate(patient.birthDate), patientStreet: patient.street,
        patientCity: patient.city, patientZip: patient.zip, patientPhone: patient.phone,
        primaryReimbursement: first?.reimbursementMode ?? '', primaryDiagnosis: first?.diagnosis ?? '',
        validityDays: row.validityDays, repeats: row.repeats, issueDate: paperDate(row.issueDate), issueTime: row.issueTime,
        doctorFullName: doctor, doctorPhone: '', paperReason: sent ? '' : options.paperReason, barcodeValue: sent ? row.idSukl : '',
        poukazExtraText: voucher && row.epoukaz?.parovyOrgan ? `Párový orgán: ${row.epoukaz.parovyOrgan}` : '',
        items: row.items.map((item) => ({
            codeSukl: item.codeSukl, groupCode: item.groupCode, name: item.name, supplement: item.supplement,
            quantityFormatted: paperQuantity(item.quantity), dosageDs: item.dosageDs, diagnosis: item.diagnosis,
            dontSubstituteNote: item.dontSubstituteNote, isIplp: item.groupCode === '2',
        })),
    };
}

/// Prints a prescription on this workstation's printer; the choice of printer, paper and layout stays here.
export function PrescriptionPrint(props: { row: PrescriptionRow; card: ClinicalCard; onDone: () => void }) {
    const session = useSession();
    const facility = useFacility(session.workplaceId);
    const printers = usePrinters();
    const [choice, setChoice] = useState(() => loadChoice('prescription'));
    const [preprintedFormOnly, setPreprinted] = useState(false);
    const [showDiagnosisOnPaper, setShowDiagnosis] = useState(true);
    const [paperReason, setPaperReason] = useState('');
    const save = useSave('Seznam receptů');
    const sent = Boolean(props.row.idSukl.trim());
    const print = () =>
        save.run(async () => {
            // The paper has room for so much of it.
            const beyond = sent ? null : lengthRefusal(paperReason.trim(), 120);
            if (beyond) throw `Důvod listinného předpisu: ${beyond}`;
            keepChoice('prescription', choice);
            await invoke('print_prescription_direct', {
                input: prescriptionJob(props.row, props.card, facility, session.fullName, choice, { preprintedFormOnly, showDiagnosisOnPaper, paperReason }),
                prescriptionId: props.row.id,
            });
            notify('Doklad odeslán na tiskárnu.');
            props.onDone();
        });
    return (
        <div id="prescription-print">
            <p>{sent ? `Průvodka s čárovým kódem ${props.row.idSukl}.` : 'Doklad nebyl odeslán do SÚKL: tiskne se jako listinný.'}</p>
            <PrinterFields choice={choice} onChange={setChoice} printers={printers} forms />
            <div class="cell inline"><label for="print-preprinted">Jen do předtištěného tiskopisu</label>
                <input type="checkbox" id="print-preprinted" checked={preprintedFormOnly} onChange={(event) => setPreprinted(event.currentTarget.checked)} /></div>
            <div class="cell inline"><label for="print-diagnosis">Tisknout diagnózu</label>
                <input type="checkbox" id="print-diagnosis" checked={showDiagnosisOnPaper} onChange={(event) => setShowDiagnosis(event.currentTarget.checked)} /></div>
            {!sent && (
                <div class="cell"><label for="print-reason">Důvod listinného předpisu</label>
                    <input id="print-reason" value={paperReason} onInput={(event) => setPaperReason(event.currentTarget.value)} /></div>
            )}
            <ErrorLine text={save.error} />
            {save.error === doesNotFit && <p class="warning">Zvolte větší formát papíru a tiskněte znovu.</p>}
            {refusalKind(save.refused) === 'timedOut' && <p class="warning">Tiskárna mohla přesto tisknout: než tisknete znovu, podívejte se na ni.</p>}
            <div class="actions">
                <button type="button" id="print-prescription" disabled={save.busy} onClick={() => void print()}>Tisknout</button>
                <BusyMark busy={save.busy} startedAt={save.startedAt} label="Tisk" />
            </div>
            <PrintersState printers={printers} />
        </div>
    );
}
