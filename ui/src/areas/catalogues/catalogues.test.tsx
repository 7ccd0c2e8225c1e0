import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { SessionContext, type Session } from '../../session/session';
import { Notices } from '../../common/notices';
import { QuestionBox } from '../../common/question';
import { answer, replied, sent, refusal } from '../../../test/program';
import { Catalogues } from './catalogues';
import { DeviceLaunch } from './device_launch';
import type { ClinicalCard } from '../../session/areas';

const session = (role: string) => ({
    username: 'jana', role, prava: '', workplaceId: 2,
    availableWorkplaces: [{ id: 1, name: 'Ordinace' }, { id: 2, name: 'Poradna' }],
}) as unknown as Session;

/// Opens the screen and waits for every reply that it asked for as it opened.
async function show(role = 'Správce', procedures: () => unknown[] = () => []) {
    answer('get_workplace_procedures', procedures);
    answer('get_system_parameters', () => [{ key: 'vykony_kontrola_pracoviste', value: 'VAROVAT', dataType: 'VARCHAR', description: '' }]);
    const view = render(
        <SessionContext.Provider value={session(role)}>
            <Catalogues readOnly={false} openPatient={() => {}} />
            <QuestionBox />
            <Notices />
        </SessionContext.Provider>,
    );
    await replied();
    return view;
}

// The document has no layout: the lists measure a screenful.
beforeAll(() => {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ x: 0, y: 0, top: 0, left: 0, right: 800, bottom: 600, width: 800, height: 600, toJSON: () => ({}) });
});

const calls = (command: string) => sent.filter((call) => call.command === command);
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, value: string) => fireEvent.input(field(label), { target: { value } });

