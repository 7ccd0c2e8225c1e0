import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, onTestFinished, vi } from 'vitest';
import { cardOf } from '../../test/card';
import { offered, withPageStyle } from '../../test/offered';
import { answer, replied, refusal, refusal as refused } from '../../test/program';
import { LoggedIn } from '../../test/session';
import { areas } from './areas';
import { invoke } from '../common/bridge';
import { ErrorLine, useSave } from '../common/form';
import type { ClinicalCard } from '../session/areas';
import { PatientCard } from '../areas/clinical_card/patient_card';

function RefusedElsewhere() {
    const save = useSave();
    return (
        <div id="elsewhere">
            <button type="button" onClick={() => void save.run(() => invoke('delete_calendar_event', { eventId: 1 }))}>Uložit jinde</button>
            <ErrorLine text={save.error} />
        </div>
    );
}

const card = cardOf({
    visits: [{ id: 21, workplaceId: 1, date: '2026-12-02', time: '10:00', primaryDiagnosis: 'J06', secondaryDiagnoses: '', dekurz: 'Kontrola' }],
    vaccinations: [{ id: 6, workplaceId: 1, date: '2026-12-01', vaccineCode: 'HEPB', vaccineName: 'Engerix', doseOrder: 1 }],
    labResults: [{ id: 5, category: 'OBECNE', date: '2026-12-02', time: '08:00', resultText: 'CRP 4 mg/l', senderName: 'Ruční zápis', dastaVersion: '' }],
    documents: [{ id: 3, name: 'Zpráva', docType: 'PDF', description: '', date: '2026-11-05', filePath: 'zprava.pdf' }],
    contacts: [{ id: 4, name: 'Jana Dvořáková', relation: 'manželka', phone: '777000111' }],
    registrations: [{ id: 9, workplaceId: 1, registrationDate: '2025-01-01', terminationDate: '' }],
    gravidities: [{ id: 4, poradi: 2, zahajeni: '2026-06-01', popis: '' }],
} as unknown as Partial<ClinicalCard>);

// What makes or saves a record of the patient, or hands the patient to a program outside.
const writes = /^(Nov|Přidat|Uložit|Založit|Vystavit|Smazat|Odeslat|Vložit|Zapsat|Nahrát|Import|Použít|Vytvořit|Upravit|Odebrat|Ukončit|Přístroje)/;

describe.each(areas.filter((area) => area.place === 'patient').map((area) => [area.title, area.key] as const))('the card\'s tab „%s“', (_, tab) => {
    it('offers no new record and no save once the card learns that its patient is gone', async () => {
        withPageStyle();
        let gone = false;
        answer('get_patient_clinical_card', () => {
            if (gone) throw refusal('Chyba při načítání karty: záznam už v databázi není (mezitím jej mohl smazat jiný uživatel)', 'deletedElsewhere', [], '');
            return card;
        });
        answer('delete_calendar_event', () => {
            gone = true;
            throw refusal('Pacienta mezitím smazala jiná stanice; nic se neuložilo.', 'deletedElsewhere');
        });
        render(<LoggedIn><PatientCard patientId={7} tab={tab} onClose={() => {}} /><RefusedElsewhere /></LoggedIn>);
        await replied();
        const before = offered(document.querySelector('.card-screen')!);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit jinde' }));
        await screen.findByText(/karta ukazuje, co bylo načteno naposledy/);
        await replied();
        await waitFor(() => expect(offered(document.querySelector('.card-screen')!).filter((name) => writes.test(name))).toEqual([]));
        // What the tab offered before, that the test looked at.
        expect(before.some((name) => writes.test(name))).toBe(true);
    });
});

