import { useEffect, useState } from 'preact/hooks';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { saveAsRead, useBasis, useReadAgainAfterRefusal } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { DataList } from '../../common/list';
import { notify } from '../../common/notices';
import { showDecimal } from '../../common/numbers';

type Template = Reply<'get_magistraliter_templates'>[number];

const fields: Field[] = [
    { key: 'name', column: 'magistraliter_sablony.nazev', label: 'Název šablony', required: true, wide: true },
    { key: 'formula', column: 'magistraliter_sablony.rozpis', label: 'Rozpis (Rp.)', kind: 'area', required: true, maxLength: 4000 },
    { key: 'dosageDs', column: 'magistraliter_sablony.davkovani_ds', label: 'Dávkování (D.S.)', maxLength: 80 },
    { key: 'quantity', column: 'magistraliter_sablony.mnozstvi', label: 'Množství', kind: 'decimal', positive: true, required: true },
    { key: 'reimbursementType', label: 'Úhrada', kind: 'select', options: [['Základní', 'Základní'], ['Zvýšená', 'Zvýšená'], ['Pacient', 'Pacient']] },
    { key: 'notes', column: 'magistraliter_sablony.poznamky', label: 'Poznámky', kind: 'area', maxLength: 2000 },
];
const blank: Template = { id: 0, name: '', formula: '', dosageDs: '', quantity: '1', reimbursementType: 'Základní', notes: '' };

function TemplateForm(props: { template: Template; onDone: () => Promise<void> }) {
    const form = useFormState(fields, props.template);
    // What the save compares with: the template as opened, or as stored when a save was refused over it.
    const basis = useBasis(props.template);
    const save = useSave('Seznam šablon');
    const submit = () => save.run(async () => {
        const typed = form.read();
        if (!typed) throw 'Opravte označená pole.';
        // Another workstation may have changed the template since the form opened: the program lays only what the person
        // changed over it.
        const edited = { ...basis.current, ...typed } as Template;
        const itemOf = (values: object) => {
            const text = (key: string) => String((values as Record<string, unknown>)[key] ?? '');
            return { id: props.template.id, name: text('name'), formula: text('formula'), dosageDs: text('dosageDs'),
                quantity: text('quantity'), reimbursementType: text('reimbursementType') || 'Základní', notes: text('notes') };
        };
        const item = itemOf(edited);
        // The program compares what this station read of the fields that the person changed with the stored template.
        const send = (read: Template | null) => invoke('save_magistraliter_template', { item, read: read ? itemOf(read) : undefined });
        await saveAsRead(props.template.id ? basis : null, send, form.showErrors);
        form.saved();
        notify('Šablona uložena.');
        await props.onDone();
    });
    const remove = () => save.run(async () => {
        if (!(await save.ask(`Smazat šablonu „${props.template.name}“?`, { yes: 'Smazat', no: 'Ponechat' }))) return;
        await invoke('delete_magistraliter_template', { id: props.template.id });
        form.saved();
        await props.onDone();
    });
    return (
        <Form id="template-form" locked={save.busy} onSave={submit}>
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <ErrorLine text={save.error} />
            <div class="actions">
                <button type="submit" id="save-template" disabled={save.busy}>Uložit šablonu</button>
                {props.template.id > 0 && <button type="button" class="danger" disabled={save.busy} onClick={() => void remove()}>Smazat</button>}
            </div>
        </Form>
    );
}

/// The practice's compounded-medicine templates, for the prescription editor's choice.
export function Templates(props: { readOnly: boolean }) {
    const [rows, setRows] = useState<Template[] | null>(null);
    const [error, setError] = useState('');
    const [open, setOpen] = useState<Template | null>(null);
    const load = () => invoke('get_magistraliter_templates').then((list) => { setRows(list); setError(''); }, (failure) => setError(errorText(failure)));
    useEffect(() => void load(), []);
    useReadAgainAfterRefusal(load);
    // The form keeps the template that it opened, which it compares with, while the list beside it is read again.
    const choose = (row: Template) => !props.readOnly && setOpen((was) => (was && was.id && was.id === row.id ? was : row));
    // The list stays in view above the form, which scrolls in a box of its own, so that what a refused save has the
    // list read again is seen beside the refusal.
    return (
        <div id="template-list" class={open ? 'with-form' : ''}>
            {!props.readOnly && <div class="actions"><button type="button" id="new-template" onClick={() => setOpen({ ...blank })}>Nová šablona</button></div>}
            <DataList label="Šablony magistraliter" rows={rows} error={error} empty="Ordinace nemá žádnou šablonu." rowKey={(row) => row.id}
                columns={[{ key: 'name', label: 'Název', width: '2fr', value: (row) => row.name }, { key: 'dosageDs', label: 'D.S.', value: (row) => row.dosageDs },
                    { key: 'quantity', label: 'Množství', width: '70px', value: (row) => showDecimal(row.quantity) }]}
                onOpen={choose} onSelect={choose} selected={open} />
            {open && (
                <div class="workspace-body template-form-box">
                    <TemplateForm key={open.id || 'new'} template={open} onDone={async () => { setOpen(null); await load(); }} />
                </div>
            )}
        </div>
    );
}
