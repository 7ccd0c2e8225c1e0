// The window asks its page before it closes: a page that says no keeps it open, yes closes it, and a page that does
// not answer at all keeps it open only for a few seconds.
import assert from 'node:assert/strict';
import { describe, endingTheProgram, heardBack, it, shown, sleep, startProgram, useDesktop } from './harness.mjs';

const title = 'Talvoran – Ambulantní informační systém';
/// How long the window waits for a page that does not begin to answer (`page_answer_bound_ms` of the window), and how
/// far Qt lets a coarse timer of that length stray either way (5 %).
const pageAnswerBound = 5000;
const timerStray = pageAnswerBound * 0.05;

describe('closing the window', () => {
    const at = useDesktop();

    /// The program with a close handler of the page's own, counting how often it was asked. Set once the start screen
    /// shows, since the page's own handler, set as it first draws, would otherwise replace it. `window.requests` counts
    /// the window's requests as they reach the page: the window starts its bound for a silent page before it sends one.
    async function withHandler(answer) {
        const program = await startProgram({ desktop: at.desktop, home: at.home });
        await shown(program.page, '#not-connected', { timeout: 60_000 });
        await program.page.evaluate(`window.asked = 0; talvoran.onCloseRequest(() => { window.asked++; return ${answer}; })`);
        await program.page.evaluate(() => {
            window.requests = 0;
            const transport = qt.webChannelTransport;
            const heard = transport.onmessage;
            transport.onmessage = (message) => {
                const text = typeof message.data === 'string' ? message.data : JSON.stringify(message.data);
                if (text.includes('"close-requested"')) window.requests++;
                heard.call(transport, message);
            };
        });
        return program;
    }
    /// Past the window's bound for a silent page, counted from the request that the page last heard, and past the
    /// moment that the window's thread had its timer's turn.
    const pastTheBound = async (page) => {
        await sleep(pageAnswerBound + timerStray);
        await heardBack(page);
    };

    // The view gives the window a new native window once the page draws: looked up when needed.
    const close = async () => at.desktop.close(await at.desktop.window(title));

    it('stays open while the page says no, and closes once it says yes', async (t) => {
        const { child, page } = await withHandler('Promise.resolve(window.mayClose === true)');
        await close();
        await page.waitForFunction(() => window.asked === 1 && window.requests === 1);
        // Past the bound for a silent page: a page that answered keeps its say.
        await pastTheBound(page);
        assert.equal(child.exitCode, null);
        assert.ok(await at.desktop.window(title), 'the window was closed');
        assert.equal(await page.evaluate(() => window.asked), 1);

        // The page holds the window before it answers, which stops the bound for a silent page (as above): the close
        // comes from the yes, however long the machine takes to carry it out.
        await page.evaluate(() => (window.mayClose = true));
        const asked = Date.now();
        await close();
        const outcome = await child.ended;
        assert.deepEqual(outcome, { code: 0, signal: null });
        t.diagnostic(`closed ${Date.now() - asked} ms after a yes`);
    });

    it('waits for the person as long as the page asks', async () => {
        const { child, page } = await withHandler('new Promise((answer) => (window.answer = answer))');
        await close();
        await page.waitForFunction(() => typeof window.answer === 'function');
        // Asked again meanwhile, the page only says again that it is asking.
        await close();
        await page.waitForFunction(() => window.requests === 2);
        await pastTheBound(page);
        assert.equal(child.exitCode, null);
        assert.ok(await at.desktop.window(title), 'the window was closed');
        assert.equal(await page.evaluate(() => window.asked), 1);
        await endingTheProgram(() => page.evaluate(() => window.answer(true)));
        assert.deepEqual(await child.ended, { code: 0, signal: null });
    });

    it('closes after a few seconds when the page does not answer', async (t) => {
        const { child, page } = await withHandler('Promise.resolve(false)');
        // The page's thread is busy and hears nothing.
        await page.evaluate(() => void setTimeout(() => { for (const end = Date.now() + 30_000; Date.now() < end; ); }, 0));
        const asked = Date.now();
        await close();
        assert.deepEqual(await child.ended, { code: 0, signal: null });
        // The page would say no once its thread is free: only the window's own bound closes it, not before.
        const waited = Date.now() - asked;
        t.diagnostic(`closed ${waited} ms after a silence`);
        assert.ok(waited >= pageAnswerBound - timerStray, `closed after ${waited} ms`);
    });
});
