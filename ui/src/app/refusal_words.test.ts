import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const root = join(__dirname, '..');

function sourcesBelow(folder: string): string[] {
    return readdirSync(folder).flatMap((name) => {
        const path = join(folder, name);
        if (statSync(path).isDirectory()) return name === 'generated' ? [] : sourcesBelow(path);
        return /\.tsx?$/.test(name) && !/\.(test|cases)\.tsx?$/.test(name) ? [path] : [];
    });
}

// A text looked for in another holds the program's words where it holds a word: three letters in a row; codes as the
// program says them („EMPTY_BATCH_SKIPPED“) are words too. A pattern or a text compared whole, where it holds a phrase
// or a Czech word, once a pattern's escapes, classes and group marks are gone: a single plain word there is mostly a
// value's own (a stored note's „jednodenní“, a notification's „SMS“).
const wordIn = (text: string) => /[A-Za-zÀ-ž]{3,}/.test(text);
const phraseIn = (text: string) => /[A-Za-zÀ-ž]{2,}[ '’]+[A-Za-zÀ-ž0-9]/.test(text) || /[À-ž]/.test(text);
const patternPhrase = (pattern: string) =>
    phraseIn(pattern.replace(/\\./g, '').replace(/\[(?:\\.|[^\]])*\]/g, '').replace(/\(\?[:=!<]*/g, '('));

// What a screen holds of a refusal: the failure itself, its text, or a text, summary or error kept from it.
const refusalLike = /\b(text|error|errors|failure|failed|refusal|refused|message|said|detail|summary)\b|\berror\w*|\w+Error\b|\brefusal\w*/i;
// A refusal's kind is its data: a name of a kind compared with it is no word of its sentence.
const ofKind = (node: ts.Node) => /\bkind\b|Kind\(/.test(node.getText());

// The ways a text is matched: its own methods with a word, or a pattern with words tried on it.
const textMethods = new Set(['includes', 'startsWith', 'endsWith', 'indexOf', 'lastIndexOf', 'match', 'matchAll', 'search', 'split', 'replace']);
const patternMethods = new Set(['test', 'exec']);

/// Each place in a source where a refusal's words decide: a word matched against what a screen holds of a refusal.
function wordMatches(file: string): string[] {
    const text = readFileSync(file, 'utf8');
    const source = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, true, file.endsWith('x') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
    // The patterns with words that a name stands for, however far from where they are tried.
    const wordyPatterns = new Set<string>();
    const found: string[] = [];
    const hasWords = (node: ts.Node, whole = false): boolean => {
        if (ts.isRegularExpressionLiteral(node)) return patternPhrase(node.text.slice(1, node.text.lastIndexOf('/')));
        if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) return whole ? phraseIn(node.text) : wordIn(node.text);
        if (ts.isIdentifier(node)) return wordyPatterns.has(node.text);
        return false;
    };
    const at = (node: ts.Node) => `${relative(root, file)}: ${node.getText().slice(0, 120)}`;
    const collect = (node: ts.Node) => {
        if (ts.isVariableDeclaration(node) && ts.isIdentifier(node.name) && node.initializer) {
            let wordy = false;
            const look = (inner: ts.Node) => {
                if (ts.isRegularExpressionLiteral(inner) && hasWords(inner)) wordy = true;
                ts.forEachChild(inner, look);
            };
            look(node.initializer);
            if (wordy) wordyPatterns.add(node.name.text);
        }
        // A table of such patterns walked by a callback: the names that the callback binds stand for its patterns.
        if (ts.isCallExpression(node) && ts.isPropertyAccessExpression(node.expression) && ts.isIdentifier(node.expression.expression)
            && wordyPatterns.has(node.expression.expression.text)) {
            for (const argument of node.arguments) {
                if (!ts.isArrowFunction(argument) && !ts.isFunctionExpression(argument)) continue;
                const bind = (name: ts.BindingName) => {
                    if (ts.isIdentifier(name)) wordyPatterns.add(name.text);
                    else for (const element of name.elements) if (!ts.isOmittedExpression(element)) bind(element.name);
                };
                for (const parameter of argument.parameters) bind(parameter.name);
            }
        }
        ts.forEachChild(node, collect);
    };
    collect(source);
    const visit = (node: ts.Node) => {
        if (ts.isCallExpression(node) && ts.isPropertyAccessExpression(node.expression)) {
            const method = node.expression.name.text;
            const subject = node.expression.expression;
            const first = node.arguments[0];
            if (textMethods.has(method) && first && hasWords(first) && refusalLike.test(subject.getText())) found.push(at(node));
            if (patternMethods.has(method) && hasWords(subject) && first && refusalLike.test(first.getText())) found.push(at(node));
        }
        // A pattern handed to a helper beside what a screen holds of a refusal.
        if (ts.isCallExpression(node) && node.arguments.some((one) => ts.isRegularExpressionLiteral(one) && hasWords(one))
            && node.arguments.some((one) => refusalLike.test(one.getText()))) found.push(at(node));
        if (ts.isBinaryExpression(node) && [ts.SyntaxKind.EqualsEqualsEqualsToken, ts.SyntaxKind.ExclamationEqualsEqualsToken].includes(node.operatorToken.kind)) {
            const [one, other] = [node.left, node.right];
            if (!ofKind(one) && !ofKind(other) && !ts.isTypeOfExpression(one) && !ts.isTypeOfExpression(other)
                && ((hasWords(one, true) && refusalLike.test(other.getText())) || (hasWords(other, true) && refusalLike.test(one.getText())))) found.push(at(node));
        }
        ts.forEachChild(node, visit);
    };
    visit(source);
    return found;
}

// The words still read, each for what it reads: none. A new one fails the test, which names where it is.
const stillRead: string[] = [];

describe("the page's refusals", () => {
    // A refusal's sentence is for the person to read: rewording it must never drop a field's mark, a list's reload or
    // the handling of a record gone. What a screen does about a refusal it takes from the refusal's kind and fields.
    it('are told apart by their kind and fields, never by their words', () => {
        expect(sourcesBelow(root).flatMap(wordMatches)).toEqual(stillRead);
    });

    it.each([
        ['a word looked for in an error', "if (save.error.startsWith('Časový limit')) retry();", 1],
        ['a pattern tried on a refusal', "const off = (refusal: string) => /v režimu 'Vypnuto'/.test(refusal);", 1],
        ['a pattern named apart', "const lost = /server has gone away/i;\nexport const isLost = (text: string) => lost.test(errorText(text));", 1],
        ['a sentence compared whole', "if (errorText(failure) === 'Doklad nebyl v databázi nalezen.') throw failure;", 1],
        ['a code kept in the text', "const empty = (error: string) => error.includes('EMPTY_BATCH_SKIPPED');", 1],
        ['a table of patterns', "const causes: [RegExp, string][] = [[/no such file/i, 'Složka chybí.']];\nexport const cause = (text: string) => causes.find(([words]) => words.test(text));", 1],
        ['a kind', "if (refusalKind(failure) === 'deletedElsewhere') leave();", 0],
        ['a typed value checked', "const zip = (text: string) => (/^\\d{5}$/.test(text) ? null : 'PSČ má pět číslic.');", 0],
        ['a stored value compared', "const sms = (text: string) => text === 'SMS' || typeof text === 'string';", 0],
    ])('are found by the scan where a screen would match words: %s', (_, code, count) => {
        const folder = mkdtempSync(join(tmpdir(), 'talvoran-scan-'));
        const file = join(folder, 'probe.ts');
        writeFileSync(file, code);
        try {
            expect(wordMatches(file)).toHaveLength(count);
        } finally {
            rmSync(folder, { recursive: true });
        }
    });
});
