import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer, replied } from '../../test/program';
import { Frame } from './frame';
import { QuestionBox } from '../common/question';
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

    it('asks before the diary is opened over a note typed in the patient list, and keeps the note on „Ne“', async () => {
        answer('get_patients', () => [{ id: 1, lastName: 'Nováková', firstName: 'Jana', titleBefore: '', birthNumber: '800101/0000', insuranceCode: '111',
            inWaitingRoom: false, lastVisit: '2026-12-29', visitCount: 0, note: '' }]);
        render(<SessionContext.Provider value={administrator}><QuestionBox /><Frame title="Talvoran" onLogout={() => {}} /></SessionContext.Provider>);
        fireEvent.click(await screen.findByText('Nováková Jana'));
        fireEvent.click(screen.getByRole('button', { name: 'Poznámka v seznamu…' }));
        fireEvent.input(screen.getByLabelText('Poznámka'), { target: { value: 'volat po 14h' } });
        fireEvent.click(screen.getByRole('button', { name: 'Diář' }));
        expect((await screen.findByRole('dialog')).textContent).toContain('Neuložené změny budou ztraceny.');
        fireEvent.click(screen.getByRole('button', { name: 'Ne' }));
        await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
        expect((screen.getByLabelText('Poznámka') as HTMLInputElement).value).toBe('volat po 14h');
        expect(document.getElementById('patient-list')).not.toBeNull();
        await replied('get_patients');
    });
});
