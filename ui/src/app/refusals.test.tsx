import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import type { JSX } from 'preact';
import { describe, expect, it } from 'vitest';
import { cardOf, Doctor } from '../../test/card';
import { answer, replied } from '../../test/program';
import { PatientDetails } from '../areas/clinical_card/patient_details';
import { DocumentForm } from '../areas/clinical_card/documents';
import { PregnancyForm } from '../areas/clinical_card/pregnancies';
import { RegistrationForm } from '../areas/clinical_card/registrations';
import { LabResultForm } from '../areas/laboratory/laboratory';
import { NpezForm } from '../areas/medical_reports/npez_form';
import { PrescriptionForm } from '../areas/prescriptions/prescription_form';
import { CatalogueTable } from '../areas/catalogues/catalogue_table';
import { referringDoctors } from '../areas/catalogues/small_catalogues';
import { CalendarForm } from '../areas/reports/calendar_form';
import { SickLeaveForm } from '../areas/sick_leave/sick_leave_form';
import { VaccinationForm } from '../areas/vaccinations/vaccination_form';
import { CareItemForm } from '../areas/visits/outside_visit';
import { VisitForm } from '../areas/visits/visit_form';
import type { ClinicalCard } from '../session/areas';

const done = async () => {};
const refusal = 'Záznam se nepodařilo uložit: databáze odmítla změnu.';

const registration = { id: 9, workplaceId: 1, registrationDate: '2025-01-01', terminationDate: '', dpob: '', drok: '', dcid: '' };
const pregnancy = { id: 4, poradi: 2, zahajeni: '2026-06-01', popis: '' };
const document = { id: 3, name: 'Zpráva', docType: 'PDF', description: '', date: '2026-11-05', filePath: 'zprava.pdf' };
const labResult = { id: 5, category: 'OBECNE', date: '2026-12-02', time: '08:00', resultText: 'CRP 4 mg/l', senderName: 'Ruční zápis' };
const procedure = { id: 11, workplaceId: 1, date: '2026-12-03', code: '01021', count: 1, diagnosis: '', quadrant: '', tooth: '', priceKc: '',
    billingStatus: '', insuranceCode: '111' };
const visit = { id: 21, workplaceId: 1, date: '2026-12-02', time: '10:00', primaryDiagnosis: '', secondaryDiagnoses: '', bloodPressure: '',
    weightKg: '', glycemic: '', dekurz: 'Kontrola', finding: '', dekurzHtml: '', findingHtml: '' };
const dose = { id: 6, workplaceId: 1, date: '2026-12-01', vaccineCode: 'HEPB', vaccineName: 'Engerix', batch: 'A1', expiration: '', doseOrder: 1,
    vaccinationType: 'PRIMO', route: '', siteAndDisease: '', nextDateFrom: '', nextDateTo: '', insuranceCode: '', selfPayer: false, note: '',
    sentToIsin: false, communicationLog: '' };
const prescription = { id: 8, docType: 'Recept', issueDate: '2026-12-01', issueTime: '09:00', idSukl: '', barcodeSukl: '', repeats: 0,
    validityDays: '14', blueStripe: false, noteRcp: '', insuranceCode: '111', statusSukl: '', suklSentAt: '', suklLastCheck: '', dispensedAt: '',
    dispensedPharmacy: '', cancelReason: '', suklCancelledAt: '', suklCommunicationLog: '', epoukaz: null,
    items: [{ id: 1, receptId: 8, groupCode: '1', codeSukl: '0012345', name: 'PARALEN 500MG', supplement: 'TBL 20', dosageDs: '1-0-1',
        quantity: '1', priceUnit: '', reimbursementMode: 'Základní', diagnosis: '', dontSubstituteNote: '', iplpJson: '' }] };
const report = { id: 12, category: 'ELP', docSubtype: 'ELP_RP', issueDate: '2026-12-01', statusNpez: 'LOKALNI', sentToNpez: false,
    internalNote: '', communicationLog: '' };
const event = { id: 41, legacyId: '', patientId: null, patientName: '', patientBirthNumber: '', patientPhone: '', patientInsuranceCode: '',
    userId: 1, workplaceId: 1, dateStart: '2026-12-29', timeStart: '08:00', dateEnd: '', timeEnd: '', summary: 'Porada', description: '',
    completed: false };

const certificate = { id: 14, workplaceId: 1, pnType: 'standard', decisionNumber: '', issueDate: '2026-12-01', fromDate: '2026-12-01',
    diagnosisEntry: 'J06', addressStreet: '', communicationLog: '', sentToCssz: false, isTerminated: false };
const doctor = { id: 2, label: 'INT', name: 'MUDr. Karel Dvořák', icz: '12345678', specialty: '101', street: '', zip: '', city: 'Brno', phone: '',
    mobile: '', email: '', notes: '' };

const card = cardOf({
    registrations: [registration], gravidities: [pregnancy], documents: [document], labResults: [labResult], procedures: [procedure],
    visits: [visit], vaccinations: [dose], prescriptions: [prescription], npezDocuments: [report], sickLeaves: [certificate],
} as unknown as Partial<ClinicalCard>, { insuranceCode: '111', ereceptNotification: '' });

