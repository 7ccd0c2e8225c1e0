import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { answer, replied, sent, refusal } from '../../../test/program';
import { cardOf, Doctor } from '../../../test/card';
import { MedicalReports } from './medical_reports';
import type { NpezDocument } from './npez_fields';

beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ width: 800, height: 600, top: 0, left: 0, right: 800, bottom: 600, x: 0, y: 0, toJSON: () => ({}) });
});

const document_ = (changes: Partial<NpezDocument> = {}): NpezDocument => ({
    id: 42, patientId: 7, workplaceId: 2, category: 'ELP', docSubtype: 'ELP_RP', docNumber: 'P-1', npezId: '', issueDate: '01.12.2026',
    issueTime: '', validUntil: '', examType: 'PRAVIDELNA', driverGroupMode: 'SKUPINA_1', licenseCategories: 'B', identityDocType: 'OP',
    identityDocNumber: '123456789', specialistExamPerformed: false, specialistExamDetail: '', trafficPsychExamPerformed: false,
    assessmentResult: 'ZPUSOBILY', harmonizedCodes: '', conditionText: '', internalNote: '', issuedByDoctor: 'MUDr. Jana Nováková',
    issuedByIcz: '12345001', issuedByIcp: '12345678', statusNpez: 'LOKALNI', sentToNpez: false, npezSentAt: '', npezInvalidatedAt: '',
    invalidationReason: '', replacesId: 0, metadataJson: '', communicationLog: '', ...changes,
});
const calls = (command: string) => sent.filter((call) => call.command === command);
const tab = (rows: NpezDocument[] = []) =>
    render(<Doctor><MedicalReports card={cardOf({ npezDocuments: rows })} reload={async () => {}} readOnly={false} closeCard={() => {}} /></Doctor>);

