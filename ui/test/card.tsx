// A logged-in doctor and a patient's card for the tests of the card's tabs, with the page's question box.
import type { ComponentChildren } from 'preact';
import type { ClinicalCard, PatientRow } from '../src/app/areas';
import { SessionContext, type Session } from '../src/app/session';
import { QuestionBox } from '../src/common/question';

export const session = {
    userId: 3, username: 'lekar', fullName: 'MUDr. Jana Nováková', role: 'lekar', workplaceId: 2, workplaceName: 'Ordinace',
    icz: '12345001', icp: '12345678', specialtyCode: '001', department: '', availableWorkplaces: [], defaultCardType: '',
    horniZalozka: '', dolniZalozka: '', rychlaSestava: '', prava: '', mustChangePassword: false,
} as unknown as Session;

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
    return (
        <SessionContext.Provider value={session}>
            {props.children}
            <QuestionBox />
        </SessionContext.Provider>
    );
}
