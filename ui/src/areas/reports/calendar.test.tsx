import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer, replied } from '../../../test/program';
import { LoggedIn } from '../../../test/session';
import { today } from '../../common/dates';
import { Calendar, shownInCell } from './calendar';
import { addDays, step, title, visibleDays } from './calendar_days';
import { refusedBesideList } from '../../../test/refused_list';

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
        await replied();
        await waitFor(() => expect(weeks).toBe(1));
        await replied('get_calendar_events');
        fireEvent.click(await screen.findByRole('button', { name: 'Další' }));
        fireEvent.click(await screen.findByLabelText('Splněno: Odběr krve'));
        await waitFor(() => expect(document.querySelector('[data-event="5"]')!.classList.contains('done')).toBe(true));
        release();
        await new Promise((done) => setTimeout(done, 100));
        expect(document.querySelector('[data-event="5"]')!.classList.contains('done')).toBe(true);
        await replied('get_calendar_events');
    });

    it('shows the patient\'s birth number, phone and insurer in a month\'s cell too, whole in its tooltip', async () => {
        answer('get_calendar_events', () => [{
            id: 6, legacyId: '', patientId: 3, patientName: 'Nováková Jana', patientBirthNumber: '8555011234', patientPhone: '777 123 456',
            patientInsuranceCode: '111', userId: 1, workplaceId: 1, dateStart: today(), timeStart: '10:00', dateEnd: '', timeEnd: '',
            summary: 'Kontrola tlaku', description: '', completed: false,
        }]);
        render(<LoggedIn><Calendar readOnly={false} openPatient={() => {}} /></LoggedIn>);
        await replied();
        fireEvent.click(await screen.findByRole('button', { name: 'Měsíc' }));
        // The month's own entries.
        await replied();
        const patient = await waitFor(() => {
            const shown = document.querySelector('.calendar-grid.month [data-event="6"] .event-patient');
            expect(shown).toBeTruthy();
            return shown!;
        });
        expect(patient.textContent).toBe('Nováková Jana 8555011234 · 777 123 456 · poj. 111');
        expect(patient.getAttribute('title')).toBe('Nováková Jana · 8555011234 · 777 123 456 · poj. 111');
    });

    it('draws every entry of a busy day, those beyond the first screen a frame later', async () => {
        const entries = Array.from({ length: 40 }, (_, at) => ({
            id: 100 + at, legacyId: '', patientId: null, patientName: '', patientBirthNumber: '', patientPhone: '', patientInsuranceCode: '',
            userId: 1, workplaceId: 1, dateStart: today(), timeStart: `${String(7 + Math.floor(at / 4)).padStart(2, '0')}:${String((at % 4) * 15).padStart(2, '0')}`,
            dateEnd: '', timeEnd: '', summary: `Objednání ${at + 1}`, description: '', completed: false,
        }));
        answer('get_calendar_events', () => entries);
        render(<LoggedIn><Calendar readOnly={false} openPatient={() => {}} /></LoggedIn>);
        await replied();
        await waitFor(() => expect(document.querySelectorAll(`[data-day="${today()}"] [data-event]`)).toHaveLength(40));
        expect([...document.querySelectorAll(`[data-day="${today()}"] [data-event]`)].map((shown) => Number(shown.getAttribute('data-event'))))
            .toEqual(entries.map((entry) => entry.id));
    });
});