// A row that another station deleted, refused on the toolbar above its list: once the card is read again, the row is
// neither listed nor offered for a delete.
describe.each([
    ['Neschopenky', 'sick_leave', 'delete_patient_sick_leave', { sickLeaves: [{ id: 14, workplaceId: 1, pnType: 'standard', decisionNumber: 'EP1234567890',
        issueDate: '2026-12-01', fromDate: '2026-12-01', diagnosisEntry: 'J06', addressStreet: '', communicationLog: '', sentToCssz: false, isTerminated: false }] },
        'EP1234567890'],
    ['Zprávy', 'medical_reports', 'delete_patient_npez_document', { npezDocuments: [{ id: 12, category: 'ELP', docSubtype: 'ELP_RP', docNumber: 'P-1',
        issueDate: '2026-12-01', statusNpez: 'LOKALNI', sentToNpez: false, internalNote: '', communicationLog: '' }] }, 'P-1'],
])('the tab „%s“', (_, tab, command, lists, shown) => {
    // The row chosen on the opened card and deleted there, which another station deleted already.
    const deleteRefused = async () => {
        let stored = cardOf(lists as unknown as Partial<ClinicalCard>);
        answer('get_patient_clinical_card', () => stored);
        answer(command, () => {
            stored = cardOf();
            throw refusal('Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.', 'deletedElsewhere');
        });
        render(<LoggedIn><PatientCard patientId={7} tab={tab} onClose={() => {}} /></LoggedIn>);
        fireEvent.click(await screen.findByText(shown));
        fireEvent.click(screen.getByRole('button', { name: 'Smazat' }));
        fireEvent.click(await waitFor(() => {
            const yes = document.getElementById('question-yes');
            if (!yes) throw new Error('nothing asked yet');
            return yes;
        }));
        await screen.findByText(/^Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo\./);
    };

    it('offers no delete of a row that another station deleted once the delete is refused', async () => {
        await deleteRefused();
        await replied();
        expect(screen.queryByText(shown)).toBeNull();
        expect((screen.getByRole('button', { name: 'Smazat' }) as HTMLButtonElement).disabled).toBe(true);
    });

    it('keeps the card read again after the refusal where the opening\'s later part comes after it', async () => {
        // The frame after which the opening asks for its later part is held until the card has been read again.
        const frames: FrameRequestCallback[] = [];
        const frame = vi.spyOn(window, 'requestAnimationFrame').mockImplementation((drawn) => frames.push(drawn));
        onTestFinished(() => frame.mockRestore());
        await deleteRefused();
        await waitFor(() => expect(screen.queryByText(shown)).toBeNull());
        frame.mockRestore();
        for (const drawn of frames.splice(0)) drawn(performance.now());
        await replied();
        expect(screen.queryByText(shown)).toBeNull();
    });
});

// A print of the patient's records on a card whose patient another station deleted: the row chosen before, still
// shown as read last, is offered no print.
describe.each([
    ['Návštěvy', 'visits', null, 'Tisk'],
    ['Recepty', 'prescriptions', null, 'Tisk…'],
    ['Laboratoř', 'laboratory', 'CRP 4 mg/l', 'Tisk…'],
    ['Pokladna', 'cash', '2026/0007', 'Tisk…'],
] as const)('the tab „%s“', (_, tab, row, print) => {
    it('offers no print once the card learns that its patient is gone', async () => {
        withPageStyle();
        // The document of the tests has no layout: a list is given a screenful to draw its rows in.
        const measured = HTMLElement.prototype.getBoundingClientRect;
        onTestFinished(() => void (HTMLElement.prototype.getBoundingClientRect = measured));
        HTMLElement.prototype.getBoundingClientRect = () => ({ width: 800, height: 600, top: 0, left: 0, right: 800, bottom: 600, x: 0, y: 0, toJSON: () => ({}) });
        let gone = false;
        const stored = cardOf({ ...card, prescriptions: [{ id: 5, docType: 'Recept', issueDate: '10.01.2026', issueTime: '09:30', idSukl: '', barcodeSukl: '',
            repeats: 0, validityDays: '14', blueStripe: false, noteRcp: '', insuranceCode: '111', statusSukl: 'NEODESLANO', suklSentAt: '', suklLastCheck: '',
            dispensedAt: '', dispensedPharmacy: '', cancelReason: '', suklCancelledAt: '', suklCommunicationLog: '', epoukaz: null, items: [] }] } as unknown as Partial<ClinicalCard>);
        answer('get_patient_clinical_card', () => {
            if (gone) throw refusal('Chyba při načítání karty: záznam už v databázi není (mezitím jej mohl smazat jiný uživatel)', 'deletedElsewhere', [], '');
            return stored;
        });
        answer('get_patient_cash_receipts', () => ({ receipts: [printedReceipt], allReceipts: [printedReceipt], feeTemplates: [], nextReceiptNumber: '2026/0008',
            nextReceiptNumbersByWorkplace: { '1': '2026/0008' }, pendingEetCount: 0 }));
        answer('delete_calendar_event', () => {
            gone = true;
            throw refusal('Pacienta mezitím smazala jiná stanice; nic se neuložilo.', 'deletedElsewhere');
        });
        render(<LoggedIn><PatientCard patientId={7} tab={tab} onClose={() => {}} /><RefusedElsewhere /></LoggedIn>);
        await replied();
        if (row) fireEvent.click(await screen.findByText(row));
        const prints = () => offered(document.querySelector('.card-screen')!).filter((name) => name === print);
        await waitFor(() => expect(prints()).not.toEqual([]));
        fireEvent.click(screen.getByRole('button', { name: 'Uložit jinde' }));
        await screen.findByText(/karta ukazuje, co bylo načteno naposledy/);
        await replied();
        await waitFor(() => expect(prints()).toEqual([]));
    });
});

