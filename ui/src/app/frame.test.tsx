import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer, replied } from '../../test/program';
import { Frame } from './frame';
import { SessionContext, type Session } from '../session/session';

const administrator = { username: 'talvoran', fullName: 'Správce', userId: 1, role: 'Správce', workplaceId: 1, workplaceName: 'Ordinace',
    availableWorkplaces: [{ id: 1, name: 'Ordinace' }], prava: '' } as unknown as Session;

describe('the main menu', () => {
    it("closes the administration's popup when the focus moves past it, and not while it moves inside", async () => {
        answer('get_patients', () => []);
        render(<SessionContext.Provider value={administrator}><Frame title="Talvoran" onLogout={() => {}} /></SessionContext.Provider>);
        const menu = screen.getByRole('button', { name: 'Správa ▾' });
        fireEvent.click(menu);
        const first = (await screen.findAllByRole('menuitem'))[0]!;
        fireEvent.focusOut(menu, { relatedTarget: first });
        expect(screen.queryByRole('menu')).not.toBeNull();
        fireEvent.focusOut(first, { relatedTarget: screen.getByRole('button', { name: 'Odhlásit' }) });
        await waitFor(() => expect(screen.queryByRole('menu')).toBeNull());
        expect(menu.getAttribute('aria-expanded')).toBe('false');
        await replied('get_patients');
    });
});
