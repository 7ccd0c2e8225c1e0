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
});
