import { render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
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
});