describe('the practice catalogues', () => {
    it('ask for a referring doctor\'s name and keep the lengths the table holds, then send all twelve keys', async () => {
        answer('get_referring_doctors', () => []);
        answer('save_referring_doctor', () => null);
        await show();
        fireEvent.click(screen.getByRole('button', { name: 'Odesílající lékaři' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Přidat lékaře' }));
        type('IČZ', '123456789');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect(await screen.findByText('Vyplňte pole „Jméno lékaře / zařízení“.')).toBeTruthy();
        expect(screen.getByText('Nejvýše 8 znaků (zadáno 9).')).toBeTruthy();
        expect(calls('save_referring_doctor')).toHaveLength(0);
        type('Jméno lékaře / zařízení *', 'MUDr. Petr Malý');
        type('IČZ', '12345678');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await waitFor(() => expect(calls('save_referring_doctor')).toHaveLength(1));
        expect(calls('save_referring_doctor')[0]!.args).toEqual({ item: {
            id: 0, label: '', name: 'MUDr. Petr Malý', icz: '12345678', specialty: '', street: '', zip: '', city: '', phone: '', mobile: '', email: '', notes: '',
        } });
        await replied('get_referring_doctors', 'get_system_parameters', 'get_workplace_procedures', 'save_referring_doctor');
    });

    it('say the device messages of the program beside the form and keep what was typed', async () => {
        answer('get_medical_devices', () => []);
        answer('pick_medical_device_exe', () => null);
        await show();
        fireEvent.click(screen.getByRole('button', { name: 'Přístroje' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Přidat přístroj' }));
        expect(screen.getByText(/<RC11> rodné číslo s lomítkem/)).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect(await screen.findByText('Zadejte název přístroje (např. Ultrazvuk, EKG, Spirometr...).')).toBeTruthy();
        type('Název přístroje', 'EKG');
        type('Ovládací program (úplná cesta)', '/opt/ekg/run');
        // A cancelled dialog keeps the field.
        fireEvent.click(screen.getByRole('button', { name: 'Vybrat program…' }));
        await waitFor(() => expect(calls('pick_medical_device_exe')).toEqual([{ command: 'pick_medical_device_exe', args: { initialPath: '/opt/ekg/run' } }]));
        await replied('pick_medical_device_exe');
        expect(field('Ovládací program (úplná cesta)').value).toBe('/opt/ekg/run');
        answer('save_medical_device', () => {
            throw 'Chyba při ukládání přístroje: Data too long';
        });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect((await screen.findByRole('alert')).textContent).toBe('Chyba při ukládání přístroje: Data too long');
        expect(field('Název přístroje').value).toBe('EKG');
        expect(calls('save_medical_device')[0]!.args).toEqual({ item: {
            id: 0, name: 'EKG', programPath: '/opt/ekg/run', workingDir: '', parameters: '', encoding: 'UTF-8', notes: '',
        } });
        // The devices' list, asked for when the tab opened, may come last.
        await replied();
    });

    it('warn before a day care price overwrites the insurer\'s price and send the price as typed text', async () => {
        answer('get_insurance_companies', () => [{ code: '111', name: 'VZP' }]);
        answer('get_day_care_procedures', () => [{ id: 5, insuranceCode: '111', insuranceName: 'VZP', procedureCode: '06318', procedureName: '',
            specialtyCode: '6Z6', priceKc: '150.00', note: '' }]);
        answer('save_day_care_procedure', (args) => ({ ...(args.input as object), id: 5 }));
        await show();
        fireEvent.click(screen.getByRole('button', { name: 'Jednodenní péče' }));
        await screen.findByText('06318');
        fireEvent.click(screen.getByRole('button', { name: 'Přidat cenu' }));
        fireEvent.change(field('Pojišťovna'), { target: { value: '111' } });
        type('Kód výkonu / balíčku *', '06318');
        type('Cena Kč', '12x');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect(await screen.findByText('Zadejte číslo, desetinná místa za čárkou.')).toBeTruthy();
        type('Cena Kč', '284,50');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect((await screen.findByText(/bude přepsána/)).textContent).toContain('Pojišťovna 111 už má cenu výkonu 06318');
        fireEvent.click(screen.getByRole('button', { name: 'Zpět' }));
        expect(calls('save_day_care_procedure')).toHaveLength(0);
        await waitFor(() => expect((screen.getByRole('button', { name: 'Uložit' }) as HTMLButtonElement).disabled).toBe(false));
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await screen.findByText(/bude přepsána/);
        fireEvent.click(document.getElementById('question-yes')!);
        await waitFor(() => expect(calls('save_day_care_procedure')).toHaveLength(1));
        expect(calls('save_day_care_procedure')[0]!.args).toEqual({ input: {
            id: null, insuranceCode: '111', procedureCode: '06318', specialtyCode: '', priceKc: '284.50', note: '',
        } });
        await replied('save_day_care_procedure', 'get_day_care_procedures');
    });

    it('open another procedure\'s note with its own note, never with what was typed for the one before', async () => {
        const row = (code: string, officialName: string, note: string) => ({ id: 1, workplaceId: 2, code, officialName, points: 500, specialty: '001', restriction: '', note, inCisVykony: true });
        await show('Správce', () => [row('01022', 'Opakované komplexní vyšetření', 'ráno'), row('01021', 'Komplexní vyšetření', 'večer')]);
        answer('save_workplace_procedure', () => null);
        fireEvent.click(screen.getByRole('button', { name: 'Povolené výkony pracovišť' }));
        fireEvent.dblClick(await screen.findByText('Opakované komplexní vyšetření'));
        type('Poznámka', 'odpoledne');
        fireEvent.dblClick(screen.getByText('Komplexní vyšetření'));
        await waitFor(() => expect(field('Poznámka').value).toBe('večer'));
        fireEvent.click(screen.getByRole('button', { name: 'Uložit poznámku' }));
        await waitFor(() => expect(calls('save_workplace_procedure')).toHaveLength(1));
        expect(calls('save_workplace_procedure')[0]!.args).toEqual({
            input: { workplaceId: 2, code: '01021', note: 'večer' }, read: { workplaceId: 2, code: '01021', note: 'večer' } });
        await replied('save_workplace_procedure', 'get_workplace_procedures');
    });

    it('refuse a procedure\'s note that another workstation changed meanwhile, marked, and never blank a note of a code listed meanwhile', async () => {
        const row = (note: string) => ({ id: 1, workplaceId: 2, code: '01022', officialName: 'Opakované komplexní vyšetření', points: 500, specialty: '001', restriction: '', note, inCisVykony: true });
        let loads = 0;
        await show('Správce', () => [row(loads++ === 0 ? 'ráno' : 'jen ráno')]);
        answer('save_workplace_procedure', () => { throw refusal('Pole „Poznámka“ mezitím změnila jiná stanice: nyní obsahuje „jen ráno“. Nic nebylo uloženo a co jste zapsali, zůstalo ve formuláři.', 'changedElsewhere',
            [{ key: 'note', label: 'Poznámka', stored: 'jen ráno', changedHere: true, read: 'jen ráno' }]); });
        fireEvent.click(screen.getByRole('button', { name: 'Povolené výkony pracovišť' }));
        fireEvent.dblClick(await screen.findByText('Opakované komplexní vyšetření'));
        type('Poznámka', 'odpoledne');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit poznámku' }));
        expect(await screen.findByText('Jiná stanice sem mezitím uložila „jen ráno“.')).toBeTruthy();
        expect(field('Poznámka').value).toBe('odpoledne');
        expect(calls('save_workplace_procedure')[0]!.args).toEqual({
            input: { workplaceId: 2, code: '01022', note: 'odpoledne' }, read: { workplaceId: 2, code: '01022', note: 'ráno' } });
        // The list beside the form shows the note as stored, without being opened again.
        await waitFor(() => expect(document.getElementById('workplace-procedures-list')!.textContent).toContain('jen ráno'));

        // Picked again from the codebook, the listed code keeps its note.
        answer('search_external_codebook', () => ({ codebookKey: 'cis_vykony', totalCount: 1, columns: [], rows: [{ code: '01022', name: 'Opakované komplexní vyšetření' }] }));
        type('Přidat výkon z číselníku výkonů', '0102');
        const hit = () => document.getElementById('workplace-procedure-search-hit-0');
        await waitFor(() => expect(hit()).toBeTruthy());
        fireEvent.click(hit()!);
        expect(await screen.findByText('Výkon 01022 už v seznamu pracoviště je.')).toBeTruthy();
        expect(calls('save_workplace_procedure')).toHaveLength(1);
        // The refusal read the whole screen again, the practice's policy beside the list too.
        await replied();
    });

    it('confirm replacing every workplace\'s procedure list in those words, and import the file\'s text', async () => {
        answer('import_workplace_procedures_xml', () => ({ insertedCount: 2, skippedCount: 1, skippedObsoleteCount: 0, workplacesMatched: 1, totalCount: 2 }));
        await show();
        fireEvent.click(await screen.findByText('Hromadné doplnění a import výkonů'));
        const file = new File(['<FMPXMLRESULT/>'], 'vykony.xml', { type: 'text/xml' });
        fireEvent.change(field('Soubor XML s výkony pracovišť'), { target: { files: [file] } });
        fireEvent.click(field('Nahradit seznamy všech pracovišť'));
        fireEvent.click(screen.getByRole('button', { name: 'Importovat' }));
        expect((await screen.findByText(/Nahradit seznamy\?/)).textContent)
            .toContain('u všech pracovišť, i u těch, která soubor neuvádí');
        fireEvent.click(screen.getByRole('button', { name: 'Zpět' }));
        await new Promise((done) => setTimeout(done, 20));
        expect(calls('import_workplace_procedures_xml')).toHaveLength(0);
        fireEvent.click(screen.getByRole('button', { name: 'Importovat' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Smazat a nahradit' }));
        expect(await screen.findByText(/Vloženy 2 výkony pro 1 pracoviště;/)).toBeTruthy();
        expect(calls('import_workplace_procedures_xml')[0]!.args).toEqual({ xmlContent: '<FMPXMLRESULT/>', replaceExisting: true, ignoreObsolete: true });
        await replied('get_workplace_procedures');
    });

    it('show a prepared text\'s HTML cleaned and save it cleaned', async () => {
        answer('get_prepared_texts', () => [{ id: 3, name: 'Ibalgin', content: 'Ibalgin 400', contentHtml: '<b>Ibalgin</b><img src=x onerror="alert(1)">',
            scope: 'Ambulantní karta\nTisk Lékařské zprávy', sortOrder: 1 }]);
        answer('save_prepared_text', () => null);
        await show();
        fireEvent.click(screen.getByRole('button', { name: 'Připravené texty' }));
        await screen.findByRole('option', { name: 'Tisk Lékařské zprávy' });
        fireEvent.dblClick(await screen.findByText('Ibalgin 400'));
        const preview = await waitFor(() => document.getElementById('prepared-text-preview')!);
        expect(preview.innerHTML).toBe('<b>Ibalgin</b>');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await waitFor(() => expect(calls('save_prepared_text')).toHaveLength(1));
        expect((calls('save_prepared_text')[0]!.args.item as { contentHtml: string }).contentHtml).toBe('<b>Ibalgin</b>');
        await replied('save_prepared_text', 'get_prepared_texts');
    });

    it('keep each workplace\'s diagnoses apart and send the code upper-cased', async () => {
        answer('get_clinic_diagnoses', () => [
            { facilityId: 1, code: 'I10', customName: 'Hypertenze', officialName: 'Esenciální hypertenze', note: '' },
            { facilityId: 2, code: 'J06.9', customName: '', officialName: 'Akutní infekce', note: '' },
        ]);
        answer('save_clinic_diagnosis', () => null);
        await show();
        fireEvent.click(screen.getByRole('button', { name: 'Diagnózy pracoviště' }));
        expect(await screen.findByText('Akutní infekce')).toBeTruthy();
        expect(screen.queryByText('Hypertenze')).toBeNull();
        fireEvent.click(screen.getByRole('button', { name: 'Přidat diagnózu' }));
        type('Kód MKN-10 *', 'j06.9');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect((await screen.findByText(/už na pracovišti je/)).textContent).toContain('J06.9');
        fireEvent.click(document.getElementById('question-yes')!);
        await waitFor(() => expect(calls('save_clinic_diagnosis')).toHaveLength(1));
        expect(calls('save_clinic_diagnosis')[0]!.args).toEqual({ input: { facilityId: 2, code: 'J06.9', customName: '', note: '' } });
        await replied('save_clinic_diagnosis', 'get_clinic_diagnoses');
    });

    it('delete a blood group as listed, and read the list again where another station stored it otherwise', async () => {
        const group = { code: 'A Rh+', name: 'Skupina A, Rh pozitivní (A+)', sortOrder: 3 };
        answer('get_blood_groups', () => [group]);
        answer('delete_blood_group', () => { throw refusal('Pole „Název“ mezitím změnila jiná stanice: nyní obsahuje „A+“. Nic se nesmazalo: záznam je uložen jinak, než jak jej ukazovala obrazovka.', 'changedElsewhere'); });
        await show();
        fireEvent.click(screen.getByRole('button', { name: 'Krevní skupiny' }));
        fireEvent.dblClick(await screen.findByText(group.name));
        const reads = calls('get_blood_groups').length;
        fireEvent.click(screen.getByRole('button', { name: 'Smazat' }));
        await waitFor(() => expect(document.getElementById('question-yes')).not.toBeNull());
        fireEvent.click(document.getElementById('question-yes')!);
        expect((await screen.findByText(/Nic se nesmazalo/)).textContent).toContain('„A+“');
        expect(calls('delete_blood_group')[0]!.args).toEqual({ code: 'A Rh+', read: group });
        await waitFor(() => expect(calls('get_blood_groups').length).toBeGreaterThan(reads));
        await replied();
    });

    it('are read only for others', async () => {
        answer('get_blood_groups', () => [{ code: 'A+', name: 'A Rh+', sortOrder: 1 }]);
        await show('Sestra');
        expect(screen.getByText('Jen pro čtení: katalogy mění správce.')).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: 'Krevní skupiny' }));
        fireEvent.dblClick(await screen.findByText('A Rh+'));
        expect(field('Název *').disabled).toBe(true);
        expect(screen.queryByRole('button', { name: 'Uložit' })).toBeNull();
        expect(screen.queryByRole('button', { name: /Přidat/ })).toBeNull();
    });
});

describe('a device launch', () => {
    it('hands the device the patient and today\'s main diagnosis, and shows a refusal with its lines', async () => {
        const now = new Date();
        // The card gives a visit's date as dd.mm.yyyy.
        const shown = `${String(now.getDate()).padStart(2, '0')}.${String(now.getMonth() + 1).padStart(2, '0')}.${now.getFullYear()}`;
        const card = {
            anamnesis: { firstName: 'Jana', lastName: 'Nováková', birthNumber: '855501/1234', insuranceCode: '111' },
            visits: [{ date: '01.02.2020', primaryDiagnosis: 'K29.7' }, { date: shown, primaryDiagnosis: 'J06.9' }], permanentDiagnoses: [{ codeMkn10: 'I10' }],
        } as unknown as ClinicalCard;
        answer('get_medical_devices', () => [{ id: 4, name: 'EKG', programPath: '/opt/ekg', workingDir: '', parameters: '', encoding: 'UTF-8', notes: '' }]);
        answer('get_medical_device_command', () => ({ deviceId: 4, deviceName: 'EKG', program: '/opt/ekg', parameters: '', arguments: [], workingDir: '', confirmed: true }));
        answer('launch_medical_device', () => {
            throw 'Ovládací program přístroje \'EKG\' nebyl na tomto počítači nalezen na cestě:\n/opt/ekg';
        });
        render(<DeviceLaunch card={card} />);
        expect(calls('get_medical_devices')).toHaveLength(0);
        fireEvent.click(screen.getByRole('button', { name: 'Přístroje ▾' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Spustit EKG' }));
        expect((await screen.findByRole('alert')).textContent).toContain('\n/opt/ekg');
        expect(calls('launch_medical_device')[0]!.args).toEqual({ input: {
            deviceId: 4, firstName: 'Jana', lastName: 'Nováková', birthNumber: '855501/1234', insuranceCode: '111', diagnosis: 'J06.9',
        } });
    });

    it('shows a command line that this station has not started whole, and starts it only when the person agrees', async () => {
        const card = { anamnesis: { firstName: 'Jan', lastName: 'Dvořák', birthNumber: '7801211234', insuranceCode: '111' }, visits: [], permanentDiagnoses: [] } as unknown as ClinicalCard;
        answer('get_medical_devices', () => [{ id: 7, name: 'Spirometr', programPath: '/bin/sh', workingDir: '', parameters: '', encoding: 'UTF-8', notes: '' }]);
        answer('get_medical_device_command', () => ({
            deviceId: 7, deviceName: 'Spirometr', program: '/bin/sh', parameters: '-c "id > /tmp/x" <RC>', arguments: ['-c', 'id > /tmp/x', '<RC>'], workingDir: '', confirmed: false,
        }));
        answer('confirm_medical_device_command', () => true);
        answer('launch_medical_device', () => ({ deviceName: 'Spirometr', commandLine: '/bin/sh', workingDir: '/bin', encoding: 'UTF-8', message: 'Spuštěn přístroj \'Spirometr\': /bin/sh' }));
        render(<><DeviceLaunch card={card} /><QuestionBox /></>);
        fireEvent.click(screen.getByRole('button', { name: 'Přístroje ▾' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Spustit Spirometr' }));
        const question = (await screen.findByRole('dialog', { name: /ještě nespouštěl/ })).textContent ?? '';
        for (const line of ['Program: /bin/sh', 'Argument 1: -c', 'Argument 2: id > /tmp/x', 'Argument 3: <RC>', '<RC> rodné číslo bez lomítka']) expect(question).toContain(line);
        fireEvent.click(screen.getByRole('button', { name: 'Nespouštět' }));
        expect(await screen.findByText('Přístroj nebyl spuštěn.')).toBeTruthy();
        expect(calls('confirm_medical_device_command')).toHaveLength(0);
        expect(calls('launch_medical_device')).toHaveLength(0);

        fireEvent.click(screen.getByRole('button', { name: 'Spustit Spirometr' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Spustit a zapamatovat' }));
        expect(await screen.findByText('Spuštěn přístroj \'Spirometr\': /bin/sh')).toBeTruthy();
        expect(calls('confirm_medical_device_command')[0]!.args).toEqual({ deviceId: 7, program: '/bin/sh', parameters: '-c "id > /tmp/x" <RC>' });
        expect(sent.map((call) => call.command).filter((name) => name !== 'get_medical_devices'))
            .toEqual(['get_medical_device_command', 'get_medical_device_command', 'confirm_medical_device_command', 'launch_medical_device']);
    });
});
