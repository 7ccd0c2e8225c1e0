import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { answer, replied, sent } from '../../../test/program';
import { cardOf, Doctor } from '../../../test/card';
import { batchWarning, type Vaccination } from './vaccination_fields';
import { Vaccinations } from './vaccinations';

const dose = (changes: Partial<Vaccination> = {}): Vaccination => ({
    id: 5, workplaceId: 2, insuranceCode: '111', date: '05.03.2026', vaccineCode: 'TETA', suklCode: '0123456', vaccineName: 'Tetavax',
    batch: 'AB12', expiration: '31.12.2027', doseOrder: 1, route: 'IM', siteAndDisease: 'LUA', vaccinationType: 'PRIMO', selfPayer: false,
    nextDateFrom: '', nextDateTo: '', isinDocId: '', sentToIsin: false, note: '', communicationLog: '', ...changes,
});
const calls = (command: string) => sent.filter((call) => call.command === command);
const tab = (card = cardOf()) => render(<Doctor><Vaccinations card={card} reload={async () => {}} readOnly={false} closeCard={() => {}} /></Doctor>);

// A document without layout measures every list as empty; a list here has the height of a screen.
beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ width: 800, height: 600, top: 0, left: 0, right: 800, bottom: 600, x: 0, y: 0, toJSON: () => ({}) });
});

describe('a batch', () => {
    it.each([
        ['31.12.2027', '5.3.2026', '', null],
        ['1.3.2026', '5.3.2026', '', 'Šarže expirovala 01.03.2026, před datem aplikace 05.03.2026.'],
        ['5.3.2026', '5.3.2026', '', null],
        ['', '5.3.2026', 'Expirovaná', 'Šarže je v seznamu SÚKL vedena jako expirovaná.'],
        ['31.2.2026', '5.3.2026', '', null],
    ])('expiring %s, applied %s (%s) warns: %s', (expiry, applied, state, warning) => {
        expect(batchWarning(expiry, applied, state)).toBe(warning);
    });
});

