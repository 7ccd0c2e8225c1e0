import { useRef } from 'preact/hooks';
import { invoke, type Args } from '../../common/bridge';
import { isChangedElsewhere, saveAsRead, useBasis } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { defaultVzpDrVersion, type Batch } from './billing_values';
import { showDecimal } from '../../common/numbers';

type StatusInput = Args<'update_billing_batch_status'>['input'];

const dayCareWord = /jednodenn/i;

export function statusFields(batch: Batch): Field[] {
    return [
        { key: 'submittedInfo', column: 'davky.predano_info', label: 'Předání pojišťovně', wide: true, hint: 'Kdy a jak byla dávka předána.' },
        { key: 'paidAmountKc', column: 'davky.uhrazeno_kc', label: 'Uhrazeno Kč', kind: 'decimal', check: (text) => (text.trim().startsWith('-') ? 'Částka nesmí být záporná.' : null) },
        { key: 'paidDate', label: 'Datum úhrady', kind: 'date' },
        { key: 'vzpDrVersion', column: 'davky.verze_dr', label: 'Verze rozhraní', maxLength: 10, hint: `Prázdné: ${defaultVzpDrVersion}` },
        { key: 'pointValue', column: 'davky.hodnota_bodu', label: 'Hodnota bodu', kind: 'decimal', positive: true, hint: 'Změna přecení celou dávku.' },
        { key: 'icz', column: 'davky.icz', label: 'IČZ', hint: 'Změna nastaví i kód pobočky.' },
        { key: 'notes', column: 'davky.poznamky', label: 'Poznámka', kind: 'area', maxLength: 255,
            check: (text) => (dayCareWord.test(batch.notes) && !dayCareWord.test(text) ? 'Poznámka dávky jednodenní péče musí obsahovat „Jednodenní“: podle ní se dávka oceňuje.' : null) },
    ];
}

/// The record that `update_billing_batch_status` takes: it overwrites payment, hand-over and notes every time, so
/// every one goes back; the point value and the ICZ only when they were changed.
export function statusInput(batch: Batch, values: Record<string, unknown>): { input: StatusInput; repriced: boolean } {
    const text = (key: string) => String(values[key] ?? '').trim();
    const pointValue = text('pointValue');
    const repriced = pointValue !== '' && Number(pointValue) !== Number(batch.pointValue);
    const icz = text('icz');
    return {
        repriced,
        input: {
            batchId: batch.id,
            paidAmountKc: text('paidAmountKc') || '0',
            paidDate: text('paidDate'),
            submittedInfo: text('submittedInfo'),
            notes: String(values.notes ?? '').trim(),
            vzpDrVersion: text('vzpDrVersion') || defaultVzpDrVersion,
            ...(repriced ? { pointValue } : {}),
            ...(icz && icz !== batch.icz.trim() ? { icz } : {}),
        },
    };
}

export function BatchStatusForm(props: { batch: Batch; warning: string; repricing?: string; onSaved: () => void }) {
    const fields = statusFields(props.batch);
    const form = useFormState(fields, props.batch);
    // What the save compares with: the batch as opened, or as stored when a save was refused over it. The detail
    // beside reads the batch again after a refusal, and the form then shows it in each field that the person did not
    // type: its basis follows each batch read so, and stays while the form is unsaved over anything else. Until the
    // batch read again comes, the refusal's stored values are the basis: a save pressed meanwhile overwrites them.
    const basis = useBasis<Record<string, unknown>>({ ...props.batch }, props.batch.id);
    const given = useRef(props.batch);
    if (given.current !== props.batch) {
        given.current = props.batch;
        if (form.follows) basis.current = { ...props.batch };
    }
    const save = useSave();
    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) return;
            const edited = { ...basis.current, ...read };
            // Of what the form opened with: what the person changed, the point value and the ICZ among it.
            const opened = basis.current as unknown as Batch;
            const { input, repriced } = statusInput(opened, edited);
            if (repriced && !(await save.ask(`Změnit hodnotu bodu dávky z ${showDecimal(opened.pointValue)} na ${showDecimal(input.pointValue as string)}? ` +
                `Celá dávka se přecení.${props.repricing ?? props.warning}`, { yes: 'Přecenit', no: 'Zpět' }))) return;
            // Sent with what this screen read: the program keeps a payment that another workstation recorded meanwhile
            // wherever the person left the field as read, and refuses where both changed it.
            const asRead = (read: Record<string, unknown>): StatusInput => ({
                ...statusInput(opened, read).input, pointValue: String(read.pointValue ?? ''), icz: String(read.icz ?? ''),
            });
            await saveAsRead(basis, (basisNow) => invoke('update_billing_batch_status', { input, read: asRead(basisNow) }), (marks, failure) => {
                form.showErrors(marks);
                if (isChangedElsewhere(failure)) form.followStored();
            });
            form.saved();
            props.onSaved();
        });
    return (
        <Form id="batch-status-form" locked={save.busy} onSave={submit}>
            {props.warning && <p class="warning">{props.warning.trim()}</p>}
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <ErrorLine text={save.error} />
            <div class="actions"><button type="submit" id="save-batch-status" disabled={save.busy}>Uložit stav</button></div>
        </Form>
    );
}
