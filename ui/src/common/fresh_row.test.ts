import { describe, expect, it } from 'vitest';
import { rebase } from './fresh_row';

describe('a save over a row changed elsewhere', () => {
    const opened = { id: 4, note: 'ráno', log: 'založeno', items: [{ code: 'A' }], sent: false };

    it.each([
        ['keeps what another workstation wrote where the person changed nothing', { ...opened },
            { ...opened, log: 'založeno\nodesláno', sent: true }, { log: 'založeno\nodesláno', sent: true, note: 'ráno' }],
        ['sends what the person typed over the other change of the same value', { ...opened, note: 'večer' },
            { ...opened, note: 'v poledne' }, { note: 'večer' }],
        ['compares lists by their content', { ...opened, items: [{ code: 'A' }] },
            { ...opened, items: [{ code: 'B' }] }, { items: [{ code: 'B' }] }],
        ['keeps a value that only the stored row has', { ...opened },
            { ...opened, insurer: '111' }, { insurer: '111' }],
    ])('%s', (_, edited, now, expected) => {
        expect(rebase(opened, edited, now)).toMatchObject(expected);
    });

    it('sends the form as it is when the row is new or gone', () => {
        const edited = { ...opened, note: 'večer' };
        expect(rebase(opened, edited, null)).toEqual(edited);
    });

    it('sends a key that the stored row lacks, such as one that only the save takes', () => {
        const withActor = { ...opened, actorUsername: '' };
        expect(rebase(withActor, { ...opened, actorUsername: 'lekar' }, { ...opened })).toMatchObject({ actorUsername: 'lekar' });
    });
});
