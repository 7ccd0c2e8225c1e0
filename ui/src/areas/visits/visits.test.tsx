import { fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { answer, answerOthers, replied, sent, refusal } from '../../../test/program';
import { cardOf, Doctor } from '../../../test/card';
import { offered, withPageStyle } from '../../../test/offered';
import { QuestionBox } from '../../common/question';
import { PatientCard } from '../clinical_card/patient_card';
import { Visits } from './visits';

const visit = { id: 5, workplaceId: 1, workplaceName: 'Ordinace', date: '28.12.2026', time: '08:30', primaryDiagnosis: 'J06.9',
    secondaryDiagnoses: '', dekurz: 'Kontrola', dekurzHtml: '', finding: '', findingHtml: '' };
const card = cardOf({
    visits: [visit as never],
    procedures: [{ id: 11, visitId: 5, code: '09543', name: 'Vyšetření', count: 1, diagnosis: '', billingStatus: '' },
        { id: 12, visitId: 5, code: '01021', name: 'Prohlídka', count: 1, diagnosis: '', billingStatus: '' }] as never,
    zulpItems: [{ id: 13, visitId: 5, groupCode: '1', code: '0012345', name: 'Obvaz', quantity: '1', diagnosis: '', billingStatus: '' }] as never,
});

describe("a patient's visits", () => {
    it('asks before a deletion, saying that the care of the visit stays as care outside a visit', async () => {
        answer('get_patient_clinical_card', () => card);
        answer('delete_patient_visit', () => null);
        render(<Doctor><Visits card={card} reload={async () => {}} closeCard={() => {}} readOnly={false} /><QuestionBox /></Doctor>);
        fireEvent.click(screen.getByRole('button', { name: 'Smazat' }));
        await waitFor(() => expect(document.getElementById('question-text')?.textContent).toBe(
            'Smazat návštěvu ze dne 28.12.2026? Její péče (2 výkony a 1 položka materiálu) se nesmaže: zůstane pacientovi jako péče mimo ' +
            'návštěvu v záložce Výkony a materiál.'));
        fireEvent.click(document.getElementById('question-yes')!);
        await waitFor(() => expect(sent.some((call) => call.command === 'delete_patient_visit')).toBe(true));
        await replied('delete_patient_visit');
    });

    it('draws a long card in view first, then its first page, and every older visit on demand', async () => {
        const visits = Array.from({ length: 260 }, (_, at) => ({ ...visit, id: 1000 + at, dekurz: `Zpráva ${at + 1}` }));
        const long = cardOf({ visits: visits as never });
        render(<Doctor><Visits card={long} reload={async () => {}} closeCard={() => {}} readOnly={false} /></Doctor>);
        const drawn = () => document.querySelectorAll('#visit-list [data-visit]').length;
        expect(drawn()).toBeLessThan(50);
        expect(screen.queryByRole('button', { name: /^Starší návštěvy/ })).toBeNull();
        fireEvent.click(await screen.findByRole('button', { name: 'Starší návštěvy (210)' }));
        expect(drawn()).toBe(250);
        fireEvent.click(screen.getByRole('button', { name: 'Starší návštěvy (10)' }));
        expect(drawn()).toBe(260);
        expect(screen.getByText('Zpráva 260')).toBeTruthy();
    });

    // As stored now: another workstation deleted the visit, and what care it had stays outside a visit.
    it.each([
        ['with its care left outside a visit', cardOf({ procedures: card.procedures.map((item) => ({ ...item, visitId: 0 })), zulpItems: card.zulpItems.map((item) => ({ ...item, visitId: 0 })) }),
            card, '; její péče (2 výkony a 1 položka materiálu) zůstala pacientovi jako péče mimo návštěvu v záložce Výkony a materiál.'],
        ['with one procedure deleted before it', cardOf({ procedures: [{ ...card.procedures[1]!, visitId: 0 }] }), card,
            '; její péče (1 výkon) zůstala pacientovi jako péče mimo návštěvu v záložce Výkony a materiál.'],
        ['without care', cardOf({}), cardOf({ visits: [visit as never] }), '.'],
    ])('says in Czech that a visit opened here was deleted elsewhere %s, and reads the list again', async (_, now, shown, care) => {
        answer('get_patient_clinical_card', () => now);
        answer('get_procedure_bundles', () => []);
        answer('get_system_parameters', () => []);
        answer('validate_workplace_procedures', () => ({ policyMode: 'VAROVAT', workplaceHasRules: false, allowedCount: 0, items: [] }));
        const reload = vi.fn(async () => {});
        render(<Doctor><Visits card={shown} reload={reload} closeCard={() => {}} readOnly={false} /><QuestionBox /></Doctor>);
        fireEvent.click(screen.getByRole('button', { name: 'Upravit' }));
        expect(await screen.findByText(`Návštěvu ze dne 28.12.2026 mezitím smazala jiná stanice${care} Seznam návštěv je načten znovu.`)).toBeTruthy();
        expect(document.getElementById('visit-form')).toBeNull();
        expect(reload).toHaveBeenCalled();
        await replied();
    });
});

describe("the card's visits, each printed or edited in a panel of its own", () => {
    // Two visits of one day, as a doctor's day has them.
    const later = { ...visit, id: 6, time: '10:15', dekurz: 'Převaz' };
    const printFrom = (id: number) => fireEvent.click(within(document.querySelector<HTMLElement>(`[data-visit="${id}"]`)!).getByRole('button', { name: 'Tisk' }));
    const printPanel = () => document.getElementById('visit-print-panel');
    const printedVisits = () => sent.filter((call) => call.command === 'print_visit_report_direct').map((call) => call.args.visitId);
    function openCard(print: (visitId: number) => unknown) {
        withPageStyle();
        let visits = [later, visit];
        answer('get_patient_clinical_card', () => cardOf({ visits: visits as never }));
        answer('get_clinic_facilities', () => []);
        answer('get_system_printers', () => ({ defaultPrinter: 'PDF', printers: ['PDF'] }));
        answer('print_visit_report_direct', ({ visitId }) => print(visitId as number));
        render(<Doctor><PatientCard patientId={7} tab="visits" onClose={() => {}} /><QuestionBox /></Doctor>);
        return { deleteFirst: () => void (visits = [later]) };
    }

    it('keeps the refusal of a visit deleted elsewhere in view while the list is read again without it, and prints '
        + 'another visit of the day from a panel of its own', async () => {
        const card = openCard((visitId) => {
            if (visitId === 6) return null;
            card.deleteFirst();
            throw refusal('Chyba tisku: Návštěvu mezitím smazala jiná stanice; nic se nevytisklo.', 'deletedElsewhere');
        });
        await replied();
        printFrom(5);
        await replied();
        fireEvent.click(within(printPanel()!).getByRole('button', { name: 'Tisknout' }));
        await replied();
        expect(document.querySelector('[data-visit="5"]')).toBeNull();
        expect(within(printPanel()!).getByRole('alert').textContent)
            .toBe('Návštěvu mezitím smazala jiná stanice; nic se nevytisklo. Seznam návštěv je načten znovu.');
        expect(offered(printPanel()!)).toEqual(['Zavřít panel']);

        printFrom(6);
        await replied();
        expect(within(printPanel()!).queryByRole('alert')).toBeNull();
        expect(offered(printPanel()!)).toEqual(['Zavřít panel', 'Tisknout']);
        fireEvent.click(within(printPanel()!).getByRole('button', { name: 'Tisknout' }));
        await replied();
        expect(printedVisits()).toEqual([5, 6]);
        expect(printPanel()).toBeNull();
    });

    it('offers the save of another visit of the day opened after the form found its visit deleted elsewhere', async () => {
        const card = openCard(() => null);
        answerOthers((command) => (command === 'validate_workplace_procedures'
            ? { policyMode: 'VAROVAT', workplaceHasRules: false, allowedCount: 0, items: [] } : []));
        await replied();
        const edit = (id: number) => fireEvent.click(within(document.querySelector<HTMLElement>(`[data-visit="${id}"]`)!).getByRole('button', { name: 'Upravit' }));
        const panel = () => document.getElementById('visit-panel')!;
        edit(5);
        await replied();
        card.deleteFirst();
        answer('create_patient_visit', () => { throw refusal('Chyba při ukládání návštěvy: Záznam mezitím smazala jiná stanice; nic se neuložilo.', 'deletedElsewhere'); });
        fireEvent.click(within(panel()).getByRole('button', { name: 'Uložit návštěvu' }));
        await replied();
        expect(within(panel()).getByRole('alert').textContent).toMatch(/^Návštěvu ze dne 28\.12\.2026 mezitím smazala jiná stanice/);
        expect(offered(panel())).toEqual(['Zavřít panel']);
        edit(6);
        await replied();
        expect(within(panel()).queryByRole('alert')).toBeNull();
        expect(offered(panel())).toEqual(['Zavřít panel', 'Uložit návštěvu']);
    });

    it('asks before another visit opened over the form takes what was typed there, and keeps it on a no', async () => {
        openCard(() => null);
        answerOthers((command) => (command === 'validate_workplace_procedures'
            ? { policyMode: 'VAROVAT', workplaceHasRules: false, allowedCount: 0, items: [] } : []));
        await replied();
        const edit = (id: number) => fireEvent.click(within(document.querySelector<HTMLElement>(`[data-visit="${id}"]`)!).getByRole('button', { name: 'Upravit' }));
        const field = (label: string) => within(document.getElementById('visit-panel')!).getByLabelText(label) as HTMLInputElement;
        const pressure = () => field('Krevní tlak');
        edit(5);
        await replied();
        fireEvent.input(pressure(), { target: { value: '150/90' } });
        for (const other of [() => edit(6), () => fireEvent.click(screen.getByRole('button', { name: 'Nová návštěva' }))]) {
            other();
            await waitFor(() => expect(document.getElementById('question-text')?.textContent).toBe('Neuložené změny budou ztraceny. Pokračovat?'));
            fireEvent.click(document.getElementById('question-no')!);
            await replied();
            expect(field('Čas').value).toBe('08:30');
            expect(pressure().value).toBe('150/90');
        }
        edit(6);
        await waitFor(() => expect(document.getElementById('question-yes')).not.toBeNull());
        fireEvent.click(document.getElementById('question-yes')!);
        await replied();
        expect(field('Čas').value).toBe('10:15');
        expect(pressure().value).toBe('');
        expect(sent.filter((call) => call.command === 'save_patient_visit' || call.command === 'update_patient_visit')).toEqual([]);
    });

    it("closes only its own panel once its print is answered: another visit's print opened meanwhile stays", async () => {
        let answerNow = () => {};
        const held = new Promise<null>((release) => void (answerNow = () => release(null)));
        openCard((visitId) => (visitId === 5 ? held : null));
        await replied();
        printFrom(5);
        await replied();
        fireEvent.click(within(printPanel()!).getByRole('button', { name: 'Tisknout' }));
        await waitFor(() => expect(printedVisits()).toEqual([5]));
        printFrom(6);
        answerNow();
        await replied();
        expect(printPanel()).not.toBeNull();
        fireEvent.click(within(printPanel()!).getByRole('button', { name: 'Tisknout' }));
        await replied();
        expect(printedVisits()).toEqual([5, 6]);
        expect(printPanel()).toBeNull();
    });
});
