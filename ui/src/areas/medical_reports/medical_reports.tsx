import { useState } from 'preact/hooks';
import type { PatientAreaProps } from '../../session/areas';
import { invoke } from '../../common/bridge';
import { showDate, today } from '../../common/dates';
import { ErrorLine, useSave } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { PaperLines, PrintView } from '../../common/print_view';
import { mayLeave } from '../../common/unsaved';
import { usePanel, Workspace } from '../../common/workspace';
import { HealthAssessment } from './health_assessment';
import { correctionOf, resultName, statuses, subtypeName, type NpezDocument } from './npez_fields';
import { NpezForm } from './npez_form';
import './medical_reports.css';

const columns: Column<NpezDocument>[] = [
    { key: 'issueDate', label: 'Vystaveno', width: '90px', value: (row) => row.issueDate },
    { key: 'docSubtype', label: 'Druh', width: '1.4fr', value: (row) => subtypeName(row.docSubtype) },
    { key: 'docNumber', label: 'Číslo', width: '1fr', value: (row) => row.docNumber },
    { key: 'assessmentResult', label: 'Závěr', width: '1.3fr', value: (row) => resultName(row.assessmentResult) },
    { key: 'statusNpez', label: 'Stav', width: '1.3fr', value: (row) => statuses[row.statusNpez] ?? row.statusNpez },
];

type Panel = { kind: 'document'; row: Partial<NpezDocument>; key: string } | { kind: 'assessment' } | null;

/// The patient's medical reports and requests, and the finding for the social-security office.
export function MedicalReports({ card, reload, readOnly }: PatientAreaProps) {
    const opening = usePanel<NonNullable<Panel>>();
    const panel = opening.open;
    const setShownPanel = opening.show;
    // Another panel replaces the open form only once its unsaved changes may go.
    const setPanel = (next: Panel) => void mayLeave().then((yes) => yes && setShownPanel(next));
    const [chosen, setSelected] = useState<NpezDocument | null>(null);
    // The row as the card holds it now: none once another station deleted it, so that nothing more is offered on it.
    const selected = (chosen && card.npezDocuments.find((row) => row.id === chosen.id)) ?? null;
    const [printed, setPrinted] = useState<NpezDocument | null>(null);
    const remove = useSave('Seznam zpráv');
    const openDocument = (row: Partial<NpezDocument>) => setPanel({ kind: 'document', row, key: row.id ? String(row.id) : `new-${Date.now()}` });

    const deleteSelected = () => remove.run(async () => {
        if (!selected || !(await remove.ask(`Smazat doklad ${selected.docNumber || subtypeName(selected.docSubtype)} ze dne ${selected.issueDate}?`, { yes: 'Smazat', no: 'Ponechat' }))) return;
        await invoke('delete_patient_npez_document', { documentId: selected.id, patientId: card.anamnesis.id });
        if (panel?.kind === 'document' && panel.row.id === selected.id) setShownPanel(null);
        setSelected(null);
        notify('Doklad smazán.');
        await reload();
    });
    return (
        <div class="area-with-panel" id="medical-report-area">
            <div class="area-main">
                <div class="actions wrap">
                    {!readOnly && <button type="button" id="new-npez" onClick={() => openDocument({})}>Nový posudek / žádanka</button>}
                    <button type="button" class="quiet" id="open-npez" disabled={!selected} onClick={() => selected && openDocument(selected)}>Otevřít</button>
                    {!readOnly && <button type="button" class="danger" id="delete-npez" disabled={!selected || remove.busy} onClick={() => void deleteSelected()}>Smazat</button>}
                    <button type="button" class="quiet" id="open-assessment" onClick={() => setPanel({ kind: 'assessment' })}>Lékařský nález pro OSSZ</button>
                </div>
                <ErrorLine text={remove.error} />
                <DataList id="npez-list" label="Posudky a žádanky pacienta" rows={card.npezDocuments} columns={columns}
                    empty="Pacient nemá žádný posudek ani žádanku." rowKey={(row) => row.id} selected={selected}
                    onSelect={(row) => { setSelected(row); remove.setError(''); }} onOpen={openDocument} />
            </div>
            {panel?.kind === 'document' && (
                <Workspace id="npez-panel" key={panel.key} onClose={() => setShownPanel(null)}
                    title={panel.row.id ? `${subtypeName(panel.row.docSubtype ?? '')} ${panel.row.issueDate}` : panel.row.replacesId ? 'Oprava dokladu' : 'Nový posudek / žádanka'}>
                    <NpezForm card={card} stored={panel.row} readOnly={readOnly}
                        onStored={async (row) => {
                            if (!opening.opened.still()) return reload();
                            setSelected(row);
                            remove.setError('');
                            opening.opened.show({ ...panel, row });
                            await reload();
                        }}
                        onCorrect={(row) => openDocument(correctionOf(row, today()))} onPrint={setPrinted} />
                </Workspace>
            )}
            {panel?.kind === 'assessment' && (
                <Workspace id="assessment-panel" title="Lékařský nález pro posouzení zdravotního stavu" onClose={() => setShownPanel(null)}>
                    <HealthAssessment card={card} reload={reload} readOnly={readOnly} />
                </Workspace>
            )}
            {printed && (
                <PrintView title={`Posudek ${printed.docNumber || printed.issueDate}`} record={{ medicalReportId: printed.id }} list="Seznam zpráv"
                    onClose={() => setPrinted(null)}>
                    <NpezPaper row={printed} patient={card.anamnesis} />
                </PrintView>
            )}
        </div>
    );
}

/// The document laid out for the authority: the internal note stays off the paper.
function NpezPaper(props: { row: NpezDocument; patient: PatientAreaProps['card']['anamnesis'] }) {
    const { row, patient } = props;
    return (
        <div class="npez-paper" id="npez-paper">
            <h1>Lékařský posudek – {subtypeName(row.docSubtype)}</h1>
            <PaperLines lines={[
                ['Posuzovaná osoba', `${patient.titleBefore} ${patient.firstName} ${patient.lastName}`.trim()],
                ['Datum narození', showDate(patient.birthDate)],
                ['Doklad totožnosti', `${row.identityDocType} ${row.identityDocNumber}`.trim()],
                ['Číslo dokladu', row.docNumber],
                ['Datum vystavení', showDate(row.issueDate)],
                ['Platnost do', showDate(row.validUntil)],
                ['Skupiny řidičského oprávnění', row.licenseCategories],
                ['Posudkový závěr', resultName(row.assessmentResult)],
                ['Harmonizované kódy', row.harmonizedCodes],
                ['Podmínka', row.conditionText],
                ['Identifikátor', row.npezId],
                ['Posuzující lékař', [row.issuedByDoctor, row.issuedByIcz && `IČZ ${row.issuedByIcz}`].filter(Boolean).join(', ')],
            ]} />
            <p class="paper-signature">Razítko a podpis lékaře</p>
        </div>
    );
}
