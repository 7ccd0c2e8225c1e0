import { describe, expect, it } from 'vitest';
import {
    contactError, dosageError, iplpError, iplpJson, itemCountError, itemError, mobileError, emailError, parseIplp, priceFrom, quantityError, readIplp,
    sendInfo, validityError, voucherError, type ItemDraft,
} from './prescription_rules';

const item = (fields: Partial<ItemDraft> = {}): ItemDraft => ({
    id: null, groupCode: '1', codeSukl: '0012345', name: 'PARALEN', supplement: '', dosageDs: '', quantity: '1', priceUnit: '',
    reimbursementMode: 'Základní', diagnosis: '', dontSubstituteNote: '', iplp: [], ...fields,
});

describe('the item rules', () => {
    it.each([
        ['Recept', false, 0, 'Recept musí obsahovat'],
        ['Recept', false, 2, null],
        ['Recept', false, 3, 'Na jeden standardní recept'],
        ['Recept', true, 2, 'Na recept s modrým pruhem'],
        ['Recept-Konopí', false, 2, 'Na recept s modrým pruhem'],
        ['poukaz-B', false, 2, 'Na recept s modrým pruhem'],
        ['Poukaz-O', false, 1, null],
    ])('%s (modrý pruh %s) with %i items', (docType, blue, count, refusal) => {
        const error = itemCountError(docType, blue, Array.from({ length: count }, () => item()));
        if (refusal) expect(error).toContain(refusal);
        else expect(error).toBeNull();
    });

    it('counts only items with a code or a name', () => {
        expect(itemCountError('Recept', false, [item(), item({ codeSukl: ' ', name: '' }), item({ codeSukl: '', name: '  ' })])).toBeNull();
    });
});

describe('the voucher rules', () => {
    const first = (quantity: string, codeSukl = '5001234') => item({ groupCode: '3', quantity, codeSukl });
    it.each([['2', null], ['2,0', null], ['4', null], ['1', 'sudé celé'], ['3', 'sudé celé'], ['2,5', 'sudé celé'], ['', 'sudé celé']])(
        'a paired organ "o" with quantity %s', (quantity, refusal) => {
            const error = voucherError({ parovyOrgan: 'o' }, first(quantity));
            if (refusal) expect(error?.text).toContain(refusal);
            else expect(error).toBeNull();
        });

    it('asks an approval for its justification, then for what is asked or the five wound fields', () => {
        expect(voucherError({ stavSchvalovani: 'ke_schvaleni' }, first('1'))?.field).toBe('zduvodneni');
        expect(voucherError({ stavSchvalovani: 'KE_SCHVALENI', zduvodneni: 'x' }, first('1'))?.field).toBe('specifikacePozadavku');
        const wound = { stavSchvalovani: 'KE_SCHVALENI', zduvodneni: 'x', ranaLokalizace: 'bérec', ranaPopis: 'vřed', ranaDelka: '3', ranaSirka: '2' };
        expect(voucherError(wound, first('1', ' 0082747 '))?.field).toBe('ranaHloubka');
        expect(voucherError({ ...wound, ranaHloubka: '0,5' }, first('1', '0082747'))).toBeNull();
    });

    it('blocks for a dispensary only with the consent and eleven digits', () => {
        expect(voucherError({ blokovatProVydejnu: true, vydejnaKodBlokace: '12345678901' }, first('1'))?.field).toBe('souhlasPacientaUrcenaVydejna');
        const consent = { blokovatProVydejnu: true, souhlasPacientaUrcenaVydejna: true };
        expect(voucherError({ ...consent, vydejnaKodBlokace: '1234 5678 90' }, first('1'))?.field).toBe('vydejnaKodBlokace');
        expect(voucherError({ ...consent, vydejnaKodBlokace: '123 4567 8901' }, first('1'))).toBeNull();
    });
});

describe('the contact for notifications', () => {
    it.each([
        ['603123456', true], ['603 123 456', true], ['+420 603 123 456', true], ['00420603123456', true], ['+4915112345678', true],
        ['203123456', false], ['6031234567', false], ['', false],
    ])('mobile %s', (phone, ok) => expect(mobileError(phone) === null).toBe(ok));

    it.each([['eva@example.cz', true], ['eva@example', false], ['eva.example.cz', false], ['', false]])('e-mail %s', (email, ok) =>
        expect(emailError(email) === null).toBe(ok));

    it('checks only the channel chosen', () => {
        expect(contactError('', '', '')).toBeNull();
        expect(contactError('SMS', '2', 'x')?.field).toBe('patientPhone');
        expect(contactError('EMAIL', '603123456', 'x')?.field).toBe('patientEmail');
    });
});

