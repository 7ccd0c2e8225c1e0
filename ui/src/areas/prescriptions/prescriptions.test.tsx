import { fireEvent, render, screen, within } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer, answerOthers, replied, sent, refusal } from '../../../test/program';
import { cardOf, Doctor } from '../../../test/card';
import { offered, withPageStyle } from '../../../test/offered';
import { PatientCard } from '../clinical_card/patient_card';
import { Prescriptions } from './prescriptions';
import type { PrescriptionRow } from '../../common/prescription_kind';

const row = (id: number, issueTime: string): PrescriptionRow => ({
    id, docType: 'Recept', issueDate: '10.01.2026', issueTime, idSukl: '', barcodeSukl: '', repeats: 0, validityDays: '14', blueStripe: false,
    noteRcp: '', insuranceCode: '111', statusSukl: '', suklSentAt: '', suklLastCheck: '', dispensedAt: '', dispensedPharmacy: '', cancelReason: '',
    suklCancelledAt: '', suklCommunicationLog: '', epoukaz: null, items: [],
} as unknown as PrescriptionRow);

describe("a prescription printed from the card", () => {
    it('keeps the refusal of one deleted elsewhere in its panel, and prints another of the day from a panel of its own', async () => {
        withPageStyle();
        let prescriptions = [row(5, '09:30'), row(6, '10:15')];
        answer('get_patient_clinical_card', () => cardOf({ prescriptions: prescriptions as never }));
        answer('get_clinic_facilities', () => []);
        answer('get_system_printers', () => ({ defaultPrinter: 'PDF', printers: ['PDF'] }));
        answer('print_prescription_direct', ({ prescriptionId }) => {
            if (prescriptionId === 6) return null;
            prescriptions = [row(6, '10:15')];
            throw refusal('Recept mezitím smazala jiná stanice; nic se nevytisklo.', 'deletedElsewhere');
        });
        answerOthers(() => []);
        render(<Doctor><PatientCard patientId={7} tab="prescriptions" onClose={() => {}} /></Doctor>);
        await replied();
        const panel = () => document.getElementById('prescription-panel')!;
        fireEvent.click(screen.getByRole('button', { name: 'Tisk…' }));
        await replied();
        fireEvent.click(within(panel()).getByRole('button', { name: 'Tisknout' }));
        await replied();
        expect(within(panel()).getByRole('alert').textContent).toBe('Recept mezitím smazala jiná stanice; nic se nevytisklo. Seznam receptů je načten znovu.');
        expect(offered(panel())).toEqual(['Zavřít panel']);

        fireEvent.click(screen.getByRole('option', { name: /10\.01\.2026/ }));
        fireEvent.click(screen.getByRole('button', { name: 'Tisk…' }));
        await replied();
        expect(within(panel()).queryByRole('alert')).toBeNull();
        fireEvent.click(within(panel()).getByRole('button', { name: 'Tisknout' }));
        await replied();
        expect(sent.filter((call) => call.command === 'print_prescription_direct').map((call) => call.args.prescriptionId)).toEqual([5, 6]);
        expect(document.getElementById('prescription-panel')).toBeNull();
    });
});

describe('the prescriptions of a card opened on another tab', () => {
    it('show once they come after the card, the newest chosen, as when they come with it', async () => {
        answerOthers(() => []);
        const tab = (prescriptions: PrescriptionRow[] | null) => (
            <Doctor><Prescriptions card={{ ...cardOf(), prescriptions }} reload={async () => {}} readOnly={false} closeCard={() => {}} /></Doctor>
        );
        const { rerender } = render(tab(null));
        expect(within(document.getElementById('prescription-list')!).getByText('Načítám…')).toBeTruthy();
        expect(document.querySelector('.detail-place')!.childElementCount).toBe(0);
        rerender(tab([row(5, '09:30'), row(6, '10:15')]));
        await replied();
        expect(screen.getAllByRole('option').map((option) => option.getAttribute('aria-selected'))).toEqual(['true', 'false']);
        expect(document.querySelector('.detail-place')!.childElementCount).toBe(1);
    });
});
