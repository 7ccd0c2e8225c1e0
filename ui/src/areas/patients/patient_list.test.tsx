import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { answer, replied, sent, refusal, refusal as refused } from '../../../test/program';
import { offered, withPageStyle } from '../../../test/offered';
import { birthNumberCases } from '../../common/birth_number.cases';
import { showDate } from '../../common/dates';
import { Notices } from '../../common/notices';
import { QuestionBox } from '../../common/question';
import { PatientList } from './patient_list';
import { forgetPatients, refreshPatients } from './patient_register';

const row = (id: number, lastName: string, firstName: string, more: object = {}) => ({
    id, lastName, firstName, titleBefore: '', birthNumber: `80010${id}/0000`, insuranceCode: '111', inWaitingRoom: false,
    // The program sets the last visit at creation, visits or not.
    lastVisit: '2026-12-29', visitCount: 0, note: '', ...more,
});

function showList(rows: object[]) {
    answer('get_patients', () => rows);
    const opened = vi.fn();
    render(<><PatientList onOpen={opened} /><Notices /><QuestionBox /></>);
    return opened;
}

const cellsOf = (name: string) =>
    [...screen.getByText(name, { exact: false }).closest('[role=option]')!.children].map((cell) => cell.textContent);

describe('the patient list', () => {
    it('shows the last visit only for a patient who has visits', async () => {
        showList([row(1, 'Nováková', 'Jana'), row(2, 'Dvořák', 'Petr', { lastVisit: '2026-11-03', visitCount: 4 })]);
        await screen.findByText('Dvořák Petr');
        expect(cellsOf('Nováková Jana')[3]).toBe('');
        expect(cellsOf('Dvořák Petr')[3]).toBe('03.11.2026');
    });

    it('finds a name typed without accents, and says when nothing is found', async () => {
        showList([row(1, 'Nováková', 'Jana'), row(2, 'Dvořák', 'Petr')]);
        await screen.findByText('Dvořák Petr');
        fireEvent.input(screen.getByLabelText('Hledat'), { target: { value: 'novakova' } });
        expect(screen.getByText('1 z 2')).toBeTruthy();
        fireEvent.input(screen.getByLabelText('Hledat'), { target: { value: 'svoboda' } });
        expect(screen.getByText('Žádný pacient neodpovídá hledání „svoboda“.')).toBeTruthy();
    });

    it('finds repeated names and plain ones by any case and accents, and a birth number with or without its slash', async () => {
        showList([row(1, 'Novák', 'Jan'), row(2, 'Nováková', 'Jana'), row(3, 'Novák', 'Petr'), row(4, 'NOVAK', 'Adam'),
            row(5, 'Šťastný', 'Jan')]);
        await screen.findByText('Šťastný Jan');
        for (const [query, found] of [['novak', 4], ['NOVÁK jan', 2], ['novak petr', 1], ['adam', 1], ['stastny', 1],
            ['ŠŤASTNÝ', 1], ['jan', 3], ['800105', 1], ['800105/0000', 1]] as const) {
            fireEvent.input(screen.getByLabelText('Hledat'), { target: { value: query } });
            expect(screen.getByText(`${found} z 5`), query).toBeTruthy();
        }
    });

    it('puts a patient into the waiting room and out again with nothing read first, the anamnesis texts as read for the program to keep', async () => {
        showList([row(1, 'Nováková', 'Jana')]);
        answer('update_patient_anamnesis', () => null);
        fireEvent.click(await screen.findByText('Nováková Jana'));
        const from = sent.length;
        fireEvent.click(screen.getByRole('button', { name: 'Do čekárny' }));
        expect(await screen.findByText('Nováková Jana je v čekárně.')).toBeTruthy();
        expect(sent.slice(from).map((call) => call.command)).toEqual(['update_patient_anamnesis']);
        const updates = () => sent.filter((call) => call.command === 'update_patient_anamnesis').map((call) => call.args as { input: object; read: object });
        const texts = { allergies: '', oaOsobni: '', raRodinna: '', faFarmakologicka: '', saSocialni: '', epikriza: '', poznamky: '' };
        expect(updates()).toEqual([{ input: { patientId: 1, ...texts, inWaitingRoom: true }, read: { patientId: 1, ...texts, inWaitingRoom: false } }]);
        fireEvent.click(screen.getByLabelText('Jen čekárna'));
        expect(screen.getByText('1 z 1')).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: 'Odebrat z čekárny' }));
        await screen.findByText('Nováková Jana už není v čekárně.');
        expect(updates()[1]).toMatchObject({ input: { patientId: 1, inWaitingRoom: false }, read: { inWaitingRoom: true } });
        expect(screen.getByText('0 z 1')).toBeTruthy();
    });

    it('keeps a note in the list and says that it was saved', async () => {
        showList([row(1, 'Nováková', 'Jana')]);
        answer('update_patient_list_note', () => null);
        fireEvent.click(await screen.findByText('Nováková Jana'));
        fireEvent.click(screen.getByRole('button', { name: 'Poznámka v seznamu…' }));
        expect(screen.getByLabelText('Poznámka').closest('form')!.noValidate).toBe(true);
        fireEvent.input(screen.getByLabelText('Poznámka'), { target: { value: 'volat po 14. hodině' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect(await screen.findByText('Poznámka uložena.')).toBeTruthy();
        expect(sent.find((call) => call.command === 'update_patient_list_note')!.args).toEqual({ patientId: 1, note: 'volat po 14. hodině', read: '' });
        expect(cellsOf('Nováková Jana')[4]).toBe('volat po 14. hodině');
    });

    it('keeps a note typed over one that another workstation stored meanwhile, marks it, and overwrites it when saved again', async () => {
        showList([row(1, 'Nováková', 'Jana', { note: 'volat po 14h' })]);
        fireEvent.click(await screen.findByText('Nováková Jana'));
        // Meanwhile another workstation stored its own note.
        answer('get_patients', () => [row(1, 'Nováková', 'Jana', { note: 'volat dopoledne' })]);
        answer('update_patient_list_note', (args) => {
            if (args.read === 'volat po 14h')
                throw refusal('Pole „Poznámka“ mezitím změnila jiná stanice: nyní obsahuje „volat dopoledne“. Nic nebylo uloženo.', 'changedElsewhere',
                    [{ key: 'note', label: 'Poznámka', stored: 'volat dopoledne', changedHere: true, read: 'volat dopoledne' }]);
            return null;
        });
        fireEvent.click(screen.getByRole('button', { name: 'Poznámka v seznamu…' }));
        fireEvent.input(screen.getByLabelText('Poznámka'), { target: { value: 'přijde v pondělí' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect(await screen.findByText(/^Pole „Poznámka“ mezitím změnila jiná stanice/)).toBeTruthy();
        const field = screen.getByLabelText('Poznámka') as HTMLInputElement;
        await waitFor(() => expect(field.getAttribute('aria-invalid')).toBe('true'));
        expect(document.getElementById(field.getAttribute('aria-describedby')!)!.textContent).toBe('Jiná stanice sem mezitím uložila „volat dopoledne“.');
        expect(field.value).toBe('přijde v pondělí');
        expect(cellsOf('Nováková Jana')[4]).toBe('volat dopoledne');

        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect(await screen.findByText('Poznámka uložena.')).toBeTruthy();
        expect(sent.filter((call) => call.command === 'update_patient_list_note').pop()!.args).toEqual({ patientId: 1, note: 'přijde v pondělí', read: 'volat dopoledne' });
        expect(cellsOf('Nováková Jana')[4]).toBe('přijde v pondělí');
    });

    it('compares a note with the one it opened with, though a newer list came meanwhile with another workstation\'s note', async () => {
        showList([row(1, 'Nováková', 'Jana', { note: 'volat po 14h' })]);
        answer('update_patient_list_note', () => null);
        fireEvent.click(await screen.findByText('Nováková Jana'));
        fireEvent.click(screen.getByRole('button', { name: 'Poznámka v seznamu…' }));
        fireEvent.input(screen.getByLabelText('Poznámka'), { target: { value: 'přijde v pondělí' } });
        answer('get_patients', () => [row(1, 'Nováková', 'Jana', { note: 'volat dopoledne' })]);
        await refreshPatients();
        await waitFor(() => expect(cellsOf('Nováková Jana')[4]).toBe('volat dopoledne'));
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await waitFor(() => expect(sent.some((call) => call.command === 'update_patient_list_note')).toBe(true));
        expect(sent.find((call) => call.command === 'update_patient_list_note')!.args).toEqual({ patientId: 1, note: 'přijde v pondělí', read: 'volat po 14h' });
        await replied('update_patient_list_note');
    });

    it('saves nothing over another workstation\'s note when the note is saved as it was read, and shows the stored one', async () => {
        showList([row(1, 'Nováková', 'Jana', { note: 'volat po 14h' })]);
        answer('update_patient_list_note', () => null);
        fireEvent.click(await screen.findByText('Nováková Jana'));
        fireEvent.click(screen.getByRole('button', { name: 'Poznámka v seznamu…' }));
        answer('get_patients', () => [row(1, 'Nováková', 'Jana', { note: 'volat dopoledne' })]);
        fireEvent.input(screen.getByLabelText('Poznámka'), { target: { value: 'volat po 14h ' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect(await screen.findByText('Poznámka se nezměnila, nic nebylo uloženo.')).toBeTruthy();
        expect(screen.queryByText('Poznámka uložena.')).toBeNull();
        await waitFor(() => expect(cellsOf('Nováková Jana')[4]).toBe('volat dopoledne'));
        expect(screen.queryByLabelText('Poznámka')).toBeNull();
    });

    it('asks before another patient is chosen over a note typed for one, and keeps the note beside its own patient on „Ne“', async () => {
        const opened = showList([row(1, 'Nováková', 'Jana'), row(2, 'Dvořák', 'Petr', { note: 'alergie na PNC' })]);
        fireEvent.click(await screen.findByText('Nováková Jana'));
        fireEvent.click(screen.getByRole('button', { name: 'Poznámka v seznamu…' }));
        fireEvent.input(screen.getByLabelText('Poznámka'), { target: { value: 'volat po 14h' } });
        const chosen = () => screen.getByRole('option', { selected: true }).textContent;
        // By a click and by the arrows alike.
        for (const choose of [() => fireEvent.click(screen.getByText('Dvořák Petr')), () => fireEvent.keyDown(screen.getByLabelText('Hledat'), { key: 'ArrowDown' })]) {
            choose();
            expect((await screen.findByRole('dialog')).textContent).toContain('Neuložené změny budou ztraceny.');
            fireEvent.click(screen.getByRole('button', { name: 'Ne' }));
            await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
            expect((screen.getByLabelText('Poznámka') as HTMLInputElement).value).toBe('volat po 14h');
            expect(chosen()).toContain('Nováková Jana');
        }
        // A search that hides the patient keeps the note form on that patient, not beside the first one found.
        fireEvent.input(screen.getByLabelText('Hledat'), { target: { value: 'dvořák' } });
        expect(screen.queryByRole('option', { selected: true })).toBeNull();
        fireEvent.click(screen.getByRole('button', { name: 'Otevřít kartu' }));
        expect(opened).toHaveBeenLastCalledWith(1);
        fireEvent.input(screen.getByLabelText('Hledat'), { target: { value: '' } });
        fireEvent.click(screen.getByText('Dvořák Petr'));
        fireEvent.click(await screen.findByRole('button', { name: 'Ano' }));
        await waitFor(() => expect(chosen()).toContain('Dvořák Petr'));
        expect(screen.queryByLabelText('Poznámka')).toBeNull();
        // The other patient's note opens with its own text; left untouched, choosing another asks nothing.
        fireEvent.click(screen.getByRole('button', { name: 'Poznámka v seznamu…' }));
        expect((screen.getByLabelText('Poznámka') as HTMLInputElement).value).toBe('alergie na PNC');
        fireEvent.click(screen.getByText('Nováková Jana'));
        await waitFor(() => expect(chosen()).toContain('Nováková Jana'));
        expect(screen.queryByRole('dialog')).toBeNull();
        expect(screen.queryByLabelText('Poznámka')).toBeNull();
        expect(sent.some((call) => call.command === 'update_patient_list_note')).toBe(false);
    });

    it('refuses beside the field a note longer than the list keeps, and keeps it as typed', async () => {
        showList([row(1, 'Nováková', 'Jana')]);
        fireEvent.click(await screen.findByText('Nováková Jana'));
        fireEvent.click(screen.getByRole('button', { name: 'Poznámka v seznamu…' }));
        const long = 'ř'.repeat(10_000);
        fireEvent.input(screen.getByLabelText('Poznámka'), { target: { value: long } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        const field = screen.getByLabelText('Poznámka') as HTMLInputElement;
        expect(field.getAttribute('aria-invalid')).toBe('true');
        expect(document.getElementById(field.getAttribute('aria-describedby')!)!.textContent).toBe('Nejvýše 255 znaků (zadáno 10\u00a0000).');
        expect(field.value).toBe(long);
        expect(document.activeElement).toBe(field);
        expect(sent.some((call) => call.command === 'update_patient_list_note')).toBe(false);
    });
});

describe('the list kept between its showings', () => {
    /// The next reply to the list, given when the test says.
    function heldReply() {
        let give = (_rows: object[]) => {};
        const reply = new Promise<object[]>((resolve) => (give = resolve));
        answer('get_patients', () => reply);
        return give;
    }
    const showAgain = () => {
        cleanup();
        render(<><PatientList onOpen={() => {}} /><Notices /></>);
    };
    const chosen = () => document.querySelector('[aria-selected=true]')?.textContent;

    it('shows the list held at once, asks anew, and keeps the same patient chosen when the new list comes', async () => {
        showList([row(1, 'Dvořák', 'Petr'), row(2, 'Nováková', 'Jana')]);
        fireEvent.click(await screen.findByText('Nováková Jana'));
        const give = heldReply();
        showAgain();
        expect(screen.getByText('2 z 2')).toBeTruthy();
        expect(screen.getByText('obnovuji…')).toBeTruthy();
        expect(document.getElementById('patient-list')!.getAttribute('aria-busy')).toBe('true');
        fireEvent.click(screen.getByText('Nováková Jana'));
        // Entered at another desk meanwhile, before her in the order.
        give([row(3, 'Černá', 'Eva'), row(1, 'Dvořák', 'Petr'), row(2, 'Nováková', 'Jana')]);
        await screen.findByText('3 z 3');
        expect(screen.queryByText('obnovuji…')).toBeNull();
        expect(chosen()).toContain('Nováková Jana');
        expect(sent.filter((call) => call.command === 'get_patients')).toHaveLength(2);
    });

    it('finds a patient by the name and birth number that the new list brings, not by those held before', async () => {
        showList([row(1, 'Dvořák', 'Petr'), row(2, 'Nováková', 'Jana'), row(3, 'Černá', 'Eva'), row(4, 'Horák', 'Jan'),
            row(5, 'Malý', 'Karel')]);
        await screen.findByText('5 z 5');
        const give = heldReply();
        showAgain();
        // Married meanwhile, a number mistyped before mended, one patient gone and one new, at another desk.
        give([row(3, 'Černá', 'Eva', { birthNumber: '855101/1234' }), row(1, 'Dvořák', 'Petr'), row(6, 'Nový', 'Adam'),
            row(2, 'Svobodová', 'Jana'), row(5, 'Malý', 'Karel')]);
        await waitFor(() => expect(document.getElementById('patient-list')!.getAttribute('aria-busy')).toBe('false'));
        const search = (text: string) => fireEvent.input(screen.getByLabelText('Hledat'), { target: { value: text } });
        const found = (text: string) => (search(text), screen.getByText(/ z 5$/).textContent);
        for (const [text, count] of [['svobodova', 1], ['novakova', 0], ['8551011234', 1], ['800103', 0], ['dvorak', 1],
            ['novy adam', 1], ['horak', 0], ['maly karel', 1], ['800105', 1]] as const) {
            expect(found(text), text).toBe(`${count} z 5`);
        }
    });

    it('keeps what this desk saved while the new list was on its way, and the held list when asking fails', async () => {
        showList([row(1, 'Nováková', 'Jana')]);
        await screen.findByText('Nováková Jana');
        const give = heldReply();
        showAgain();
        answer('get_patient_clinical_card', () => ({ anamnesis: { id: 1 } }));
        answer('update_patient_anamnesis', () => null);
        answer('update_patient_list_note', () => null);
        fireEvent.click(screen.getByRole('button', { name: 'Do čekárny' }));
        await screen.findByText('Nováková Jana je v čekárně.');
        // Read by the program before the mark was written.
        give([row(1, 'Nováková', 'Jana')]);
        await waitFor(() => expect(screen.queryByText('obnovuji…')).toBeNull());
        expect(screen.getByText('· v čekárně')).toBeTruthy();

        answer('get_patients', () => {
            throw 'Chyba dotazu do MariaDB (pacienti): spojení přerušeno';
        });
        showAgain();
        expect(await screen.findByRole('alert')).toHaveProperty('textContent', 'Chyba dotazu do MariaDB (pacienti): spojení přerušeno');
        expect(screen.getByText('1 z 1')).toBeTruthy();
    });

    it('holds a patient created here in the order of names before the next list brings them', async () => {
        showList([row(1, 'Čáp', 'Petr'), row(2, 'Dvořák', 'Petr')]);
        // The new patient goes into the list that came.
        await replied('get_patients');
        fireEvent.click(await screen.findByRole('button', { name: 'Nový pacient' }));
        answer('create_patient', () => row(3, 'Černá', 'Eva'));
        fireEvent.input(screen.getByLabelText('Příjmení *'), { target: { value: 'Černá' } });
        fireEvent.input(screen.getByLabelText('Jméno *'), { target: { value: 'Eva' } });
        fireEvent.input(screen.getByLabelText('Rodné číslo *'), { target: { value: '8551010006' } });
        fireEvent.click(screen.getByRole('button', { name: 'Založit pacienta' }));
        await screen.findByText('Pacient Černá Eva založen.');
        const give = heldReply();
        showAgain();
        const names = () => [...document.querySelectorAll('[role=option]')].map((option) => option.children[0]!.textContent);
        expect(names()).toEqual(['Čáp Petr', 'Černá Eva', 'Dvořák Petr']);
        give([row(1, 'Čáp', 'Petr'), row(3, 'Černá', 'Eva'), row(2, 'Dvořák', 'Petr')]);
        await replied('get_patients');
        expect(names()).toEqual(['Čáp Petr', 'Černá Eva', 'Dvořák Petr']);
    });

    it('forgets the list at logout, and drops a reply asked for before it', async () => {
        showList([row(1, 'Nováková', 'Jana')]);
        await screen.findByText('Nováková Jana');
        const give = heldReply();
        showAgain();
        forgetPatients();
        give([row(1, 'Nováková', 'Jana')]);
        await replied('get_patients');
        expect(screen.queryByText('Nováková Jana')).toBeNull();
        expect(screen.getByText('Načítám…')).toBeTruthy();
        await replied('get_patients');
    });
});

describe('a new patient', () => {
    async function newPatient() {
        showList([]);
        await replied('get_patients');
        fireEvent.click(await screen.findByRole('button', { name: 'Nový pacient' }));
        fireEvent.input(screen.getByLabelText('Příjmení *'), { target: { value: 'Svobodová' } });
        fireEvent.input(screen.getByLabelText('Jméno *'), { target: { value: 'Eva' } });
    }
    const birthNumber = () => screen.getByLabelText('Rodné číslo *');

    it.each(birthNumberCases.valid)('takes birth date and sex from %s', async (number, birthDate, sex) => {
        await newPatient();
        fireEvent.input(birthNumber(), { target: { value: number } });
        expect((screen.getByLabelText('Datum narození') as HTMLInputElement).value).toBe(showDate(birthDate));
        expect((screen.getByLabelText('Pohlaví') as HTMLSelectElement).value).toBe(sex);
        expect(document.querySelector('.hint')).toBeNull();
        await replied('get_patients');
    });

    it('takes back the birth date that a shorter reading of the number filled in, but not one typed by hand', async () => {
        await newPatient();
        const birthDate = () => (screen.getByLabelText(/^Datum narození/) as HTMLInputElement).value;
        // Typed key by key: nine digits read as a number of 1904, the tenth's check digit is wrong.
        for (const typed of ['0452', '045215/000', '045215/0009']) fireEvent.input(birthNumber(), { target: { value: typed } });
        expect(birthDate()).toBe('');
        expect((screen.getByLabelText(/^Pohlaví/) as HTMLSelectElement).value).toBe('');
        expect(document.querySelector('.hint')!.textContent).toContain('Kontrolní číslice');
        fireEvent.input(screen.getByLabelText(/^Datum narození/), { target: { value: '15.2.2004' } });
        fireEvent.input(birthNumber(), { target: { value: '045215/00' } });
        expect(birthDate()).toBe('15.2.2004');
        await replied('get_patients');
    });

    it.each(birthNumberCases.invalid)('warns plainly on %s and saves it as typed only with the birth date and sex by hand, after a question', async (number) => {
        await newPatient();
        answer('create_patient', ({ input }) => ({ ...(input as object), id: 5 }));
        fireEvent.input(birthNumber(), { target: { value: number } });
        expect(document.querySelector('.hint')!.textContent).toMatch(/Rodné číslo|rodného čísla|rodném čísle|Devítimístné|Měsíc zvýšený/);
        expect(document.querySelector('.hint')!.textContent).toContain('vyplňte ručně');
        fireEvent.click(screen.getByRole('button', { name: 'Založit pacienta' }));
        expect(await screen.findByText('Rodné číslo neudává datum narození: vyplňte je.')).toBeTruthy();
        expect(screen.getByText('Rodné číslo neudává pohlaví: vyberte je.')).toBeTruthy();
        fireEvent.input(screen.getByLabelText('Datum narození *'), { target: { value: '15.2.1985' } });
        fireEvent.change(screen.getByLabelText('Pohlaví *'), { target: { value: 'Ž' } });
        fireEvent.click(screen.getByRole('button', { name: 'Založit pacienta' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Přesto uložit' }));
        await waitFor(() => expect(sent.some((call) => call.command === 'create_patient')).toBe(true));
        expect(sent.find((call) => call.command === 'create_patient')!.args.input)
            .toMatchObject({ birthNumber: number, lastName: 'Svobodová', birthDate: '1985-02-15', sex: 'Ž' });
        expect(await screen.findByText('Pacient Svobodová Eva založen.')).toBeTruthy();
    });

    it('keeps a woman with a mistyped check digit from being stored as a man: nothing is preselected, and the save asks', async () => {
        await newPatient();
        answer('create_patient', ({ input }) => ({ ...(input as object), id: 5 }));
        expect((screen.getByLabelText('Pohlaví') as HTMLSelectElement).value).toBe('');
        fireEvent.input(birthNumber(), { target: { value: '855215/0003' } });
        fireEvent.input(screen.getByLabelText('Datum narození *'), { target: { value: '15.2.1985' } });
        fireEvent.click(screen.getByRole('button', { name: 'Založit pacienta' }));
        expect(await screen.findByText('Rodné číslo neudává pohlaví: vyberte je.')).toBeTruthy();
        fireEvent.change(screen.getByLabelText('Pohlaví *'), { target: { value: 'Ž' } });
        fireEvent.click(screen.getByRole('button', { name: 'Založit pacienta' }));
        expect((await screen.findByText(/Přesto uložit\?/)).textContent)
            .toBe('Rodné číslo 855215/0003 nesouhlasí: Kontrolní číslice rodného čísla nesouhlasí. Datum narození a pohlaví se uloží, jak jsou zadány. Přesto uložit?');
        fireEvent.click(screen.getByRole('button', { name: 'Opravit' }));
        await waitFor(() => expect(screen.queryByText(/Přesto uložit\?/)).toBeNull());
        expect(sent.some((call) => call.command === 'create_patient')).toBe(false);
        expect((birthNumber() as HTMLInputElement).value).toBe('855215/0003');
        // A valid number sends the sex it encodes, and asks nothing.
        fireEvent.input(birthNumber(), { target: { value: '855215/0002' } });
        fireEvent.click(screen.getByRole('button', { name: 'Založit pacienta' }));
        await waitFor(() => expect(sent.some((call) => call.command === 'create_patient')).toBe(true));
        expect(sent.find((call) => call.command === 'create_patient')!.args.input).toMatchObject({ birthNumber: '855215/0002', sex: 'Ž', birthDate: '1985-02-15' });
        await replied('create_patient', 'get_patients');
    });

});

describe('a patient whom another station deleted', () => {
    it.each([
        ['the waiting room', 'Do čekárny', 'update_patient_anamnesis', 'Záznam mezitím smazala jiná stanice; nic se neuložilo.',
            'Záznam mezitím smazala jiná stanice; nic se neuložilo. Seznam pacientů je načten znovu.'],
        ['the list\'s note', 'Uložit', 'update_patient_list_note', 'Pacienta mezitím smazala jiná stanice; nic se neuložilo.',
            'Pacienta mezitím smazala jiná stanice; nic se neuložilo. Seznam pacientů je načten znovu.'],
    ])('is refused for %s in view below the list read again, offering only the way back until it is left', async (_, press, command, refusal, told) => {
        withPageStyle();
        let rows = [row(1, 'Adamová', 'Eva'), row(2, 'Dvořák', 'Petr')];
        answer('get_patients', () => rows);
        answer(command, () => {
            rows = rows.slice(0, 1);
            throw refused(refusal, 'deletedElsewhere');
        });
        render(<><PatientList onOpen={vi.fn()} /><Notices /><QuestionBox /></>);
        fireEvent.click(await screen.findByText('Dvořák Petr'));
        if (press === 'Uložit') {
            fireEvent.click(screen.getByRole('button', { name: 'Poznámka v seznamu…' }));
            fireEvent.input(screen.getByLabelText('Poznámka'), { target: { value: 'volat odpoledne' } });
        }
        fireEvent.click(screen.getByRole('button', { name: press }));
        const line = await screen.findByText(told);
        await replied();
        await waitFor(() => expect(screen.queryByText('Dvořák Petr')).toBeNull());
        // Not the patient whom the list now shows first: the one gone, with only the way back, which has the focus.
        const footer = line.closest('.footer') as HTMLElement;
        expect(footer.textContent).not.toContain('Adamová');
        expect(offered(footer)).toEqual(['Zpět na seznam pacientů']);
        expect(document.activeElement?.textContent).toBe('Zpět na seznam pacientů');
        expect(screen.queryByRole('option', { selected: true })).toBeNull();
        if (press === 'Uložit') expect((screen.getByLabelText('Poznámka') as HTMLInputElement).value).toBe('volat odpoledne');
        fireEvent.click(document.activeElement!);
        await waitFor(() => expect(screen.queryByText(told)).toBeNull());
        expect(screen.getByRole('option', { selected: true }).textContent).toContain('Adamová Eva');
    });
});
