import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { h } from 'preact';
import { describe, expect, it } from 'vitest';
import { answer, replied, sent, refusal } from '../../../test/program';
import { SessionContext, type Session } from '../../session/session';
import type { BatchDocument } from './billing_values';
import { Refused } from '../../common/bridge';
import { billingError } from './billing_values';
import { documentText, readDocument, recomputedPoints, secondaryDiagnoses, type DocumentInput, type DocumentText } from './document_check';
import { DocumentEditor } from './document_editor';
import { BatchDetailScreen } from './batch_detail';
import { refusedBesideList } from '../../../test/refused_list';

function document(changes: Partial<BatchDocument> = {}): BatchDocument {
    return {
        id: 41, batchId: 7, sourceTable: '', sentenceType: 'A', documentNumber: 3, sheetNumber: 1, sheetCount: 1, orderInBatch: 3,
        insuranceCode: '111', icp: '12345678', variableSymbol: '123', specialtyCode: '001', insuredNumber: '8555011234',
        patientName: 'Nováková Jana', primaryDiagnosis: 'J069', primaryDiagnosisName: 'Akutní infekce', requesterIcp: '', requesterVs: '',
        requesterSpecialty: '', requestDate: '', transportCode: '', transportFlatKc: '', registrationYear: null, registrationMonth: null,
        totalPriceKc: '120.50', totalPoints: 150, secondaryDiagnoses: ['I10'], transportRows: [], registrationRows: [],
        procedures: [{ id: 5, documentId: 41, date: '01.12.2026', code: '09513', name: 'Konzultace', count: 2, specialty: '001', points: 150,
            diagnosis: 'J069', insuredNumber: '8555011234', quadrant: '', tooth: '' }],
        zulpItems: [],
        ...changes,
    };
}

const item = { id: 9, documentId: 41, date: '02.12.2026', groupCode: '1', itemCode: '0012345', itemName: 'Obvaz', quantity: '1.500',
    reimbursementKc: '12.30', increasedReimbursement: '', diagnosis: 'J069', quadrant: '', tooth: '' };

function edited(base: BatchDocument, change: (text: DocumentText) => void) {
    const text = documentText(base);
    change(text);
    return readDocument(base, text);
}

