import { describe, expect, it } from 'vitest';
import { counted, nouns } from './plural';

describe('a count with its noun', () => {
    it.each([
        [0, '0 dokladů'], [1, '1 doklad'], [2, '2 doklady'], [4, '4 doklady'], [5, '5 dokladů'], [12, '12 dokladů'], [22, '22 dokladů'],
    ])('%i reads "%s"', (count, text) => expect(counted(count, nouns.receipt)).toBe(text));
});
