import { fireEvent, render, within } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer, answerOthers, refusal as refused, replied, sent } from '../../test/program';
import { Doctor } from '../../test/card';
import { LoggedIn } from '../../test/session';
import { offered, withPageStyle } from '../../test/offered';
import { storedRecords } from '../../test/stored';
import { QuestionBox } from '../common/question';
import { PatientCard } from '../areas/clinical_card/patient_card';
import { Calendar } from '../areas/reports/calendar';
import { today } from '../common/dates';

// The card's panels whose title does not name the record („Upravit kontakt“): a refusal that another station deleted
// the record belongs to the record opened, and whatever the panel opens next, another row or the same one again,
// is offered its save with no refusal in view.

const refusal = 'Chyba při ukládání: Záznam mezitím smazala jiná stanice; nic se neuložilo.';
const optionsOf = (list: string) => [...document.querySelectorAll<HTMLElement>(`[aria-label="${list}"] [role=option]`)];
const byDoubleClick = (list: string) => (row: number) => fireEvent.dblClick(optionsOf(list)[row]!);

interface Panel {
    tab: string;
    list: string;
    save: string;
    command: string;
    open?: (row: number) => void;
    show?: () => void;
    /// Whether the same row opened while its panel is still open is a new opening; the diary's entry clicked again
    /// keeps what its panel holds.
    reopens?: false;
}

// Two entries of today in the diary.
const entries = [1, 2].map((id) => ({ id, legacyId: '', patientId: null, patientName: '', patientBirthNumber: '', patientPhone: '',
    patientInsuranceCode: '', userId: 1, workplaceId: 1, dateStart: today(), timeStart: `0${id + 7}:30`, dateEnd: '', timeEnd: '',
    summary: `Odběr ${id}`, description: '', completed: false }));

const panels: Panel[] = [
    { tab: 'contacts', list: 'Kontakty', save: 'Uložit kontakt', command: 'save_patient_contact' },
    { tab: 'registrations', list: 'Registrace', save: 'Uložit registraci', command: 'save_patient_registration' },
    { tab: 'documents', list: 'Dokumenty', save: 'Uložit', command: 'save_patient_document',
        open: (row) => { fireEvent.click(optionsOf('Dokumenty')[row]!); fireEvent.click(document.getElementById('edit-document')!); } },
    { tab: 'laboratory', list: 'Laboratorní výsledky', save: 'Uložit výsledek', command: 'save_patient_lab_result' },
    { tab: 'prescriptions', list: 'Recepty a poukazy', save: 'Uložit recept', command: 'save_patient_prescription' },
    { tab: 'care', list: 'Výkony', save: 'Uložit', command: 'save_patient_procedure' },
    { tab: 'calendar', list: '', save: 'Uložit událost', command: 'save_calendar_event', reopens: false,
        show: () => {
            answer('get_calendar_events', () => entries);
            render(<LoggedIn><Calendar readOnly={false} openPatient={() => {}} /></LoggedIn>);
        },
        open: (row) => fireEvent.click(document.querySelector(`[data-event="${row + 1}"] .event-open`)!) },
];

/// The panel's screen on the stored records, its save answered with the refusal of a record deleted elsewhere.
async function showWithSaveRefused({ tab, command, show }: Pick<Panel, 'tab' | 'command' | 'show'>) {
    withPageStyle();
    const stored = storedRecords();
    const card = stored.reads.get_patient_clinical_card!() as { labResults: { dastaVersion: string }[]; prescriptions: { issueDate: string }[] };
    // Results typed in by hand, the ones that open in the panel, and two prescriptions of one day, as a doctor's day has them.
    for (const result of card.labResults) result.dastaVersion = 'RUCNI';
    for (const prescription of card.prescriptions) prescription.issueDate = '01.12.2026';
    answerOthers(() => []);
    for (const [name, read] of Object.entries(stored.reads)) answer(name, (args) => read(args));
    answer('get_patient_clinical_card', () => card);
    answer(command, () => { throw refused(refusal, 'deletedElsewhere'); });
    if (show) show();
    else render(<Doctor><PatientCard patientId={7} tab={tab} onClose={() => {}} /><QuestionBox /></Doctor>);
    await replied();
}

