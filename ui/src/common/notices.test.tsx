import { act, fireEvent, render, screen } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { describe, expect, it } from 'vitest';
import { Notices, notify, usePlace } from './notices';

/// Two screens of a frame; a press on a screen may raise a notice and move on at once, as a card closes after its
/// patient was deleted.
function Screens() {
    const [shown, setShown] = useState('a');
    usePlace('screen', shown);
    return (
        <>
            <button type="button" onClick={() => setShown(shown === 'a' ? 'b' : 'a')}>Jinam</button>
            <button type="button" onClick={() => { notify('Pacient smazán.'); setShown('b'); }}>Smazat a odejít</button>
            <Notices />
        </>
    );
}

const texts = () => [...document.querySelectorAll('.notice')].map((notice) => notice.textContent);
/// A press as a person makes it, the mouse button first.
const press = (text: string) => act(() => {
    fireEvent.mouseDown(screen.getByText(text));
    screen.getByText(text).click();
});

describe('a notice', () => {
    it('stays on the screen where it was raised, and goes once the person moves elsewhere', () => {
        render(<Screens />);
        act(() => notify('Doklad uložen. Doklad vystaven mimo EET.', 'warning'));
        expect(texts()).toEqual(['Doklad uložen. Doklad vystaven mimo EET.']);
        press('Jinam');
        expect(texts()).toEqual([]);
    });

    it('raised as the program moves the person on, goes with the move, and stays behind at the next', () => {
        render(<Screens />);
        press('Smazat a odejít');
        expect(texts()).toEqual(['Pacient smazán.']);
        press('Jinam');
        expect(texts()).toEqual([]);
    });
});
