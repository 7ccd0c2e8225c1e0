import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { SessionContext, type Session } from '../../session/session';
import { answer, replied, sent } from '../../../test/program';
import { CalendarForm } from './calendar_form';

const session = { userId: 3, username: 'sestra', workplaceId: 2, fullName: 'Eva Malá', role: 'Sestra', prava: '' } as unknown as Session;
const stored = {
    id: 41, legacyId: '', patientId: 7, patientName: 'Nováková Jana', patientBirthNumber: '855501/1234', patientPhone: '', patientInsuranceCode: '111',
    userId: 1, workplaceId: 1, dateStart: '2026-12-29', timeStart: '08:00', dateEnd: '', timeEnd: '', summary: 'Kontrola tlaku',
    description: 'nalačno', completed: false,
};

function renderForm(props: Partial<Parameters<typeof CalendarForm>[0]> = {}) {
    answer('get_patients', () => [{ id: 9, lastName: 'Dvořák', firstName: 'Petr', birthNumber: '700101/1237' }]);
    const saved = vi.fn();
    render(
        <SessionContext.Provider value={session}>
            <CalendarForm stored={{ dateStart: '2026-12-30' }} readOnly={false} onSaved={saved} onDeleted={vi.fn()} {...props} />
        </SessionContext.Provider>,
    );
    return saved;
}

describe('a diary entry', () => {
    it('takes the chosen patient\'s name as its title, and the user and workplace of the login', async () => {
        const saved = renderForm();
        answer('save_calendar_event', ({ input }) => ({ ...stored, ...(input as object), id: 42 }));
        fireEvent.input(screen.getByLabelText('Pacient'), { target: { value: 'dvorak' } });
        fireEvent.click(await screen.findByText(/Dvořák Petr/));
        expect((screen.getByLabelText('Předmět *') as HTMLInputElement).value).toBe('Dvořák Petr');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit událost' }));
        await waitFor(() => expect(saved).toHaveBeenCalled());
        expect(sent.find((call) => call.command === 'save_calendar_event')!.args.input).toEqual({
            id: null, patientId: 9, userId: 3, workplaceId: 2, dateStart: '2026-12-30', timeStart: '', dateEnd: '', timeEnd: '',
            summary: 'Dvořák Petr', description: '', completed: false,
        });
    });

    it('refuses an end before its start and a time that is none, keeping what was typed', async () => {
        renderForm({ stored });
        fireEvent.input(screen.getByLabelText('Do (datum)'), { target: { value: '28.12.2026' } });
        fireEvent.input(screen.getByLabelText('Od (čas)'), { target: { value: '25:99' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit událost' }));
        expect(screen.getByText('Konec nesmí být před začátkem.')).toBeTruthy();
        expect(screen.getByText(/Zadejte čas jako HH:MM/)).toBeTruthy();
        expect(sent.some((call) => call.command === 'save_calendar_event')).toBe(false);
        expect((screen.getByLabelText('Od (čas)') as HTMLInputElement).value).toBe('25:99');
        await replied('get_patients');
    });

    it('moves to another day keeping everything else it holds, its own user and workplace too', async () => {
        const saved = renderForm({ stored });
        answer('get_calendar_events', () => [stored]);
        answer('save_calendar_event', ({ input }) => ({ ...stored, ...(input as object) }));
        fireEvent.input(screen.getByLabelText('Od (datum) *'), { target: { value: '5.1.2027' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit událost' }));
        await waitFor(() => expect(saved).toHaveBeenCalled());
        expect(sent.find((call) => call.command === 'save_calendar_event')!.args.input).toEqual({
            id: 41, patientId: 7, userId: 1, workplaceId: 1, dateStart: '2027-01-05', timeStart: '08:00', dateEnd: '', timeEnd: '',
            summary: 'Kontrola tlaku', description: 'nalačno', completed: false,
        });
        await replied();
    });
});
