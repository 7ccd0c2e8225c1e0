import { fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer, replied } from '../../test/program';
import { LoggedIn } from '../../test/session';
import { areas } from './areas';

// What a panel form of the menu's screens shows after its save, and what a late answer of a save's follow-up does to a
// panel that the person opened meanwhile: one case for each screen whose form stays open after its save.
const insurer = (code: string, name: string) => ({ code, name, contractIcz: '87654321', pointValue: '1.0200', pointValueNs: '', capitationFee: '62.00',
    transportCode: '', transportPoints: '', transportKc: '', otherInsurersTrips: false, invoiceHeader: '', invoiceFooter: '', addressName: name,
    addressStreet: 'Orlická 4', addressZip: '13000', addressCity: 'Praha', web: '' });
const trip = (id: number, worker: string) => ({ id, legacyId: '', patientId: 7, patientLegacyId: '7', patientLabel: 'Dvořák Petr, 700101/1234',
    patientStreet: 'Lipová 12', patientCity: 'Brno', patientZip: '60200', insuranceCode: '111', workplaceId: 1, date: `2026-12-0${id}`, time: '09:30:00',
    worker, km: 12, fromStreet: 'Hlavní 5', fromCity: 'Brno', fromZip: '60300', toStreet: 'Lipová 12', toCity: 'Brno', toZip: '60200',
    billToInsurance: true, notes: '', billingStatus: '', batchYear: '', batchNumber: '' });
const bundle = (id: number, name: string) => ({ id, name, defaultDiagnosis: 'Z00.0', sortOrder: id, items: [] });
const facility = (id: number, name: string) => ({ id, icz: '12345678', icp: `1234500${id}`, pcz: '001', ico: `1122334${id}`, specialtyCode: '001',
    specialtyPrescription: '001', name, facilityType: 'Ambulance', variableSymbol: '', stampText: '', includeInCapitation: true, eetEnabled: false,
    eetMode: 'PLAYGROUND', eetDicPoplatnika: '', eetIdProvozovny: '', eetIdPokladny: '', eetCertName: '', eetCertPresent: false, eetCertBase64: '',
    eetCertPassword: '', eetCertPasswordSet: false, accountingHeader: '' });
const fee = (id: number, purpose: string) => ({ id, purpose, amount: 100, sortOrder: id });
const cashOverview = (fees: Row[]) => ({ receipts: [], allReceipts: [], feeTemplates: fees, nextReceiptNumber: '2026/0001',
    nextReceiptNumbersByWorkplace: {}, pendingEetCount: 0 });
const tab = (id: string) => async () => void fireEvent.click(await screen.findByRole('tab', { name: id }));

type Row = Record<string, unknown>;
interface Case {
    area: string;
    rows: Row[];
    list: string;
    listed: (rows: Row[]) => unknown;
    /// The text of a row in the list, by which the person opens it.
    label: (row: Row) => string;
    form: string;
    button: string;
    /// The field typed here, and the one that another station changed meanwhile, with the values of each.
    typed: [string, string];
    elsewhere: [string, string | number];
    save: string;
    /// The save's answer, from the rows as stored after it.
    saved: (rows: Row[]) => unknown;
    more?: Record<string, () => unknown>;
    /// How the screen is reached from the area's first.
    enter?: () => Promise<void>;
}

const cases: Case[] = [
    {
        area: 'insurers', rows: [insurer('111', 'VZP'), insurer('201', 'VoZP')], list: 'get_insurance_companies', listed: (rows) => rows,
        label: (row) => String(row.name), form: '#insurer-form', button: 'Uložit pojišťovnu', typed: ['web', 'https://vzp.example'],
        elsewhere: ['addressStreet', 'Orlická 5'], save: 'save_insurance_company', saved: () => null, more: { get_transport_codes: () => [] },
    },
    {
        area: 'trips', rows: [trip(1, 'Marie Veselá'), trip(2, 'Jana Malá')], list: 'get_home_visit_trips',
        listed: (rows) => ({ trips: rows, workerSuggestions: [], nsProcedureCodes: [], clinicStreet: 'Hlavní 5', clinicCity: 'Brno', clinicZip: '60300' }),
        label: (row) => String(row.date).split('-').reverse().join('.'), form: '#trip-form', button: 'Uložit cestu', typed: ['notes', 'Zpět pěšky'], elsewhere: ['km', 14],
        save: 'save_home_visit_trip', saved: (rows) => rows[0],
        more: { get_clinic_facilities: () => [{ id: 1, name: 'Ordinace', icp: '12345001', specialtyCode: '001' }] },
    },
    {
        area: 'bundles', rows: [bundle(3, 'Preventivní prohlídka'), bundle(4, 'Kontrola')], list: 'get_procedure_bundles', listed: (rows) => rows,
        label: (row) => String(row.name), form: '#bundle-form', button: 'Uložit soubor', typed: ['defaultDiagnosis', 'Z00.1'],
        elsewhere: ['sortOrder', 9], save: 'save_procedure_bundle', saved: (rows) => rows[0],
    },
    {
        area: 'practice-cash', rows: [facility(1, 'Ordinace'), facility(2, 'Odloučené pracoviště')], list: 'get_clinic_facilities', listed: (rows) => rows,
        label: (row) => String(row.name), form: '#facility-form', button: 'Uložit pracoviště', typed: ['stampText', 'MUDr. Lékař'],
        elsewhere: ['variableSymbol', '1234'], save: 'save_clinic_facility', saved: () => null, enter: tab('Pracoviště a EET'),
        more: { get_patient_cash_receipts: () => cashOverview([]) },
    },
    {
        area: 'practice-cash', rows: [fee(1, 'Potvrzení'), fee(2, 'Výpis')], list: 'get_patient_cash_receipts', listed: cashOverview,
        label: (row) => String(row.purpose), form: '#fee-form', button: 'Uložit poplatek', typed: ['amount', '150'], elsewhere: ['sortOrder', 5],
        save: 'save_cash_fee_template', saved: (rows) => rows, enter: tab('Ceník poplatků'), more: { get_clinic_facilities: () => [] },
    },
];

