import { resolve } from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

/// Every field table entry of the page's sources that a person types into, with the file and line it stands on.
function typedFields() {
    const config = ts.getParsedCommandLineOfConfigFile(resolve('tsconfig.json'), {}, { ...ts.sys, onUnRecoverableConfigFileDiagnostic: () => {} })!;
    const program = ts.createProgram(config.fileNames.filter((name) => name.includes('/src/') && !/\.test\.tsx?$/.test(name)), config.options);
    const checker = program.getTypeChecker();
    const found: { where: string; column: string | undefined }[] = [];
    for (const file of program.getSourceFiles()) {
        if (file.isDeclarationFile || !file.fileName.includes('/src/')) continue;
        const visit = (node: ts.Node) => {
            const type = ts.isObjectLiteralExpression(node) ? checker.getContextualType(node) : undefined;
            // A copy of another entry (`{ ...field, hint }`) keeps that entry's column.
            const literal = node as ts.ObjectLiteralExpression;
            if (type && (type.aliasSymbol ?? type.getSymbol())?.getName() === 'Field' && !literal.properties.some(ts.isSpreadAssignment)) {
                const property = (name: string) => literal.properties.find((each) => each.name?.getText(file) === name);
                const value = (name: string) => { const found = property(name); return found && ts.isPropertyAssignment(found) ? found.initializer : found; };
                const kind = value('kind')?.getText(file).replace(/'/g, '') ?? 'text';
                const column = value('column');
                const typed = !['select', 'check', 'date', 'time'].includes(kind) && value('readOnly')?.getText(file) !== 'true';
                const line = file.getLineAndCharacterOfPosition(node.getStart(file)).line + 1;
                if (typed) found.push({ where: `${file.fileName.replace(/.*\/src\//, 'src/')}:${line}`, column: column?.getText(file) });
            }
            ts.forEachChild(node, visit);
        };
        visit(file);
    }
    return found;
}

describe('the forms of the page', () => {
    const fields = typedFields();

    it('name for every typed field the column it is saved into, or say that none keeps it', () => {
        expect(fields.length).toBeGreaterThan(300);
        expect(fields.filter((field) => field.column === undefined).map((field) => field.where)).toEqual([]);
    });
});
