import { describe, expect, it } from 'vitest';
import type { ClinicalCard } from '../../session/areas';
import type { PrescriptionRow } from '../../common/prescription_kind';
import { prescriptionJob } from './prescription_print';
import { paperDate, paperQuantity } from './print_values';
import { visitReportJob } from './visit_report_print';

const card = {
    anamnesis: { id: 1, titleBefore: 'Ing.', firstName: 'Eva', lastName: 'Nováková', titleAfter: '', birthNumber: '785121/1234', birthDate: '1978-01-21',
        street: 'Dlouhá 12', city: 'Brno', zip: '60200', phone: '603123456', insuranceCode: '111' },
    procedures: [{ visitId: 3, code: '01021', name: 'KOMPLEXNÍ VYŠETŘENÍ', count: 1 }],
    zulpItems: [{ visitId: 3, code: '0012345', name: 'OBVAZ', quantity: '2.000' }],
} as unknown as ClinicalCard;
const row = { id: 5, docType: 'Recept', issueDate: '9.01.2026', issueTime: '09:30', idSukl: '', barcodeSukl: '', repeats: 1, validityDays: '14',
    blueStripe: false, insuranceCode: '111', epoukaz: null,
    items: [{ codeSukl: '0012345', groupCode: '1', name: 'PARALEN', supplement: 'TBL', quantity: '2.500', dosageDs: '1-0-1', diagnosis: 'J06.9',
        dontSubstituteNote: '', reimbursementMode: 'Základní' }] } as unknown as PrescriptionRow;
const choice = { printerName: '', paperSize: 'A5_PORTRAIT', visualTemplate: 'CLASSIC_VZP' };
const options = { preprintedFormOnly: false, showDiagnosisOnPaper: true, paperReason: 'Výpadek spojení' };

const nulls = (value: unknown): boolean =>
    value === null || value === undefined || (typeof value === 'object' && Object.values(value as object).some(nulls));

describe('a print job', () => {
    it('prints a paper prescription with its reason, every text formatted and nothing null', () => {
        const job = prescriptionJob(row, card, null, 'MUDr. Jana Nováková', choice, options);
        expect(job).toMatchObject({ printMode: 'TECHNICAL_PAPER', paperReason: 'Výpadek spojení', barcodeValue: '', paperSize: 'A5_PORTRAIT',
            issueDate: '09.01.2026', patientBirthDate: '21.01.1978', patientSurnameFirst: 'Nováková Eva', repeats: 1, primaryDiagnosis: 'J06.9',
            items: [{ quantityFormatted: '2,5', isIplp: false }] });
        expect(nulls(job)).toBe(false);
    });

    it('prints a sent one as the slip with its identifier as the bar code, and no paper reason', () => {
        const job = prescriptionJob({ ...row, idSukl: 'AB12CD34EF56' }, card, null, 'MUDr. Jana Nováková', choice, options);
        expect(job).toMatchObject({ printMode: 'ERECEPT_SLIP', barcodeValue: 'AB12CD34EF56', paperReason: '' });
    });

    it('prints a visit report from the plain texts, with the visit care as lines', () => {
        const visit = { id: 3, workplaceId: 1, workplaceName: 'Ordinace', date: '01.12.2026', time: '08:05', primaryDiagnosis: 'J06.9',
            secondaryDiagnoses: 'R05, R50.9', dekurz: 'Kašel.', dekurzHtml: '<p>Kašel.</p>', finding: 'Klidné dýchání.' } as unknown as ClinicalCard['visits'][number];
        const job = visitReportJob(visit, card, null, 'MUDr. Jana Nováková', '', 3, 7, '');
        expect(job).toMatchObject({ reportId: 3, startRowNumber: 7, visitDekurzText: 'Kašel.', visitDate: '01.12.2026', patientBirthDate: '21.01.1978',
            diagnosesLines: ['J06.9', 'R05', 'R50.9'], proceduresLines: ['01021 KOMPLEXNÍ VYŠETŘENÍ × 1'], zulpLines: ['0012345 OBVAZ × 2'] });
        expect(JSON.stringify(job)).not.toContain('<p>');
        expect(nulls(job)).toBe(false);
    });

    it.each([['2026-01-09', '09.01.2026'], ['9.1.2026', '09.01.2026'], ['', '']])('writes the date %s as %s', (stored, shown) =>
        expect(paperDate(stored)).toBe(shown));
    it.each([['2.000', '2'], ['0.500', '0,5'], ['1.250', '1,25']])('writes the quantity %s as %s', (stored, shown) =>
        expect(paperQuantity(stored)).toBe(shown));
});