const fieldOf = (form: string, key: string) => document.querySelector(`${form} [name="${key}"]`) as HTMLInputElement;

async function showArea(each: Case, rows: () => Row[]) {
    answer(each.list, () => each.listed(rows()));
    for (const [command, reply] of Object.entries(each.more ?? {})) answer(command, reply);
    const area = areas.find((one) => one.key === each.area)!;
    if (area.place === 'patient') throw new Error(`${each.area} is a tab of the patient's card`);
    const Screen = area.screen;
    render(<LoggedIn><Screen readOnly={false} openPatient={() => {}} /></LoggedIn>);
    await each.enter?.();
    await open(each, each.rows[0]!);
}

async function open(each: Case, row: Row) {
    const list = await screen.findByRole('listbox');
    fireEvent.dblClick(await within(list).findByText(each.label(row)));
    await waitFor(() => expect(fieldOf(each.form, each.typed[0])).not.toBeNull());
}

describe.each(cases.map((each) => [each.form, each] as const))('the form „%s“', (_, each) => {
    it('shows the record as stored after its save, another station\'s change of a field left alone included', async () => {
        let rows = each.rows;
        await showArea(each, () => rows);
        const [key, typed] = each.typed;
        const [other, theirs] = each.elsewhere;
        fireEvent.input(fieldOf(each.form, key), { target: { value: typed } });
        // Another station changed another field: the program keeps it, and the list read after the save has it.
        rows = [{ ...each.rows[0]!, [other]: theirs }, each.rows[1]!];
        answer(each.save, () => {
            rows = [{ ...rows[0]!, [key]: typed }, rows[1]!];
            return each.saved(rows);
        });
        fireEvent.click(screen.getByRole('button', { name: each.button }));
        await waitFor(() => expect(fieldOf(each.form, other).value).toBe(String(theirs)));
        expect(fieldOf(each.form, key).value).toBe(typed);
        await replied();
    });

    it.each(['save', 'list'] as const)('leaves a panel that the person opened before the answer of the %s came as it is', async (late) => {
        let release = () => {};
        let saving = false;
        const held = new Promise<void>((done) => { release = done; });
        const rows = each.rows;
        await showArea(each, () => rows);
        answer(each.list, async () => {
            // The form's own read before its save answers at once.
            if (saving && late === 'list') await held;
            return each.listed(rows);
        });
        answer(each.save, async () => {
            saving = true;
            if (late === 'save') await held;
            return each.saved(rows);
        });
        fireEvent.input(fieldOf(each.form, each.typed[0]), { target: { value: each.typed[1] } });
        fireEvent.click(screen.getByRole('button', { name: each.button }));
        await waitFor(() => expect(saving).toBe(true));
        if (late === 'list') await replied(each.save);
        // The second record opened before the answer comes; what the first form held unsaved is let go when asked.
        const shown = () => document.querySelector('.workspace')?.getAttribute('aria-label');
        const first = shown();
        fireEvent.dblClick(within(screen.getAllByRole('listbox')[0]!).getByText(each.label(each.rows[1]!)));
        await waitFor(() => expect(shown() !== first || screen.queryByRole('dialog') !== null).toBe(true));
        const asked = screen.queryByRole('dialog');
        if (asked) fireEvent.click(within(asked).getAllByRole('button')[0]!);
        await waitFor(() => expect(shown()).not.toBe(first));
        const opened = shown();
        release();
        await replied();
        expect(shown()).toBe(opened);
    });
});
