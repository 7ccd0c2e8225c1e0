import { useRef } from 'preact/hooks';
import { invoke } from '../../common/bridge';
import { isGone } from '../../common/gone';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { invoiceKeepsAmounts, period, type Batch, type BatchDocument } from './billing_values';
import { counted } from '../../common/plural';

const fields: Field[] = [
    { key: 'removeFromSourceBatch', label: 'Odebrat doklady z původní dávky', kind: 'check' },
    { key: 'notes', column: 'davky.poznamky', label: 'Poznámka opravné dávky', wide: true, maxLength: 255 },
];

/// The ticked documents copied into a new batch of character "O".
export function CorrectiveForm(props: { batch: Batch; documents: BatchDocument[]; onMade: (batch: Batch) => void }) {
    const { batch } = props;
    const form = useFormState(fields, { removeFromSourceBatch: true, notes: '' });
    const save = useSave();
    // What the refused save was asked for stays named, also once the list read again no longer ticks a document gone.
    const asked = useRef(props.documents);
    const documents = isGone(save.refused) ? asked.current : props.documents;
    const numbers = documents.map((d) => d.documentNumber).join(', ');
    const submit = () =>
        save.run(async () => {
            const values = form.read();
            if (!values) return;
            const remove = Boolean(values.removeFromSourceBatch);
            const question = `Založit opravnou dávku k dávce č. ${batch.batchNumber} (${period(batch)}) z ${counted(props.documents.length, ['dokladu', 'dokladů', 'dokladů'])} (${numbers})?` +
                (remove ? ` Doklady se z původní dávky odeberou a ta se přečísluje a přecení.${invoiceKeepsAmounts(batch)}` : ' Původní dávka si doklady ponechá.');
            if (!(await save.ask(question, { yes: 'Založit opravnou dávku', no: 'Zpět' }))) return;
            asked.current = props.documents;
            const made = await invoke('create_corrective_batch_from_documents', {
                input: { sourceBatchId: batch.id, documentIds: props.documents.map((d) => d.id), documentNumbers: props.documents.map((d) => d.documentNumber), removeFromSourceBatch: remove, notes: String(values.notes ?? '') },
            });
            form.saved();
            props.onMade(made);
        });
    return (
        <Form id="corrective-form" locked={save.busy} onSave={submit}>
            <p>Doklady: {numbers}</p>
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} columns={1} />
            <p class="hint">Prázdná poznámka: „Opravná dávka k dávce č. {batch.batchNumber} ({period(batch)})“.</p>
            <ErrorLine text={save.error} />
            <div class="actions"><button type="submit" id="create-corrective" disabled={save.busy}>Založit opravnou dávku</button></div>
        </Form>
    );
}
