import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { answer, replied, sent } from '../../../test/program';
import { cardOf, Doctor } from '../../../test/card';
import { RunningSickLeaves } from './running_sick_leaves';
import { SickLeaves } from './sick_leave';
import { sickLeaveFields, type SickLeave } from './sick_leave_fields';
import { today } from '../../common/dates';

// A document without layout measures every list as empty; a list here has the height of a screen.
beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ width: 800, height: 600, top: 0, left: 0, right: 800, bottom: 600, x: 0, y: 0, toJSON: () => ({}) });
});

/// A certificate as the program answers it: every text present, every flag a boolean.
function stored(changes: Partial<SickLeave> = {}): SickLeave {
    const row: Record<string, unknown> = { id: 41, workplaceId: 2, issuedByIcpe: '', issuedByName: '', stayAddress: '', walksInfo: '', communicationLog: '',
        isTerminated: false, sentToCssz: false };
    for (const field of sickLeaveFields) row[field.key] = field.kind === 'check' ? false : '';
    return { ...row, pnType: 'standard', issueDate: '02.12.2026', fromDate: '02.12.2026', identifierType: 'Rodné číslo', diseaseType: 'Nemoc',
        addressCountry: 'CZ', employerCountry: 'CZ', insuranceAdmin: '101', ...changes } as SickLeave;
}
const lastSent = (command: string) => [...sent].reverse().find((call) => call.command === command)?.args;

async function openNew() {
    render(<Doctor><SickLeaves card={cardOf()} reload={async () => {}} readOnly={false} closeCard={() => {}} /></Doctor>);
    fireEvent.click(screen.getByRole('button', { name: 'Nová neschopenka' }));
    await screen.findByRole('button', { name: 'Uložit neschopenku' });
}

