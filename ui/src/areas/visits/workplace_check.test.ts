import { describe, expect, it } from 'vitest';
import { verdict, type Validation } from './workplace_check';

const check = (code: string, inCisVykony: boolean, allowedOnWorkplace: boolean) =>
    ({ code, inCisVykony, allowedOnWorkplace, officialName: '', points: 0, specialty: '' });
const validation = (policyMode: string, workplaceHasRules: boolean, items: ReturnType<typeof check>[]): Validation =>
    ({ policyMode, workplaceHasRules, allowedCount: workplaceHasRules ? 1 : 0, items });

describe("a workplace's procedure policy", () => {
    it.each([
        ['VYP', true, [check('09543', false, false)], 'ok'],
        ['VAROVAT', false, [check('09543', true, false)], 'ok'],
        ['VAROVAT', true, [check('09543', true, false)], 'ask'],
        ['VAROVAT', false, [check('99999', false, false)], 'ask'],
        ['POUZE_POVOLENE', true, [check('09543', true, true)], 'ok'],
        ['POUZE_POVOLENE', true, [check('09543', true, false)], 'refuse'],
        ['POUZE_POVOLENE', true, [check('99999', false, false)], 'refuse'],
        // A code missing from the codebook is refused only where the workplace keeps its own list.
        ['POUZE_POVOLENE', false, [check('99999', false, false)], 'ask'],
    ] as const)('%s with rules %s gives %s → %s', (mode, rules, items, kind) =>
        expect(verdict(validation(mode, rules, [...items])).kind).toBe(kind));

    it('names the codes concerned', () => {
        const outcome = verdict(validation('POUZE_POVOLENE', true, [check('09543', true, true), check('01021', true, false)]));
        expect(outcome).toEqual({ kind: 'refuse', text: 'Pracoviště povoluje jen své výkony: 01021 není mezi výkony pracoviště.' });
    });
});
