import { fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { cardOf, Doctor } from '../../../test/card';
import { answer, replied, sent } from '../../../test/program';
import { refusedBesideList } from '../../../test/refused_list';
import { LoggedIn } from '../../../test/session';
import { QuestionBox } from '../../common/question';
import { DocumentForm, DocumentView } from './documents';
import { PatientCard } from './patient_card';
import { PregnancyForm } from './pregnancies';
import { RegistrationForm, Registrations } from './registrations';

const typeIn = (label: string, text: string) => fireEvent.input(screen.getByLabelText(label), { target: { value: text } });
const saveButton = (name: string) => fireEvent.click(screen.getByRole('button', { name }));
// The saves, without the card read again after each.
const saves = () => sent.filter((call) => call.command !== 'get_patient_clinical_card');

describe('a document', () => {
    it('sends its stored file name back on an edit of its description, and no content', async () => {
        answer('save_patient_document', () => ({}));
        const stored = { id: 3, name: 'Zpráva', docType: 'PDF', description: '', date: '05.11.2026', filePath: 'export/dokumenty/12_zprava.pdf' };
        answer('get_patient_clinical_card', () => cardOf({ documents: [stored as never] }));
        const done = vi.fn(async () => {});
        render(<DocumentForm stored={stored}
            patientId={7} onDone={done} />);
        typeIn('Popis', 'Z interny');
        saveButton('Uložit');
        await waitFor(() => expect(done).toHaveBeenCalled());
        expect(saves()[0]!.args.input).toMatchObject({ id: 3, fileName: 'export/dokumenty/12_zprava.pdf', contentBase64: null, date: '2026-11-05', description: 'Z interny' });
    });

    it('refused over another workstation\'s change shows the stored document in its own row of the list', async () => {
        const mine = { id: 3, name: 'Zpráva', docType: 'PDF', description: '', date: '05.11.2026', filePath: 'zprava.pdf', fileSize: 2048, hasBinary: true };
        // Another document of the same day and type, listed first: the stored name goes to the row of its own id.
        const other = { ...mine, id: 2, name: 'Snímek', filePath: 'snimek.pdf' };
        const row = (id: number) => document.querySelector(`#document-list [data-key="${id}"]`) as HTMLElement;
        await refusedBesideList({
            list: 'get_patient_clinical_card', reply: (stored) => cardOf({ documents: [other, stored] as never }),
            row: mine, elsewhere: { name: 'Zpráva z interny', docType: 'JPG' },
            show: () => render(<LoggedIn><PatientCard patientId={7} tab="documents" onClose={() => {}} /></LoggedIn>),
            open: async () => {
                fireEvent.click(await screen.findByText('Zpráva'));
                fireEvent.click(await screen.findByRole('button', { name: 'Upravit' }));
                await screen.findByRole('button', { name: 'Uložit' });
            },
            field: () => screen.getByLabelText('Název *') as HTMLInputElement, typed: 'Zpráva z chirurgie', save: 'Uložit',
            command: 'save_patient_document',
            refusal: 'Pole „Název“ mezitím změnila jiná stanice: nyní obsahuje „Zpráva z interny“. Nic nebylo uloženo.',
            saved: () => ({}), listed: () => row(3), shows: 'Zpráva z interny',
            untouched: (args) => (args.input as { docType: string }).docType, untouchedNow: 'JPG', keptByProgram: true,
        });
        expect(row(2).textContent).toContain('Snímek');
        expect(row(3).textContent).toContain('JPG');
        await replied('save_patient_document', 'get_patient_clinical_card');
    });

    it('is not uploaded without a file', async () => {
        render(<DocumentForm stored={{ date: '2026-11-05' }} patientId={7} onDone={async () => {}} />);
        typeIn('Název *', 'Snímek');
        saveButton('Nahrát');
        expect(await screen.findByText('Vyberte soubor k nahrání.')).toBeTruthy();
        expect(sent).toHaveLength(0);
    });

    it('shows HTML and SVG only in a frame that may run nothing', () => {
        const html = btoa('<p>Zpráva</p><script>parent.ran = true</script>');
        for (const mimeType of ['text/html; charset=utf-8', 'image/svg+xml']) {
            const { unmount } = render(<DocumentView content={{ id: 1, name: 'x', fileName: 'x', docType: 'HTML', mimeType, fileSize: 10, contentBase64: html }} />);
            const frame = document.getElementById('document-frame') as HTMLIFrameElement;
            expect(frame.getAttribute('sandbox')).toBe('');
            expect(document.querySelector('#document-view script')).toBeNull();
            unmount();
        }
    });
});

describe('a pregnancy', () => {
    it('keeps its order number and takes only decimals for its measurements and a date for its blood count', async () => {
        answer('save_patient_gravidita', () => ({}));
        const stored = { id: 4, poradi: 2, zahajeni: '01.06.2026', hb: '120.50', popis: '' };
        answer('get_patient_clinical_card', () => cardOf({ gravidities: [stored as never] }));
        const done = vi.fn(async () => {});
        render(<PregnancyForm stored={{ ...stored, ko: '15.06.2026' }} patientId={7} onDone={done} />);
        typeIn('Leukocyty', '6,2 tis.');
        saveButton('Uložit těhotenství');
        expect(await screen.findByText('Zadejte číslo, desetinná místa za čárkou.')).toBeTruthy();
        expect(saves()).toHaveLength(0);
        // The blood count is stored as the day of the examination: a finding typed there would be lost.
        typeIn('Krevní obraz (datum)', 'v normě');
        typeIn('Leukocyty', '6,2');
        saveButton('Uložit těhotenství');
        expect(await screen.findByText('Zadejte datum jako D.M.RRRR.')).toBeTruthy();
        expect(saves()).toHaveLength(0);
        typeIn('Krevní obraz (datum)', '15.6.2026');
        saveButton('Uložit těhotenství');
        await waitFor(() => expect(done).toHaveBeenCalled());
        expect(saves()[0]!.args.input).toMatchObject({ id: 4, poradi: 2, patientId: 7, zahajeni: '2026-06-01', hb: '120.5', leu: '6.2', ukonceni: '', ko: '2026-06-15' });
    });
});

describe('a pregnancy\'s deletion', () => {
    it('names the pregnancy visits that go with it, and deletes nothing when kept', async () => {
        answer('delete_patient_gravidita', () => null);
        const done = vi.fn(async () => {});
        render(<><QuestionBox /><PregnancyForm stored={{ id: 4, poradi: 2, zahajeni: '01.06.2026' }} patientId={7} onDone={done}
            visitDates={['03.07.2026', '14.08.2026']} /></>);
        saveButton('Smazat');
        expect((await screen.findByRole('dialog')).textContent).toContain('těhotenské návštěvy (2): 03.07.2026, 14.08.2026');
        fireEvent.click(screen.getByRole('button', { name: 'Ponechat' }));
        await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
        expect(sent).toHaveLength(0);
        saveButton('Smazat');
        fireEvent.click(await screen.findByRole('button', { name: 'Smazat i s návštěvami' }));
        await waitFor(() => expect(done).toHaveBeenCalled());
        expect(sent[0]!.args).toEqual({ graviditaId: 4, patientId: 7 });
    });
});

describe('a registration', () => {
    it('sends its billing mark back, and asks before emptying it', async () => {
        answer('save_patient_registration', () => ({}));
        answer('get_patient_clinical_card', () => cardOf({ registrations: [{ id: 9, workplaceId: 1, registrationDate: '01.01.2025', terminationDate: '', dpob: '01', drok: '2025', dcid: '12' } as never] }));
        const done = vi.fn(async () => {});
        render(<><QuestionBox /><RegistrationForm stored={{ id: 9, workplaceId: '1', registrationDate: '01.01.2025', terminationDate: '', dpob: '01', drok: '2025', dcid: '12' }}
            patientId={7} options={[['1', 'Ordinace']]} onDone={done} /></>);
        saveButton('Uložit registraci');
        await waitFor(() => expect(done).toHaveBeenCalledTimes(1));
        expect(saves()[0]!.args.input).toEqual({ id: 9, patientId: 7, workplaceId: 1, registrationDate: '2025-01-01', terminationDate: '', dpob: '01', drok: '2025', dcid: '12' });

        for (const label of ['Dávka: pobočka', 'Dávka: rok', 'Dávka: číslo']) typeIn(label, '');
        saveButton('Uložit registraci');
        expect((await screen.findByRole('dialog')).textContent).toContain('znovu vyúčtována');
        fireEvent.click(screen.getByRole('button', { name: 'Zpět' }));
        await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
        expect(saves()).toHaveLength(1);
    });
});

describe('the registrations list', () => {
    it('opens another row only after asking about what the open form holds, and then shows that row', async () => {
        answer('save_patient_registration', () => ({}));
        const row = (id: number, from: string) => ({ id, patientId: 7, workplaceId: 2, registrationDate: from, terminationDate: '', dpob: '', drok: '', dcid: '' });
        const card = cardOf({ registrations: [row(1, '01.01.2010'), row(2, '01.01.2020')] });
        answer('get_patient_clinical_card', () => card);
        render(<Doctor><QuestionBox /><Registrations card={card}
            reload={async () => {}} readOnly={false} closeCard={() => {}} /></Doctor>);
        const open = (from: string) => fireEvent.dblClick(screen.getByText(from));
        open('01.01.2010');
        await screen.findByLabelText('Ukončení registrace');
        typeIn('Ukončení registrace', '31.12.2015');
        open('01.01.2020');
        fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Ne' }));
        await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
        expect((screen.getByLabelText('Ukončení registrace') as HTMLInputElement).value).toBe('31.12.2015');
        open('01.01.2020');
        fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Ano' }));
        await waitFor(() => expect((screen.getByLabelText('Registrace od *') as HTMLInputElement).value).toBe('01.01.2020'));
        expect((screen.getByLabelText('Ukončení registrace') as HTMLInputElement).value).toBe('');
        saveButton('Uložit registraci');
        await waitFor(() => expect(saves()).toHaveLength(1));
        expect(saves()[0]!.args.input).toMatchObject({ id: 2, registrationDate: '2020-01-01', terminationDate: '' });
        await replied('save_patient_registration');
    });
});
