import { useEffect, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { statusChanged } from '../../common/app_events';
import { errorText, invoke } from '../../common/bridge';
import { saveAsRead, useBasis, useReadAgainAfterRefusal } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { mayLeave } from '../../common/unsaved';
import { usePanel, Workspace } from '../../common/workspace';
import { listedValue, parameterField, readOnlyKeys, sentValue, shownValue, type Parameter } from './parameter_editor';

// A parameter is read by its Czech description; its key, which the database and the support know it by, beside it.
const columns: Column<Parameter>[] = [
    { key: 'description', label: 'Parametr', width: '2fr', value: (row) => row.description || row.key,
        render: (row) => <span title={row.description || row.key}>{row.description || row.key}</span> },
    // A decimal as its field shows it; a yes/no as it is stored, the field's tick having no text.
    { key: 'value', label: 'Hodnota', width: '1.2fr', value: (row) => row.value, render: (row) => {
        const shown = listedValue(row);
        return <span title={shown}>{shown}</span>;
    } },
    { key: 'key', label: 'Klíč', width: '1.4fr', value: (row) => row.key, render: (row) => <span title={row.key}>{row.key}</span> },
    { key: 'type', label: 'Typ', width: '70px', value: (row) => row.dataType },
];

/// The practice's system parameters, each edited by its data type.
export function SystemSettings(_props: MenuAreaProps) {
    const [rows, setRows] = useState<Parameter[] | null>(null);
    const [error, setError] = useState('');
    const [selected, setSelected] = useState<Parameter | null>(null);
    const panel = usePanel<Parameter>();
    const open = panel.open;
    const setOpen = panel.show;
    const load = () => invoke('get_system_parameters').then((found) => { setRows(found); setError(''); }, (failure) => setError(errorText(failure)));
    useEffect(() => void load(), []);
    // The open form keeps the parameter that it opened, which it compares with.
    useReadAgainAfterRefusal(load);
    const edit = async (row: Parameter) => {
        if (await mayLeave()) {
            setSelected(row);
            setOpen(row);
        }
    };
    const saved = (row: Parameter) => {
        setRows((now) => now?.map((other) => (other.key.toLowerCase() === row.key.toLowerCase() ? { ...other, value: row.value } : other)) ?? now);
        panel.opened.done(open && { ...open, value: row.value });
    };
    return (
        <div class="area-with-panel" id="settings-screen">
            <div class="area-main">
                <h1>Nastavení systému</h1>
                <p class="hint">Nové parametry nelze přidat zde; přidávají se přímo v databázi.</p>
                <DataList id="parameters" label="Systémové parametry" rows={rows} error={error} empty="Žádné parametry." columns={columns}
                    rowKey={(row) => row.key} selected={selected} onSelect={(row) => void edit(row)} onOpen={(row) => void edit(row)} />
            </div>
            {open && (
                <Workspace id="parameter-panel" panel={panel} title={open.description || open.key} onClose={() => setOpen(null)}>
                    <ParameterForm key={open.key} parameter={open} onSaved={saved} />
                </Workspace>
            )}
        </div>
    );
}

function ParameterForm(props: { parameter: Parameter; onSaved: (row: Parameter) => void }) {
    const { parameter } = props;
    const field = parameterField(parameter);
    const form = useFormState([field], { value: shownValue(parameter) });
    // What the save compares with: the value as listed, or as stored when a save was refused over it.
    const basis = useBasis({ key: parameter.key, value: parameter.value }, parameter);
    const save = useSave('Seznam parametrů');
    const readOnly = readOnlyKeys.includes(parameter.key.trim().toLowerCase());
    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read || readOnly) return;
            // The program compares the value that this station read with the one stored now.
            const edited = { key: parameter.key, value: sentValue(parameter, read.value) };
            const stored = await saveAsRead(basis, (opened) => invoke('update_system_parameter', { input: edited, read: opened }), form.showErrors);
            form.saved();
            notify(`Parametr ${stored.key} uložen.`);
            // The header shows the program's title.
            if (stored.key.trim().toLowerCase() === 'titulek_programu') statusChanged(await invoke('get_system_status'));
            props.onSaved(stored);
        });
    return (
        <Form id="parameter-form" onSave={submit}>
            <p class="muted">Typ: {parameter.dataType}</p>
            <FieldGrid fields={[{ ...field, wide: true }]} values={form.values} errors={form.errors} onChange={form.set} columns={1} />
            <ErrorLine text={save.error} />
            {!readOnly && <div class="actions"><button type="submit" id="save-parameter" disabled={save.busy}>Uložit</button></div>}
        </Form>
    );
}
