import { invoke, type Reply } from '../../common/bridge';

export type Validation = Reply<'validate_workplace_procedures'>;
export type CodeCheck = Validation['items'][number];

/// What the workplace's policy says of one code: nothing, or the reason it is marked.
export function problemOf(validation: Validation, check: CodeCheck): string | null {
    if (validation.policyMode === 'VYP') return null;
    if (!check.inCisVykony) return 'není v číselníku výkonů';
    if (validation.workplaceHasRules && !check.allowedOnWorkplace) return 'není mezi výkony pracoviště';
    return null;
}

/// Whether a save with these codes is refused ("POUZE_POVOLENE"), asked about ("VAROVAT") or let through; the text
/// names the codes concerned.
export function verdict(validation: Validation): { kind: 'ok' } | { kind: 'refuse' | 'ask'; text: string } {
    const marked = validation.items
        .map((check) => ({ check, problem: problemOf(validation, check) }))
        .filter((one) => one.problem);
    if (!marked.length) return { kind: 'ok' };
    const text = marked.map((one) => `${one.check.code} ${one.problem}`).join(', ');
    if (validation.policyMode === 'POUZE_POVOLENE') {
        // A code missing from the codebook is refused only where the workplace keeps its own list.
        const refused = marked.filter((one) => validation.workplaceHasRules || one.check.inCisVykony);
        if (refused.length) return { kind: 'refuse', text: `Pracoviště povoluje jen své výkony: ${text}.` };
    }
    return { kind: 'ask', text: `Výkony mimo pravidla pracoviště: ${text}. Uložit přesto?` };
}

export const validateCodes = (workplaceId: number, codes: string[]) => invoke('validate_workplace_procedures', { workplaceId, codes });
