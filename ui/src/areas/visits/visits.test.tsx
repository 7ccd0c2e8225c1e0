import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { answer, replied, sent } from '../../../test/program';
import { cardOf, Doctor } from '../../../test/card';
import { QuestionBox } from '../../common/question';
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