describe('the document editor', () => {
    it('sends every header field and line back from the last detail, with ISO dates and points as numbers', () => {
        const { input, errors } = edited(document(), () => {});
        expect(errors).toEqual({});
        expect(input).toEqual({
            documentId: 41, insuredNumber: '8555011234', primaryDiagnosis: 'J069', icp: '12345678', specialtyCode: '001', variableSymbol: '123',
            requesterIcp: '', requesterSpecialty: '', requestDate: '', secondaryDiagnoses: ['I10'],
            procedures: [{ id: 5, date: '2026-12-01', code: '09513', count: 2, specialty: '001', points: 150, diagnosis: 'J069',
                insuredNumber: '8555011234', quadrant: '', tooth: '' }],
            zulpItems: [],
        });
    });

    it('refuses values wider than the insurer file holds, beside the field', () => {
        const cases: [string, (text: DocumentText) => void, string][] = [
            ['header.icp', (t) => (t.header.icp = '123456789'), 'Nejvýše 8 znaků.'],
            ['header.requesterIcp', (t) => (t.header.requesterIcp = '123456789'), 'Nejvýše 8 znaků.'],
            ['header.variableSymbol', (t) => (t.header.variableSymbol = '1234567'), 'Nejvýše 6 znaků.'],
            ['header.specialtyCode', (t) => (t.header.specialtyCode = '0011'), 'Nejvýše 3 znaků.'],
            ['header.insuredNumber', (t) => (t.header.insuredNumber = '855501/12345'), 'Nejvýše 10 číslic.'],
            ['header.primaryDiagnosis', (t) => (t.header.primaryDiagnosis = 'J06.91X'), 'Nejvýše 5 znaků bez teček.'],
            ['header.requestDate', (t) => (t.header.requestDate = '31.2.2026'), 'Datum 31.2.2026 v kalendáři neexistuje.'],
            ['procedures.0.code', (t) => (t.procedures[0]!.code = '095131'), 'Nejvýše 5 znaků.'],
            ['procedures.0.count', (t) => (t.procedures[0]!.count = '12'), 'Nejvýše 9; větší počet rozdělte do více řádků.'],
            ['procedures.0.count', (t) => (t.procedures[0]!.count = '0'), 'Počet je celé číslo 1–9.'],
            ['procedures.0.points', (t) => (t.procedures[0]!.points = '100000'), 'Nejvýše 99 999 bodů.'],
        ];
        for (const [place, change, error] of cases) expect(edited(document(), change), place).toMatchObject({ input: null, errors: { [place]: error } });
    });

    it('checks the item lines of an item document and sends amounts with a decimal point', () => {
        const z = document({ sentenceType: 'Z', procedures: [], zulpItems: [item] });
        const cases: [string, (text: DocumentText) => void, string][] = [
            ['items.0.itemCode', (t) => (t.items[0]!.itemCode = '00123456'), 'Nejvýše 7 znaků.'],
            ['items.0.quantity', (t) => (t.items[0]!.quantity = '0,0001'), 'Množství je nejméně 0,001.'],
            ['items.0.reimbursementKc', (t) => (t.items[0]!.reimbursementKc = '-3'), 'Zadejte nezápornou částku, desetinná místa za čárkou.'],
            ['items.0.increasedReimbursement', (t) => (t.items[0]!.increasedReimbursement = 'X'), 'Jen Z, D nebo nic.'],
            ['items.0.groupCode', (t) => (t.items[0]!.groupCode = '5'), 'Skupina 1–4.'],
            ['items.0.tooth', (t) => (t.items[0]!.tooth = '12'), 'Nejvýše 1 znaků.'],
        ];
        for (const [place, change, error] of cases) expect(edited(z, change), place).toMatchObject({ input: null, errors: { [place]: error } });

        const { input } = edited(z, (t) => {
            t.items[0]!.quantity = '2,5';
            t.items[0]!.reimbursementKc = '1 234,50';
            t.items[0]!.increasedReimbursement = 'd';
        });
        expect(input?.zulpItems).toEqual([{ id: 9, date: '2026-12-02', groupCode: '1', itemCode: '0012345', quantity: '2.5',
            reimbursementKc: '1234.50', increasedReimbursement: 'D', diagnosis: 'J069', quadrant: '', tooth: '' }]);
    });

    it('keeps an item document from losing its last item line, and lines from the wrong kind of document', () => {
        const z = document({ sentenceType: 'Z', procedures: [], zulpItems: [item] });
        expect(edited(z, (t) => (t.items = [])).errors.document).toMatch(/Odeberte raději celý doklad/);
        const a = document();
        expect(edited(a, (t) => (t.items = documentText(z).items)).errors.document).toBe('Řádky položek (L) patří jen k dokladům typu Z.');
    });

    it('says which secondary diagnoses are dropped: the main one, repeats, the fifth and later', () => {
        expect(secondaryDiagnoses('J06.9, I10; I10 E11 E78.0 K21 M54', 'J06.9')).toEqual({
            kept: ['I10', 'E11', 'E780', 'K21'],
            dropped: [{ code: 'J069', why: 'je hlavní diagnóza' }, { code: 'I10', why: 'opakuje se' }, { code: 'M54', why: 'pátá a další' }],
        });
    });

    it('prices a changed count by the points of one performance', () => {
        const text = documentText(document());
        expect(text.procedures[0]!.unitPoints).toBe(75);
        expect(recomputedPoints(text.procedures[0]!.unitPoints, 3)).toBe(225);
    });
});

describe('billing values', () => {
    it('never shows the empty-batch code raw', () => {
        expect(billingError(new Refused('EMPTY_BATCH_SKIPPED', { kind: 'emptyBatchSkipped' }))).toBe('Za zvolené období není co vyúčtovat – dávka nebyla založena.');
        expect(billingError(new Refused('neplatné období.'))).toBe('neplatné období.');
    });
});

