import { render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer, replied } from '../../../test/program';
import { LoggedIn } from '../../../test/session';
import { cardOf } from '../../../test/card';
import type { PrescriptionRow } from '../../common/prescription_kind';
import { PrescriptionPrint } from './prescription_print';
import { VisitReportPrint } from './visit_report_print';

const visit = { id: 5, workplaceId: 1, date: '01.12.2026', time: '08:30', primaryDiagnosis: 'J06.9', secondaryDiagnoses: '',
    dekurz: 'Kašel.', finding: '' } as unknown as Parameters<typeof VisitReportPrint>[0]['visit'];
const prescription = { id: 5, docType: 'Recept', issueDate: '9.01.2026', issueTime: '09:30', idSukl: '', barcodeSukl: '', repeats: 0,
    validityDays: '14', blueStripe: false, insuranceCode: '111', epoukaz: null, items: [] } as unknown as PrescriptionRow;
const outOfReach = 'Nelze načíst seznam tiskáren: Tisková služba tohoto počítače není dostupná: neběží, nebo je nastavena jiná adresa. '
    + 'Podrobnosti: localhost:631';

/// Everything that stands before the button in the panel, each element and text in turn, the printers that its list
/// offers aside: what the answer may not change, since the person may be aiming at the button as it comes.
function before(button: HTMLElement): string[] {
    const panel = button.closest('#visit-report-print, #prescription-print')!;
    const all = [...panel.querySelectorAll('*')];
    const own = (element: Element) => [...element.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE).map((node) => node.textContent).join('');
    return all.slice(0, all.indexOf(button)).filter((element) => !element.closest('option'))
        .map((element) => `<${element.tagName.toLowerCase()} ${element.className}>${own(element)}`);
}

const panels = {
    'visit report': () => <VisitReportPrint visit={visit} card={cardOf()} onDone={() => {}} />,
    prescription: () => <PrescriptionPrint row={prescription} card={cardOf()} onDone={() => {}} />,
};

describe("the print's printers, asked for as a print opens", () => {
    it.each([
        ['visit report', 'listed'], ['visit report', 'out of reach'], ['prescription', 'listed'], ['prescription', 'out of reach'],
    ] as const)('move nothing above the print of a %s when they come %s, and are told below it', async (kind, how) => {
        let answerNow = () => {};
        const held = new Promise<void>((release) => void (answerNow = release));
        answer('get_clinic_facilities', () => []);
        answer('get_system_printers', () => held.then(() => {
            if (how === 'listed') return { defaultPrinter: 'PDF', printers: ['PDF', 'Laser'] };
            throw outOfReach;
        }));
        render(<LoggedIn>{panels[kind]()}</LoggedIn>);
        const button = screen.getByRole('button', { name: 'Tisknout' });
        const asked = screen.getByRole('status');
        expect(asked.textContent).toMatch(/^Zjišťuji tiskárny… \d+ s$/);
        expect(button.compareDocumentPosition(asked) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
        const shown = before(button);
        answerNow();
        await replied();
        await waitFor(() => expect(screen.queryByRole('status')).toBeNull());
        const printer = screen.getByLabelText('Tiskárna') as HTMLSelectElement;
        if (how === 'listed') expect([...printer.options].map((one) => one.textContent)).toEqual(['Výchozí tiskárna (PDF)', 'PDF', 'Laser']);
        else {
            // Told whole, and read with the printer's list that it is about.
            const told = document.getElementById(printer.getAttribute('aria-describedby') ?? '')!;
            expect(told.textContent).toBe(outOfReach);
            expect(button.compareDocumentPosition(told) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
        }
        expect(before(button)).toEqual(shown);
    });
});
