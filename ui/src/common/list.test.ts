import { describe, expect, it } from 'vitest';
import { columnsThatFit, type Column } from './list';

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