const printedReceipt = {
    id: 40, receiptNumber: '2026/0007', patientId: 7, patientName: 'Dvořák Jan', patientBirthNumber: '8001011234', workplaceId: 1, workplaceIco: '12345678',
    workplaceName: 'Ordinace', issueDate: '2026-12-01', issueTime: '09:15:00', totalAmount: 100, purposeSummary: 'Potvrzení', items: [{ purpose: 'Potvrzení', amount: 100 }],
    paymentMethod: 'Hotově', receivedByName: 'Marie Sestra', receivedByUsername: 'sestra', isCancelled: false, cancelledReceiptId: null, dicPoplatnika: '',
    idProvozovny: '', idPokladny: '', fik: '', bkp: '', pkp: '', eetStatus: 'MIMO_EET', eetSentAt: '', payerType: 'PATIENT', payerIco: '', payerDic: '',
    payerName: '', payerStreet: '', payerZip: '', payerCity: '',
};

const receipt = {
    id: 40, receiptNumber: '2026/0007', patientId: 7, patientName: 'Dvořák Petr', patientBirthNumber: '700101/1234', workplaceId: 1, workplaceIco: '12345678',
    workplaceName: 'Ordinace', issueDate: '2026-12-01', issueTime: '09:15:00', totalAmount: 100, purposeSummary: 'Potvrzení', items: [{ purpose: 'Potvrzení', amount: 100 }],
    paymentMethod: 'Hotově', receivedByName: 'Marie Sestra', receivedByUsername: 'sestra', isCancelled: false, cancelledReceiptId: null, dicPoplatnika: 'CZ12345678',
    idProvozovny: '11', idPokladny: 'PRAC-1', fik: 'abc-fik', bkp: 'B1', pkp: 'P1', eetStatus: 'ODESLANO', eetSentAt: '', payerType: 'PATIENT', payerIco: '', payerDic: '',
    payerName: '', payerStreet: '', payerZip: '', payerCity: '',
};
const receipts = (rows: object[]) => ({ receipts: rows, allReceipts: rows, feeTemplates: [], nextReceiptNumber: '2026/0008',
    nextReceiptNumbersByWorkplace: { '1': '2026/0008' }, pendingEetCount: 0 });