describe('quantities, dosage and validity', () => {
    it.each([['1', true], ['2,5', true], ['0', false], ['-1', false], ['abc', false], ['', false]])('quantity %s', (text, ok) =>
        expect(quantityError(text) === null).toBe(ok));
    it('limits the dosage to what the agency keeps', () => {
        expect(dosageError('x'.repeat(80))).toBeNull();
        expect(dosageError('x'.repeat(81))).toContain('80');
    });
    it.each([
        [{ supplement: 'x'.repeat(256) }, { field: 'supplement', text: 'PARALEN: Nejvýše 255 znaků (zadáno 256).' }],
        [{ quantity: '99999999999' }, { field: 'quantity', text: 'PARALEN: Nejvýše 9\u00a0999\u00a0999,999.' }],
        [{ quantity: '1,2345' }, { field: 'quantity', text: 'PARALEN: Nejvýše 3 desetinná místa.' }],
        [{ supplement: 'x'.repeat(255), quantity: '9 999 999,999' }, null],
    ])('keeps an item within what its row takes: %j', (fields, fault) => expect(itemError(item(fields), () => null)).toEqual(fault));
    it.each([['', true], ['14', true], ['3650', true], ['0', false], ['3651', false], ['1 rok', false]])('validity %s', (text, ok) =>
        expect(validityError(text) === null).toBe(ok));
    it('takes a plain number out of the codebook price', () => {
        expect(priceFrom('Úhr. 1 234,50 Kč')).toBe('1234.50');
        expect(priceFrom('Nehrazeno')).toBe('');
    });
});

describe('the composition of a compounded medicine', () => {
    const row = { code: '', codeType: '', name: 'Vaselinum album', modifier: '', quantity: '50', unit: 'g' };
    it('writes every value as a string and reads it back', () => {
        const text = iplpJson([{ ...row, quantity: '2,5' }]);
        expect(JSON.parse(text)).toEqual([{ ...row, quantity: '2.5' }]);
        expect(parseIplp(text)[0]?.quantity).toBe('2.5');
        expect(parseIplp('[["1","HVLP","Ung.","","10","g"]]')[0]).toEqual({ code: '1', codeType: 'HVLP', name: 'Ung.', modifier: '', quantity: '10', unit: 'g' });
        expect(parseIplp('nečitelné')).toEqual([]);
        expect([readIplp(''), readIplp('nečitelné'), readIplp('{"name": "Voda"}')]).toEqual([[], null, null]);
    });
    it.each([
        [{ name: '', code: '' }, 'název'], [{ name: ' ', code: '0012345' }, 'zadejte název'], [{ quantity: '0' }, 'kladné'], [{ quantity: 'hodně' }, 'kladné'], [{ unit: 'ml' }, 'g, mg, ks nebo bal'],
    ])('refuses %o', (change, refusal) => expect(iplpError([{ ...row, ...change }])).toContain(refusal));
});

describe('the record of a send', () => {
    const entry = (mode: string) =>
        `=== [01.02.2026 10:00:00] ZALOŽENÍ DOKLADU V CÚER (eRecept 202501A) SÚKL (Režim: ${mode}, Endpoint: https://x, SOAPAction: "ZalozitPredpis") ===\n` +
        'Lékař: MUDr. X (UUID: D1, Pracoviště SÚKL: P1)\nNotifikace pacientovi ze SÚKL: Bez notifikace\nStav komunikace: OK (přijato)\n';
    it('tells a test send from a production one by the newest entry', () => {
        expect(sendInfo(entry('Test'))).toEqual({ mode: 'Test', test: true, communication: 'Stav komunikace: OK (přijato)' });
        expect(sendInfo(entry(' Provoz '))?.test).toBe(false);
        expect(sendInfo(`${entry('Provoz')}\n${entry('Test')}`)?.test).toBe(false);
        expect(sendInfo('')).toBeNull();
    });
});
