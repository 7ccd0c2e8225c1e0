import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { answer, sent } from '../../../test/program';
import { ImportOutcome } from './lab_import';
import { LabResultForm } from './laboratory';

const typeIn = (label: string, text: string) => fireEvent.input(screen.getByLabelText(label), { target: { value: text } });

describe('a manual laboratory result', () => {
    it('is refused with a date that the calendar lacks or without its text, and sent as the program takes it', async () => {
        answer('save_patient_lab_result', (args) => ({ id: 5, ...(args.input as object) }));
        const done = vi.fn(async () => {});
        render(<LabResultForm stored={{ category: 'OBECNE', date: '2026-12-01', time: '08:30' }} patientId={7} onDone={done} />);
        typeIn('Datum *', '31.2.2026');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit výsledek' }));
        expect(await screen.findByText('Datum 31.2.2026 v kalendáři neexistuje.')).toBeTruthy();
        expect(screen.getByText('Vyplňte pole „Výsledek“.')).toBeTruthy();
        expect(sent).toHaveLength(0);

        typeIn('Datum *', '1.3.2026');
        typeIn('Čas', '7:05');
        typeIn('Výsledek *', 'CRP 4 mg/l');
        fireEvent.change(screen.getByLabelText('Kategorie'), { target: { value: 'BIOCHEMIE' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit výsledek' }));
        await waitFor(() => expect(done).toHaveBeenCalled());
        expect(sent[0]).toEqual({ command: 'save_patient_lab_result', args: { input: {
            id: null, patientId: 7, category: 'BIOCHEMIE', date: '2026-03-01', time: '07:05', resultText: 'CRP 4 mg/l', senderName: '',
        } } });
    });
});

describe('the outcome of an import', () => {
    it('shows matched and unmatched results apart, and the files that failed', () => {
        render(<ImportOutcome result={{
            folderPath: '/lab', mode: '', filesScanned: 3, filesImported: 2, filesArchived: 0, filesSkippedDuplicate: 0, resultsImported: 2,
            unmatchedPatientsCount: 1, summaryMessage: 'Import dokončen.',
            importedItems: [
                { labResultId: 1, patientId: 7, patientName: 'Nováková Jana', birthNumber: '8555011234', date: '01.12.2026', dastaVersion: 'DS4', senderName: 'Lab', fileName: 'a.xml' },
                { labResultId: 2, patientId: null, patientName: 'Nespárovaný pacient (Dvořák Petr, 7001011234)', birthNumber: '7001011234', date: '02.12.2026', dastaVersion: 'DS3', senderName: 'Lab', fileName: 'b.ds' },
            ],
            errors: ['Soubor c.xml: neznámý formát'],
        }} />);
        expect(screen.getByText('Přiřazené pacientům (1)')).toBeTruthy();
        expect(document.getElementById('lab-unmatched')!.textContent).toContain('Nespárovaný pacient (Dvořák Petr, 7001011234)');
        expect(document.getElementById('lab-matched')!.textContent).not.toContain('Dvořák');
        expect(document.getElementById('lab-import-errors')!.textContent).toContain('Soubor c.xml: neznámý formát');
    });
});