const prescription = { id: 8, docType: 'Recept', issueDate: '01.12.2026', issueTime: '09:00', idSukl: '', barcodeSukl: '', repeats: 0, validityDays: '14',
    blueStripe: false, noteRcp: '', insuranceCode: '111', statusSukl: 'NEODESLANO', suklSentAt: '', suklLastCheck: '', dispensedAt: '', dispensedPharmacy: '',
    cancelReason: '', suklCancelledAt: '', suklCommunicationLog: '', epoukaz: null,
    items: [{ id: 1, receptId: 8, groupCode: '1', codeSukl: '0012345', name: 'PARALEN 500MG', supplement: 'TBL 20', dosageDs: '1-0-1', quantity: '1',
        priceUnit: '', reimbursementMode: 'Základní', diagnosis: '', dontSubstituteNote: '', iplpJson: '' }] };

// What the detail under a list does with its row, which another station deleted meanwhile: the card's or the tab's
// lists, read again, no longer show it.
describe.each([
    { what: 'the agency\'s send of a prescription', tab: 'prescriptions', row: 'PARALEN 500MG', press: 'Odeslat do SÚKL', yes: null,
        command: 'send_prescription_to_sukl', refusal: 'Recept mezitím smazala jiná stanice; nic se neodeslalo.', told: 'Recept mezitím smazala jiná stanice; nic se neodeslalo.',
        leave: 'Zpět na seznam receptů', shows: 'PARALEN 500MG', stored: { id: 8 } },
    { what: 'the storno of a fiscalised receipt', tab: 'cash', row: '2026/0007', press: 'Storno', yes: 'Stornovat',
        command: 'save_patient_cash_receipt', refusal: 'Chyba při ukládání dokladu: Záznam mezitím smazala jiná stanice; nic se neuložilo.',
        told: 'Záznam mezitím smazala jiná stanice; nic se neuložilo. Seznam pokladních dokladů je načten znovu.', leave: 'Zpět na seznam dokladů', shows: 'FIK: abc-fik', stored: receipt },
    { what: 'the delete of a receipt', tab: 'cash', row: '2026/0007', press: 'Smazat', yes: 'Smazat',
        command: 'delete_patient_cash_receipt', refusal: 'Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.',
        told: 'Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo. Seznam pokladních dokladů je načten znovu.', leave: 'Zpět na seznam dokladů', shows: 'Přijal(a): Marie Sestra',
        stored: { ...receipt, fik: '', bkp: '', pkp: '', eetStatus: 'MIMO_EET' } },
])('$what, refused since another station deleted its record', ({ tab, row, press, yes, command, refusal, told, leave, shows, stored }) => {
    it('keeps the refusal in view above the place of the button, with the focus on the way back, until the person leaves it', async () => {
        withPageStyle();
        let deleted = false;
        answer('get_patient_clinical_card', () => cardOf(deleted ? {} : { prescriptions: [prescription] } as unknown as Partial<ClinicalCard>));
        answer('get_patient_cash_receipts', () => receipts(deleted ? [] : [stored]));
        answer('get_clinic_facilities', () => []);
        answer(command, () => {
            deleted = true;
            throw refused(refusal, 'deletedElsewhere');
        });
        render(<LoggedIn><PatientCard patientId={7} tab={tab} onClose={() => {}} /></LoggedIn>);
        fireEvent.click(await screen.findByText(row));
        fireEvent.click(screen.getByRole('button', { name: press }));
        if (yes) fireEvent.click(await waitFor(() => {
            const asked = document.getElementById('question-yes');
            if (asked?.textContent !== yes) throw new Error('nothing asked yet');
            return asked;
        }));
        const line = await screen.findByText(told);
        await replied();
        // The list is read again without the row, while the detail stays with what it showed and the sentence.
        expect(screen.queryByRole('option', { name: new RegExp(row) })).toBeNull();
        expect(line.isConnected).toBe(true);
        const detail = line.closest('section')!;
        expect(detail.textContent).toContain(shows);
        const place = screen.getByRole('button', { name: leave });
        expect(line.compareDocumentPosition(place) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
        expect(offered(detail)).toEqual([leave]);
        expect(document.activeElement).toBe(place);
        fireEvent.click(place);
        await waitFor(() => expect(screen.queryByText(told)).toBeNull());
        expect(detail.isConnected).toBe(false);
    });
});
