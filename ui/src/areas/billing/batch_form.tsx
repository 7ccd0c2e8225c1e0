import { useEffect, useState } from 'preact/hooks';
import { useSession } from '../../session/session';
import { BusyMark } from '../../common/busy';
import { invoke, type Args, type Reply } from '../../common/bridge';
import { useInView } from '../../common/focus_in_view';
import { FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { WorkRefusal } from '../../common/lost_connection';
import { insurerPlaceholder, isSeededIcz, PlaceholderWarning, workplacePlaceholders, type Placeholder } from './placeholders';
import { batchLabel, batchTypes, billingError, insuranceKinds, isBusyElsewhere, previousMonth, type Batch } from './billing_values';

type CreateInput = Args<'create_billing_batch'>['input'];

export function batchFields(insurers: Reply<'get_insurance_companies'>, workplaces: { id: number; name: string }[]): Field[] {
    return [
        { key: 'insuranceCode', label: 'Pojišťovna', kind: 'select', options: insurers.map((i) => [i.code.trim(), `${i.code} ${i.name}`]) },
        { key: 'batchType', label: 'Typ dávky', kind: 'select', options: batchTypes },
        { key: 'insuranceKind', label: 'Druh pojištění', kind: 'select', options: [['AUTO', 'Automaticky (dávka za každý druh)'], ...insuranceKinds] },
        { key: 'batchCharacter', label: 'Charakter', kind: 'select', options: [['P', 'P – první podání'], ['O', 'O – opravná']] },
        { key: 'year', column: 'davky.rok', label: 'Rok', kind: 'whole', required: true, min: 2000, max: 2100 },
        { key: 'month', column: 'davky.mesic', label: 'Měsíc', kind: 'whole', required: true, min: 1, max: 12 },
        { key: 'batchNumber', column: 'davky.cislo_davky', label: 'Číslo dávky', kind: 'whole', positive: true, hint: 'Prázdné: další číslo roku.' },
        { key: 'pointValue', column: 'davky.hodnota_bodu', label: 'Hodnota bodu', kind: 'decimal', positive: true, hint: 'Prázdné: hodnota pojišťovny.' },
        { key: 'icz', column: 'davky.icz', label: 'IČZ', hint: 'Prázdné: smluvní IČZ; „icp“: IČP pracoviště.' },
        { key: 'branchCode', column: 'davky.pobocka_kod', label: 'Kód pobočky', maxLength: 4, hint: 'Prázdné: odvodí se z IČZ.',
            check: (text) => (/^\d{2}00$/.test(text.trim()) ? null : 'Čtyři číslice končící 00, nebo nic.') },
        { key: 'workplaceId', label: 'Pracoviště dávky', kind: 'select', options: [['', 'podle typu dávky'], ...workplaces.map((w): [string, string] => [String(w.id), w.name])] },
        { key: 'vzpDrVersion', column: 'davky.verze_dr', label: 'Verze datového rozhraní', maxLength: 10, hint: 'Prázdné: platná verze.' },
        { key: 'collectUnbilledProcedures', label: 'Zahrnout nevyúčtovanou péči', kind: 'check' },
        { key: 'onlyCorrectionItems', label: 'Jen položky uvolněné k opravě', kind: 'check' },
        { key: 'split98And90', label: 'Rozdělit péči 98 / 90 podle IČZ žadatele', kind: 'check' },
        { key: 'keepEmpty', label: 'Založit i prázdnou hlavičku', kind: 'check' },
        { key: 'notes', column: 'davky.poznamky', label: 'Poznámka', wide: true, maxLength: 255 },
    ];
}

/// The record that `create_billing_batch` takes, from the form's read values.
export function createInput(values: Record<string, unknown>): CreateInput {
    const type = String(values.batchType);
    const kind = String(values.insuranceKind);
    return {
        insuranceCode: String(values.insuranceCode),
        batchType: type === 'JP' ? '98' : type,
        isDayCareBatch: type === 'JP',
        batchCharacter: String(values.batchCharacter),
        year: Number(values.year),
        month: Number(values.month),
        batchNumber: values.batchNumber === '' ? null : Number(values.batchNumber),
        pointValue: String(values.pointValue ?? ''),
        icz: String(values.icz ?? '').trim(),
        branchCode: String(values.branchCode ?? '').trim(),
        collectUnbilledProcedures: Boolean(values.collectUnbilledProcedures),
        workplaceId: values.workplaceId ? Number(values.workplaceId) : null,
        insuranceKind: kind,
        skipIfEmpty: !values.keepEmpty,
        split98And90: Boolean(values.split98And90),
        onlyCorrectionItems: Boolean(values.onlyCorrectionItems),
        vzpDrVersion: String(values.vzpDrVersion ?? '').trim() || null,
        notes: String(values.notes ?? ''),
    };
}

/// One batch for one insurer and type; the automatic kind may make one batch per kind of insurance.
export function BatchForm(props: { onCreated: () => void; onOpen: (batchId: number) => void }) {
    const session = useSession();
    const [insurers, setInsurers] = useState<Reply<'get_insurance_companies'> | null>(null);
    const [made, setMade] = useState<Batch | null>(null);
    const [facilities, setFacilities] = useState<Reply<'get_clinic_facilities'> | null>(null);
    const fields = batchFields(insurers ?? [], session.availableWorkplaces);
    const start = {
        ...previousMonth(), insuranceCode: '', batchType: '98', insuranceKind: 'AUTO', batchCharacter: 'P', batchNumber: '', pointValue: '',
        icz: '', branchCode: '', workplaceId: '', vzpDrVersion: '', collectUnbilledProcedures: true, onlyCorrectionItems: false,
        split98And90: false, keepEmpty: false, notes: '',
    };
    const form = useFormState(fields, start);
    const save = useSave();
    useEffect(() => {
        // The workplaces as stored now: their codes may have been set since the login.
        invoke('get_clinic_facilities').then(setFacilities, () => setFacilities(null));
        invoke('get_insurance_companies').then((list) => {
            setInsurers(list);
            // The first insurer is a default, not a change of the person's.
            if (list[0]) form.reset({ ...start, insuranceCode: list[0].code.trim() });
        }, (failure) => save.setError(String(failure)));
    }, []);

    const madeInView = useInView<HTMLParagraphElement>(made);

    // The stand-ins that the batch would carry: an empty IČZ takes the insurer's contract IČZ, or the workplace's
    // where the insurer has none; its documents carry the workplace's IČP.
    const insurer = insurers?.find((each) => each.code.trim() === String(form.values.insuranceCode ?? ''));
    const icz = String(form.values.icz ?? '').trim();
    const workplaceId = Number(form.values.workplaceId) || session.workplaceId;
    const workplace = facilities?.find((each) => each.id === workplaceId) ?? session.availableWorkplaces.find((each) => each.id === workplaceId);
    const placeholders: Placeholder[] = [
        ...(insurer && !icz && isSeededIcz(insurer.contractIcz) ? [insurerPlaceholder(insurer)] : []),
        ...(workplace ? workplacePlaceholders(workplace, { icz: !icz && !insurer?.contractIcz.trim(), icp: true }) : []),
    ];

    const create = () =>
        save.run(async () => {
            const values = form.read();
            if (!values) return;
            if (!values.insuranceCode) throw 'Nejsou nastaveny žádné pojišťovny.';
            setMade(null);
            try {
                const batch = await invoke('create_billing_batch', { input: createInput(values) });
                form.saved();
                setMade(batch);
                props.onCreated();
            } catch (failure) {
                throw billingError(failure);
            }
        });

    return (
        <Form id="batch-form" locked={save.busy} onSave={create}>
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <p class="hint">Automatický druh pojištění založí dávku za každý druh nalezený v péči; seznam ukáže všechny.</p>
            <PlaceholderWarning id="batch-form-placeholders" heading="Dávka by nesla výchozí hodnoty instalace a pojišťovna ji odmítne." placeholders={placeholders} />
            <div class="actions">
                <button type="submit" id="create-batch" disabled={save.busy || !insurers}>Založit dávku</button>
                <BusyMark busy={save.busy} startedAt={save.startedAt} label="Zakládám dávku" />
                {isBusyElsewhere(save.refused) && <button type="button" class="quiet" onClick={() => void create()}>Zkusit znovu</button>}
            </div>
            <WorkRefusal text={save.error} refused={save.refused} id="batch-create-error" failed="Dávka se nevytvořila."
                stays="Dávka vzniká celá, nebo vůbec, takže doklady zůstávají, jak byly." />
            {made && (
                <p class="note result" id="batch-made" ref={madeInView}>Založena dávka{' '}
                    <button type="button" class="quiet link" data-batch={made.id} onClick={() => props.onOpen(made.id)}>{batchLabel(made)}</button>
                </p>
            )}
        </Form>
    );
}
