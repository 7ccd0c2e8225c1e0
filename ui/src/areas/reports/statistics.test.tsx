import { fireEvent, render, screen } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer, replied, sent } from '../../../test/program';
import { Statistics } from './statistics';

const month = (dateFrom: string, dateTo: string) => ({
    dateFrom, dateTo, patientsByLastVisit: 1, activePatientsByLastVisit: 1, totalVisits: 10, totalProcedures: 20,
    totalZulp: 0, totalPrescriptions: 2, totalVaccinations: 0, totalSickLeaves: 0, activeSickLeaves: 0,
});

const empty = (dateFrom: string, dateTo: string) => ({
    ...month(dateFrom, dateTo), patientsByLastVisit: 0, activePatientsByLastVisit: 0, totalVisits: 0, totalProcedures: 0,
    totalPrescriptions: 0,
});

const warning = 'Databáze není připojena: nuly níže neznamenají, že nic nebylo.';

const showQuarter = () => {
    render(<Statistics />);
    fireEvent.input(screen.getByLabelText(/^Od/), { target: { value: '1.1.2026' } });
    fireEvent.input(screen.getByLabelText(/^Do/), { target: { value: '31.3.2026' } });
    fireEvent.click(screen.getByRole('button', { name: 'Zobrazit' }));
};

describe("the practice's statistics", () => {
    it('read every month before asking whether the database is connected, and then say when it is not', async () => {
        answer('get_clinic_period_stats', ({ dateFrom, dateTo }) => empty(String(dateFrom), String(dateTo)));
        answer('get_system_status', () => ({ dbConnected: false }));
        showQuarter();
        await screen.findByText(warning);
        expect(sent.map((call) => call.command)).toEqual([
            'get_clinic_period_stats', 'get_clinic_period_stats', 'get_clinic_period_stats', 'get_system_status',
        ]);
        expect(document.querySelectorAll('#statistics-months tbody tr')).toHaveLength(3);
    });

    it.each([
        ['figures above zero, which only a connected database gives', month, []],
        ['only zeros, from a database that is connected', empty, ['get_system_status']],
    ])('ask nothing more of the database than the months need: %s', async (_, made, after) => {
        answer('get_clinic_period_stats', ({ dateFrom, dateTo }) => made(String(dateFrom), String(dateTo)));
        answer('get_system_status', () => ({ dbConnected: true }));
        showQuarter();
        await screen.findByText('Po měsících');
        await new Promise((settled) => setTimeout(settled, 20));
        expect(sent.map((call) => call.command).slice(3)).toEqual(after);
        expect(screen.queryByText(warning)).toBeNull();
        await replied('get_system_status');
    });
});
