import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { cardOf, Doctor } from '../../../test/card';
import { answer, sent, refusal } from '../../../test/program';
import { DentalCross } from './dental_cross';

const teeth = { za8: '', za7: '', za6: '', za5: '', za4: '', za3: '', za2: '', za1: '', zb1: '', zb2: '', zb3: '', zb4: '', zb5: '', zb6: '', zb7: '', zb8: '' };
const line = (marks: object) => ({ id: 1, patientId: 7, kriz: 1, line: 1, ...teeth, ...marks });

describe('the dental cross', () => {
    it('keeps a mark refused over another workstation\'s beside the tooth, shows the stored one, and sets it over that again', async () => {
        answer('get_stom_znacky', () => [{ key: '01', mark: 'PL', name: 'Plomba', icon: 'custom', sortOrder: 1 }]);
        answer('get_patient_clinical_card', () => cardOf({ dentalCross: [line({ za3: 'Ex' })] }));
        answer('save_patient_dental_cross', (args) => {
            if ((args.read as { mark: string }).mark === 'K')
                throw refusal('Pole „Zub horní vlevo 3“ mezitím změnila jiná stanice: nyní obsahuje „Ex“. Nic nebylo uloženo.', 'changedElsewhere',
                    [{ key: 'mark', label: 'Zub horní vlevo 3', stored: 'Ex', changedHere: true, read: 'Ex' }]);
            return [line({ za3: (args.input as { mark: string }).mark })];
        });
        const card = cardOf({ dentalCross: [line({ za3: 'K' })] });
        render(<Doctor><DentalCross card={card} reload={async () => {}} readOnly={false} closeCard={() => {}} /></Doctor>);
        fireEvent.click(screen.getByLabelText('Horní vlevo 3'));
        fireEvent.click(await screen.findByRole('button', { name: 'PL Plomba' }));

        expect(await screen.findByText(/^Pole „Zub horní vlevo 3“ mezitím změnila jiná stanice/)).toBeTruthy();
        const field = screen.getByLabelText('Vlastní značka') as HTMLInputElement;
        await waitFor(() => expect(field.getAttribute('aria-invalid')).toBe('true'));
        expect(document.getElementById(field.getAttribute('aria-describedby')!)!.textContent).toBe('Jiná stanice sem mezitím uložila „Ex“.');
        expect(field.value).toBe('PL');
        expect(screen.getByLabelText('Horní vlevo 3').textContent).toBe('Ex');

        fireEvent.click(screen.getByRole('button', { name: 'Nastavit' }));
        await waitFor(() => expect(screen.getByLabelText('Horní vlevo 3').textContent).toBe('PL'));
        expect(sent.filter((call) => call.command === 'save_patient_dental_cross').pop()!.args).toEqual({
            input: { patientId: 7, kriz: 1, line: 1, toothColumn: 'za3', mark: 'PL' },
            read: { patientId: 7, kriz: 1, line: 1, toothColumn: 'za3', mark: 'Ex' },
        });
        expect(field.getAttribute('aria-invalid')).toBe(null);
    });
});
