import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { beforeAll, describe, expect, it } from 'vitest';
import { AreaUnderTest } from '../../test/area';
import { cardOf } from '../../test/card';
import { offered, withPageStyle } from '../../test/offered';
import { answer, replied, refusal } from '../../test/program';
import { LoggedIn } from '../../test/session';
import { invoke } from '../common/bridge';
import { ErrorLine, useSave } from '../common/form';
import { blankAccount } from '../areas/users/account_form';
import type { ClinicalCard } from '../session/areas';
import { areas } from './areas';
import { today } from '../common/dates';

/// Another station's deletion, refused somewhere on the page: every list is read again.
function RefusedElsewhere() {
    const save = useSave();
    return (
        <div>
            <button type="button" onClick={() => void save.run(() => invoke('delete_calendar_event', { eventId: 1 }))}>Smazat jinde</button>
            <ErrorLine text={save.error} />
        </div>
    );
}

// One row in every list that a screen of the table shows as it opens.
const card = cardOf({
    visits: [{ id: 21, workplaceId: 1, date: '2026-12-02', time: '10:00', primaryDiagnosis: 'J06', secondaryDiagnoses: '', dekurz: 'Kontrola' }],
    prescriptions: [{ id: 8, docType: 'Recept', issueDate: '01.12.2026', issueTime: '09:00', idSukl: '', barcodeSukl: '', repeats: 0, validityDays: '14',
        blueStripe: false, noteRcp: '', insuranceCode: '111', statusSukl: 'NEODESLANO', suklSentAt: '', suklLastCheck: '', dispensedAt: '', dispensedPharmacy: '',
        cancelReason: '', suklCancelledAt: '', suklCommunicationLog: '', epoukaz: null, items: [] }],
    sickLeaves: [{ id: 14, workplaceId: 1, pnType: 'standard', decisionNumber: 'EP1234567890', issueDate: '2026-12-01', fromDate: '2026-12-01',
        diagnosisEntry: 'J06', addressStreet: '', communicationLog: '', sentToCssz: false, isTerminated: false }],
    vaccinations: [{ id: 6, workplaceId: 1, date: '2026-12-01', vaccineCode: 'HEPB', vaccineName: 'Engerix', doseOrder: 1, sentToIsin: false }],
    labResults: [{ id: 5, category: 'OBECNE', date: '2026-12-02', time: '08:00', resultText: 'CRP 4 mg/l', senderName: 'Ruční zápis', dastaVersion: '' }],
    documents: [{ id: 3, name: 'Zpráva', docType: 'PDF', description: '', date: '2026-11-05', filePath: 'zprava.pdf' }],
    npezDocuments: [{ id: 12, category: 'ELP', docSubtype: 'ELP_RP', docNumber: 'P-1', issueDate: '2026-12-01', statusNpez: 'LOKALNI', sentToNpez: false,
        internalNote: '', communicationLog: '' }],
    contacts: [{ id: 4, name: 'Jana Dvořáková', relation: 'manželka', phone: '777000111' }],
    permanentDiagnoses: [{ id: 2, codeMkn10: 'I10', name: 'Hypertenze', note: '' }],
    procedures: [{ id: 11, visitId: null, workplaceId: 1, date: '2026-12-03', code: '01021', name: 'Vyšetření', count: 1, diagnosis: '', billingStatus: '',
        insuranceCode: '111' }],
    zulpItems: [{ id: 13, visitId: null, workplaceId: 1, date: '2026-12-03', groupCode: '1', code: '0012345', name: 'Obvaz', quantity: '1', diagnosis: '',
        billingStatus: '' }],
    registrations: [{ id: 9, workplaceId: 1, registrationDate: '2025-01-01', terminationDate: '' }],
    gravidities: [{ id: 4, poradi: 2, zahajeni: '2026-06-01', popis: '' }],
} as unknown as Partial<ClinicalCard>);

