import { configure } from '@testing-library/preact';
import { afterEach, beforeEach } from 'vitest';
// The program's side first: the page's bridge looks for the channel when it is loaded.
import { contentWait, drawDelaysFor, replyDelaySetting } from './program';
import { leavePage } from './page_left';

// A wait for what the page draws lasts as long as the reply that it comes from may be late, and the drawing after it.
configure({ asyncUtilTimeout: contentWait });

beforeEach(({ task, onTestFailed }) => {
    const names: string[] = [];
    for (let part: { name: string; suite?: unknown } | undefined = task; part; part = part.suite as typeof part)
        names.unshift(part.name);
    drawDelaysFor(names.join(' › '));
    // Run again with the same delays, alone or in its file.
    const setting = replyDelaySetting();
    if (setting) onTestFailed(() => console.error(`Odpovědi zpožděny jako při ${setting}`));
});

afterEach(() => {
    // A reply still to come would land in the next test's page: in its shared registers and notices, or as the answer
    // that it waits for. The test must wait for it (`replied`) and look at what it did.
    const { unheard, timers } = leavePage();
    if (unheard.length) throw new Error(`Test skončil dřív, než stránka vyslechla odpověď na: ${unheard.join(', ')}`);
    if (timers.length) throw new Error(`Časovač stránky přežil svou komponentu:\n${timers.join('\n')}`);
});