describe('the vaccination form', () => {
    it('takes the picked batch with its expiry, warns that it expires before the application, and asks before the save', async () => {
        answer('search_external_codebook', () => ({ codebookKey: 'cis_sukl_sarze', totalCount: 3, columns: [], rows: [
            { code: '0123456', name: 'Tetavax', col1: 'XY99', col2: '', col3: '01.03.2026', col4: 'Expirovaná', col5: 'TETA', badge: 'EXP' }] }));
        answer('save_patient_vaccination', (args) => dose({ ...(args.input as object), id: 9, date: '05.03.2026' } as Partial<Vaccination>));
        tab();
        fireEvent.click(screen.getByRole('button', { name: 'Nové očkování' }));
        fireEvent.input(await screen.findByLabelText('Datum aplikace *'), { target: { value: '5.3.2026' } });
        fireEvent.input(screen.getByLabelText('Šarže ze seznamu SÚKL'), { target: { value: 'XY' } });
        fireEvent.click(await screen.findByText('Tetavax'));
        expect((screen.getByLabelText('Šarže') as HTMLInputElement).value).toBe('XY99');
        expect((screen.getByLabelText('Kód SÚKL') as HTMLInputElement).value).toBe('0123456');
        expect(screen.getByRole('alert').textContent).toBe('Šarže expirovala 01.03.2026, před datem aplikace 05.03.2026.');

        fireEvent.click(screen.getByRole('button', { name: 'Uložit očkování' }));
        expect((await screen.findByText(/Přesto uložit\?/)).textContent).toContain('expirovala');
        fireEvent.click(screen.getByRole('button', { name: 'Zpět' }));
        await waitFor(() => expect(screen.queryByText(/Přesto uložit/)).toBeNull());
        // The answer ends the run; the button comes back once it has ended.
        await waitFor(() => expect((screen.getByRole('button', { name: 'Uložit očkování' }) as HTMLButtonElement).disabled).toBe(false));
        expect(calls('save_patient_vaccination')).toHaveLength(0);

        fireEvent.click(screen.getByRole('button', { name: 'Uložit očkování' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Uložit' }));
        await waitFor(() => expect(calls('save_patient_vaccination')).toHaveLength(1));
        expect(calls('save_patient_vaccination')[0]!.args.input).toMatchObject({ id: null, patientId: 7, workplaceId: 2, date: '2026-03-05',
            batch: 'XY99', expiration: '2026-03-01', suklCode: '0123456', vaccineCode: 'TETA', doseOrder: 1, vaccinationType: 'PRIMO', selfPayer: false });
        await replied('save_patient_vaccination');
    });

    it('tells two batches of one vaccine apart by their number and expiry, and takes the one picked', async () => {
        const batch = (col1: string, col3: string, col4: string, badge: string) =>
            ({ code: '0120102', name: 'BOOSTRIX', col1, col2: '', col3, col4, col5: '', badge });
        answer('search_external_codebook', () => ({ codebookKey: 'cis_sukl_sarze', totalCount: 2, columns: [], rows: [
            batch('AC37B123', '2027-05-31', 'Platná', 'ŠARŽE'), batch('AC37A001', '2025-01-31', 'Expirovaná', 'EXP')] }));
        tab();
        fireEvent.click(screen.getByRole('button', { name: 'Nové očkování' }));
        fireEvent.input(await screen.findByLabelText('Šarže ze seznamu SÚKL'), { target: { value: 'boostrix' } });
        await waitFor(() => expect(document.querySelectorAll('#batch-search-hits [role=option]')).toHaveLength(2));
        const hits = () => [...document.querySelectorAll('#batch-search-hits [role=option]')] as HTMLElement[];
        expect(hits().map((hit) => hit.textContent)).toEqual([
            '0120102 BOOSTRIXšarže AC37B123 · exspirace 31.05.2027',
            '0120102 BOOSTRIXšarže AC37A001 · exspirace 31.01.2025expirovaná',
        ]);
        fireEvent.click(hits()[1]!);
        expect((screen.getByLabelText('Šarže') as HTMLInputElement).value).toBe('AC37A001');
        expect(screen.getByRole('alert').textContent).toMatch(/^Šarže expirovala 31\.01\.2025, před datem aplikace/);
    });

    it('tells the packages of one vaccine apart by their SÚKL code, diseases and validity, the expired ones plainly', async () => {
        const vaccine = (col1: string, col2: string, col3: string, col5: string) => ({ code: 'ADACEL', name: 'ADACEL', col1, col2, col3, col4: '', col5, badge: 'ISIN' });
        answer('search_external_codebook', () => ({ codebookKey: 'cis_uzis_ockovaci_latka', totalCount: 3, columns: [], rows: [
            vaccine('0211812', 'Z271', '', ''), vaccine('0211813', 'Z271', '', '2999-12-31'), vaccine('0157626', 'Z271', 'Záškrt, Tetanus, Dávivý kašel', '2023-03-29')] }));
        tab();
        fireEvent.click(screen.getByRole('button', { name: 'Nové očkování' }));
        fireEvent.input(await screen.findByLabelText('Vakcína z číselníku ÚZIS'), { target: { value: 'adacel' } });
        await waitFor(() => expect(document.querySelectorAll('#vaccine-search-hits [role=option]')).toHaveLength(3));
        expect([...document.querySelectorAll('#vaccine-search-hits [role=option]')].map((hit) => hit.textContent)).toEqual([
            'ADACEL ADACELkód SÚKL 0211812 · Z27.1',
            'ADACEL ADACELkód SÚKL 0211813 · Z27.1 · platnost do 31.12.2999',
            'ADACEL ADACELkód SÚKL 0157626 · Záškrt, Tetanus, Dávivý kašel · platnost skončila 29.03.2023neplatná',
        ]);
        expect(document.querySelector('#vaccine-search-hits .badge.expired')!.textContent).toBe('neplatná');
    });

    it('refuses a dose order that is not a whole number from 1 and an impossible date', async () => {
        tab();
        fireEvent.click(screen.getByRole('button', { name: 'Nové očkování' }));
        fireEvent.input(await screen.findByLabelText('Datum aplikace *'), { target: { value: '30.2.2026' } });
        fireEvent.input(screen.getByLabelText('Pořadí dávky *'), { target: { value: '0' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit očkování' }));
        expect(await screen.findByText('Datum 30.2.2026 v kalendáři neexistuje.')).toBeTruthy();
        expect(screen.getByLabelText('Pořadí dávky *').getAttribute('aria-invalid')).toBe('true');
        expect(calls('save_patient_vaccination')).toHaveLength(0);
    });

    it('offers to send again after an edit of a dose that the register holds', async () => {
        const sentDose = dose({ sentToIsin: true, isinDocId: '12345', communicationLog: '[05.03.2026 10:00:00] POST https://r/api/v2/vakcinace/VytvoritNeboZmenitDavku (režim Test) -> HTTP 200\nOdesláno: {}' });
        answer('save_patient_vaccination', (args) => ({ ...sentDose, note: String((args.input as { note: string }).note) }));
        answer('send_vaccination_to_isin', () => ({ ...sentDose, note: 'Bez reakce' }));
        answer('get_patient_clinical_card', () => cardOf({ vaccinations: [sentDose] }));
        tab(cardOf({ vaccinations: [sentDose] }));
        fireEvent.dblClick(screen.getByText('Tetavax'));
        expect((await screen.findByText(/Poslední výměna/)).textContent).toContain('(režim Test) -> HTTP 200');
        fireEvent.input(screen.getByLabelText('Poznámka'), { target: { value: 'Bez reakce' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit očkování' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Odeslat' }));
        await waitFor(() => expect(calls('send_vaccination_to_isin')).toHaveLength(1));
        expect(calls('send_vaccination_to_isin')[0]!.args).toEqual({ vaccinationId: 5, actorUsername: 'lekar' });
        await replied('send_vaccination_to_isin');
    });

    it('keeps a note typed while the register answers the send, and the next save carries it', async () => {
        const sentDose = dose({ sentToIsin: true, isinDocId: '12345', communicationLog: '[05.03.2026 10:00:00] POST https://r/api/v2/vakcinace/VytvoritNeboZmenitDavku (režim Test) -> HTTP 200' });
        let answerSend: () => void = () => {};
        answer('send_vaccination_to_isin', () => new Promise((done) => { answerSend = () => done(sentDose); }));
        answer('get_patient_clinical_card', () => cardOf({ vaccinations: [sentDose] }));
        answer('save_patient_vaccination', (args) => ({ ...sentDose, note: String((args.input as { note: string }).note) }));
        tab(cardOf({ vaccinations: [dose()] }));
        fireEvent.dblClick(screen.getByText('Tetavax'));
        fireEvent.click(await screen.findByRole('button', { name: 'Odeslat do ÚZIS ISIN' }));
        await waitFor(() => expect(calls('send_vaccination_to_isin')).toHaveLength(1));
        fireEvent.input(screen.getByLabelText('Poznámka'), { target: { value: 'Bez reakce' } });
        answerSend();
        expect((await screen.findByText(/V registru ÚZIS: ano, ID dávky 12345/)).textContent).toBeTruthy();
        await replied();
        expect((screen.getByLabelText('Poznámka') as HTMLTextAreaElement).value).toBe('Bez reakce');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit očkování' }));
        await waitFor(() => expect(calls('save_patient_vaccination')).toHaveLength(1));
        expect(calls('save_patient_vaccination')[0]!.args.input).toMatchObject({ id: 5, note: 'Bez reakce' });
        fireEvent.click(await screen.findByRole('button', { name: 'Později' }));
        await replied();
    });

    it('deletes in the register only a sent dose and only when asked to', async () => {
        answer('delete_patient_vaccination', () => 'Záznam očkování byl úspěšně smazán (dávka 12345 byla smazána i v ÚZIS ISIN).');
        tab(cardOf({ vaccinations: [dose({ id: 1, vaccineName: 'Neodeslaná' }), dose({ id: 2, vaccineName: 'Odeslaná', sentToIsin: true, isinDocId: '12345' })] }));
        fireEvent.click(screen.getByText('Neodeslaná'));
        expect(screen.queryByLabelText('smazat i v registru ÚZIS')).toBeNull();
        fireEvent.click(screen.getByText('Odeslaná'));
        fireEvent.click(screen.getByLabelText('smazat i v registru ÚZIS'));
        fireEvent.click(screen.getByRole('button', { name: 'Smazat' }));
        expect((await screen.findByText(/i v registru ÚZIS \(dávka 12345\)/)).textContent).toContain('Odeslaná');
        fireEvent.click(document.getElementById('question-yes')!);
        await waitFor(() => expect(calls('delete_patient_vaccination')).toHaveLength(1));
        expect(calls('delete_patient_vaccination')[0]!.args).toEqual({ vaccinationId: 2, deleteRemoteIsin: true, actorUsername: 'lekar' });
        await replied('delete_patient_vaccination');
    });
});
