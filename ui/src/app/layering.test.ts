import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';

const root = join(__dirname, '..');

function filesBelow(folder: string): string[] {
    return readdirSync(folder).flatMap((name) => {
        const path = join(folder, name);
        return statSync(path).isDirectory() ? filesBelow(path) : /\.tsx?$/.test(name) ? [path] : [];
    });
}

// The page's folders stand on each other in one order: app composes the areas, which stand on session and common.
const above: Record<string, string[]> = { areas: ['app'], session: ['app', 'areas'], common: ['app', 'areas', 'session'] };

describe('the page\'s layers', () => {
    it.each(Object.entries(above))('nothing in %s imports from a folder above it', (folder, higher) => {
        const wrong = filesBelow(join(root, folder)).flatMap((file) =>
            [...readFileSync(file, 'utf8').matchAll(/from '([^']+)'/g)]
                .map((match) => match[1]!)
                .filter((target) => target.startsWith('.'))
                .filter((target) => higher.some((name) => relative(root, join(file, '..', target)).split('/')[0] === name))
                .map((target) => `${relative(root, file)} → ${target}`));
        expect(wrong).toEqual([]);
    });

    // What two areas share belongs below both: an area that reaches another, directly or around, is never reached back.
    it('no area reaches back to itself through the areas it imports', () => {
        const reaches = new Map<string, Set<string>>();
        for (const file of filesBelow(join(root, 'areas')).filter((path) => !/\.test\.tsx?$/.test(path))) {
            const area = relative(join(root, 'areas'), file).split('/')[0]!;
            for (const match of readFileSync(file, 'utf8').matchAll(/from '([^']+)'/g)) {
                const [folder, other] = relative(root, join(file, '..', match[1]!)).split('/');
                if (folder === 'areas' && other && other !== area) reaches.set(area, new Set([...(reaches.get(area) ?? []), other]));
            }
        }
        const around = (from: string, seen = new Set<string>()): Set<string> => {
            for (const next of reaches.get(from) ?? []) if (!seen.has(next)) around(next, seen.add(next));
            return seen;
        };
        expect([...reaches.keys()].filter((area) => around(area).has(area))).toEqual([]);
    });
});
