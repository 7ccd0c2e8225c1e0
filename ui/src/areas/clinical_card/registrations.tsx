import type { PatientAreaProps } from '../../session/areas';
import { useSession } from '../../session/session';
import { invoke } from '../../common/bridge';
import { showDate } from '../../common/dates';
import { saveAsRead, useBasis } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field, type Values } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { mayLeave } from '../../common/unsaved';
import { usePanel, Workspace } from '../../common/workspace';

type Registration = PatientAreaProps['card']['registrations'][number];

const billed = (row: { dpob?: unknown; drok?: unknown; dcid?: unknown }) =>
    [row.dpob, row.drok, row.dcid].some((part) => String(part ?? '').trim() !== '');

/// The patient's capitation registrations at the practice's workplaces, with the mark of the batch that billed them.
export function Registrations({ card, reload, readOnly }: PatientAreaProps) {
    const session = useSession();
    const panel = usePanel<Values>();
    const editing = panel.open;
    // Another row replaces the open form only when what it holds may go.
    const setEditing = (next: Values | null) => void mayLeave().then((yes) => yes && panel.show(next));
    const workplace = (id: number) => session.availableWorkplaces.find((each) => each.id === id)?.name ?? `#${id}`;
    const columns: Column<Registration>[] = [
        { key: 'workplace', label: 'Pracoviště', width: '2fr', value: (row) => workplace(row.workplaceId) },
        { key: 'from', label: 'Registrace od', width: '120px', value: (row) => showDate(row.registrationDate) },
        { key: 'to', label: 'Ukončení', width: '120px', value: (row) => showDate(row.terminationDate) },
        { key: 'billed', label: 'Vyúčtováno v dávce', width: '1.5fr', value: (row) => (billed(row) ? `${row.dpob} / ${row.drok} / ${row.dcid}` : '') },
    ];
    return (
        <div class="area-with-panel" id="registrations">
            <div class="area-main">
                {!readOnly && (
                    <div class="actions">
                        <button type="button" id="add-registration" onClick={() => setEditing({ workplaceId: String(session.workplaceId), dpob: '', drok: '', dcid: '' })}>Nová registrace</button>
                    </div>
                )}
                <DataList label="Registrace" rows={card.registrations} columns={columns} rowKey={(row) => row.id}
                    empty="Pacient nemá žádnou registraci." onOpen={(row) => !readOnly && setEditing({ ...row, workplaceId: String(row.workplaceId) })} />
            </div>
            {editing && (
                <Workspace panel={panel} title={editing.id ? 'Upravit registraci' : 'Nová registrace'} onClose={() => setEditing(null)}>
                    <RegistrationForm key={panel.key} stored={editing} patientId={card.anamnesis.id} options={session.availableWorkplaces.map((each) => [String(each.id), each.name])}
                        onDone={async (row) => { panel.opened.done(row as Values | undefined); await reload(); }} />
                </Workspace>
            )}
        </div>
    );
}

export function RegistrationForm(props: { stored: Values; patientId: number; options: [string, string][]; onDone: (stored?: object) => Promise<void> }) {
    const fields: Field[] = [
        { key: 'workplaceId', label: 'Pracoviště', kind: 'select', options: props.options, wide: true },
        { key: 'registrationDate', label: 'Registrace od', kind: 'date', required: true },
        { key: 'terminationDate', label: 'Ukončení registrace', kind: 'date' },
        { key: 'dpob', column: 'registrace_kapitace.dpob', label: 'Dávka: pobočka', hint: 'Vyplňuje vyúčtování.' }, { key: 'drok', column: 'registrace_kapitace.drok', label: 'Dávka: rok' },
        { key: 'dcid', column: 'registrace_kapitace.dcid', label: 'Dávka: číslo' },
    ];
    const form = useFormState(fields, props.stored);
    // What the save compares with: the registration as opened, or as stored when a save was refused over it.
    const basis = useBasis(props.stored);
    const save = useSave('Seznam registrací');
    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) return;
            // A batch may have billed it since the form opened: the program keeps its mark unless the person changed it.
            const id = typeof props.stored.id === 'number' ? props.stored.id : null;
            const edited = { ...basis.current, ...read };
            if (billed(props.stored) && !billed(edited) &&
                !(await save.ask('Vymazáním značky dávky bude registrace znovu vyúčtována v příští dávce. Pokračovat?', { yes: 'Vymazat značku', no: 'Zpět' })))
                return;
            const inputOf = (row: Values) => ({
                id: typeof props.stored.id === 'number' ? props.stored.id : null, patientId: props.patientId,
                workplaceId: Number(row.workplaceId), registrationDate: String(row.registrationDate),
                terminationDate: String(row.terminationDate ?? ''),
                dpob: String(row.dpob ?? '').trim(), drok: String(row.drok ?? '').trim(), dcid: String(row.dcid ?? '').trim(),
            });
            // The program compares what this station read of the fields that the person changed with the stored registration.
            const send = (opened: Values | null) => invoke('save_patient_registration', { input: inputOf(edited), read: opened ? inputOf(opened) : undefined });
            const row = await saveAsRead(id ? basis : null, send, form.showErrors);
            form.saved();
            notify('Registrace uložena.');
            // The registration dates are kept on the patient row too.
            await props.onDone(row as object);
        });
    const remove = () =>
        save.run(async () => {
            if (!(await save.ask(`Smazat registraci od ${showDate(String(props.stored.registrationDate))}?`, { yes: 'Smazat', no: 'Ponechat' }))) return;
            await invoke('delete_patient_registration', { registrationId: Number(props.stored.id), patientId: props.patientId });
            form.saved();
            await props.onDone();
        });
    return (
        <Form id="registration-form" onSave={submit}>
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} columns={3} />
            <ErrorLine text={save.error} />
            <div class="actions">
                <button type="submit" id="save-registration" disabled={save.busy}>Uložit registraci</button>
                {Boolean(props.stored.id) && <button type="button" class="danger" id="delete-registration" onClick={() => void remove()}>Smazat</button>}
            </div>
        </Form>
    );
}
