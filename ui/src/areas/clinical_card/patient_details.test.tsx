import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { answer, sent } from '../../../test/program';
import type { ClinicalCard } from '../../session/areas';
import { SessionContext, type Session } from '../../session/session';
import { Notices } from '../../common/notices';
import { PatientDetails } from './patient_details';

const session = { username: 'talvoran', userId: 1, role: 'Správce', prava: '', workplaceId: 1 } as Session;
const patient = {
    id: 3, titleBefore: '', lastName: 'Nováková', firstName: 'Jana', titleAfter: '', birthNumber: '855101/0006',
    birthDate: '1985-01-01', sex: 'Ž', insuranceCode: '111', street: '', city: '', zip: '', phone: '', email: '',
    bloodGroup: '', allergies: '', rid: '1234567890', richTextMap: '',
};

describe('the card form', () => {
    it('sends the whole stored row back with the change, and says that it was saved', async () => {
        answer('update_patient_card', () => null);
        answer('get_patient_clinical_card', () => ({ anamnesis: patient }));
        const reload = vi.fn(async () => {});
        render(
            <SessionContext.Provider value={session}>
                <PatientDetails card={{ anamnesis: patient } as unknown as ClinicalCard} reload={reload} readOnly={false} closeCard={() => {}} />
                <Notices />
            </SessionContext.Provider>,
        );
        fireEvent.input(screen.getByLabelText('Alergie'), { target: { value: 'penicilin' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit kartu' }));
        expect(await screen.findByText('Karta pacienta uložena.')).toBeTruthy();
        await waitFor(() => expect(reload).toHaveBeenCalled());
        expect(sent.find((call) => call.command === 'update_patient_card')!.args.input)
            .toMatchObject({ id: 3, allergies: 'penicilin', rid: '1234567890', birthDate: '1985-01-01', lastName: 'Nováková' });
    });
});