const receipt = {
    id: 40, receiptNumber: '2026/0007', patientId: 7, patientName: 'Dvořák Petr', patientBirthNumber: '700101/1234', workplaceId: 1, workplaceIco: '12345678',
    workplaceName: 'Ordinace', issueDate: today(), issueTime: '09:15:00', totalAmount: 100, purposeSummary: 'Potvrzení', items: [{ purpose: 'Potvrzení', amount: 100 }],
    paymentMethod: 'Hotově', receivedByName: 'Marie Sestra', receivedByUsername: 'sestra', isCancelled: false, cancelledReceiptId: null, dicPoplatnika: '',
    // Waiting to be sent again, so that the practice's list ticks it.
    idProvozovny: '', idPokladny: '', fik: '', bkp: 'B1', pkp: 'P1', eetStatus: 'OFFLINE_BKP', eetSentAt: '', payerType: 'PATIENT', payerIco: '', payerDic: '',
    payerName: '', payerStreet: '', payerZip: '', payerCity: '',
};
const batch = { id: 5, legacyId: '', invoiceId: null, invoiceNumber: null, facilityCode: '', insuranceCode: '111', insuranceName: 'VZP', sentenceType: 'D',
    batchCharacter: 'P', batchType: '98', icz: '12345678', branchCode: '', year: 2026, month: 11, batchNumber: 5, documentCount: 3, totalPoints: 100,
    totalAmountKc: '100.00', insuranceKind: '1', vzpDrVersion: '6.2.48', periodFrom: '', periodTo: '', pointValue: '1.0000', paidAmountKc: '0.00', paidDate: '',
    submittedInfo: '', notes: '', excludeFromInvoicing: false };
const invoice = { id: 9, legacyId: '', invoiceNumber: 12, invoiceType: 'Faktura ZP', insuranceCode: '111', insuranceName: 'VZP', icz: '87654321', ico: '11223344',
    recipientIco: '41197518', issueDate: '05.01.2027', dueDate: '04.02.2027', periodFrom: '01.12.2026', periodTo: '31.12.2026', batchesTotalKc: '300.00',
    capitationTotalKc: '0.00', totalAmountKc: '300.00', careType: '01', paymentType: '1', addressName: 'VZP', addressStreet: 'Orlická 4', addressZip: '13000',
    addressCity: 'Praha', headerText: '', footerText: '', signatureText: 'MUDr. Lékař', insurerNote: 'Prosinec', internalNotes: '', batchCount: 2 };
const insurer = { code: '111', name: 'VZP', contractIcz: '87654321', pointValue: '1.0200', pointValueNs: '', capitationFee: '62.00', transportCode: '',
    transportPoints: '', transportKc: '', otherInsurersTrips: false, invoiceHeader: '', invoiceFooter: '', addressName: 'VZP', addressStreet: 'Orlická 4',
    addressZip: '13000', addressCity: 'Praha', web: '' };
const trip = { id: 3, legacyId: '', patientId: 7, patientLegacyId: '7', patientLabel: 'Dvořák Petr, 700101/1234', patientStreet: 'Lipová 12', patientCity: 'Brno',
    patientZip: '60200', insuranceCode: '111', workplaceId: 1, date: '2026-12-01', time: '09:30:00', worker: 'Marie', km: 12, fromStreet: 'Hlavní 5',
    fromCity: 'Brno', fromZip: '60300', toStreet: 'Lipová 12', toCity: 'Brno', toZip: '60200', billToInsurance: true, notes: '', billingStatus: 'U',
    batchYear: '2026', batchNumber: '4' };

/// What each list of the menu's screens reads, with its row while it is stored and without it once another station deleted it.
function lists(deleted: boolean) {
    const rows = <T,>(row: T) => (deleted ? [] : [row]);
    return {
        get_patient_clinical_card: () => cardOf(deleted ? {} : card),
        get_patient_cash_receipts: () => ({ receipts: rows(receipt), allReceipts: rows(receipt), feeTemplates: [], nextReceiptNumber: '2026/0008',
            nextReceiptNumbersByWorkplace: { '1': '2026/0008' }, pendingEetCount: 0 }),
        get_clinic_facilities: () => [{ id: 1, name: 'Ordinace', icp: '12345001', specialtyCode: '001', ico: '12345678', eetEnabled: false, eetMode: 'PLAYGROUND' }],
        get_active_sick_leaves: () => rows({ id: 1, patientId: 7, patientLastName: 'Dvořák', patientFirstName: 'Petr', patientBirthNumber: '', workplaceId: 1,
            decisionNumber: 'N1', pnType: 'standard', issueDate: '01.12.2026', fromDate: '01.12.2026', confirmedDate: '', confirmedAsOfDate: '', checkupDate: '',
            diagnosisEntry: 'J069', diagnosisChange: '', sentToCssz: true }),
        get_home_visit_trips: () => ({ trips: rows(trip), workerSuggestions: [], nsProcedureCodes: [], clinicStreet: 'Hlavní 5', clinicCity: 'Brno', clinicZip: '60300' }),
        get_billing_batches_page: () => ({ rows: rows(batch), totalCount: deleted ? 0 : 1 }),
        get_billing_invoices_page: () => ({ rows: rows(invoice), totalCount: deleted ? 0 : 1, totalAllCount: deleted ? 0 : 1, totalAmountKc: deleted ? 0 : 300,
            maxInvoiceNumber: 12, availableYears: [2027], appliedYear: 2027, page: 1, pageSize: 200 }),
        get_billing_invoice_detail: () => {
            if (deleted) throw refusal('Faktura už v databázi není (mezitím ji smazala jiná stanice).', 'deletedElsewhere', [], '');
            return { invoice, batches: [], fdavkaExportText: '', bankName: '', accountNumber: '', bankCode: '', specificSymbol: '', exportFolder: '',
                batchesSumKc: '0.00', matchesBatches: true };
        },
        get_insurance_companies: () => rows(insurer),
        get_transport_codes: () => [],
        get_app_users_access: () => rows({ ...blankAccount(1), id: 2, username: 'sestra', fullName: 'Marie Sestra', role: 'Sestra' }),
        get_external_codebook_versions: () => rows({ code: 'jdg4', title: 'Číselník jdg4', provider: 'VZP', version: '1', validFrom: '2026-01-01',
            sourceUrl: 'https://ciselniky.example/jdg4', updatedAt: '2026-01-02 10:00:00', rowCount: 0 }),
        get_ftp_publish_status: () => ({ configured: false }),
        get_workplace_procedures: () => rows({ id: 1, workplaceId: 1, code: '01021', name: 'Komplexní vyšetření', note: 'ráno' }),
        get_system_parameters: () => [...rows({ key: 'pocet_dni', value: '7', dataType: 'INT', description: 'Počet dní' }),
            { key: 'vykony_kontrola_pracoviste', value: 'VAROVAT', dataType: 'VARCHAR', description: '' }],
        get_procedure_bundles: () => rows({ id: 3, name: 'Preventivní prohlídka', defaultDiagnosis: 'Z00.0', sortOrder: 2, items: [] }),
    };
}

