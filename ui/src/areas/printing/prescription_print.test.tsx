import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { answer, replied, sent, refusal } from '../../../test/program';
import { LoggedIn } from '../../../test/session';
import { cardOf } from '../../../test/card';
import type { PrescriptionRow } from '../../common/prescription_kind';
import { PrescriptionPrint } from './prescription_print';

const row = { id: 5, docType: 'Recept', issueDate: '9.01.2026', issueTime: '09:30', idSukl: '', barcodeSukl: '', repeats: 0, validityDays: '14',
    blueStripe: false, insuranceCode: '111', epoukaz: null, items: [] } as unknown as PrescriptionRow;

describe("a prescription's print", () => {
    it.each([
        [() => null, ''],
        [() => { throw refusal('Recept mezitím smazala jiná stanice; nic se nevytisklo.', 'deletedElsewhere'); }, 'Recept mezitím smazala jiná stanice; nic se nevytisklo. Seznam receptů je načten znovu.'],
    ])('names the prescription it prints, and says so where another station deleted it (%#)', async (reply, refusal) => {
        answer('get_clinic_facilities', () => []);
        answer('get_system_printers', () => ({ defaultPrinter: 'PDF', printers: ['PDF'] }));
        answer('print_prescription_direct', reply);
        const done = vi.fn();
        render(<LoggedIn><PrescriptionPrint row={row} card={cardOf()} onDone={done} /></LoggedIn>);
        await replied();
        fireEvent.click(screen.getByRole('button', { name: 'Tisknout' }));
        await waitFor(() => expect(sent.some((call) => call.command === 'print_prescription_direct')).toBe(true));
        expect(sent.find((call) => call.command === 'print_prescription_direct')?.args.prescriptionId).toBe(5);
        if (refusal) expect((await screen.findByRole('alert')).textContent).toBe(refusal);
        else await waitFor(() => expect(done).toHaveBeenCalled());
        expect(done).toHaveBeenCalledTimes(refusal ? 0 : 1);
    });
});