describe('a panel that opens another record, or the same one again, after its record was found deleted elsewhere', () => {
    const cases = panels.flatMap((panel) => [{ ...panel, next: 1, what: 'another record' },
        ...(panel.reopens === false ? [] : [{ ...panel, next: 0, what: 'the same record' }])]);
    it.each(cases)('$tab: $what', async ({ tab, list, save, command, open = byDoubleClick(list), show, next }) => {
        await showWithSaveRefused({ tab, command, show });
        const panel = () => document.querySelector<HTMLElement>('.workspace')!;
        const saveIn = async () => {
            fireEvent.click(within(panel()).getByRole('button', { name: save }));
            await replied();
            expect(within(panel()).getByRole('alert').textContent).toMatch(/smazala jiná stanice/);
            expect(offered(panel())).toEqual(['Zavřít panel']);
        };
        open(0);
        await replied();
        await saveIn();
        open(next);
        await replied();
        expect(within(panel()).queryByRole('alert')).toBeNull();
        expect(offered(panel())).toContain(save);
    });
});

describe('another record opened over a form that holds what was typed', () => {
    const typed = 'Napsáno a neuloženo';
    const textFields = () => [...document.querySelectorAll<HTMLInputElement | HTMLTextAreaElement>(
        '.workspace input[type=text]:not([disabled]):not([readonly]), .workspace textarea:not([disabled]):not([readonly])')];
    const values = () => textFields().map((field) => field.value);
    it.each(panels)('$tab: asks first, keeps the typing on a no, and on a yes shows and saves only the other record', async ({ list, tab, save, command, open = byDoubleClick(list), show }) => {
        await showWithSaveRefused({ tab, command, show });
        open(1);
        await replied();
        const other = values();
        open(0);
        await replied();
        fireEvent.input(textFields()[0]!, { target: { value: typed } });
        await replied();
        const held = values();
        open(1);
        await replied();
        expect(document.getElementById('question-text')?.textContent).toBe('Neuložené změny budou ztraceny. Pokračovat?');
        fireEvent.click(document.getElementById('question-no')!);
        await replied();
        expect(values()).toEqual(held);
        open(1);
        await replied();
        fireEvent.click(document.getElementById('question-yes')!);
        await replied();
        expect(values()).toEqual(other);
        fireEvent.click(within(document.querySelector<HTMLElement>('.workspace')!).getByRole('button', { name: save }));
        await replied();
        const saves = sent.filter((call) => call.command === command);
        expect(saves).toHaveLength(1);
        expect(JSON.stringify(saves[0]!.args)).not.toContain(typed);
    });
});

describe('a card panel\'s save, from the press to the record as stored in view', () => {
    // The program alone lays what was typed over what another station stored: no read of the card goes before the save.
    const typed: Record<string, [string, string]> = {
        contacts: ['city', 'Brno'], registrations: ['terminationDate', '31.12.2030'], documents: ['description', 'Z interny'], laboratory: ['senderName', 'OKB Brno'],
    };
    it.each(panels.filter((panel) => panel.tab in typed))(
        '$tab: sends the save with what was read, then reads the card once', async ({ tab, list, save, command, open = byDoubleClick(list) }) => {
            await showWithSaveRefused({ tab, command });
            answer(command, () => null);
            open(0);
            await replied();
            const [name, value] = typed[tab]!;
            fireEvent.input(document.querySelector<HTMLInputElement>(`.workspace [name="${name}"]`)!, { target: { value } });
            const from = sent.length;
            fireEvent.click(within(document.querySelector<HTMLElement>('.workspace')!).getByRole('button', { name: save }));
            await replied();
            expect(sent.slice(from).map((call) => call.command)).toEqual([command, 'get_patient_clinical_card']);
            expect(sent[from]!.args.read).toBeTruthy();
        });
});
