import { fireEvent, render, screen } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer, sent } from '../../../test/program';
import { Statistics } from './statistics';

const month = (dateFrom: string, dateTo: string) => ({
    dateFrom, dateTo, patientsByLastVisit: 1, activePatientsByLastVisit: 1, totalVisits: 10, totalProcedures: 20,
    totalZulp: 0, totalPrescriptions: 2, totalVaccinations: 0, totalSickLeaves: 0, activeSickLeaves: 0,
});

describe("the practice's statistics", () => {
    it('read every month before asking whether the database is connected, and then say when it is not', async () => {
        answer('get_clinic_period_stats', ({ dateFrom, dateTo }) => month(String(dateFrom), String(dateTo)));
        answer('get_system_status', () => ({ dbConnected: false }));
        render(<Statistics />);
        fireEvent.input(screen.getByLabelText(/^Od/), { target: { value: '1.1.2026' } });
        fireEvent.input(screen.getByLabelText(/^Do/), { target: { value: '31.3.2026' } });
        fireEvent.click(screen.getByRole('button', { name: 'Zobrazit' }));
        await screen.findByText('Databáze není připojena: nuly níže neznamenají, že nic nebylo.');
        expect(sent.map((call) => call.command)).toEqual([
            'get_clinic_period_stats', 'get_clinic_period_stats', 'get_clinic_period_stats', 'get_system_status',
        ]);
        expect(document.querySelectorAll('#statistics-months tbody tr')).toHaveLength(3);
    });
});
