// A logged-in doctor and a patient's card for the tests of the card's tabs, with the page's question box.
import type { ComponentChildren } from 'preact';
import type { ClinicalCard, PatientRow } from '../src/session/areas';
import { LoggedIn, session as sessionOf } from './session';

export const session = sessionOf({
    userId: 3, username: 'lekar', fullName: 'MUDr. Jana Nováková', role: 'lekar', workplaceId: 2, workplaceName: 'Ordinace',
    icz: '12345001', icp: '12345678', department: '', defaultCardType: '',
});

export function cardOf(lists: Partial<ClinicalCard> = {}, patient: Partial<PatientRow> = {}): ClinicalCard {
    return {
        anamnesis: { id: 7, firstName: 'Petr', lastName: 'Dvořák', titleBefore: '', birthNumber: '700101/1234', birthDate: '1970-01-01',
            street: 'Lipová 12', city: 'Brno', zip: '60200', phone: '777123456', email: 'petr@example.cz', rid: '', idCardNumber: '123456789',
            passportNumber: '', ...patient } as PatientRow,
        contacts: [], registrations: [], gravidities: [], dentalCross: [], permanentDiagnoses: [], visits: [], procedures: [], zulpItems: [],
        prescriptions: [], vaccinations: [], sickLeaves: [], npezDocuments: [], labResults: [], documents: [], ...lists,
    } as ClinicalCard;
}

export function Doctor(props: { children: ComponentChildren }) {
    return <LoggedIn as={session}>{props.children}</LoggedIn>;
}