/// A stored record's form, the field that the person changes and the command that refuses the save; a catalogue's form
/// opens from its list first.
const forms: { form: string; command: string; field: RegExp; typed: string; save: RegExp; shown: () => JSX.Element; open?: () => Promise<void> }[] = [
    { form: 'registration', command: 'save_patient_registration', field: /^Dávka: číslo/, typed: '8', save: /Uložit registraci/,
        shown: () => <RegistrationForm stored={{ ...registration, workplaceId: '1' }} patientId={7} options={[['1', 'Ordinace']]} onDone={done} /> },
    { form: 'pregnancy', command: 'save_patient_gravidita', field: /^Popis/, typed: 'Bez komplikací', save: /Uložit těhotenství/,
        shown: () => <PregnancyForm stored={pregnancy} patientId={7} onDone={done} /> },
    { form: 'document', command: 'save_patient_document', field: /^Popis/, typed: 'Z interny', save: /^Uložit$/,
        shown: () => <DocumentForm stored={document} patientId={7} onDone={done} /> },
    { form: 'laboratory result', command: 'save_patient_lab_result', field: /^Výsledek/, typed: 'CRP 5 mg/l', save: /Uložit výsledek/,
        shown: () => <LabResultForm stored={labResult} patientId={7} onDone={done} /> },
    { form: 'procedure', command: 'save_patient_procedure', field: /^Zub/, typed: '11', save: /^Uložit$/,
        shown: () => <CareItemForm kind="procedure" stored={procedure} patientId={7} workplaceId={1} specialty="001" onDone={done} /> },
    { form: 'visit', command: 'create_patient_visit', field: /^Nález/, typed: 'Klidný nález', save: /Uložit návštěvu/,
        shown: () => <VisitForm card={card} visit={visit as never} onDone={done} /> },
    { form: 'patient card', command: 'update_patient_card', field: /^Telefon/, typed: '603111222', save: /Uložit kartu/,
        shown: () => <PatientDetails card={card} reload={done} readOnly={false} closeCard={() => {}} /> },
    { form: 'vaccination', command: 'save_patient_vaccination', field: /^Poznámka/, typed: 'Bez reakce', save: /Uložit očkování/,
        shown: () => <VaccinationForm card={card} stored={dose as never} readOnly={false} onStored={done} /> },
    { form: 'prescription', command: 'save_patient_prescription', field: /^Poznámka k dokladu/, typed: 'Užívat po jídle', save: /Uložit recept/,
        shown: () => <PrescriptionForm card={card} row={prescription as never} onSaved={done} /> },
    { form: 'medical report', command: 'save_patient_npez_document', field: /^Interní poznámka lékaře/, typed: 'Řidič z povolání', save: /Uložit doklad/,
        shown: () => <NpezForm card={card} stored={report as never} readOnly={false} onStored={done} onCorrect={() => {}} onPrint={() => {}} /> },
    { form: 'sick leave', command: 'save_patient_sick_leave', field: /^Doplněk \(patro, zvonek\)/, typed: 'zvonit dvakrát', save: /Uložit neschopenku/,
        shown: () => <SickLeaveForm card={card} stored={certificate as never} readOnly={false} onStored={done} onPrint={() => {}} /> },
    { form: 'catalogue entry', command: 'save_referring_doctor', field: /^E-mail/, typed: 'dvorak@nemocnice.cz', save: /^Uložit$/,
        shown: () => <CatalogueTable catalogue={referringDoctors} readOnly={false} />,
        open: async () => void fireEvent.dblClick(await screen.findByText('MUDr. Karel Dvořák')) },
    { form: 'diary entry', command: 'save_calendar_event', field: /^Popis/, typed: 'Sraz v čekárně', save: /Uložit událost/,
        shown: () => <CalendarForm stored={event} readOnly={false} onSaved={() => {}} onDeleted={() => {}} /> },
];

describe('a refused save', () => {
    it.each(forms)('of a $form shows the reason beside the form and keeps what was typed', async (each) => {
        answer('get_patient_clinical_card', () => card);
        answer('get_calendar_events', () => [event]);
        answer('get_patients', () => []);
        answer('get_procedure_bundles', () => []);
        answer('get_clinic_frequent_prescriptions', () => []);
        answer('get_magistraliter_templates', () => []);
        answer(each.command, () => {
            throw refusal;
        });
        answer('get_referring_doctors', () => [doctor]);
        render(<Doctor>{each.shown()}</Doctor>);
        await each.open?.();
        await replied();
        const field = (await screen.findByLabelText(each.field)) as HTMLInputElement;
        fireEvent.input(field, { target: { value: each.typed } });
        fireEvent.click(screen.getByRole('button', { name: each.save }));
        const shown = await screen.findByText(refusal);
        expect(shown.closest('form')?.id).toBe(field.closest('form')?.id);
        expect(field.isConnected).toBe(true);
        await waitFor(() => expect((screen.getByLabelText(each.field) as HTMLInputElement).value).toBe(each.typed));
    });
});