describe('the diary\'s month', () => {
    it('asks once for the next month\'s days, puts an entry on every day it spans, and opens a full day from its cell', async () => {
        const entry = (id: number, dateStart: string, dateEnd = '') => ({
            id, legacyId: '', patientId: null, patientName: '', patientBirthNumber: '', patientPhone: '', patientInsuranceCode: '', userId: 1,
            workplaceId: 1, dateStart, timeStart: `${String(7 + (id % 10)).padStart(2, '0')}:00`, dateEnd, timeEnd: '', summary: `Událost ${id}`,
            description: '', completed: false,
        });
        const next = visibleDays('month', step('month', today(), 1));
        const busy = next.find((iso) => iso.slice(8) === '15')!;
        const entries = [entry(1, addDays(busy, -1), addDays(busy, 1)), ...Array.from({ length: 6 }, (_, at) => entry(10 + at, busy))];
        const asked: unknown[] = [];
        answer('get_calendar_events', (args) => (asked.push(args), entries));
        render(<LoggedIn><Calendar readOnly={false} openPatient={() => {}} /></LoggedIn>);
        await replied();
        fireEvent.click(await screen.findByRole('button', { name: 'Měsíc' }));
        await replied();
        asked.length = 0;
        fireEvent.click(screen.getByRole('button', { name: 'Další' }));
        await replied();
        await new Promise((done) => setTimeout(done, 20));
        expect(asked).toEqual([{ fromDate: addDays(next[0]!, -31), toDate: next[next.length - 1] }]);
        const shownOn = (iso: string) => [...document.querySelectorAll(`[data-day="${iso}"] [data-event]`)].map((shown) => Number(shown.getAttribute('data-event')));
        expect([addDays(busy, -1), busy, addDays(busy, 1)].map(shownOn)).toEqual([[1], [1, 10, 11, 12], [1]]);
        fireEvent.click(screen.getByRole('button', { name: 'další 3…' }));
        await replied();
        expect(document.querySelector('.calendar-grid.day')!.getAttribute('aria-label')).toBe(title('day', busy));
        expect(shownOn(busy)).toEqual([1, 10, 11, 12, 13, 14, 15]);
    });
});

describe('a month\'s cell', () => {
    it('shows the entries that fit above its button for the rest, or all of them when they fit, and its first four until measured', () => {
        // Five weeks in 504 px: cells of 100 px, 81 px of them below the date.
        const sizes = { grid: 504, date: 15, entry: 30, more: 15 };
        const cases: [typeof sizes | null, number, number, number][] = [
            [sizes, 5, 2, 2], [sizes, 5, 3, 2], [sizes, 5, 6, 2], [sizes, 5, 0, 0],
            // Six weeks: cells of 83 px.
            [sizes, 6, 2, 2], [sizes, 6, 3, 1],
            // A grid lower than its rows of 80 px scrolls: the cells keep 80 px.
            [{ ...sizes, grid: 200 }, 5, 3, 1],
            [null, 5, 6, 4], [{ ...sizes, entry: 0 }, 5, 2, 2],
        ];
        expect(cases.map(([measured, weeks, count]) => shownInCell(measured, weeks, count))).toEqual(cases.map(([, , , shown]) => shown));
    });
});

describe('the diary beside an entry\'s form', () => {
    it('shows the entry as stored once a save is refused over another workstation\'s change, and the form still compares with the entry it opened', async () => {
        const entry = {
            id: 5, legacyId: '', patientId: null, patientName: '', patientBirthNumber: '', patientPhone: '', patientInsuranceCode: '', userId: 1,
            workplaceId: 1, dateStart: today(), timeStart: '09:30', dateEnd: '', timeEnd: '', summary: 'Odběr krve', description: '', completed: false,
        };
        answer('get_patients', () => []);
        await refusedBesideList({
            list: 'get_calendar_events', reply: (stored) => [stored], row: entry, elsewhere: { summary: 'Odběr krve nalačno', timeStart: '10:00' },
            show: () => render(<LoggedIn><Calendar readOnly={false} openPatient={() => {}} /></LoggedIn>),
            open: async () => fireEvent.click(await screen.findByRole('button', { name: /Odběr krve/ })),
            field: () => screen.getByLabelText('Předmět *') as HTMLInputElement, typed: 'Odběr krve a moči', save: 'Uložit událost', command: 'save_calendar_event',
            refusal: 'Pole „Předmět“ mezitím změnila jiná stanice: nyní obsahuje „Odběr krve nalačno“.', saved: (args) => ({ ...entry, ...(args.input as object) }),
            listed: () => document.querySelector('.calendar-grid') as HTMLElement, shows: '10:00',
            untouched: (args) => (args.input as typeof entry).timeStart, untouchedNow: '10:00', keptByProgram: true,
        });
        await replied('save_calendar_event');
    });
});