/// The buttons offered on the screen beside its lists, those of a panel that a row opened aside: a panel keeps the
/// record that it opened, and says when it is gone.
function offeredBesideLists(root: Element): string[] {
    const names = offered(root);
    for (const panel of root.querySelectorAll('.workspace'))
        for (const name of offered(panel)) names.splice(names.indexOf(name), 1);
    return names;
}

describe.each(areas.map((area) => [area.title, area] as const))('the area „%s“', (_, area) => {
    beforeAll(() => {
        HTMLElement.prototype.getBoundingClientRect = () => ({ width: 1000, height: 600, top: 0, left: 0, right: 1000, bottom: 600, x: 0, y: 0, toJSON: () => ({}) });
    });

    it('offers nothing on a chosen or ticked row that another station deleted once its lists are read again', async () => {
        withPageStyle();
        let deleted = false;
        for (const command of Object.keys(lists(false))) answer(command, () => lists(deleted)[command as keyof ReturnType<typeof lists>]());
        answer('delete_calendar_event', () => {
            deleted = true;
            throw refusal('Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.', 'deletedElsewhere');
        });
        render(
            <LoggedIn>
                <AreaUnderTest area={area} />
                <RefusedElsewhere />
            </LoggedIn>,
        );
        const root = document.getElementById('area-under-test')!;
        // A tab reads its own list once the card has come.
        if (area.place === 'patient') await waitFor(() => expect(document.getElementById('patient-card')).not.toBeNull());
        await waitFor(() => expect(root.querySelector('.data-list .list-state:not(.empty)')).toBeNull());
        await replied();
        const before = new Set(offeredBesideLists(root));
        // Every list that the screen shows has its first row chosen and ticked.
        const chosen: [string, string][] = [];
        for (const list of root.querySelectorAll('.data-list')) {
            const name = list.querySelector('[role=listbox]')?.getAttribute('aria-label') ?? list.id;
            const row = list.querySelector<HTMLElement>('[role=option]');
            expect(row, `${name}: žádný řádek`).not.toBeNull();
            fireEvent.click(row!);
            for (const tick of row!.querySelectorAll<HTMLInputElement>('input[type=checkbox]:not(:disabled)')) fireEvent.click(tick);
            chosen.push([name, row!.dataset.key!]);
            await replied();
        }
        fireEvent.click(screen.getByRole('button', { name: 'Smazat jinde' }));
        await screen.findByText('Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.');
        await replied();
        const listed = () => [...root.querySelectorAll<HTMLElement>('[role=listbox]')]
            .flatMap((list) => [...list.querySelectorAll<HTMLElement>('[role=option]')].map((row) => [list.getAttribute('aria-label'), row.dataset.key]));
        await waitFor(() => expect(listed().filter(([name, key]) => chosen.some((row) => row[0] === name && row[1] === key))).toEqual([]));
        expect(offeredBesideLists(root).filter((name) => !before.has(name))).toEqual([]);
    });
});
