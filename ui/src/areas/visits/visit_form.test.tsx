import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { answer, replied, sent, refusal } from '../../../test/program';
import type { ClinicalCard } from '../../session/areas';
import { SessionContext, type Session } from '../../session/session';
import { VisitForm } from './visit_form';
import type { VisitRow } from './visit_care';
import { unlabelled } from '../../../test/labels';

const session = { username: 'talvoran', userId: 1, role: 'Správce', prava: '', workplaceId: 1, specialtyCode: '001' } as Session;

const storedVisit = {
    id: 7, workplaceId: 1, date: '28.12.2026', time: '08:30', primaryDiagnosis: 'J06.9', secondaryDiagnoses: 'R05',
    dekurz: 'Kašel tři dny.', dekurzHtml: '', finding: 'Hrdlo zarudlé.', findingHtml: '', weightKg: '72.50',
    bloodPressure: '120/80', glycemic: '5.4', pm: '',
} as unknown as VisitRow;

const card = {
    anamnesis: { id: 3 },
    visits: [storedVisit],
    // Stored under the visit's main diagnosis, the procedure has none of its own; the material item keeps it.
    procedures: [{ id: 11, visitId: 7, code: '09543', name: 'KOMPLEXNÍ VYŠETŘENÍ', count: 1, diagnosis: '', billingStatus: '' }],
    zulpItems: [{ id: 12, visitId: 7, groupCode: '1', code: '0012345', name: 'OBVAZ STERILNÍ', quantity: '2', diagnosis: 'J06.9', billingStatus: '' }],
} as unknown as ClinicalCard;

const hits = (rows: { code: string; name: string }[], totalCount = 100) => ({
    codebookKey: 'cis_vykony', totalCount, columns: [],
    rows: rows.map((row) => ({ ...row, col1: '', col2: '', col3: '', col4: '', col5: '', badge: '' })),
});

/// Opens the form and waits for every reply that it asked for as it opened.
async function open(visit: VisitRow | null, onDone = vi.fn(async () => {})) {
    answer('get_procedure_bundles', () => []);
    answer('get_patient_clinical_card', () => card);
    answer('create_patient_visit', ({ input }) => input);
    // A workplace without its own list, under the default policy: every codebook code passes.
    answer('validate_workplace_procedures', ({ codes }) => ({ policyMode: 'VAROVAT', workplaceHasRules: false, allowedCount: 0,
        items: (codes as string[]).map((code) => ({ code, inCisVykony: true, allowedOnWorkplace: false, officialName: '', points: 0, specialty: '' })) }));
    render(<SessionContext.Provider value={session}><VisitForm card={card} visit={visit} onDone={onDone} /></SessionContext.Provider>);
    await replied();
    return onDone;
}

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const saves = () => sent.filter((call) => call.command === 'create_patient_visit');
const lastSave = () => saves()[saves().length - 1]!.args.input as Record<string, unknown>;

