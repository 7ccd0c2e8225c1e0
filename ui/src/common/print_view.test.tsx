import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { useState } from 'preact/hooks';
import { answer, replied, sent, refusal } from '../../test/program';
import { QuestionBox } from './question';
import { PrintView } from './print_view';

describe('the print view', () => {
    it('holds the focus over the page while it is open, and gives it back when it closes', async () => {
        const page = (open: boolean) => (
            <>
                <button type="button">Tisk receptu</button>
                <main>{open && <PrintView title="Recept" onClose={() => {}}><p>Ibalgin 400</p></PrintView>}</main>
            </>
        );
        const { rerender } = render(page(false));
        const opener = screen.getByRole('button', { name: 'Tisk receptu' });
        opener.focus();
        rerender(page(true));
        await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Tisknout…' })));
        expect(opener.hasAttribute('inert')).toBe(true);
        rerender(page(false));
        await waitFor(() => expect(document.activeElement).toBe(opener));
        expect(document.querySelector('[inert]')).toBeNull();
    });

    it('says at once that there is no printer, and closes on Esc wherever the focus fell', async () => {
        answer('show_print_ui_dialog', () => { throw refusal('Tiskárna není dostupná nebo tisk selhal (kód 1).', 'noPrinter'); });
        let closed = 0;
        render(<><QuestionBox /><PrintView title="Recept" onClose={() => closed++}><p>Ibalgin 400</p></PrintView></>);
        fireEvent.click(screen.getByRole('button', { name: 'Tisknout…' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Tisknout' }));
        expect((await screen.findByRole('alert')).textContent)
            .toBe('Na tomto počítači není k dispozici žádná tiskárna, nebo tisková služba neodpovídá: nic se nevytisklo. Tiskárna není dostupná nebo tisk selhal (kód 1).');
        (document.activeElement as HTMLElement | null)?.blur();
        fireEvent.keyDown(document.body, { key: 'Escape' });
        expect(closed).toBe(1);
    });

    it('names the record it prints, and once another station deleted it keeps the refusal in view with only the way out', async () => {
        answer('show_print_ui_dialog', () => { throw refusal('Neschopenku mezitím smazala jiná stanice; nic se nevytisklo.', 'deletedElsewhere'); });
        render(<><QuestionBox /><PrintView title="Neschopenka" record={{ sickLeaveId: 14 }} onClose={() => {}}><p>J06</p></PrintView></>);
        fireEvent.click(screen.getByRole('button', { name: 'Tisknout…' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Tisknout' }));
        expect((await screen.findByRole('alert')).textContent).toBe('Neschopenku mezitím smazala jiná stanice; nic se nevytisklo.');
        expect(sent.find((call) => call.command === 'show_print_ui_dialog')?.args).toEqual({ sickLeaveId: 14 });
        await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Zavřít náhled' })));
        expect(screen.queryByRole('button', { name: 'Tisknout…' })).toBeNull();
    });

    it('prints a list as it is stored at the print, read again after the question', async () => {
        let stored = ['Novák Jan', 'Dvořák Petr'];
        const printed: string[] = [];
        answer('show_print_ui_dialog', () => {
            printed.push(document.querySelector('.print-view')!.textContent!);
            return null;
        });
        function Register() {
            const [rows, setRows] = useState(stored);
            return (
                <PrintView title="Seznam pacientů" readAgain={async () => setRows([...stored])} onClose={() => {}}>
                    <ul>{rows.map((row) => <li>{row}</li>)}</ul>
                </PrintView>
            );
        }
        render(<><QuestionBox /><Register /></>);
        stored = ['Novák Jan'];
        fireEvent.click(screen.getByRole('button', { name: 'Tisknout…' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Tisknout' }));
        await waitFor(() => expect(printed).toEqual(['Novák Jan']));
        expect(sent.find((call) => call.command === 'show_print_ui_dialog')?.args).toEqual({});
        await replied();
    });
});