describe('a medical report', () => {
    it('is issued by the logged-in doctor, with the identity card of the card, and refuses malformed lists', async () => {
        answer('save_patient_npez_document', (args) => document_(args.input as Partial<NpezDocument>));
        tab();
        fireEvent.click(screen.getByRole('button', { name: 'Nový posudek / žádanka' }));
        expect((await screen.findByLabelText('Číslo dokladu totožnosti') as HTMLInputElement).value).toBe('123456789');
        fireEvent.input(screen.getByLabelText('Skupiny řidičského oprávnění'), { target: { value: 'B; C1' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit doklad' }));
        expect(await screen.findByText(/„B; C1“ nepatří do seznamu/)).toBeTruthy();
        expect(calls('save_patient_npez_document')).toHaveLength(0);
        fireEvent.input(screen.getByLabelText('Skupiny řidičského oprávnění'), { target: { value: 'B, C1' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit doklad' }));
        await waitFor(() => expect(calls('save_patient_npez_document')).toHaveLength(1));
        expect(calls('save_patient_npez_document')[0]!.args.input).toMatchObject({ id: null, patientId: 7, licenseCategories: 'B, C1',
            issuedByDoctor: 'MUDr. Jana Nováková', issuedByIcz: '12345001', issuedByIcp: '12345678', sendToNpezNow: false, actorUsername: 'lekar' });
        await replied('save_patient_npez_document');
    });

    it('when sent and valid takes only the internal note, labels its actions as local, and opens a correction after invalidation', async () => {
        const sentDoc = document_({ statusNpez: 'ODESLANO_NPEZ', sentToNpez: true, npezId: 'NPEZ-ELP-20261201-000042-6C15' });
        const invalidated = { ...sentDoc, statusNpez: 'ZNEPLATNENO', invalidationReason: 'Změna zdravotní způsobilosti' };
        answer('execute_npez_service', () => ({ success: true, action: 'ZNEPLATNIT_ELP', npezId: sentDoc.npezId, jsonRequest: '{\n  "npezId": "x"\n}',
            rawResponse: '{\n  "status": "INVALIDATED"\n}', message: `Posudek P-1 (NPEZ ID: ${sentDoc.npezId}) byl zneplatněn.`, updatedDocument: invalidated }));
        tab([sentDoc]);
        fireEvent.dblClick(screen.getByText('P-1'));
        expect((await screen.findByLabelText('Posudkový závěr') as HTMLSelectElement).disabled).toBe(true);
        expect((screen.getByLabelText('Interní poznámka lékaře') as HTMLTextAreaElement).disabled).toBe(false);

        fireEvent.input(screen.getByLabelText('Důvod zneplatnění'), { target: { value: 'Změna zdravotní způsobilosti' } });
        fireEvent.click(screen.getByRole('button', { name: 'Zneplatnit a vystavit opravu' }));
        await waitFor(() => expect(calls('execute_npez_service')).toHaveLength(1));
        expect(calls('execute_npez_service')[0]!.args).toEqual({ input: { documentId: 42, serviceAction: 'ZNEPLATNIT_ELP', reason: 'Změna zdravotní způsobilosti', actorUsername: 'lekar' } });
        expect(await screen.findByText('Oprava dokladu')).toBeTruthy();
        expect(screen.getByText(/opravuje doklad #42/)).toBeTruthy();
        expect((screen.getByLabelText('Posudkový závěr') as HTMLSelectElement).disabled).toBe(false);

        answer('save_patient_npez_document', (args) => document_({ ...(args.input as Partial<NpezDocument>), id: 43, replacesId: 42 }));
        fireEvent.click(screen.getByRole('button', { name: 'Uložit doklad' }));
        await waitFor(() => expect(calls('save_patient_npez_document')).toHaveLength(1));
        expect(calls('save_patient_npez_document')[0]!.args.input).toMatchObject({ id: null, replacesId: 42, npezId: '', docNumber: 'P-1' });
        await replied('save_patient_npez_document');
    });

    it('cannot be sent while its save runs, so that a new document is stored once', async () => {
        let saved: (value: unknown) => void = () => {};
        answer('save_patient_npez_document', () => new Promise((done) => (saved = done)));
        tab();
        fireEvent.click(screen.getByRole('button', { name: 'Nový posudek / žádanka' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Uložit doklad' }));
        const send = screen.getByRole('button', { name: 'Odeslat do NPEZ' }) as HTMLButtonElement;
        await waitFor(() => expect(send.disabled).toBe(true));
        fireEvent.click(send);
        saved(document_({ id: 50 }));
        expect(calls('save_patient_npez_document')).toHaveLength(1);
        expect(calls('execute_npez_service')).toHaveLength(0);
        await replied('save_patient_npez_document');
    });

    it('says beside the result of a send that nothing left the practice', async () => {
        answer('execute_npez_service', () => ({ success: true, action: 'ODESLAT_ELP', npezId: 'NPEZ-ELP-20261201-000042-6C15', jsonRequest: '{}', rawResponse: '{}',
            message: 'Posudek P-1 byl úspěšně zaevidován v NPEZ (ID: NPEZ-ELP-20261201-000042-6C15) a je připraven pro Registr řidičů i aplikaci EZKarta.',
            updatedDocument: document_({ statusNpez: 'ODESLANO_NPEZ', sentToNpez: true, npezId: 'NPEZ-ELP-20261201-000042-6C15' }) }));
        tab([document_()]);
        fireEvent.dblClick(screen.getByText('P-1'));
        fireEvent.click(await screen.findByRole('button', { name: 'Odeslat do NPEZ' }));
        const message = await screen.findByText(/úspěšně zaevidován/);
        expect(message.closest('section')!.textContent).toContain('do NPEZ (eZdraví) nebylo nic odesláno');
        expect(calls('save_patient_npez_document')).toHaveLength(0);
    });

    it('sends what it read of a changed field, and where another workstation changed it too keeps and marks what was typed', async () => {
        const opened = document_();
        const elsewhere = document_({ conditionText: 'Brýle' });
        answer('get_patient_clinical_card', () => cardOf({ npezDocuments: [elsewhere] }));
        answer('save_patient_npez_document', () => { throw refusal('Pole „Podmínka / omezení“ mezitím změnila jiná stanice: nyní obsahuje „Brýle“. Nic nebylo uloženo.', 'changedElsewhere',
            [{ key: 'conditionText', label: 'Podmínka / omezení', stored: 'Brýle', changedHere: true, read: 'Brýle' }]); });
        tab([opened]);
        fireEvent.dblClick(screen.getByText('P-1'));
        fireEvent.input(await screen.findByLabelText('Podmínka / omezení'), { target: { value: 'Bez omezení' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit doklad' }));
        expect(await screen.findByText('Jiná stanice sem mezitím uložila „Brýle“.')).toBeTruthy();
        const [first] = calls('save_patient_npez_document');
        expect(first!.args).toMatchObject({ input: { id: 42, conditionText: 'Bez omezení' }, read: { id: 42, conditionText: '' } });
        expect((screen.getByLabelText('Podmínka / omezení') as HTMLTextAreaElement).value).toBe('Bez omezení');
        // Saved again, it goes over what the other stored.
        answer('save_patient_npez_document', (args) => document_(args.input as Partial<NpezDocument>));
        fireEvent.click(screen.getByRole('button', { name: 'Uložit doklad' }));
        await waitFor(() => expect(calls('save_patient_npez_document')).toHaveLength(2));
        expect(calls('save_patient_npez_document')[1]!.args).toMatchObject({ input: { conditionText: 'Bez omezení' }, read: { conditionText: 'Brýle' } });
        await replied('save_patient_npez_document');
    });
});

describe('the finding for the social-security office', () => {
    const loaded = {
        data: { contactAddress: '', posouzeniZsAdresa: '', posouzeniZsProhlidka: '', posouzeniZsOaNo: '', posouzeniZsVyzadano: '2026-12-01',
            posouzeniZsLhuta: '', posouzeniZsSubj: '', posouzeniZsSobestacnost: '', posouzeniZsPomocSobestacnost: '', posouzeniZsPomocPece: '',
            posouzeniZsOsetrovani: '', posouzeniZsKlinickyNalez: '', posouzeniZsSoucasnaTerapie: '', posouzeniZsDg: '', posouzeniZsFunkcniPostizeni: '',
            posouzeniZsPrilohy: '', posouzeniZsJmenoLekare: '' },
        addresses: [{ id: 1, popis: 'OSSZ Chrudim', adresa: 'OSSZ Chrudim\n53755 Chrudim', poradi: 1 }],
    };

    it('is saved with the chosen office and checked dates, then printed as the four pages with the page\'s own texts', async () => {
        answer('get_patient_posouzeni_zs', () => loaded);
        answer('save_patient_posouzeni_zs', () => null);
        answer('get_system_printers', () => ({ defaultPrinter: 'Ordinace', printers: ['Ordinace', 'Sestra'] }));
        answer('print_visit_report_direct', () => null);
        tab();
        fireEvent.click(screen.getByRole('button', { name: 'Lékařský nález pro OSSZ' }));
        expect((await screen.findByLabelText('Vyžádáno dne') as HTMLInputElement).value).toBe('01.12.2026');
        fireEvent.change(screen.getByLabelText('Příslušná OSSZ (adresát)'), { target: { value: 'OSSZ Chrudim\n53755 Chrudim' } });
        fireEvent.input(screen.getByLabelText('Lhůta do'), { target: { value: '31.11.2026' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit nález' }));
        expect(await screen.findByText('Datum 31.11.2026 v kalendáři neexistuje.')).toBeTruthy();
        await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('Lhůta do')));
        expect(calls('save_patient_posouzeni_zs')).toHaveLength(0);
        fireEvent.input(screen.getByLabelText('Lhůta do'), { target: { value: '31.12.2026' } });
        fireEvent.input(screen.getByLabelText('Klinický nález'), { target: { value: 'Bez ložiskového nálezu.' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit nález' }));
        await waitFor(() => expect(calls('save_patient_posouzeni_zs')).toHaveLength(1));
        expect(calls('save_patient_posouzeni_zs')[0]!.args.input).toMatchObject({ patientId: 7, posouzeniZsAdresa: 'OSSZ Chrudim\n53755 Chrudim',
            posouzeniZsVyzadano: '2026-12-01', posouzeniZsLhuta: '2026-12-31', posouzeniZsKlinickyNalez: 'Bez ložiskového nálezu.',
            posouzeniZsJmenoLekare: 'MUDr. Jana Nováková' });

        await waitFor(() => expect((screen.getByRole('button', { name: 'Tisk nálezu…' }) as HTMLButtonElement).disabled).toBe(false));
        fireEvent.click(screen.getByRole('button', { name: 'Tisk nálezu…' }));
        await waitFor(() => expect((screen.getByLabelText('Tiskárna') as HTMLSelectElement).value).toBe('Ordinace'));
        fireEvent.click(screen.getByRole('button', { name: 'Tisknout' }));
        await waitFor(() => expect(calls('print_visit_report_direct')).toHaveLength(1));
        const job = (calls('print_visit_report_direct')[0]!.args.input ?? {}) as Record<string, unknown>;
        expect(job).toMatchObject({ reportId: 7, printerName: 'Ordinace', zsAdresat: 'OSSZ Chrudim\n53755 Chrudim', patientBirthDate: '01.01.1970',
            zsKlinickyNalez: 'Bez ložiskového nálezu.', workplaceVMeste: '' });
        expect(job.zsDate).toMatch(/^\d{2}\.\d{2}\.\d{4}$/);
        expect(Object.values(job).every((value) => value !== null)).toBe(true);
        await replied('print_visit_report_direct');
    });

    it('asks before the last addressee goes, as an empty list fills itself again', async () => {
        answer('get_patient_posouzeni_zs', () => loaded);
        answer('save_adresy_posouzeni_zs', () => []);
        tab();
        fireEvent.click(screen.getByRole('button', { name: 'Lékařský nález pro OSSZ' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Upravit seznam adresátů' }));
        fireEvent.click(screen.getByRole('button', { name: 'Odebrat' }));
        fireEvent.click(screen.getByRole('button', { name: 'Uložit seznam' }));
        expect(await screen.findByText(/Odebrat všechny adresáty\?/)).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: 'Zpět' }));
        await waitFor(() => expect(screen.queryByText(/Odebrat všechny adresáty/)).toBeNull());
        expect(calls('save_adresy_posouzeni_zs')).toHaveLength(0);
    });
    it('sends what it read of a changed field, keeps and marks what was typed over another workstation\'s change, and compares the next save with what it stored', async () => {
        const stored = (changes: Partial<typeof loaded.data>) => ({ ...loaded, data: { ...loaded.data, ...changes } });
        answer('get_patient_posouzeni_zs', () => loaded);
        answer('save_patient_posouzeni_zs', () => { throw refusal('Pole „Diagnózy“ mezitím změnila jiná stanice: nyní obsahuje „I10“. Nic nebylo uloženo.', 'changedElsewhere',
            [{ key: 'posouzeniZsDg', label: 'Diagnózy', stored: 'I10', changedHere: true, read: 'I10' }]); });
        tab();
        fireEvent.click(screen.getByRole('button', { name: 'Lékařský nález pro OSSZ' }));
        fireEvent.input(await screen.findByLabelText('Diagnózy'), { target: { value: 'J45' } });
        fireEvent.input(screen.getByLabelText('Subjektivní potíže'), { target: { value: 'Dušnost' } });
        answer('get_patient_posouzeni_zs', () => stored({ posouzeniZsDg: 'I10' }));
        fireEvent.click(screen.getByRole('button', { name: 'Uložit nález' }));
        expect(await screen.findByText('Jiná stanice sem mezitím uložila „I10“.')).toBeTruthy();
        expect((screen.getByLabelText('Diagnózy') as HTMLTextAreaElement).value).toBe('J45');
        const saves = () => calls('save_patient_posouzeni_zs').map((call) => call.args as { input: Record<string, unknown>; read: Record<string, unknown> });
        expect(saves()[0]).toMatchObject({ input: { posouzeniZsDg: 'J45', posouzeniZsSubj: 'Dušnost' }, read: { posouzeniZsDg: '', posouzeniZsSubj: '' } });

        answer('save_patient_posouzeni_zs', () => null);
        answer('get_patient_posouzeni_zs', () => stored({ posouzeniZsDg: 'J45', posouzeniZsSubj: 'Dušnost' }));
        fireEvent.click(screen.getByRole('button', { name: 'Uložit nález' }));
        await waitFor(() => expect(saves()).toHaveLength(2));
        expect(saves()[1]).toMatchObject({ read: { posouzeniZsDg: 'I10', posouzeniZsSubj: '' } });
        // The next save compares with the finding as this form stored it, never with the one that it first read: read
        // at the opening and after the save, and not after the refusal, which said what is stored.
        await waitFor(() => expect(calls('get_patient_posouzeni_zs')).toHaveLength(2));
        await waitFor(() => expect((screen.getByRole('button', { name: 'Uložit nález' }) as HTMLButtonElement).disabled).toBe(false));
        fireEvent.input(screen.getByLabelText('Subjektivní potíže'), { target: { value: 'Dušnost v noci' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit nález' }));
        await waitFor(() => expect(saves()).toHaveLength(3));
        expect(saves()[2]).toMatchObject({ input: { posouzeniZsSubj: 'Dušnost v noci' }, read: { posouzeniZsSubj: 'Dušnost' } });
        await replied('save_patient_posouzeni_zs', 'get_patient_posouzeni_zs');
    });
});
