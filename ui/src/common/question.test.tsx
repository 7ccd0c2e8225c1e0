import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { QuestionBox, ask } from './question';

describe('the question box', () => {
    it('answers with the button pressed, and no on Esc', async () => {
        render(<QuestionBox />);
        const yes = ask('Smazat návštěvu ze dne 28.12.2026?');
        fireEvent.click(await screen.findByRole('button', { name: 'Ano' }));
        await expect(yes).resolves.toBe(true);
        expect(screen.queryByRole('dialog')).toBeNull();

        const escaped = ask('Smazat kontakt?');
        const no = await screen.findByRole('button', { name: 'Ne' });
        // The safe answer has the focus, so that Enter does not delete.
        await waitFor(() => expect(document.activeElement).toBe(no));
        fireEvent.keyDown(no, { key: 'Escape' });
        await expect(escaped).resolves.toBe(false);
        expect(screen.queryByText('Smazat kontakt?')).toBeNull();
    });

    it('keeps the page behind it out of reach while it is open, and gives the focus back', async () => {
        render(<><button type="button">Smazat</button><QuestionBox /></>);
        const behind = screen.getByRole('button', { name: 'Smazat' });
        behind.focus();
        const answer = ask('Smazat kontakt?');
        await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Ne' })));
        expect(behind.hasAttribute('inert')).toBe(true);
        fireEvent.click(screen.getByRole('button', { name: 'Ne' }));
        expect(await answer).toBe(false);
        // Free and focused again by the time the asker goes on, which may focus a field of its own.
        expect(document.querySelector('[inert]')).toBeNull();
        expect(document.activeElement).toBe(behind);
    });

    it('answers no when there is no box to ask in', async () => {
        await expect(ask('Pokračovat?')).resolves.toBe(false);
    });
});
