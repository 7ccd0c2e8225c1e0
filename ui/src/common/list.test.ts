import { describe, expect, it } from 'vitest';
import { columnsThatFit, compareCells, type Column } from './list';

const column = (key: string, width: string, givesWay?: number): Column<unknown> => ({ key, label: key, width, givesWay, value: () => '' });
const columns = [column('number', '60px'), column('note', 'minmax(100px, 1fr)', 2), column('name', 'minmax(120px, 2fr)'), column('paid', '80px', 1)];
const keys = (room: number | null) => columnsThatFit(columns, room).map((shown) => shown.key);

describe('the columns of a narrow list', () => {
    it('let those that give way go, the highest first, and keep the ones a row is read by', () => {
        // 60 + 100 + 120 + 80, three gaps of 8 and 32 for the padding and a scroll bar
        expect(keys(416)).toEqual(['number', 'note', 'name', 'paid']);
        expect(keys(415)).toEqual(['number', 'name', 'paid']);
        expect(keys(308)).toEqual(['number', 'name', 'paid']);
        expect(keys(307)).toEqual(['number', 'name']);
        expect(keys(100)).toEqual(['number', 'name']);
        // Not laid out: all of them.
        expect(keys(null)).toEqual(['number', 'note', 'name', 'paid']);
    });
});

describe('the order of a sorted column', () => {
    const sorted = (cells: (string | number)[]) => [...cells].sort(compareCells);

    it('puts dates and times by their value, across months and years, and texts and numbers by their words', () => {
        const cases: [string, (string | number)[], (string | number)[]][] = [
            ['days as typed', ['02.01.2026', '31.12.2025', '1.2.2025', '15.01.2026'], ['1.2.2025', '31.12.2025', '02.01.2026', '15.01.2026']],
            ['days with times', ['02.01.2026 10:00', '31.12.2025 23:59', '02.01.2026 9:30', '01.07.2026 22:30'],
                ['31.12.2025 23:59', '02.01.2026 9:30', '02.01.2026 10:00', '01.07.2026 22:30']],
            ['stored days and times', ['2026-01-02 10:00:00', '2025-12-31 23:59:59', '2026-01-02'], ['2025-12-31 23:59:59', '2026-01-02', '2026-01-02 10:00:00']],
            ['both forms in one column', ['02.01.2026 10:00', '2025-12-31 08:00:00'], ['2025-12-31 08:00:00', '02.01.2026 10:00']],
            ['a period by its first day', ['01.02.2026 – 10.02.2026', '20.12.2025 – 05.01.2026'], ['20.12.2025 – 05.01.2026', '01.02.2026 – 10.02.2026']],
            ['times of day', ['10:00', '9:05', '23:59', '7:30:15'], ['7:30:15', '9:05', '10:00', '23:59']],
            ['empty cells first', ['02.01.2026', '', '31.12.2025'], ['', '31.12.2025', '02.01.2026']],
            ['words and numbers as before', ['Žilka', 'Adámek', 'Čermák', 10, 9], [9, 10, 'Adámek', 'Čermák', 'Žilka']],
            ['codes with dots stay texts', ['J06.9', 'A01.1', '12.5'], ['12.5', 'A01.1', 'J06.9']],
        ];
        for (const [what, cells, order] of cases) expect(sorted(cells), what).toEqual(order);
    });
});