describe('the visit form', () => {
    it('takes Enter in the procedure search and in its fields as a pick, never as the save', async () => {
        await open(null);
        answer('search_visit_procedures_codebook', () => hits([{ code: '09543', name: 'KOMPLEXNÍ VYŠETŘENÍ' }]));
        const search = field('Přidat výkon (kód nebo název)');
        fireEvent.keyDown(search, { key: 'Enter' });
        fireEvent.input(search, { target: { value: '0954' } });
        await screen.findByText('KOMPLEXNÍ VYŠETŘENÍ');
        fireEvent.keyDown(search, { key: 'Enter' });
        fireEvent.keyDown(field('Datum *'), { key: 'Enter' });
        fireEvent.keyDown(field('Počet výkonu 09543'), { key: 'Enter' });
        await new Promise((done) => setTimeout(done, 20));
        expect(saves()).toHaveLength(0);
        expect(document.getElementById('visit-procedures')!.textContent).toContain('KOMPLEXNÍ VYŠETŘENÍ');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        await waitFor(() => expect(saves()).toHaveLength(1));
        expect(lastSave().procedures).toEqual([{ id: null, code: '09543', count: 1, diagnosis: '', specialty: '001' }]);
        await replied();
    });

    it('shows a reopened visit as stored, and sends it back unchanged', async () => {
        const done = await open(storedVisit);
        const shown = {
            'Datum *': '28.12.2026', 'Čas': '08:30', 'Hlavní diagnóza (MKN-10)': 'J06.9', 'Další diagnózy': 'R05',
            'Zpráva (dekurz)': 'Kašel tři dny.', 'Nález': 'Hrdlo zarudlé.', 'Hmotnost (kg)': '72,5', 'Krevní tlak': '120/80',
            'Glykémie (mmol/l)': '5,4',
        };
        for (const [label, value] of Object.entries(shown)) expect([label, field(label).value]).toEqual([label, value]);
        // Neither the browser's checks nor its US date format.
        expect((document.getElementById('visit-form') as HTMLFormElement).noValidate).toBe(true);
        expect(document.querySelectorAll('input[type=date], input[type=time], input[type=number], input[type=email], [required], [pattern]').length).toBe(0);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        await waitFor(() => expect(done).toHaveBeenCalled());
        expect(lastSave()).toMatchObject({
            id: 7, patientId: 3, date: '2026-12-28', time: '08:30', primaryDiagnosis: 'J06.9', secondaryDiagnoses: 'R05',
            dekurz: 'Kašel tři dny.', finding: 'Hrdlo zarudlé.', weightKg: '72.5', bloodPressure: '120/80', glycemic: '5.4',
        });
    });

    it('shows a material quantity with a decimal comma and sends it back with a point', async () => {
        const halves = { ...card, zulpItems: [{ ...card.zulpItems[0]!, quantity: '1.5' }] } as ClinicalCard;
        answer('get_procedure_bundles', () => []);
        answer('get_patient_clinical_card', () => halves);
        answer('create_patient_visit', ({ input }) => input);
        answer('validate_workplace_procedures', () => ({ policyMode: 'VAROVAT', workplaceHasRules: false, allowedCount: 0, items: [] }));
        render(<SessionContext.Provider value={session}><VisitForm card={halves} visit={storedVisit} onDone={vi.fn(async () => {})} /></SessionContext.Provider>);
        await replied();
        expect(field('Množství materiálu 0012345').value).toBe('1,5');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        await waitFor(() => expect(saves()).toHaveLength(1));
        expect(lastSave().zulpItems).toEqual([{ id: 12, groupCode: '1', code: '0012345', quantity: '1.5', diagnosis: 'J06.9' }]);
        await replied();
    });

    it.each([
        ['its care left outside a visit', { procedures: card.procedures.map((item) => ({ ...item, visitId: 0 })), zulpItems: card.zulpItems.map((item) => ({ ...item, visitId: 0 })) },
            '; její péče (1 výkon a 1 položka materiálu) zůstala pacientovi jako péče mimo návštěvu v záložce Výkony a materiál.'],
        ['no care left', { procedures: [], zulpItems: [] }, '.'],
    ])('says that a visit deleted elsewhere while its form was open is gone, %s, keeps what was typed, and has the list read again', async (_, now, care) => {
        answer('get_procedure_bundles', () => []);
        answer('get_patient_clinical_card', () => ({ ...card, visits: [], ...now }) as ClinicalCard);
        answer('create_patient_visit', () => { throw refusal('Chyba při ukládání návštěvy: Záznam mezitím smazala jiná stanice; nic se neuložilo.', 'deletedElsewhere'); });
        answer('validate_workplace_procedures', () => ({ policyMode: 'VAROVAT', workplaceHasRules: false, allowedCount: 0, items: [] }));
        const gone = vi.fn(async () => {});
        render(<SessionContext.Provider value={session}><VisitForm card={card} visit={storedVisit} onDone={vi.fn(async () => {})} onGone={gone} /></SessionContext.Provider>);
        await replied();
        const form = document.getElementById('visit-form') as HTMLFormElement;
        fireEvent.input(form.querySelector('[name=finding]')!, { target: { value: 'Bez nálezu.' } });
        fireEvent.submit(form);
        await waitFor(() => expect(form.querySelector('.error')?.textContent).toBe('Návštěvu ze dne 28.12.2026 mezitím smazala jiná stanice. ' +
            `Nic nebylo uloženo a co jste zapsali, zůstalo ve formuláři${care}`));
        expect(gone).toHaveBeenCalled();
        // The program refused it; the card read after the refusal says what the deletion left.
        expect(saves()).toHaveLength(1);
        expect((form.querySelector('[name=finding]') as HTMLTextAreaElement).value).toBe('Bez nálezu.');
    });

    it('from the press sends only the save, with what was read: the program keeps what another station stored', async () => {
        const done = await open(storedVisit);
        // The workplace's check of the codes, asked as the form opened, answers the save too.
        await waitFor(() => expect(sent.some((call) => call.command === 'validate_workplace_procedures')).toBe(true));
        await replied();
        const from = sent.length;
        fireEvent.input(field('Počet výkonu 09543'), { target: { value: '2' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        await waitFor(() => expect(done).toHaveBeenCalled());
        expect(sent.slice(from).map((call) => call.command)).toEqual(['create_patient_visit']);
        expect((lastSave() as { procedures: { count: number }[] }).procedures.map((line) => line.count)).toEqual([2]);
    });

    it('shows each procedure and material item with its codebook name and the diagnosis it is billed under', async () => {
        await open(storedVisit);
        expect(document.getElementById('visit-procedures')!.textContent).toContain('KOMPLEXNÍ VYŠETŘENÍ');
        expect(document.getElementById('visit-materials')!.textContent).toContain('OBVAZ STERILNÍ');
        expect(field('Diagnóza výkonu 09543').value).toBe('J06.9');
        expect(field('Diagnóza materiálu 0012345').value).toBe('J06.9');
        // Care under the main diagnosis follows it; care under a diagnosis of its own keeps it.
        fireEvent.input(field('Diagnóza materiálu 0012345'), { target: { value: 'T14.1' } });
        fireEvent.input(field('Hlavní diagnóza (MKN-10)'), { target: { value: 'J20.9' } });
        expect(field('Diagnóza výkonu 09543').value).toBe('J20.9');
        expect(field('Diagnóza materiálu 0012345').value).toBe('T14.1');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        await waitFor(() => expect(saves()).toHaveLength(1));
        expect(lastSave().procedures).toEqual([{ id: 11, code: '09543', count: 1, diagnosis: 'J20.9', specialty: '001' }]);
        expect(lastSave().zulpItems).toEqual([{ id: 12, groupCode: '1', code: '0012345', quantity: '2', diagnosis: 'T14.1' }]);
        await replied();
    });

    it('sends a stored item\'s tooth, price and specialty back, and gives new care the specialty of the visit\'s workplace', async () => {
        const dental = { ...storedVisit, workplaceId: 4, workplaceSpecialty: '014' } as VisitRow;
        const stored = {
            ...card, visits: [dental],
            procedures: [{ id: 11, visitId: 7, code: '09543', name: 'KOMPLEXNÍ VYŠETŘENÍ', count: 1, diagnosis: '', billingStatus: '',
                quadrant: '2', tooth: '6', priceKc: '450.00', specialty: '015' }],
            zulpItems: [{ id: 12, visitId: 7, groupCode: '4', code: '0012345', name: 'VÝPLŇ', quantity: '1', diagnosis: 'K02.1', billingStatus: '',
                quadrant: '2', tooth: '6', priceKc: '80.00' }],
        } as unknown as ClinicalCard;
        answer('get_procedure_bundles', () => []);
        answer('get_patient_clinical_card', () => stored);
        answer('create_patient_visit', ({ input }) => input);
        answer('validate_workplace_procedures', ({ codes }) => ({ policyMode: 'VAROVAT', workplaceHasRules: false, allowedCount: 0,
            items: (codes as string[]).map((code) => ({ code, inCisVykony: true, allowedOnWorkplace: false, officialName: '', points: 0, specialty: '' })) }));
        answer('search_visit_procedures_codebook', () => hits([{ code: '00901', name: 'VYŠETŘENÍ ZUBU' }]));
        render(<SessionContext.Provider value={session}><VisitForm card={stored} visit={dental} onDone={vi.fn(async () => {})} /></SessionContext.Provider>);
        await replied();
        const search = field('Přidat výkon (kód nebo název)');
        fireEvent.input(search, { target: { value: '00901' } });
        await screen.findByText('VYŠETŘENÍ ZUBU');
        fireEvent.keyDown(search, { key: 'Enter' });
        await screen.findByLabelText('Počet výkonu 00901');
        // Every input of a procedure's row, and of the whole form, is named to a reader of the screen.
        expect(unlabelled()).toEqual([]);
        // The program keeps at most 9 of one procedure on a line: more is refused here, not cut there.
        fireEvent.input(field('Počet výkonu 09543'), { target: { value: '12' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        expect(await screen.findByText('Počet výkonu 09543 musí být celé číslo 1 až 9.')).toBeTruthy();
        expect(saves()).toHaveLength(0);
        fireEvent.input(field('Počet výkonu 09543'), { target: { value: '2' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        await waitFor(() => expect(saves()).toHaveLength(1));
        expect(lastSave().workplaceId).toBe(4);
        // The codes offered and checked are those of the visit's workplace, not of the one logged in at.
        expect(sent.find((call) => call.command === 'search_visit_procedures_codebook')!.args.workplaceId).toBe(4);
        expect(lastSave().procedures).toEqual([
            { id: 11, code: '09543', count: 2, diagnosis: 'J06.9', quadrant: '2', tooth: '6', priceKc: '450.00', specialty: '015' },
            { id: null, code: '00901', count: 1, diagnosis: 'J06.9', specialty: '014' },
        ]);
        expect(lastSave().zulpItems).toEqual([{ id: 12, groupCode: '4', code: '0012345', quantity: '1', diagnosis: 'K02.1', quadrant: '2', tooth: '6' }]);
        await replied();
    });

    it('under irregular care offers no material, keeps the stored one as it is and takes one of each procedure', async () => {
        const irregular = { ...card, anamnesis: { id: 3, nepravidelnaPece: true } } as unknown as ClinicalCard;
        answer('get_procedure_bundles', () => []);
        answer('get_patient_clinical_card', () => irregular);
        answer('create_patient_visit', ({ input }) => input);
        answer('validate_workplace_procedures', ({ codes }) => ({ policyMode: 'VAROVAT', workplaceHasRules: false, allowedCount: 0,
            items: (codes as string[]).map((code) => ({ code, inCisVykony: true, allowedOnWorkplace: false, officialName: '', points: 0, specialty: '' })) }));
        render(<SessionContext.Provider value={session}><VisitForm card={irregular} visit={storedVisit} onDone={vi.fn(async () => {})} /></SessionContext.Provider>);
        await replied();
        expect(document.getElementById('irregular-care')!.textContent).toContain('nelze vykazovat ZULP / PZT');
        expect(screen.queryByLabelText('Přidat materiál (kód nebo název)')).toBeNull();
        // The material keeps its diagnosis when the main one changes: the program would not store the change.
        fireEvent.input(field('Hlavní diagnóza (MKN-10)'), { target: { value: 'J20.9' } });
        expect(field('Diagnóza materiálu 0012345').value).toBe('J06.9');
        fireEvent.input(field('Počet výkonu 09543'), { target: { value: '2' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        expect(await screen.findByText('U pacienta s nepravidelnou péčí se výkon 09543 vykazuje jednou: počet 1.')).toBeTruthy();
        fireEvent.input(field('Počet výkonu 09543'), { target: { value: '1' } });
        fireEvent.input(field('Množství materiálu 0012345'), { target: { value: '3' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        expect(await screen.findByText(/nelze vykazovat ZULP \/ PZT \(v dávce 05/, { selector: '[role=alert], .error' })).toBeTruthy();
        expect(saves()).toHaveLength(0);
        fireEvent.input(field('Množství materiálu 0012345'), { target: { value: '2' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        await waitFor(() => expect(saves()).toHaveLength(1));
        expect(lastSave().zulpItems).toEqual([{ id: 12, groupCode: '1', code: '0012345', quantity: '2', diagnosis: 'J06.9' }]);
        await replied();
    });

    it('sends the lines as read beside the save, keeps care added elsewhere out of it, and marks a line that another workstation changed too', async () => {
        await open(storedVisit);
        // Meanwhile another workstation set the procedure's count to 2 and added a procedure.
        answer('create_patient_visit', () => { throw refusal('Pole „Počet výkonu 09543“ mezitím změnila jiná stanice: nyní obsahuje „2“. Nic nebylo uloženo a co jste zapsali, zůstalo ve formuláři: uložená hodnota je uvedena u pole; uložením znovu ji přepíšete.', 'changedElsewhere',
            [{ key: 'procedures.11.count', label: 'Počet výkonu 09543', stored: '2', changedHere: true, read: 2 }]); });
        fireEvent.input(field('Počet výkonu 09543'), { target: { value: '3' } });
        fireEvent.input(field('Množství materiálu 0012345'), { target: { value: '4' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));

        expect(await screen.findByText('Počet: Jiná stanice sem mezitím uložila „2“.')).toBeTruthy();
        expect(field('Počet výkonu 09543').value).toBe('3');
        expect(field('Počet výkonu 09543').getAttribute('aria-invalid')).toBe('true');
        const first = saves()[0]!.args as { input: Record<string, unknown>; read: Record<string, unknown> };
        expect(first.input.procedures).toEqual([{ id: 11, code: '09543', count: 3, diagnosis: 'J06.9', specialty: '001' }]);
        expect(first.input.zulpItems).toEqual([{ id: 12, groupCode: '1', code: '0012345', quantity: '4', diagnosis: 'J06.9' }]);
        expect((first.read.procedures as { count: number }[]).map((line) => line.count)).toEqual([1]);
        expect((first.read.zulpItems as { id: number }[]).map((line) => line.id)).toEqual([12]);
        // Nothing is read after the refusal: what it says is stored is what the next save compares with.
        expect(sent.filter((call) => call.command === 'get_patient_clinical_card')).toHaveLength(0);

        // Saved again, the typed count goes over the one stored now; another workstation deleted the material
        // meanwhile: it is marked, and the save after goes in with it anew.
        answer('create_patient_visit', () => { throw refusal('Materiál 0012345: jiná stanice jej mezitím smazala. Nic nebylo uloženo.', 'deletedElsewhere',
            [{ key: 'zulpItems.12', label: 'Materiál 0012345', stored: null }]); });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        expect(await screen.findByText('Jiná stanice tento materiál mezitím smazala; uložením jej přidáte znovu.')).toBeTruthy();
        const second = saves()[1]!.args as { input: Record<string, unknown>; read: Record<string, unknown> };
        expect((second.read.procedures as { count: number }[]).map((line) => line.count)).toEqual([2]);
        expect((second.input.procedures as { count: number }[]).map((line) => line.count)).toEqual([3]);
        answer('create_patient_visit', ({ input }) => input);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        await waitFor(() => expect(saves()).toHaveLength(3));
        const third = saves()[2]!.args as { input: Record<string, unknown>; read: Record<string, unknown> };
        expect(third.read.zulpItems).toEqual([]);
        expect(third.input.zulpItems).toEqual([{ id: null, groupCode: '1', code: '0012345', quantity: '4', diagnosis: 'J06.9' }]);
        await replied();
    });

    // The program names a stored line by its id and one that the save adds by its place among those added.
    const refusedInLine: { what: string; key: string; marked: string; add?: boolean }[] = [
        { what: 'a stored procedure\'s count', key: 'procedures.11.count', marked: 'Počet výkonu 09543' },
        { what: 'a stored material item\'s diagnosis', key: 'zulpItems.12.diagnosis', marked: 'Diagnóza materiálu 0012345' },
        { what: 'the diagnosis of a procedure added', key: 'procedures.-1.diagnosis', marked: 'Diagnóza výkonu 09511', add: true },
    ];
    for (const c of refusedInLine) {
        it(`marks a value that the database refused at its line, which takes the focus: ${c.what}`, async () => {
            await open(storedVisit);
            if (c.add) {
                answer('search_visit_procedures_codebook', () => hits([{ code: '09511', name: 'MINIMÁLNÍ KONTAKT' }]));
                const search = field('Přidat výkon (kód nebo název)');
                fireEvent.input(search, { target: { value: '0951' } });
                await screen.findByText('MINIMÁLNÍ KONTAKT');
                fireEvent.keyDown(search, { key: 'Enter' });
                await screen.findByLabelText('Počet výkonu 09511');
            }
            answer('create_patient_visit', () => { throw refusal('Chyba při ukládání výkonu k návštěvě: Text v poli „Diagnóza“ je delší, než databáze dovolí; nic se neuložilo.', 'valueRefused',
                [{ key: c.key, label: 'Diagnóza' }]); });
            fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
            await screen.findByText(/delší, než databáze dovolí/);
            const invalid = [...document.querySelectorAll('[aria-invalid="true"]')].map((input) => input.getAttribute('aria-label'));
            expect(invalid).toEqual([c.marked]);
            await waitFor(() => expect(document.activeElement).toBe(field(c.marked)));
            expect(document.getElementById(field(c.marked).getAttribute('aria-describedby')!)!.textContent).toBe('Tuto hodnotu databáze nepřijala; proč, stojí u tlačítka.');
            await replied();
        });
    }

    it('saved again after a refusal, writes only what the person changed and sends a line left alone as read, for the program to keep what is stored now', async () => {
        const two = { ...card, zulpItems: [], procedures: [...card.procedures, { id: 13, visitId: 7, code: '09511', name: 'MINIMÁLNÍ KONTAKT', count: 1, diagnosis: '', billingStatus: '' }] } as unknown as ClinicalCard;
        answer('get_procedure_bundles', () => []);
        answer('get_patient_clinical_card', () => ({ ...two, procedures: two.procedures.map((line) => ({ ...line, count: line.id === 11 ? 2 : 5 })) }));
        answer('validate_workplace_procedures', ({ codes }) => ({ policyMode: 'VAROVAT', workplaceHasRules: false, allowedCount: 0,
            items: (codes as string[]).map((code) => ({ code, inCisVykony: true, allowedOnWorkplace: false, officialName: '', points: 0, specialty: '' })) }));
        answer('create_patient_visit', () => { throw refusal('Pole „Počet výkonu 09543“ mezitím změnila jiná stanice: nyní obsahuje „2“. Nic nebylo uloženo.', 'changedElsewhere',
            [{ key: 'procedures.11.count', label: 'Počet výkonu 09543', stored: '2', changedHere: true, read: 2 }]); });
        render(<SessionContext.Provider value={session}><VisitForm card={two} visit={storedVisit} onDone={vi.fn(async () => {})} /></SessionContext.Provider>);
        await replied();
        fireEvent.input(field('Počet výkonu 09543'), { target: { value: '3' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        await screen.findByText('Počet: Jiná stanice sem mezitím uložila „2“.');

        answer('create_patient_visit', ({ input }) => input);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        await waitFor(() => expect(saves()).toHaveLength(2));
        const second = saves()[1]!.args as { input: { procedures: { count: number }[] }; read: { procedures: { count: number }[] } };
        // 09511, left alone here, goes as read: the program keeps the 5 stored elsewhere.
        expect([second.input.procedures.map((line) => line.count), second.read.procedures.map((line) => line.count)]).toEqual([[3, 1], [2, 1]]);
        await replied();
    });

    it('removes a line that another workstation changed only once told, and leaves a line deleted there deleted', async () => {
        await open(storedVisit);
        // Meanwhile another workstation gave the procedure a diagnosis of its own and deleted the material.
        const now = { ...card, procedures: [{ ...card.procedures[0]!, diagnosis: 'I10' }], zulpItems: [] } as unknown as ClinicalCard;
        answer('get_patient_clinical_card', () => now);
        answer('create_patient_visit', () => { throw refusal('Pole „Diagnóza odebraného výkonu 09543“ mezitím změnila jiná stanice: nyní obsahuje „I10“. Nic nebylo uloženo a co jste zapsali, zůstalo ve formuláři: uložená hodnota je uvedena u pole; uložením znovu ji přepíšete.', 'changedElsewhere',
            [{ key: 'procedures.11.diagnosis', label: 'Diagnóza odebraného výkonu 09543', stored: 'I10', changedHere: true, read: 'I10' }]); });
        fireEvent.click(document.querySelector<HTMLButtonElement>('#visit-procedures button')!);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));

        expect(await screen.findByText('Výkon 09543, který jste odebrali, mezitím změnila jiná stanice; uložením jej přesto odeberete.')).toBeTruthy();
        const first = saves()[0]!.args as { input: Record<string, unknown>; read: Record<string, { id: number; diagnosis: string }[]> };
        // The material left alone goes as read: the program leaves it deleted.
        const material = [{ id: 12, groupCode: '1', code: '0012345', quantity: '2', diagnosis: 'J06.9' }];
        expect([first.input.procedures, first.input.zulpItems]).toEqual([[], material]);
        expect([first.read.procedures!.map((line) => line.id), first.read.zulpItems!.map((line) => line.id)]).toEqual([[11], [12]]);

        answer('create_patient_visit', ({ input }) => input);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        await waitFor(() => expect(saves()).toHaveLength(2));
        const second = saves()[1]!.args as { input: Record<string, unknown>; read: Record<string, { id: number; diagnosis: string }[]> };
        expect([second.input.procedures, second.input.zulpItems]).toEqual([[], material]);
        // The material deleted there, as read, which the program finds gone.
        expect([second.read.procedures!.map((line) => line.diagnosis), second.read.zulpItems!.map((line) => line.id)]).toEqual([['I10'], [12]]);
        await replied();
    });

    it('shows the care of a card reloaded after it opened while nobody has touched the care, and never over what was typed', async () => {
        answer('get_procedure_bundles', () => []);
        const shown = (next: ClinicalCard) => <SessionContext.Provider value={session}><VisitForm card={next} visit={storedVisit} onDone={vi.fn(async () => {})} /></SessionContext.Provider>;
        const withLine = (count: number) => ({ ...card, procedures: [...card.procedures, { id: 13, visitId: 7, code: '09511', name: 'MINIMÁLNÍ KONTAKT', count, diagnosis: '', billingStatus: '' }] }) as unknown as ClinicalCard;
        const { rerender } = render(shown(card));
        rerender(shown(withLine(1)));
        expect((await screen.findByLabelText('Počet výkonu 09511') as HTMLInputElement).value).toBe('1');
        fireEvent.input(field('Počet výkonu 09543'), { target: { value: '2' } });
        rerender(shown(withLine(3)));
        await new Promise((done) => setTimeout(done, 20));
        expect([field('Počet výkonu 09543').value, field('Počet výkonu 09511').value]).toEqual(['2', '1']);
        await replied('get_procedure_bundles', 'get_system_parameters', 'validate_workplace_procedures');
    });

    it('says that an empty codebook is empty and where codebooks are loaded', async () => {
        await open(null);
        answer('search_visit_procedures_codebook', () => hits([], 0));
        answer('search_external_codebook', () => hits([], 0));
        fireEvent.input(field('Přidat výkon (kód nebo název)'), { target: { value: 'vyšetření' } });
        expect((await screen.findByText(/Číselník výkonů je prázdný/)).textContent).toContain('Číselníky → Aktualizace číselníků');
        fireEvent.input(field('Přidat diagnózu z číselníku MKN-10'), { target: { value: 'J06' } });
        expect((await screen.findByText(/Číselník diagnóz MKN-10 je prázdný/)).textContent).toContain('Číselníky → Aktualizace číselníků');
    });

    it.each([
        ['Hlavní diagnóza (MKN-10)', 'XYZ123', '„XYZ123“ není kód diagnózy MKN-10 (např. J06.9).'],
        ['Další diagnózy', 'J06.9, hodne', '„hodne“ není kód diagnózy MKN-10 (např. J06.9).'],
        ['Krevní tlak', 'abc', 'Krevní tlak zadejte jako systolický/diastolický, např. 120/80.'],
        ['Hmotnost (kg)', '-5', 'Zadejte kladné číslo.'],
        ['Glykémie (mmol/l)', 'hodne', 'Zadejte číslo, desetinná místa za čárkou.'],
        ['Čas', '25:99', 'Zadejte čas jako HH:MM (00:00–23:59).'],
        ['Datum *', '31.2.2026', 'Datum 31.2.2026 v kalendáři neexistuje.'],
    ])('refuses %s "%s" in Czech beside the field and keeps what was typed', async (label, typed, error) => {
        await open(null);
        fireEvent.input(field(label), { target: { value: typed } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        expect(await screen.findByText(error)).toBeTruthy();
        expect(field(label).value).toBe(typed);
        expect(saves()).toHaveLength(0);
        await replied('get_procedure_bundles', 'get_system_parameters');
    });

    it('offers the patient\'s open pregnancies and sends the visit as a pregnancy visit with the values a person sets', async () => {
        const pregnant = {
            ...card,
            gravidities: [
                { id: 3, poradi: 1, zahajeni: '02.01.2024', tp: '08.10.2024', ukonceni: '05.10.2024' },
                { id: 4, poradi: 2, zahajeni: '01.10.2026', tp: '08.07.2027', ukonceni: '' },
            ],
        } as unknown as ClinicalCard;
        answer('get_procedure_bundles', () => []);
        answer('create_patient_visit', ({ input }) => input);
        answer('get_system_parameters', () => [{ key: 'nazev_pole_1_navstevy', value: 'Kód', dataType: 'VARCHAR', description: '' }]);
        render(<SessionContext.Provider value={session}><VisitForm card={pregnant} visit={null} onDone={vi.fn(async () => {})} /></SessionContext.Provider>);
        await replied();
        const pregnancy = screen.getByLabelText('Těhotenství') as HTMLSelectElement;
        // The ended pregnancy is not offered.
        expect([...pregnancy.options].map((option) => option.textContent)).toEqual(['— žádné —', 'Těhotenství č. 2, od 01.10.2026, termín porodu 08.07.2027']);
        expect((screen.getByLabelText('Typ návštěvy') as HTMLSelectElement).value).toBe('A');
        fireEvent.change(pregnancy, { target: { value: '4' } });
        expect((screen.getByLabelText('Typ návštěvy') as HTMLSelectElement).value).toBe('G');
        await screen.findByLabelText('Kód');
        const typed = { 'PM (datum)': '24.9.2026', 'Moč B (bílkovina)': 'neg.', 'Moč C (cukr)': 'neg.', 'Kód': 'P1', 'RTG': 'bez nálezu',
            'FR': '16,5', 'Žádající lékař': 'MUDr. Dvořák', 'IČZ žádajícího': '123', 'Odbornost žádajícího': '603', 'Datum žádosti': '20.12.2026' };
        for (const [label, value] of Object.entries(typed)) fireEvent.input(field(label), { target: { value } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        expect(await screen.findByText('IČZ má 8 číslic.')).toBeTruthy();
        expect(saves()).toHaveLength(0);
        fireEvent.input(field('IČZ žádajícího'), { target: { value: '12345678' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        await waitFor(() => expect(saves()).toHaveLength(1));
        expect(lastSave()).toMatchObject({
            seznamGraviditId: 4, visitType: 'G', pm: '2026-09-24', mocB: 'neg.', mocC: 'neg.', pole1: 'P1', rtg: 'bez nálezu', fr: '16.5',
            referringDoctor: 'MUDr. Dvořák', referringIcz: '12345678', referringSpecialty: '603', referringRequestDate: '2026-12-20',
        });
        await replied();
    });

    it('keeps a stored visit\'s pregnancy, type and values, with no way offered to unlink what the program would keep', async () => {
        const linked = { ...storedVisit, visitType: 'G', seznamGraviditId: 3, tyden: '12 + 2', mocB: 'neg.', pole2: 'X' } as VisitRow;
        const pregnant = { ...card, visits: [linked], gravidities: [{ id: 3, poradi: 1, zahajeni: '01.10.2026', tp: '', ukonceni: '20.12.2026' }] } as unknown as ClinicalCard;
        answer('get_procedure_bundles', () => []);
        answer('get_patient_clinical_card', () => pregnant);
        answer('create_patient_visit', ({ input }) => input);
        answer('validate_workplace_procedures', ({ codes }) => ({ policyMode: 'VAROVAT', workplaceHasRules: false, allowedCount: 0,
            items: (codes as string[]).map((code) => ({ code, inCisVykony: true, allowedOnWorkplace: false, officialName: '', points: 0, specialty: '' })) }));
        render(<SessionContext.Provider value={session}><VisitForm card={pregnant} visit={linked} onDone={vi.fn(async () => {})} /></SessionContext.Provider>);
        await replied();
        expect((document.getElementById('visit-more') as HTMLDetailsElement).open).toBe(true);
        expect([...(screen.getByLabelText('Těhotenství') as HTMLSelectElement).options].map((option) => option.value)).toEqual(['3']);
        expect(field('Týden těhotenství').value).toBe('12 + 2');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit návštěvu' }));
        await waitFor(() => expect(saves()).toHaveLength(1));
        expect(lastSave()).toMatchObject({ id: 7, seznamGraviditId: 3, visitType: 'G', tyden: '12 + 2', mocB: 'neg.', pole2: 'X' });
        await replied();
    });
});
