// Every sign that the page's texts use is drawn by a font of the machine, not as an empty box: "Správa ▾", the dashes
// and quotes of its sentences, the marks of its lists. The signs are read from the page's sources, so that a new one
// is checked as it comes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, it, startProgram, useDesktop } from './harness.mjs';

/// The signs beyond plain ASCII in the page's own files, its tests left out.
function signsOfThePage() {
    const signs = new Set();
    const read = (folder) => {
        for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
            const file = path.join(folder, entry.name);
            if (entry.isDirectory()) read(file);
            else if (/\.(tsx?|css|html)$/.test(entry.name) && !/\.test\.|\.cases\./.test(entry.name)) {
                for (const sign of fs.readFileSync(file, 'utf8')) if (sign.codePointAt(0) > 0x7e) signs.add(sign);
            }
        }
    };
    read('src');
    for (const sign of fs.readFileSync('index.html', 'utf8')) if (sign.codePointAt(0) > 0x7e) signs.add(sign);
    // Blanks and marks of layout draw nothing, whatever the font.
    return [...signs].filter((sign) => !/[\p{White_Space}\p{Cf}\p{Mn}]/u.test(sign)).sort();
}

/// In the page: the signs that each font family draws only as its empty box, the one it draws for a sign no font has.
function undrawn(signs, families) {
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 48;
    const g = canvas.getContext('2d', { willReadFrequently: true });
    g.textBaseline = 'top';
    const drawn = (text) => {
        g.clearRect(0, 0, 48, 48);
        g.fillText(text, 4, 4);
        return Array.from(g.getImageData(0, 0, 48, 48).data).join();
    };
    const found = {};
    for (const family of families) {
        g.font = `32px ${family}`;
        const box = drawn('\u{10FFFD}');
        found[family] = signs.filter((sign) => drawn(sign) === box);
    }
    return found;
}

describe('the fonts of the machine', () => {
    const at = useDesktop();

    it('draw every sign that the page uses, in its text and in its fixed-width text', async () => {
        const signs = signsOfThePage();
        assert.ok(signs.includes('▾') && signs.includes('–') && signs.includes('ř'), `the signs read: ${signs.join('')}`);
        const { page } = await startProgram({ desktop: at.desktop, home: at.home });
        const families = [await page.evaluate(() => getComputedStyle(document.body).fontFamily), 'monospace'];
        // A sign that no font of the machine has shows that the check tells a box from a sign.
        const probe = '\uA9C0';
        const found = await page.evaluate(undrawn, [...signs, probe, 'A'], families);
        for (const family of families) {
            assert.deepEqual(found[family], [probe], `${family} draws none of: ${found[family].join(' ')}`);
        }
    });
});
