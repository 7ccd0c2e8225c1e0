import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { answer, replied, sent } from '../../../test/program';
import { LoggedIn, session } from '../../../test/session';
import { cardOf } from '../../../test/card';
import { Notices } from '../../common/notices';
import { VisitReportPrint } from './visit_report_print';

const visit = { id: 5, workplaceId: 1, date: '01.12.2026', time: '08:30', primaryDiagnosis: 'J06.9', secondaryDiagnoses: '',
    dekurz: 'Kašel.', finding: '' } as unknown as Parameters<typeof VisitReportPrint>[0]['visit'];

/// Opens the print and waits for every reply that it asked for as it opened.
async function renderPrint(rychlaSestava: string) {
    answer('get_clinic_facilities', () => []);
    answer('get_system_printers', () => ({ defaultPrinter: 'PDF', printers: ['PDF'] }));
    answer('print_visit_report_direct', () => null);
    answer('save_user_quick_visit_report', () => null);
    const done = vi.fn();
    render(<LoggedIn as={session({ userId: 4, rychlaSestava })}><VisitReportPrint visit={visit} card={cardOf()} onDone={done} /></LoggedIn>);
    await replied();
    return done;
}

describe("a visit report's print", () => {
    it.each([
        ['Záznam do dokumentace – opis záznamu', '3'], [' záznam do dokumentace – opis záznamu ', '3'], ['4', '4'], ['', '1'], ['Jiná sestava', '1'],
    ])('offers the quick report stored as "%s" first as report %s', async (stored, shown) => {
        await renderPrint(stored);
        expect((screen.getByLabelText('Sestava') as HTMLSelectElement).value).toBe(shown);
        await replied('get_clinic_facilities', 'get_system_printers');
    });

    it('keeps another report as the new quick report by its title only when asked', async () => {
        const done = await renderPrint('Záznam do dokumentace – opis záznamu');
        const kind = screen.getByLabelText('Sestava') as HTMLSelectElement;
        expect(kind.value).toBe('3');
        fireEvent.change(kind, { target: { value: '5' } });
        fireEvent.click(screen.getByLabelText('Příště nabídnout tuto sestavu jako první'));
        fireEvent.click(screen.getByRole('button', { name: 'Tisknout' }));
        await waitFor(() => expect(done).toHaveBeenCalled());
        expect(sent.find((call) => call.command === 'save_user_quick_visit_report')?.args).toEqual({ userId: 4, quickReport: 'Zpráva pracoviště (odstavce)' });
    });

    it('closes once printed and says so when the choice to offer could not be kept', async () => {
        render(<Notices />);
        const done = await renderPrint('');
        answer('save_user_quick_visit_report', () => { throw 'Chyba při uložení rychlé sestavy uživatele: nic se neuložilo.'; });
        fireEvent.click(screen.getByLabelText('Příště nabídnout tuto sestavu jako první'));
        fireEvent.click(screen.getByRole('button', { name: 'Tisknout' }));
        await waitFor(() => expect(done).toHaveBeenCalled());
        expect(sent.filter((call) => call.command === 'print_visit_report_direct')).toHaveLength(1);
        expect(await screen.findByText(/Sestavu se nepodařilo zapamatovat pro příští tisk: Chyba při uložení rychlé sestavy/)).toBeTruthy();
    });

    it('prints without touching the quick report when not asked', async () => {
        const done = await renderPrint('');
        fireEvent.click(screen.getByRole('button', { name: 'Tisknout' }));
        await waitFor(() => expect(done).toHaveBeenCalled());
        expect(sent.some((call) => call.command === 'save_user_quick_visit_report')).toBe(false);
        // The visit is named, so that one deleted meanwhile prints nothing.
        expect(sent.find((call) => call.command === 'print_visit_report_direct')?.args.visitId).toBe(5);
    });
});
