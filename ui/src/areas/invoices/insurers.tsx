import { useEffect, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { deleteAsRead, saveAsRead, useBasis, useReadAgainAfterRefusal } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { usePanel, Workspace } from '../../common/workspace';
import type { Insurer } from './invoice_values';
import './invoices.css';
import { showDecimal } from '../../common/numbers';

type TransportCode = Reply<'get_transport_codes'>[number];

export const insurerFields = (transportCodes: TransportCode[], editing: boolean): Field[] => [
    { key: 'code', column: 'pojistovny.kod', label: 'Kód', required: true, readOnly: editing, check: (text) => (/^\d{3}$/.test(text) ? null : 'Kód pojišťovny jsou 3 číslice.') },
    { key: 'name', column: 'pojistovny.nazev', label: 'Název', required: true },
    { key: 'contractIcz', column: 'pojistovny.icz_smluvni', label: 'Smluvní IČZ', check: (text) => (/^\d{8}$/.test(text) ? null : 'IČZ má 8 číslic.') },
    { key: 'pointValue', column: 'pojistovny.hodnota_bodu', label: 'Hodnota bodu (Kč)', kind: 'decimal', required: true, positive: true },
    { key: 'pointValueNs', column: 'pojistovny.hodnota_bodu_ns', label: 'Hodnota bodu návštěvní služby', kind: 'decimal', positive: true },
    { key: 'capitationFee', column: 'pojistovny.kapitacni_poplatek', label: 'Kapitační platba (Kč)', kind: 'decimal' },
    { key: 'transportCode', label: 'Kód dopravy', kind: 'select',
        options: [['', '— žádný —'], ...transportCodes.map((each): [string, string] => [each.code, `${each.code} ${each.name}`])] },
    { key: 'transportPoints', column: 'pojistovny.body_od', label: 'Body za dopravu (na km)', kind: 'decimal', hint: 'Prázdné = z číselníku dopravy.' },
    { key: 'transportKc', column: 'pojistovny.kc_dopravy', label: 'Sazba dopravy (Kč na km)', kind: 'decimal', hint: 'Prázdné = dopočte se z bodů.' },
    { key: 'otherInsurersTrips', label: 'Cesty i pro pojištěnce jiných pojišťoven', kind: 'check' },
    { key: 'addressName', column: 'pojistovny.adresa_nazev', label: 'Adresát (plný název)', wide: true },
    { key: 'addressStreet', column: 'pojistovny.adresa_ulice', label: 'Ulice' },
    { key: 'addressZip', column: 'pojistovny.adresa_psc', label: 'PSČ' },
    { key: 'addressCity', column: 'pojistovny.adresa_mesto', label: 'Obec' },
    { key: 'web', column: 'pojistovny.web', label: 'Web' },
    { key: 'invoiceHeader', column: 'pojistovny.zahlavi_fa', label: 'Záhlaví faktur', kind: 'area' },
    { key: 'invoiceFooter', column: 'pojistovny.paticka_fa', label: 'Pata faktur', kind: 'area' },
];

const blank: Insurer = {
    code: '', name: '', contractIcz: '', pointValue: '1.0000', pointValueNs: '', capitationFee: '', transportCode: '', transportPoints: '', transportKc: '',
    otherInsurersTrips: false, invoiceHeader: '', invoiceFooter: '', addressName: '', addressStreet: '', addressZip: '', addressCity: '', web: '',
};

/// The insurers' settings: point values, capitation, transport rates and invoice texts, as numbers with a point.
export function Insurers({ readOnly, item }: MenuAreaProps) {
    const [rows, setRows] = useState<Insurer[] | null>(null);
    const [loadError, setLoadError] = useState('');
    const [codes, setCodes] = useState<TransportCode[]>([]);
    const panel = usePanel<Insurer | 'new'>();
    const open = panel.open;
    const setOpen = panel.show;
    const load = () => invoke('get_insurance_companies').then((found) => { setRows(found); setLoadError(''); return found; },
        (failure) => { setLoadError(errorText(failure)); return null; });
    const loadCodes = () => invoke('get_transport_codes').then(setCodes, () => setCodes([]));
    useEffect(() => {
        // Another screen may have sent the person to one insurer's form.
        void load().then((found) => item && setOpen(found?.find((row) => row.code.trim() === item) ?? null));
        void loadCodes();
    }, []);
    useReadAgainAfterRefusal(() => Promise.all([load(), loadCodes()]));
    // The form keeps the insurer that it opened, which it compares with, while the list beside it is read again.
    const choose = (row: Insurer) => setOpen((was) => (was && was !== 'new' && was.code === row.code ? was : row));
    const columns: Column<Insurer>[] = [
        { key: 'code', label: 'Kód', width: '60px', value: (row) => row.code },
        { key: 'name', label: 'Název', width: '2fr', value: (row) => row.name },
        { key: 'icz', label: 'Smluvní IČZ', width: '100px', value: (row) => row.contractIcz },
        { key: 'point', label: 'Hodnota bodu', width: '100px', align: 'right', value: (row) => row.pointValue, render: (row) => showDecimal(row.pointValue) },
        { key: 'ns', label: 'Bod NS', width: '80px', align: 'right', value: (row) => row.pointValueNs, render: (row) => showDecimal(row.pointValueNs) },
        { key: 'cap', label: 'Kapitace', width: '80px', align: 'right', value: (row) => row.capitationFee, render: (row) => showDecimal(row.capitationFee) },
        { key: 'transport', label: 'Doprava', width: '1.4fr', value: (row) => row.transportCode,
            render: (row) => (row.transportCode ? `${row.transportCode} · ${showDecimal(row.transportPoints)} b. · ${showDecimal(row.transportKc)} Kč/km` : '—') },
    ];
    const current = open && open !== 'new' ? rows?.find((row) => row.code === open.code) ?? open : open;
    return (
        <div class="area-with-panel" id="insurers">
            <div class="area-main">
                <div class="actions">
                    {!readOnly && <button type="button" id="new-insurer" onClick={() => setOpen('new')}>Nová pojišťovna</button>}
                </div>
                <DataList id="insurer-list" label="Pojišťovny" rows={rows} error={loadError} columns={current ? columns.filter((column) => ['code', 'name', 'point'].includes(column.key)) : columns} rowKey={(row) => row.code}
                    empty="Žádná pojišťovna není zapsána." onOpen={choose} onSelect={choose} selected={current === 'new' ? null : current} />
            </div>
            {current && (
                <Workspace id="insurer-panel" key={panel.key} panel={panel} title={current === 'new' ? 'Nová pojišťovna' : `Pojišťovna ${current.code}`} onClose={() => setOpen(null)}>
                    <InsurerForm stored={open === 'new' || !open ? null : open} codes={codes} readOnly={readOnly}
                        onSaved={async (code) => { const found = await load(); panel.opened.show(found?.find((row) => row.code === code) ?? null); }}
                        onDeleted={async () => { panel.opened.close(); await load(); }} />
                </Workspace>
            )}
        </div>
    );
}

function InsurerForm(props: { stored: Insurer | null; codes: TransportCode[]; readOnly: boolean; onSaved: (code: string) => Promise<void>; onDeleted: () => Promise<void> }) {
    const fields = insurerFields(props.codes, Boolean(props.stored)).map((field) => (props.readOnly ? { ...field, readOnly: true } : field));
    const form = useFormState(fields, props.stored ?? blank);
    // What the save compares with: the insurer as opened, or as stored when a save was refused over it.
    const basis = useBasis({ ...blank, ...props.stored } as Insurer, props.stored);
    const save = useSave('Seznam pojišťoven');
    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) return;
            // All seventeen keys, none of them null; numbers as texts with a point.
            // Another workstation may have changed the insurer since the form opened: the program lays only what the
            // person changed over it.
            const edited = { ...basis.current, ...read } as Insurer;
            const item = { ...edited, code: String(read.code).trim() } as Insurer;
            for (const key of Object.keys(blank) as (keyof Insurer)[]) if (item[key] === null || item[key] === undefined) (item as unknown as Record<string, unknown>)[key] = blank[key];
            const send = (basisRead: Insurer | null) => invoke('save_insurance_company', { item, read: basisRead ?? undefined });
            await saveAsRead(props.stored ? basis : null, send, form.showErrors);
            form.saved();
            notify(`Pojišťovna ${item.code} uložena.`);
            await props.onSaved(item.code);
        });
    const remove = () =>
        save.run(async () => {
            const code = props.stored!.code;
            if (!(await save.ask(`Smazat pojišťovnu ${code} ${props.stored!.name}? Pacienti, dávky a faktury si její kód ponechají, ale její nastavení a limity zmizí.`,
                { yes: 'Smazat', no: 'Ponechat' }))) return;
            await deleteAsRead(() => invoke('delete_insurance_company', { code, read: props.stored! }));
            form.saved();
            notify(`Pojišťovna ${code} smazána.`);
            await props.onDeleted();
        });
    return (
        <Form id="insurer-form" onSave={submit}>
            <FieldGrid fields={fields} values={form.values} errors={form.errors} columns={2} onChange={form.set} />
            <ErrorLine text={save.error} />
            {!props.readOnly && (
                <div class="actions">
                    <button type="submit" id="save-insurer" disabled={save.busy}>Uložit pojišťovnu</button>
                    {props.stored && <button type="button" class="danger" id="delete-insurer" disabled={save.busy} onClick={() => void remove()}>Smazat</button>}
                    <BusyMark busy={save.busy} startedAt={save.startedAt} label="Ukládám" />
                </div>
            )}
        </Form>
    );
}
