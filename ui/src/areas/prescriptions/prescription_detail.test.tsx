import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { answer, refusal, replied, sent } from '../../../test/program';
import { SessionContext, type Session } from '../../session/session';
import { listenAreaOpen } from '../../common/app_events';
import { QuestionBox } from '../../common/question';
import { identificationError } from './medication_record';
import { PrescriptionDetail } from './prescription_detail';
import type { PrescriptionRow } from '../../common/prescription_kind';

const session = { username: 'lekar', userId: 7, fullName: 'MUDr. Jana Nováková', workplaceId: 1 } as unknown as Session;
const log = (mode: string) => `=== [01.02.2026 10:00:00] ZALOŽENÍ DOKLADU V CÚER (eRecept 202501A) SÚKL (Režim: ${mode}, Endpoint: https://x, SOAPAction: "ZalozitPredpis") ===\nStav komunikace: SKIPPED (bez spojení)\n`;
const row = (mode: string): PrescriptionRow => ({
    id: 5, docType: 'Recept', issueDate: '10.01.2026', issueTime: '09:30', idSukl: 'P12345678901', barcodeSukl: 'P12345678901', repeats: 0,
    validityDays: '14', blueStripe: false, noteRcp: '', insuranceCode: '111', statusSukl: 'VYSTAVEN', suklSentAt: '01.02.2026 10:00', suklLastCheck: '',
    dispensedAt: '', dispensedPharmacy: '', cancelReason: '', suklCancelledAt: '', suklCommunicationLog: log(mode), epoukaz: null, items: [],
});
const show = (prescription: PrescriptionRow) => {
    const changed = vi.fn(async () => {});
    render(<SessionContext.Provider value={session}><QuestionBox />
        <PrescriptionDetail row={prescription} readOnly={false} onChanged={changed} onEdit={() => {}} onPrint={() => {}} /></SessionContext.Provider>);
    return changed;
};

describe('a sent prescription', () => {
    it('is labelled a test document and offers the simulation only then', async () => {
        show(row('Test'));
        expect(screen.getByText(/TESTOVACÍ doklad \(režim Test\)/)).toBeTruthy();
        expect(document.getElementById('rx-status')!.textContent).toBe('vystaven v SÚKL');
        expect(screen.getByText('Stav komunikace: SKIPPED (bez spojení)')).toBeTruthy();
        answer('check_prescription_status_in_sukl', (args) => ({ ...row('Test'), statusSukl: String(args.simulateDispense) }));
        fireEvent.click(screen.getByRole('button', { name: 'Simulovat' }));
        await waitFor(() => expect(sent.some((call) => call.command === 'check_prescription_status_in_sukl')).toBe(true));
        expect(sent.find((call) => call.command === 'check_prescription_status_in_sukl')?.args).toEqual({ prescriptionId: 5, simulateDispense: 'VYDAN', actorUsername: 'lekar' });
        await replied('check_prescription_status_in_sukl');
    });

    it('in production has no simulation, and its plain check sends none', async () => {
        show(row('Provoz'));
        expect(screen.queryByText(/TESTOVACÍ/)).toBeNull();
        expect(screen.queryByRole('button', { name: 'Simulovat' })).toBeNull();
        answer('check_prescription_status_in_sukl', () => { throw 'Chyba při aktualizaci stavu eReceptu: spojení odmítnuto'; });
        fireEvent.click(screen.getByRole('button', { name: 'Zjistit stav v SÚKL' }));
        expect((await screen.findByRole('alert')).textContent).toBe('Chyba při aktualizaci stavu eReceptu: spojení odmítnuto');
        expect(sent.find((call) => call.command === 'check_prescription_status_in_sukl')?.args.simulateDispense).toBeNull();
    });

    it('is cancelled only with a reason and after a question', async () => {
        const changed = show(row('Provoz'));
        fireEvent.click(screen.getByRole('button', { name: 'Zrušit v SÚKL' }));
        expect((await screen.findByText(/povinné uvést důvod/)).id).toBe('cancel-reason-error');
        fireEvent.input(screen.getByLabelText('Důvod zrušení v SÚKL'), { target: { value: '  chybná síla  ' } });
        answer('cancel_prescription_in_sukl', () => ({ ...row('Provoz'), statusSukl: 'ZRUSEN' }));
        fireEvent.click(screen.getByRole('button', { name: 'Zrušit v SÚKL' }));
        await waitFor(() => expect(document.getElementById('question-yes')).toBeTruthy());
        fireEvent.click(document.getElementById('question-yes')!);
        await waitFor(() => expect(changed).toHaveBeenCalled());
        expect(sent.filter((call) => call.command === 'cancel_prescription_in_sukl').map((call) => call.args)).toEqual([{ prescriptionId: 5, reason: 'chybná síla', actorUsername: 'lekar' }]);
    });
});

describe('a refused send', () => {
    const modeOff = "SÚKL eRecept/ePoukaz je u lékaře MUDr. Jana Nováková v režimu 'Vypnuto'. V sekci Číselníky → Uživatelé přepněte režim SÚKL na 'Test' nebo 'Provoz'.";
    const unsent = { ...row('Test'), idSukl: '', barcodeSukl: '', statusSukl: 'NEODESLANO', suklSentAt: '', suklCommunicationLog: '' };

    it.each([
        ['Lékař', false],
        ['Správce', true],
    ])('with the mode off shows a %s the way on beside the agency\'s text', async (role, opens) => {
        answer('send_prescription_to_sukl', () => { throw refusal(modeOff, 'serviceOff'); });
        const asked: [string, string | undefined][] = [];
        const stop = listenAreaOpen((key, item) => asked.push([key, item]));
        render(<SessionContext.Provider value={{ ...session, role } as Session}>
            <PrescriptionDetail row={unsent} readOnly={false} onChanged={vi.fn(async () => {})} onEdit={() => {}} onPrint={() => {}} /></SessionContext.Provider>);
        fireEvent.click(screen.getByRole('button', { name: 'Odeslat do SÚKL' }));
        expect((await screen.findByRole('alert')).textContent).toBe(modeOff);
        const way = document.getElementById('agency-mode-way')!;
        expect(way.textContent).toContain('Správa → Uživatelé');
        if (opens) {
            fireEvent.click(screen.getByRole('button', { name: 'Otevřít účet lekar' }));
            expect(asked).toEqual([['users', 'lekar']]);
        } else {
            expect(way.textContent).toContain('přepne administrátor programu');
            expect(screen.queryByRole('button', { name: /Otevřít účet/ })).toBeNull();
        }
        stop();
    });
});

describe('the medication record identification', () => {
    it.each([
        [{ identificationMode: 'NAME_DOB' }, null],
        [{ identificationMode: 'NAME_DOB_ADDRESS', zip: '602 00', city: 'Brno', street: 'Dlouhá 12' }, null],
        [{ identificationMode: 'NAME_DOB_ADDRESS', zip: '6020', city: 'Brno', street: 'Dlouhá 12' }, 'zip'],
        [{ identificationMode: 'NAME_DOB_ADDRESS', zip: '60200', city: '', street: 'Dlouhá 12' }, 'city'],
        [{ identificationMode: 'NAME_DOB_ADDRESS', zip: '60200', city: 'Brno', street: 'Dlouhá' }, 'street'],
        [{ identificationMode: 'ID_CARD', idCardNumber: ' ' }, 'idCardNumber'],
    ])('%o', (values, field) => expect(identificationError(values)?.field ?? null).toBe(field));
});