describe('a document edited while another workstation changed it', () => {
    const session = { workplaceId: 1 } as unknown as Session;
    const field = (name: string) => window.document.querySelector<HTMLInputElement>(`[name="${name}"]`)!;
    const saves = () => sent.filter((call) => call.command === 'update_billing_document').map((call) => call.args as { input: DocumentInput; read?: DocumentInput });
    const save = () => fireEvent.click(screen.getByRole('button', { name: /Uložit doklad/ }));

    it('keeps the lines stored meanwhile where the person left them alone, and marks the lines that both changed', async () => {
        const opened = document();
        const stored = document({ procedures: [{ ...opened.procedures[0]!, id: 6, count: 3, points: 225 }] });
        const detail = { batch: {}, documents: [stored], kdavkaExportText: '' };
        answer('get_billing_batch_detail', () => detail);
        answer('update_billing_document', () => detail);
        render(h(SessionContext.Provider, { value: session }, h(DocumentEditor, { document: opened, warning: '', onSaved: () => {}, onRemove: () => {} })));
        fireEvent.input(field('header.variableSymbol'), { target: { value: '456' } });
        const pressed = sent.length;
        save();
        await waitFor(() => expect(saves()).toHaveLength(1));
        // Nothing is read first: the lines go as the form has them, for the program to keep the one stored meanwhile.
        expect(sent.slice(pressed).map((call) => call.command)).toEqual(['update_billing_document']);
        const [first] = saves();
        expect(first!.input).toMatchObject({ variableSymbol: '456', procedures: [{ count: 2, points: 150 }] });
        expect(first!.read).toMatchObject({ variableSymbol: '123', procedures: first!.input.procedures });

        // A line that the other station changed too is refused: the lines are marked and what was typed stays.
        answer('update_billing_document', () => {
            throw refusal('Pole „Počet výkonu 09513“ mezitím změnila jiná stanice: nyní obsahuje „3“. Nic nebylo uloženo.', 'changedElsewhere',
                [{ key: 'procedures.1.count', label: 'Počet výkonu 09513', stored: '3', changedHere: true, read: 3 }]);
        });
        fireEvent.input(field('procedures.0.count'), { target: { value: '4' } });
        // The first save has ended once its button takes a press again: a press before that is not a save.
        await waitFor(() => expect(screen.getByRole<HTMLButtonElement>('button', { name: /Uložit doklad/ }).disabled).toBe(false));
        save();
        expect(await screen.findByText(/^Řádky výkonů mezitím změnila jiná stanice/)).toBeTruthy();
        expect(saves()[1]!.read).toMatchObject({ procedures: [{ count: 2, points: 150 }] });
        expect(field('procedures.0.count').value).toBe('4');
    });
});

describe('a document whose line holds a value that the database refused', () => {
    const session = { workplaceId: 1 } as unknown as Session;
    const field = (name: string) => window.document.querySelector<HTMLInputElement>(`[name="${name}"]`)!;
    const second = { ...document().procedures[0]!, id: 6, code: '09543', count: 1, points: 75 };
    // The program names a stored line by its id, a line that the save adds by its place among those added, or no line.
    const cases: { what: string; opened: BatchDocument; add?: boolean; key: string; marked: string | null }[] = [
        { what: 'a stored V line', opened: document({ procedures: [document().procedures[0]!, second] }), key: 'procedures.6.points', marked: 'procedures.1.points' },
        { what: 'a V line added', opened: document(), add: true, key: 'procedures.-1.count', marked: 'procedures.1.count' },
        { what: 'a stored L line', opened: document({ sentenceType: 'Z', procedures: [], zulpItems: [item, { ...item, id: 10, itemCode: '0054321' }] }),
            key: 'zulpItems.10.quantity', marked: 'items.1.quantity' },
        { what: 'a line that the refusal does not name', opened: document({ procedures: [document().procedures[0]!, second] }), key: 'procedures.points', marked: null },
    ];
    for (const c of cases) {
        it(`marks the field at its line, which takes the focus: ${c.what}`, async () => {
            answer('update_billing_document', () => {
                throw refusal('Chyba při ukládání dokladu: Hodnota v poli „Body“ je mimo rozsah, který databáze dovolí; nic se neuložilo.', 'valueRefused',
                    [{ key: c.key, label: 'Body' }]);
            });
            render(h(SessionContext.Provider, { value: session }, h(DocumentEditor, { document: c.opened, warning: '', onSaved: () => {}, onRemove: () => {} })));
            if (c.add) {
                fireEvent.click(screen.getByRole('button', { name: '+ řádek výkonu' }));
                fireEvent.input(field('procedures.1.code'), { target: { value: '09511' } });
                fireEvent.input(field('procedures.1.date'), { target: { value: '1.12.2026' } });
            }
            fireEvent.click(screen.getByRole('button', { name: /Uložit doklad/ }));
            await screen.findByText(/mimo rozsah/);
            const invalid = [...window.document.querySelectorAll<HTMLInputElement>('[aria-invalid="true"]')].map((input) => input.name);
            if (c.marked === null) {
                // At its list, then, whose every line stays unmarked.
                expect(invalid).toEqual([]);
                expect(screen.getAllByText('Tuto hodnotu databáze nepřijala; proč, stojí u tlačítka.')).toHaveLength(1);
                return;
            }
            expect(invalid).toEqual([c.marked]);
            await waitFor(() => expect(window.document.activeElement).toBe(field(c.marked!)));
            expect(field(c.marked).title).toBe('Tuto hodnotu databáze nepřijala; proč, stojí u tlačítka.');
        });
    }
});

