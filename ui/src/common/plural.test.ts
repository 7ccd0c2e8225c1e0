import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';
import { counted, nouns, pluralForm } from './plural';

describe('a count with its noun', () => {
    it.each([
        [0, '0 dokladů'], [1, '1 doklad'], [2, '2 doklady'], [4, '4 doklady'], [5, '5 dokladů'], [12, '12 dokladů'], [22, '22 dokladů'],
        [-1, '-1 doklad'], [-3, '-3 doklady'],
    ])('%i reads "%s"', (count, text) => expect(counted(count, nouns.receipt)).toBe(text));

    it.each([
        [1, '1 rok', nouns.year], [3, '3 roky', nouns.year], [45, '45 let', nouns.year], [1, '1 den', nouns.day], [92, '92 dní', nouns.day],
        [1, '1 znak', nouns.character], [8, '8 číslic', nouns.digitOf], [1, '1 číslici', nouns.digitOf],
    ] as const)('%i with its noun reads "%s"', (count, text, forms) => expect(counted(count, forms)).toBe(text));

    it('writes a count grouped where asked, and gives a whole sentence that agrees', () => {
        expect(counted(12345, nouns.patient, '12 345')).toBe('12 345 pacientů');
        expect(pluralForm(2, ['Zbývá 1 den', 'Zbývají 2 dny', 'Zbývá 5 dní'])).toBe('Zbývají 2 dny');
    });
});

// Words that follow a value in a template without agreeing with it: verbs, prepositions, conjunctions, the next
// sentence's first word, units and abbreviations (which do not decline), and the language's own keywords. A noun or an
// adjective after a count must come from `counted` or `pluralForm`.
const unbound = new Set([
    'a', 'i', 'k', 's', 'v', 'z', 'ze', 'do', 'na', 'po', 'pro', 'se', 'u', 'bez', 'beze', 'jako', 'už', 'již',
    'je', 'má', 'musí', 'není', 'nelze', 'mezitím', 'obsahuje', 'vykazuje', 'neodpovídá', 'nesouhlasí', 'nesly', 'neexistuje', 'uhrazeno',
    'byl', 'byla', 'nebyla', 'uložen', 'uložena', 'uloženo', 'smazán', 'smazána', 'založen', 'změněno', 'přidán', 'předán',
    'zrušen', 'stornován', 'uvolněn', 'verzi', 'číselníky', 'výš', 'níž',
    'Přesto', 'Datum', 'Všechny', 'Pojišťovna', 'Uložit', 'Přihlaste', 'Ostatní', 'Výkony',
    'Kč', 'MB', 'kB', 'km', 's', 'dokl', 'b', 'ZP', 'IČP',
    'from', 'as', 'catch', 'else', 'finally', 'extends',
]);

const root = join(__dirname, '..');
const sources = (folder: string): string[] => readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (name === 'generated') return [];
    return statSync(path).isDirectory() ? sources(path) : /\.tsx?$/.test(name) && !/\.test\./.test(name) ? [path] : [];
});

/// The text with the arguments of every `counted(…)` and `pluralForm(…)` blanked, lines kept: the forms there agree.
function withoutAgreeingForms(text: string): string {
    let out = text;
    for (const call of text.matchAll(/\b(counted|pluralForm)\(/g)) {
        let depth = 0;
        let end = call.index + call[0].length - 1;
        for (; end < text.length; ++end) {
            if (text[end] === '(') ++depth;
            else if (text[end] === ')' && --depth === 0) break;
        }
        out = out.slice(0, call.index) + text.slice(call.index, end + 1).replace(/[^\n]/g, ' ') + out.slice(end + 1);
    }
    return out;
}

/// Each place where a template or a JSX text writes a value before a word that would have to agree with it.
function wordsAfterValues(file: string): string[] {
    const text = withoutAgreeingForms(readFileSync(file, 'utf8'));
    const found: string[] = [];
    const value = /(\$?)\{((?:[^{}]|\{[^{}]*\})*)\}[ \u00a0]+([a-zA-ZáčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ]+)(?![=\w])/g;
    for (const match of text.matchAll(value)) {
        const [whole, template, inside, word] = match as unknown as [string, string, string, string];
        // Outside a template, braces after these open code (an object, a block, a spread attribute), not JSX text.
        if (!template && (/[=\w(,:?]/.test(text[match.index - 1] ?? '') || inside.trim().startsWith('...'))) continue;
        // A value that is itself a count with its forms.
        if (!inside.trim()) continue;
        if (unbound.has(word)) continue;
        found.push(`${relative(root, file)}:${text.slice(0, match.index).split('\n').length}: ${whole}`);
    }
    return found;
}

describe('the page\'s counts', () => {
    it('write every noun after a count through the agreement of its forms', () => {
        const files = sources(root);
        expect(files.length).toBeGreaterThan(100);
        expect(files.flatMap(wordsAfterValues)).toEqual([]);
    });
});
