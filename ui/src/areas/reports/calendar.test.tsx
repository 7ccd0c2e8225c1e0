import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer } from '../../../test/program';
import { LoggedIn } from '../../../test/session';
import { today } from '../../common/dates';
import { Calendar } from './calendar';
import { addDays } from './calendar_days';

describe('the diary', () => {
    it('keeps an entry marked done when a list asked for before the mark answers after it', async () => {
        const entry = {
            id: 5, legacyId: '', patientId: null, patientName: '', patientBirthNumber: '', patientPhone: '', patientInsuranceCode: '', userId: 1,
            workplaceId: 1, dateStart: addDays(today(), 7), timeStart: '09:30', dateEnd: '', timeEnd: '', summary: 'Odběr krve', description: '', completed: false,
        };
        let stored = entry;
        let release = () => {};
        let weeks = 0;
        // The first week's list holds next week's entry already; the next week's list, read before the mark, answers
        // only after it.
        answer('get_calendar_events', (args) => {
            if (args.fromDate === null) return [stored];
            if (++weeks !== 2) return [stored];
            const before = [stored];
            return new Promise((done) => (release = () => done(before)));
        });
        answer('save_calendar_event', (args) => (stored = { ...entry, ...(args.input as object) }));
        render(<LoggedIn><Calendar readOnly={false} openPatient={() => {}} /></LoggedIn>);
        await waitFor(() => expect(weeks).toBe(1));
        fireEvent.click(await screen.findByRole('button', { name: 'Další' }));
        fireEvent.click(await screen.findByLabelText('Splněno: Odběr krve'));
        await waitFor(() => expect(document.querySelector('[data-event="5"]')!.classList.contains('done')).toBe(true));
        release();
        await new Promise((done) => setTimeout(done, 100));
        expect(document.querySelector('[data-event="5"]')!.classList.contains('done')).toBe(true);
    });
});