describe('the sick-leave form', () => {
    it('starts a new certificate from the main diagnosis of today\'s visit, changeable', async () => {
        const visits = [{ date: today(), time: '10:00', primaryDiagnosis: 'J06.9' }, { date: today(), time: '08:00', primaryDiagnosis: 'I10' }];
        render(<Doctor><SickLeaves card={cardOf({ visits } as never)} reload={async () => {}} readOnly={false} closeCard={() => {}} /></Doctor>);
        fireEvent.click(screen.getByRole('button', { name: 'Nová neschopenka' }));
        const entry = await screen.findByLabelText('Diagnóza vstupní') as HTMLInputElement;
        expect(entry.value).toBe('J06.9');
        fireEvent.input(entry, { target: { value: 'J20.9' } });
        expect(entry.value).toBe('J20.9');
    });

    it('refuses impossible dates and an end before the start beside the fields, sending nothing', async () => {
        await openNew();
        fireEvent.input(screen.getByLabelText('Datum vystavení *'), { target: { value: '31.2.2026' } });
        fireEvent.input(screen.getByLabelText('Neschopen od'), { target: { value: '10.12.2026' } });
        fireEvent.input(screen.getByLabelText('Neschopen do'), { target: { value: '9.12.2026' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit neschopenku' }));
        expect(await screen.findByText('Datum 31.2.2026 v kalendáři neexistuje.')).toBeTruthy();
        expect(screen.getByText('Datum nesmí být dřívější než začátek neschopnosti.')).toBeTruthy();
        expect(sent.some((call) => call.command === 'save_patient_sick_leave')).toBe(false);
        expect((screen.getByLabelText('Neschopen do') as HTMLInputElement).value).toBe('9.12.2026');
    });

    it('refuses beside the fields a kind and an employer longer than the certificate keeps, sending nothing', async () => {
        await openNew();
        fireEvent.input(screen.getByLabelText('Druh (Nemoc, Úraz…)'), { target: { value: 'Nemoc z povolání, dlouhodobá' } });
        fireEvent.input(screen.getByLabelText('Název'), { target: { value: 'Stavební družstvo '.repeat(10) } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit neschopenku' }));
        expect(await screen.findByText('Nejvýše 20 znaků (zadáno 28).')).toBeTruthy();
        expect(screen.getByText('Nejvýše 150 znaků (zadáno 179).')).toBeTruthy();
        expect(screen.getByLabelText('Druh (Nemoc, Úraz…)').getAttribute('aria-invalid')).toBe('true');
        expect(sent.some((call) => call.command === 'save_patient_sick_leave')).toBe(false);
    });

    it('takes the proposed number, fills the office only when empty, and sends every text and flag of its kind', async () => {
        answer('generate_sick_leave_decision_number', () => ({ decisionNumber: '12345678261202' + '0001', icpe: '12345678', sszCode: '118', insuranceAdmin: '101', doctorName: 'MUDr. Jana Nováková', standInIcpe: false }));
        answer('save_patient_sick_leave', (args) => stored({ ...(args.input as object), id: 41 } as Partial<SickLeave>));
        await openNew();
        fireEvent.input(screen.getByLabelText('Diagnóza vstupní'), { target: { value: 'J06.9' } });
        fireEvent.click(screen.getByRole('button', { name: 'Vytvořit číslo' }));
        await waitFor(() => expect((screen.getByLabelText('Číslo rozhodnutí') as HTMLInputElement).value).toBe('123456782612020001'));
        expect((screen.getByLabelText('Kód OSSZ') as HTMLInputElement).value).toBe('118');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit neschopenku' }));
        await waitFor(() => expect(lastSent('save_patient_sick_leave')).toBeTruthy());
        const input = (lastSent('save_patient_sick_leave')!.input ?? {}) as Record<string, unknown>;
        expect(Object.keys(input)).toHaveLength(72);
        expect(input).toMatchObject({ id: null, patientId: 7, workplaceId: 2, actorUsername: 'lekar', decisionNumber: '123456782612020001',
            diagnosisEntry: 'J06.9', addressStreet: 'Lipová 12', workInjury: false, sentToCssz: false, communicationLog: '' });
        for (const [key, value] of Object.entries(input))
            if (!['id', 'patientId', 'workplaceId'].includes(key)) expect(['string', 'boolean']).toContain(typeof value);
        await replied('save_patient_sick_leave');
    });

    it('says beside a number from the stand-in ICPE that it is not valid and where the ICPE is set, and asks before saving it', async () => {
        answer('generate_sick_leave_decision_number', () => ({ decisionNumber: '000000002612140001', icpe: '00000000', sszCode: '118', insuranceAdmin: '101',
            doctorName: 'MUDr. Jana Nováková', standInIcpe: true }));
        answer('save_patient_sick_leave', (args) => stored({ ...(args.input as object), id: 41 } as Partial<SickLeave>));
        await openNew();
        fireEvent.click(screen.getByRole('button', { name: 'Vytvořit číslo' }));
        const warning = await screen.findByText(/Lékař nemá zadané IČPE/);
        expect(warning.textContent).toBe('Lékař nemá zadané IČPE: číslo rozhodnutí je sestavené z náhradního IČPE 00000000 a pro ČSSZ neplatí. '
            + 'IČPE lékaře zadá administrátor programu v části Správa → Uživatelé (pole IČPE lékaře).');
        expect((screen.getByLabelText('Číslo rozhodnutí') as HTMLInputElement).value).toBe('000000002612140001');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit neschopenku' }));
        expect((await screen.findByRole('dialog')).textContent).toContain('pro ČSSZ neplatí');
        fireEvent.click(screen.getByRole('button', { name: 'Zpět' }));
        await waitFor(() => expect((screen.getByRole('button', { name: 'Uložit neschopenku' }) as HTMLButtonElement).disabled).toBe(false));
        expect(lastSent('save_patient_sick_leave')).toBeUndefined();
        fireEvent.click(screen.getByRole('button', { name: 'Uložit neschopenku' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Uložit s tímto číslem' }));
        await waitFor(() => expect(lastSent('save_patient_sick_leave')).toBeTruthy());
        expect((lastSent('save_patient_sick_leave')!.input as Record<string, unknown>).decisionNumber).toBe('000000002612140001');
        expect(screen.getByText(/Lékař nemá zadané IČPE/)).toBeTruthy();
        // A number typed in its place is the person's own.
        fireEvent.input(screen.getByLabelText('Číslo rozhodnutí'), { target: { value: '123456782612140001' } });
        expect(screen.queryByText(/Lékař nemá zadané IČPE/)).toBeNull();
        await replied('save_patient_sick_leave');
    });

    it('keeps the warning with a stored number from the stand-in ICPE, and saves it again without asking', async () => {
        answer('get_patient_clinical_card', () => cardOf({ sickLeaves: [stored({ decisionNumber: '000000002612140001' })] }));
        answer('save_patient_sick_leave', (args) => stored({ ...(args.input as object), id: 41 } as Partial<SickLeave>));
        render(<Doctor><SickLeaves card={cardOf({ sickLeaves: [stored({ decisionNumber: '000000002612140001' })] })} reload={async () => {}} readOnly={false} closeCard={() => {}} /></Doctor>);
        fireEvent.dblClick(screen.getByText(/000000002612140001/));
        expect((await screen.findByText(/Lékař nemá zadané IČPE/)).textContent).toContain('pro ČSSZ neplatí');
        fireEvent.input(screen.getByLabelText('Poznámky'), { target: { value: 'kontrola za týden' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit neschopenku' }));
        await waitFor(() => expect(lastSent('save_patient_sick_leave')).toBeTruthy());
        expect(screen.queryByRole('dialog')).toBeNull();
        await replied('save_patient_sick_leave');
    });

    it('shows an action as recorded and not sent, and saves afterwards with the log and state of that reply', async () => {
        const after = stored({ decisionNumber: '123456782612020001', sentToCssz: true, communicationLog: '02.12.2026 10:00:00\nOdeslání neschopenky' });
        answer('execute_cssz_epn_service', () => ({ success: true, action: 'OdeslatVznik', xmlRequest: '<?xml version="1.0"?><soapenv:Envelope/>', rawResponse: '',
            message: "Akce 'Odeslání neschopenky' pro rozhodnutí č. 123456782612020001 byla zaznamenána (režim Test, endpoint https://test/B2B/).", updatedSickLeave: after }));
        answer('save_patient_sick_leave', (args) => stored(args.input as Partial<SickLeave>));
        // The certificate as the action left it in the database.
        answer('get_patient_clinical_card', () => cardOf({ sickLeaves: [after] }));
        render(<Doctor><SickLeaves card={cardOf({ sickLeaves: [stored({ decisionNumber: '123456782612020001' })] })} reload={async () => {}} readOnly={false} closeCard={() => {}} /></Doctor>);
        fireEvent.dblClick(screen.getByText('123456782612020001'));
        fireEvent.click(await screen.findByRole('button', { name: 'Vznik (I. díl)' }));
        const result = await screen.findByText(/byla zaznamenána/);
        expect(result.closest('section')!.textContent).toContain('do ČSSZ nebylo nic odesláno');
        // Nothing typed: the action went to the stored certificate without a save first.
        expect(sent.filter((call) => call.command === 'save_patient_sick_leave')).toHaveLength(0);
        expect(lastSent('execute_cssz_epn_service')).toEqual({ input: { patientId: 7, sickLeaveId: 41, serviceAction: 'OdeslatVznik', actorUsername: 'lekar' } });

        fireEvent.input(screen.getByLabelText('Poznámky'), { target: { value: 'Kontrola v pondělí' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit neschopenku' }));
        await waitFor(() => expect(lastSent('save_patient_sick_leave')).toBeTruthy());
        expect(lastSent('save_patient_sick_leave')!.input).toMatchObject({ id: 41, notes: 'Kontrola v pondělí', sentToCssz: true,
            communicationLog: '02.12.2026 10:00:00\nOdeslání neschopenky' });
        await replied('save_patient_sick_leave');
    });
});

const running = (id: number, lastName: string) => ({ id, patientId: id + 100, patientLastName: lastName, patientFirstName: 'Jan', patientBirthNumber: '',
    workplaceId: 1, decisionNumber: `N${id}`, pnType: 'standard', issueDate: '01.12.2026', fromDate: '01.12.2026', confirmedDate: '',
    confirmedAsOfDate: '', checkupDate: '', diagnosisEntry: 'J069', diagnosisChange: '', sentToCssz: true });

describe('the running certificates', () => {
    it('marks a number built from the stand-in ICPE, and no other', async () => {
        answer('get_active_sick_leaves', () => [{ ...running(1, 'Adam'), decisionNumber: '000000002612140001' }, { ...running(2, 'Bárta'), decisionNumber: '123456782612140002' }]);
        render(<Doctor><RunningSickLeaves readOnly={false} openPatient={() => {}} /></Doctor>);
        await screen.findByText('Bárta Jan');
        const marks = document.querySelectorAll('.stand-in');
        expect(marks).toHaveLength(1);
        expect(marks[0]!.textContent).toBe('⚠ 000000002612140001');
        expect(marks[0]!.getAttribute('title')).toContain('pro ČSSZ neplatí');
    });

    it('confirms only the chosen ones, never an empty selection, and asks before all, sending their ids', async () => {
        answer('get_active_sick_leaves', () => [running(1, 'Adam'), running(2, 'Bárta'), running(3, 'Cibulka')]);
        answer('bulk_extend_sick_leaves', (args) => ({ extendedCount: ((args.input as { sickLeaveIds: number[] }).sickLeaveIds).length,
            message: 'Hromadně prodloužena 1 neschopenka ke dni 29.12.2026 (režim Test, https://test/B2B/).', items: [running(1, 'Adam'), running(2, 'Bárta'), running(3, 'Cibulka')] }));
        render(<Doctor><RunningSickLeaves readOnly={false} openPatient={() => {}} /></Doctor>);
        await screen.findByText('Bárta Jan');
        // Stored as the sick-leave service takes it, shown as the visit shows it.
        expect(screen.getAllByText('J06.9')).toHaveLength(3);
        const chosen = screen.getByRole('button', { name: 'Potvrdit trvání vybraných (0)' }) as HTMLButtonElement;
        expect(chosen.disabled).toBe(true);

        fireEvent.click(screen.getByText('Bárta Jan'));
        fireEvent.keyDown(screen.getByRole('listbox'), { key: ' ' });
        expect((screen.getByLabelText('Vybrat Bárta Jan') as HTMLInputElement).checked).toBe(true);
        fireEvent.click(screen.getByRole('button', { name: 'Potvrdit trvání vybraných (1)' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Potvrdit' }));
        await screen.findByText(/Hromadně prodloužena/);
        expect(screen.getByText(/do ČSSZ nebylo nic odesláno/)).toBeTruthy();
        expect((lastSent('bulk_extend_sick_leaves')!.input as { sickLeaveIds: number[] }).sickLeaveIds).toEqual([2]);

        fireEvent.click(screen.getByRole('button', { name: 'Potvrdit trvání všech…' }));
        expect((await screen.findByText(/Potvrdit trvání všech 3 běžících neschopenek/)).textContent).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: 'Zpět' }));
        await waitFor(() => expect(screen.queryByText(/Potvrdit trvání všech 3/)).toBeNull());
        expect(sent.filter((call) => call.command === 'bulk_extend_sick_leaves')).toHaveLength(1);
        fireEvent.click(screen.getByRole('button', { name: 'Potvrdit trvání všech…' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Potvrdit' }));
        await waitFor(() => expect(sent.filter((call) => call.command === 'bulk_extend_sick_leaves')).toHaveLength(2));
        expect((lastSent('bulk_extend_sick_leaves')!.input as { sickLeaveIds: number[] }).sickLeaveIds).toEqual([1, 2, 3]);
        for (const call of sent.filter((each) => each.command === 'bulk_extend_sick_leaves'))
            expect((call.args.input as { sickLeaveIds: number[] }).sickLeaveIds.length).toBeGreaterThan(0);
        await replied('bulk_extend_sick_leaves');
    });

    it('sends the day as the nurse typed it, which the program writes into each log, and refuses one not in the calendar', async () => {
        answer('get_active_sick_leaves', () => [running(1, 'Adam')]);
        answer('bulk_extend_sick_leaves', (args) => {
            const input = args.input as { confirmedAsOfDate: string };
            return { extendedCount: 1, message: `Hromadně prodloužena 1 neschopenka ke dni ${input.confirmedAsOfDate} (režim Test, https://test/B2B/).`, items: [running(1, 'Adam')] };
        });
        render(<Doctor><RunningSickLeaves readOnly={false} openPatient={() => {}} /></Doctor>);
        fireEvent.click(await screen.findByLabelText('Vybrat Adam Jan'));
        fireEvent.input(screen.getByLabelText('Trvá ke dni *'), { target: { value: '31.2.2026' } });
        fireEvent.click(screen.getByRole('button', { name: 'Potvrdit trvání vybraných (1)' }));
        expect(await screen.findByText('Datum 31.2.2026 v kalendáři neexistuje.')).toBeTruthy();
        fireEvent.input(screen.getByLabelText('Trvá ke dni *'), { target: { value: ' 28.12.2026 ' } });
        fireEvent.input(screen.getByLabelText('Potvrzeno dne *'), { target: { value: '29.12.2026' } });
        fireEvent.click(screen.getByRole('button', { name: 'Potvrdit trvání vybraných (1)' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Potvrdit' }));
        expect((await screen.findByText(/Hromadně prodloužena/)).textContent).toContain('ke dni 28.12.2026 (režim Test');
        expect(lastSent('bulk_extend_sick_leaves')!.input).toMatchObject({ sickLeaveIds: [1], confirmedDate: '2026-12-29', confirmedAsOfDate: '28.12.2026' });
    });
});
