import { fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { beforeAll, describe, expect, it } from 'vitest';
import { answer, replied } from '../../../test/program';
import { LoggedIn } from '../../../test/session';
import { Registry } from './registry';
import { VisitFields } from './visit_fields';

const procedure = (day: string, insuranceCode: string, count: number, totalPrice: number) => ({
    id: 1, patientId: 7, dateIso: day, dateCz: day.split('-').reverse().map(Number).join('.'), timeStr: '08:00', patientName: 'Nováková Jana',
    birthNumber: '8555011234', insuranceCode, procedureCode: '01021', procedureName: 'Komplexní vyšetření', count, pma: 0, points: 800,
    pointValue: 1, totalPrice, durationMinutes: 30, workplaceId: 1,
});

describe('the care of a period', () => {
    it('writes its dates dd.mm.yyyy, draws counts and crowns each on its own axis and names what its sums count', async () => {
        answer('get_registry_period_patients', () => ({
            dateFrom: '2026-12-01', dateTo: '2026-12-31', procedureCode: '', procedureName: '', patientIds: [7], scopes: [],
            dailyProcedures: [procedure('2026-12-01', '111', 2, 1600), procedure('2026-12-02', '111', 1, 800)],
            dailyZulp: [], dailyRcp: [], diagnosisOccurrences: [],
        }));
        render(<LoggedIn><Registry /></LoggedIn>);
        await replied();
        fireEvent.click(screen.getByRole('button', { name: 'Zobrazit' }));
        expect((await screen.findByRole('heading', { level: 2 })).textContent).toBe('01.12.2026 – 31.12.2026: 1 pacient');
        expect(screen.getByRole('img').getAttribute('aria-label')).toBe('Výkony a Kč po dnech (výkony na ose vlevo, Kč na ose vpravo)');
        const insurers = document.getElementById('registry-insurers')!;
        expect(within(insurers).getAllByRole('columnheader').map((head) => head.textContent)).toEqual(['Pojišťovna', 'Výkonů', 'Kč']);
        expect(within(insurers).getAllByRole('cell').map((cell) => cell.textContent)).toEqual(['111', '3', '2\u00a0400,00']);
    });
});

describe('the visits by their free fields', () => {
    beforeAll(() => {
        HTMLElement.prototype.getBoundingClientRect = () => ({ width: 800, height: 600, top: 0, left: 0, right: 800, bottom: 600, x: 0, y: 0, toJSON: () => ({}) });
    });

    it('writes the days of its visits and of its period dd.mm.yyyy', async () => {
        answer('get_system_parameters', () => []);
        answer('get_registry_visit_fields_report', () => ({
            dateFrom: '2026-12-01', dateTo: '2026-12-31', rows: [{ visitId: 3, patientId: 7, dateIso: '2026-12-01', dateCz: '1.12.2026',
                patientName: 'Nováková Jana', birthNumber: '8555011234', pole1: '01021', pole2: 'J06.9' }],
        }));
        render(<LoggedIn><VisitFields /></LoggedIn>);
        await replied();
        fireEvent.click(screen.getByRole('button', { name: 'Zobrazit' }));
        expect((await screen.findByText(/^1 návštěva, /)).textContent).toBe('1 návštěva, 01.12.2026 – 31.12.2026');
        expect(document.querySelector('#visit-fields-list .list-row')!.children[0]!.textContent).toBe('01.12.2026');
    });

    it('prints the visits as stored at the print: one that another station deleted meanwhile is not on the paper', async () => {
        const row = (visitId: number, patientName: string) => ({ visitId, patientId: visitId, dateIso: '2026-12-01', dateCz: '1.12.2026',
            patientName, birthNumber: '8555011234', pole1: '01021', pole2: 'J06.9' });
        let rows = [row(3, 'Nováková Jana'), row(4, 'Dvořák Petr')];
        const asked: unknown[] = [];
        answer('get_system_parameters', () => []);
        answer('get_registry_visit_fields_report', (args) => {
            asked.push(args);
            return { dateFrom: '2026-12-01', dateTo: '2026-12-31', rows };
        });
        const printed: string[] = [];
        answer('show_print_ui_dialog', () => {
            printed.push(document.querySelector('.print-view tbody')!.textContent!);
            return null;
        });
        render(<LoggedIn><VisitFields /></LoggedIn>);
        await replied();
        fireEvent.input(screen.getByLabelText('Pole 1 obsahuje'), { target: { value: '01021' } });
        fireEvent.click(screen.getByRole('button', { name: 'Zobrazit' }));
        await screen.findByText(/^2 návštěvy, /);
        fireEvent.click(screen.getByRole('button', { name: 'Náhled tisku…' }));
        rows = [row(3, 'Nováková Jana')];
        fireEvent.click(screen.getByRole('button', { name: 'Tisknout…' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Tisknout' }));
        await waitFor(() => expect(printed).toHaveLength(1));
        expect(printed[0]).toContain('Nováková Jana');
        expect(printed[0]).not.toContain('Dvořák Petr');
        // Read again as it was shown: the same period and filters.
        expect(asked).toHaveLength(2);
        expect(asked[1]).toEqual(asked[0]);
        await replied();
    });
});
