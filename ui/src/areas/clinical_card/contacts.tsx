import type { PatientAreaProps } from '../../session/areas';
import { invoke, type Args } from '../../common/bridge';
import { saveAsRead, useBasis } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field, type Values } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { mayLeave } from '../../common/unsaved';
import { usePanel, Workspace } from '../../common/workspace';

type Contact = PatientAreaProps['card']['contacts'][number];

const contactFields: Field[] = [
    { key: 'lastName', column: 'pacient_kontakty.prijmeni', label: 'Příjmení', required: true }, { key: 'firstName', column: 'pacient_kontakty.jmeno', label: 'Jméno' },
    { key: 'relationship', column: 'pacient_kontakty.vztah', label: 'Vztah' }, { key: 'phone', column: 'pacient_kontakty.telefon', label: 'Telefon' }, { key: 'email', column: 'pacient_kontakty.email', label: 'E-mail' },
    { key: 'street', column: 'pacient_kontakty.ulice', label: 'Ulice' }, { key: 'city', column: 'pacient_kontakty.obec', label: 'Obec' }, { key: 'zip', column: 'pacient_kontakty.psc', label: 'PSČ' },
    { key: 'status', column: 'pacient_kontakty.status', label: 'Stav', hint: 'Prázdný: Aktivní.' },
];
const columns: Column<Contact>[] = [
    { key: 'name', label: 'Jméno', width: '2fr', value: (row) => `${row.lastName} ${row.firstName}` },
    { key: 'relationship', label: 'Vztah', value: (row) => row.relationship },
    { key: 'phone', label: 'Telefon', value: (row) => row.phone },
    { key: 'email', label: 'E-mail', width: '1.5fr', value: (row) => row.email },
    { key: 'status', label: 'Stav', value: (row) => row.status },
];

/// The patient's contact persons.
export function Contacts({ card, reload, readOnly }: PatientAreaProps) {
    const panel = usePanel<Values>();
    const editing = panel.open;
    // Another row replaces the open form only when what it holds may go.
    const setEditing = (next: Values | null) => void mayLeave().then((yes) => yes && panel.show(next));
    return (
        <div class="area-with-panel" id="contacts">
            <div class="area-main">
                {!readOnly && <div class="actions"><button type="button" id="add-contact" onClick={() => setEditing({})}>Přidat kontakt</button></div>}
                <DataList label="Kontakty" rows={card.contacts} columns={columns} rowKey={(row) => row.id}
                    empty="Pacient nemá žádné kontaktní osoby." onOpen={(row) => !readOnly && setEditing({ ...row })} />
            </div>
            {editing && (
                <Workspace panel={panel} title={editing.id ? 'Upravit kontakt' : 'Nový kontakt'} onClose={() => setEditing(null)}>
                    <ContactForm key={panel.key} stored={editing} patientId={card.anamnesis.id} onDone={async (row) => { panel.opened.done(row as Values | undefined); await reload(); }} />
                </Workspace>
            )}
        </div>
    );
}

function ContactForm(props: { stored: Values; patientId: number; onDone: (stored?: object) => Promise<void> }) {
    const form = useFormState(contactFields, props.stored);
    // What the save compares with: the contact as opened, or as stored when a save was refused over it.
    const basis = useBasis(props.stored);
    const save = useSave();
    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) return;
            const id = typeof props.stored.id === 'number' ? props.stored.id : null;
            const edited = { ...basis.current, ...read };
            const inputOf = (row: Values) => ({ id: null, firstName: '', relationship: '', street: '', city: '', zip: '', phone: '', email: '', status: '', ...row, patientId: props.patientId }) as Args<'save_patient_contact'>['input'];
            // The program keeps what another workstation stored meanwhile wherever the person left the field as read.
            const send = (opened: Values | null) => invoke('save_patient_contact', { input: inputOf(edited), read: opened ? inputOf(opened) : undefined });
            const row = await saveAsRead(id ? basis : null, send, form.showErrors);
            form.saved();
            notify('Kontakt uložen.');
            await props.onDone(row as object);
        });
    const remove = () =>
        save.run(async () => {
            if (!(await save.ask(`Smazat kontakt ${String(props.stored.lastName)}?`))) return;
            await invoke('delete_patient_contact', { contactId: Number(props.stored.id) });
            form.saved();
            await props.onDone();
        });
    return (
        <Form id="contact-form" onSave={submit}>
            <FieldGrid fields={contactFields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <ErrorLine text={save.error} />
            <div class="actions">
                <button type="submit" id="save-contact" disabled={save.busy}>Uložit kontakt</button>
                {Boolean(props.stored.id) && <button type="button" class="danger" id="delete-contact" onClick={() => void remove()}>Smazat</button>}
            </div>
        </Form>
    );
}