describe('a batch\'s documents beside a document\'s editor', () => {
    it('show the document as stored once a save is refused over another workstation\'s change, and the editor still compares with the one it opened', async () => {
        const batch = {
            id: 7, legacyId: '', invoiceId: null, invoiceNumber: null, facilityCode: '1', insuranceCode: '111', insuranceName: 'VZP', sentenceType: 'A',
            batchCharacter: 'P', batchType: '98', icz: '77777001', branchCode: '7700', year: 2026, month: 11, batchNumber: 12, documentCount: 1,
            totalPoints: 150, totalAmountKc: '153.00', insuranceKind: '1', vzpDrVersion: '6.2.48', periodFrom: '01.11.2026', periodTo: '30.11.2026',
            pointValue: '1.0200', paidAmountKc: '0.00', paidDate: '', submittedInfo: '', notes: '', excludeFromInvoicing: false,
        };
        HTMLElement.prototype.getBoundingClientRect = () => ({ width: 800, height: 600, top: 0, left: 0, right: 800, bottom: 600, x: 0, y: 0, toJSON: () => ({}) });
        answer('get_clinic_facilities', () => []);
        await refusedBesideList({
            list: 'get_billing_batch_detail', reply: (stored) => ({ batch, documents: [stored], kdavkaExportText: '' }), row: document() as never,
            elsewhere: { variableSymbol: '789', primaryDiagnosis: 'J20', patientName: 'Nováková Jana ml.' },
            show: () => render(h(SessionContext.Provider, { value: { workplaceId: 1, availableWorkplaces: [] } as unknown as Session },
                h(BatchDetailScreen, { batchId: 7, readOnly: false, onOpen: () => {}, onClose: () => {} }))),
            open: async () => {
                fireEvent.click(await screen.findByText('Nováková Jana'));
                fireEvent.click(screen.getByRole('button', { name: 'Upravit doklad' }));
                await screen.findByRole('button', { name: 'Uložit doklad' });
            },
            field: () => window.document.querySelector<HTMLInputElement>('[name="header.variableSymbol"]')!, typed: '456', save: 'Uložit doklad',
            command: 'update_billing_document', refusal: 'Pole „Variabilní symbol“ mezitím změnila jiná stanice: nyní obsahuje „789“. Nic nebylo uloženo.',
            saved: (args) => ({ batch, documents: [{ ...document(), ...(args.input as object) }], kdavkaExportText: '' }),
            listed: () => window.document.getElementById('batch-documents')!, shows: 'Nováková Jana ml.',
            untouched: (args) => (args.input as DocumentInput).primaryDiagnosis, untouchedNow: 'J20', keptByProgram: true,
        });
        await replied('update_billing_document');
    });
});
