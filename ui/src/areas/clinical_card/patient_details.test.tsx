import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { describe, expect, it, vi } from 'vitest';
import { answer, replied, sent, refusal } from '../../../test/program';
import type { ClinicalCard } from '../../session/areas';
import { SessionContext, type Session } from '../../session/session';
import { Notices } from '../../common/notices';
import { QuestionBox } from '../../common/question';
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

    it('says that another workstation deleted the patient, and offers to go back to the list', async () => {
        const gone = 'záznam už v databázi není (mezitím jej mohl smazat jiný uživatel)';
        answer('get_patient_clinical_card', () => { throw refusal(`Nepodařilo se načíst kartu pacienta #3: ${gone}`, 'deletedElsewhere', [], ''); });
        answer('update_patient_card', () => { throw refusal(`Chyba při ukládání kompletní karty pacienta: ${gone}`, 'deletedElsewhere', [], ''); });
        const closeCard = vi.fn();
        render(
            <SessionContext.Provider value={session}>
                <PatientDetails card={{ anamnesis: patient } as unknown as ClinicalCard} reload={async () => {}} readOnly={false} closeCard={closeCard} />
            </SessionContext.Provider>,
        );
        fireEvent.input(screen.getByLabelText('Alergie'), { target: { value: 'penicilin' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit kartu' }));
        expect((await screen.findByRole('alert')).textContent).toBe(`Chyba při ukládání kompletní karty pacienta: ${gone}`);
        fireEvent.click(screen.getByRole('button', { name: 'Zpět na seznam pacientů' }));
        expect(closeCard).toHaveBeenCalled();
    });

    it('asks before it saves a changed birth number that fails its check, with the birth date and sex given by hand', async () => {
        // A stored foreigner's number without date or sex: its card is saved like any other while the number stays.
        const foreigner = { ...patient, birthNumber: 'X123', birthDate: '', sex: '' };
        answer('update_patient_card', () => null);
        answer('get_patient_clinical_card', () => ({ anamnesis: foreigner }));
        render(
            <SessionContext.Provider value={session}>
                <PatientDetails card={{ anamnesis: foreigner } as unknown as ClinicalCard} reload={async () => {}} readOnly={false} closeCard={() => {}} />
                <Notices /><QuestionBox />
            </SessionContext.Provider>,
        );
        const saves = () => sent.filter((call) => call.command === 'update_patient_card');
        expect((screen.getByLabelText('Pohlaví') as HTMLSelectElement).value).toBe('');
        fireEvent.input(screen.getByLabelText('Alergie'), { target: { value: 'penicilin' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit kartu' }));
        await waitFor(() => expect(saves()).toHaveLength(1));
        // The next change is typed once this save has ended, as its notice says: until then the button waits.
        await screen.findByText('Karta pacienta uložena.');

        fireEvent.input(screen.getByLabelText('Rodné číslo'), { target: { value: '855215/0003' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit kartu' }));
        expect(await screen.findByText('Rodné číslo neudává datum narození: vyplňte je.')).toBeTruthy();
        expect(screen.getByText('Rodné číslo neudává pohlaví: vyberte je.')).toBeTruthy();
        fireEvent.input(screen.getByLabelText('Datum narození *'), { target: { value: '15.2.1985' } });
        fireEvent.change(screen.getByLabelText('Pohlaví *'), { target: { value: 'Ž' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit kartu' }));
        expect((await screen.findByText(/Přesto uložit\?/)).textContent).toMatch(/^Rodné číslo 855215\/0003 nesouhlasí: Kontrolní číslice/);
        fireEvent.click(screen.getByRole('button', { name: 'Přesto uložit' }));
        await waitFor(() => expect(saves()).toHaveLength(2));
        expect(saves()[1]!.args.input).toMatchObject({ birthNumber: '855215/0003', birthDate: '1985-02-15', sex: 'Ž' });
        await replied('update_patient_card');
    });

    it.each([['as it was', ''], ["with another station's phone", '777000111']])('keeps what is typed as soon as it shows the card read again %s', async (_, phone) => {
        // The card read again after a save on another tab: it comes as a reply does, outside any event of the
        // person's, and the person types once the form shows it, before the next frame.
        let show: (card: ClinicalCard) => void = () => {};
        function Tab() {
            const [card, setCard] = useState({ anamnesis: patient } as unknown as ClinicalCard);
            show = setCard;
            return (
                <SessionContext.Provider value={session}>
                    <PatientDetails card={card} reload={async () => {}} readOnly={false} closeCard={() => {}} />
                </SessionContext.Provider>
            );
        }
        render(<Tab />);
        show({ anamnesis: { ...patient, phone } } as unknown as ClinicalCard);
        await Promise.resolve();
        expect((screen.getByLabelText('Telefon') as HTMLInputElement).value).toBe(phone);
        fireEvent.input(screen.getByLabelText('Alergie'), { target: { value: 'penicilin' } });
        await new Promise((frame) => requestAnimationFrame(() => setTimeout(frame, 150)));
        expect((screen.getByLabelText('Alergie') as HTMLInputElement).value).toBe('penicilin');
        expect((screen.getByRole('button', { name: 'Uložit kartu' }) as HTMLButtonElement).disabled).toBe(false);
    });

    it('keeps a phone typed while the card is saved, and its next save compares with the card as the first stored it', async () => {
        let stored = { ...patient };
        let answerSave: () => void = () => {};
        answer('update_patient_card', (args) => new Promise((done) => {
            answerSave = () => {
                stored = { ...stored, ...(args.input as typeof patient) };
                done(null);
            };
        }));
        answer('get_patient_clinical_card', () => ({ anamnesis: stored }));
        function Tab() {
            const [card, setCard] = useState({ anamnesis: patient } as unknown as ClinicalCard);
            const reload = async () => setCard({ anamnesis: { ...stored } } as unknown as ClinicalCard);
            return (
                <SessionContext.Provider value={session}>
                    <PatientDetails card={card} reload={reload} readOnly={false} closeCard={() => {}} />
                </SessionContext.Provider>
            );
        }
        render(<Tab />);
        const saves = () => sent.filter((call) => call.command === 'update_patient_card');
        fireEvent.input(screen.getByLabelText('Alergie'), { target: { value: 'penicilin' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit kartu' }));
        await waitFor(() => expect(saves()).toHaveLength(1));
        fireEvent.input(screen.getByLabelText('Telefon'), { target: { value: '777000111' } });
        answerSave();
        await replied();
        expect((screen.getByLabelText('Telefon') as HTMLInputElement).value).toBe('777000111');
        expect((screen.getByLabelText('Alergie') as HTMLInputElement).value).toBe('penicilin');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit kartu' }));
        await waitFor(() => expect(saves()).toHaveLength(2));
        answerSave();
        await replied();
        // The allergies as the first save stored them, so that the program takes the save for this station's alone.
        expect(saves()[1]!.args.read).toMatchObject({ allergies: 'penicilin', phone: '' });
        expect(saves()[1]!.args.input).toMatchObject({ allergies: 'penicilin', phone: '777000111' });
        expect((screen.getByRole('button', { name: 'Uložit kartu' }) as HTMLButtonElement).disabled).toBe(true);
    });

    it("saved again after a refusal overwrites what the refusal says is stored, and sends none of the other station's values back stale", async () => {
        // Another workstation stored the allergies and the phone; here the allergies were typed.
        const now = { ...patient, allergies: 'latex', phone: '777000111' };
        answer('get_patient_clinical_card', () => ({ anamnesis: now }));
        answer('update_patient_card', () => { throw refusal('Pole „Alergie“ mezitím změnila jiná stanice: nyní obsahuje „latex“.', 'changedElsewhere',
            [{ key: 'allergies', label: 'Alergie', stored: 'latex', changedHere: true, read: 'latex' }]); });
        const card = { anamnesis: patient } as unknown as ClinicalCard;
        const reread = { anamnesis: now } as unknown as ClinicalCard;
        const reload = vi.fn(async () => {});
        const shown = (given: ClinicalCard) => (
            <SessionContext.Provider value={session}>
                <PatientDetails card={given} reload={reload} readOnly={false} closeCard={() => {}} />
            </SessionContext.Provider>
        );
        const { rerender } = render(shown(card));
        fireEvent.input(screen.getByLabelText('Alergie'), { target: { value: 'penicilin' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit kartu' }));
        await screen.findByRole('alert');
        // The card as the refusal had it read again.
        rerender(shown(reread));
        answer('update_patient_card', () => null);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit kartu' }));
        await waitFor(() => expect(sent.filter((call) => call.command === 'update_patient_card')).toHaveLength(2));
        const again = sent.filter((call) => call.command === 'update_patient_card')[1]!.args;
        expect(again.input).toMatchObject({ allergies: 'penicilin' });
        expect(again.read).toMatchObject({ allergies: 'latex' });
        // The phone left alone goes as read, for the program to keep the other station's.
        expect((again.input as typeof patient).phone).toBe(patient.phone);
        expect((again.read as typeof patient).phone).toBe(patient.phone);
        await replied('update_patient_card');
    });
});
