import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const sources = resolve('src');
const parse = (file: string) => ts.createSourceFile(file, readFileSync(file, 'utf8'), ts.ScriptTarget.Latest, true,
    file.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);

/// The page's own sources, without the tests and the written types.
function pageFiles(folder = sources): string[] {
    return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
        const path = join(folder, entry.name);
        if (entry.isDirectory()) return entry.name === 'generated' ? [] : pageFiles(path);
        return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
    });
}

/// Every field table entry that a person types into, with the file and line it stands on: an object of a key, a label
/// and nothing but what a field has. A copy of another entry (`{ ...field, hint }`) keeps that entry's column.
function typedFields() {
    const form = parse(join(sources, 'common/form.tsx'));
    const field = form.statements.find((each): each is ts.InterfaceDeclaration => ts.isInterfaceDeclaration(each) && each.name.text === 'Field')!;
    const fieldKeys = new Set(field.members.map((member) => member.name!.getText(form)));
    const found: { where: string; column: string | undefined }[] = [];
    for (const name of pageFiles()) {
        const file = parse(name);
        const visit = (node: ts.Node) => {
            if (ts.isObjectLiteralExpression(node) && !node.properties.some(ts.isSpreadAssignment)) {
                const keys = node.properties.map((property) => property.name?.getText(file) ?? '');
                const value = (key: string) => {
                    const property = node.properties[keys.indexOf(key)];
                    return property && ts.isPropertyAssignment(property) ? property.initializer.getText(file) : property?.getText(file);
                };
                const kind = value('kind')?.replace(/'/g, '') ?? 'text';
                const typed = !['select', 'check', 'date', 'time'].includes(kind) && value('readOnly') !== 'true';
                if (keys.includes('key') && keys.includes('label') && keys.every((key) => fieldKeys.has(key)) && typed) {
                    const line = file.getLineAndCharacterOfPosition(node.getStart(file)).line + 1;
                    found.push({ where: `${name.slice(sources.length + 1)}:${line}`, column: value('column') });
                }
            }
            ts.forEachChild(node, visit);
        };
        visit(file);
    }
    return found;
}

describe('the forms of the page', () => {
    it('name for every typed field the column it is saved into, or say that none keeps it', () => {
        const fields = typedFields();
        expect(fields.length).toBeGreaterThan(300);
        expect(fields.filter((field) => field.column === undefined).map((field) => field.where)).toEqual([]);
    });
});
