import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { answer, replied, sent } from '../../../test/program';
import { refusedBesideList } from '../../../test/refused_list';
import { LoggedIn } from '../../../test/session';
import { PatientCard } from '../clinical_card/patient_card';
import { cardOf, Doctor } from '../../../test/card';
import { ImportOutcome } from './lab_import';
import { LabResultForm, Laboratory } from './laboratory';

beforeAll(() => {
    // The list draws the rows that fit its box.
    HTMLElement.prototype.getBoundingClientRect = () => ({ width: 800, height: 600, top: 0, left: 0, right: 800, bottom: 600, x: 0, y: 0, toJSON: () => ({}) });
});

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

describe('a manual laboratory result refused over another workstation\'s change', () => {
    it('shows the stored result in its own row of the list', async () => {
        const mine = { id: 5, category: 'OBECNE', date: '02.12.2026', time: '08:00', resultText: 'CRP 4 mg/l', dastaVersion: 'RUCNI',
            senderName: 'Ruční zápis', fileName: '', valuesJson: '' };
        // Another manual result at the same moment: the stored text goes to the row of its own id.
        const other = { ...mine, id: 4, resultText: 'Glykémie 5,1' };
        const row = (id: number) => document.querySelector(`#lab-results [data-key="${id}"]`) as HTMLElement;
        await refusedBesideList({
            list: 'get_patient_clinical_card', reply: (stored) => cardOf({ labResults: [other, stored] as never }),
            row: mine, elsewhere: { resultText: 'CRP 12 mg/l', senderName: 'OKB Brno' },
            show: () => render(<LoggedIn><PatientCard patientId={7} tab="laboratory" onClose={() => {}} /></LoggedIn>),
            open: async () => {
                fireEvent.dblClick(await screen.findByText('CRP 4 mg/l'));
                await screen.findByRole('button', { name: 'Uložit výsledek' });
            },
            field: () => screen.getByLabelText(/^Výsledek/) as HTMLInputElement, typed: 'CRP 6 mg/l', save: 'Uložit výsledek',
            command: 'save_patient_lab_result',
            refusal: 'Pole „Výsledek“ mezitím změnila jiná stanice: nyní obsahuje „CRP 12 mg/l“. Nic nebylo uloženo.',
            saved: () => ({}), listed: () => row(5), shows: 'CRP 12 mg/l',
            untouched: (args) => (args.input as { senderName: string }).senderName, untouchedNow: 'OKB Brno', keptByProgram: true,
        });
        expect(row(4).textContent).toContain('Glykémie 5,1');
        expect(row(5).textContent).toContain('OKB Brno');
        await replied('save_patient_lab_result', 'get_patient_clinical_card');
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

// As the import stores a result: its values with their flags and scale pictures, and the same in its text.
const imported = {
    id: 4, category: 'BIOCHEMIE', date: '01.12.2026', time: '07:40', dastaVersion: 'DS4', senderName: 'Laboratoř Brno', fileName: 'a.xml',
    resultText: 'Glukóza: 5,2 mmol/l (3,9 – 5,6) [-*-]\nCholesterol: 7,9 mmol/l (2,9 – 5,0) [---]*\nDraslík: 3,1 mmol/l (3,8 – 5,0) *[---]',
    valuesJson: JSON.stringify([
        { code: 'GLU', name: 'Glukóza', value: '5,2', unit: 'mmol/l', scaleBar: '[-*-]', refMin: '3,9', refMax: '5,6', flag: 0, note: '' },
        { code: 'CHOL', name: 'Cholesterol', value: '7,9', unit: 'mmol/l', scaleBar: '[---]*', refMin: '2,9', refMax: '5,0', flag: 1, note: '' },
        { code: 'K', name: 'Draslík', value: '3,1', unit: 'mmol/l', scaleBar: '*[---]', refMin: '3,8', refMax: '5,0', flag: -1, note: '' },
    ]),
};
const inRange = { ...imported, id: 5, date: '02.11.2026', resultText: 'Glukóza: 5,0 mmol/l (3,9 – 5,6) [-*-]',
    valuesJson: JSON.stringify([{ code: 'GLU', name: 'Glukóza', value: '5,0', unit: 'mmol/l', scaleBar: '[-*-]', refMin: '3,9', refMax: '5,6', flag: 0, note: '' }]) };
// A result typed in by hand carries no values, only the marks in its text.
const typed = { ...imported, id: 6, date: '03.10.2026', dastaVersion: 'RUCNI', valuesJson: '', resultText: 'CRP: 48 mg/l (0 – 5) [---]*' };

describe("the patient's laboratory results", () => {
    it('mark in the list each result that holds a value out of range, and show the scale in words in the detail', async () => {
        render(<Doctor><Laboratory card={cardOf({ labResults: [imported, inRange, typed] as never })} reload={async () => {}} readOnly={false} closeCard={() => {}} /></Doctor>);
        const rowOf = (date: string) => [...document.querySelectorAll('#lab-results [role=option]')].find((row) => row.textContent!.includes(date))!;
        expect(rowOf('1.12.2026').textContent).toContain('▲ Cholesterol, ▼ Draslík');
        expect(rowOf('3.10.2026').textContent).toContain('▲ CRP');
        expect(rowOf('2.11.2026').textContent).not.toMatch(/[▲▼]/);
        expect(document.getElementById('lab-results')!.textContent).not.toMatch(/\[-\*-\]|\[---\]/);

        fireEvent.click(rowOf('1.12.2026'));
        const detail = await screen.findByLabelText('Vybraný výsledek');
        expect(detail.textContent).not.toMatch(/\[-\*-\]|\[---\]/);
        expect(detail.querySelector('.lab-text')!.textContent).toBe(
            'Glukóza: 5,2 mmol/l (3,9 – 5,6) v rozmezí\nCholesterol: 7,9 mmol/l (2,9 – 5,0) ▲ nad rozmezím\nDraslík: 3,1 mmol/l (3,8 – 5,0) ▼ pod rozmezím');
        const cells = [...detail.querySelectorAll('.lab-values tbody tr')].map((row) => [...row.children].map((cell) => cell.textContent));
        expect(cells.map((row) => [row[1], row[4], row[5]])).toEqual([
            ['Glukóza', '3,9 – 5,6', 'v rozmezí'], ['Cholesterol', '2,9 – 5,0', '▲ vysoká'], ['Draslík', '3,8 – 5,0', '▼ nízká']]);
    });
});
