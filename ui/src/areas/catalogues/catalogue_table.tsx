import type { ComponentChildren } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { errorText } from '../../common/bridge';
import { deleteAsRead, saveAsRead, useBasis, useReadAgainAfterRefusal } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field, type Values } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { usePanel, Workspace } from '../../common/workspace';

/// One catalogue of the practice: how it is listed, edited, saved and deleted. Every catalogue screen is this engine
/// over one such description.
export interface Catalogue<Row extends object> {
    id: string;
    title: string;
    /// The singular for buttons and questions, e.g. "krevní skupinu".
    noun: string;
    load: () => Promise<Row[]>;
    columns: Column<Row>[];
    rowKey: (row: Row) => string | number;
    empty: string;
    /// The fields of a new entry and of a stored one (the key may be read-only there).
    fields: (stored: Row | null) => Field[];
    /// A new entry's starting values, every key the save needs.
    blank: Row;
    /// Sends the stored row with the form applied; the reply is ignored, the list is loaded again. `read` is the entry
    /// as this station read it, where the program compares it with the stored one.
    save: (row: Row, stored: Row | null, rows: Row[], read: Row | null) => Promise<unknown>;
    /// A question before the save, when it overwrites or changes more than the person may expect; null: none.
    warnBefore?: (row: Row, stored: Row | null, rows: Row[]) => string | null;
    /// Page-side checks of what the program does not check, or checks with its own texts.
    check?: (row: Row) => Record<string, string> | null;
    remove: (row: Row) => Promise<unknown>;
    describe: (row: Row) => string;
    /// More of the form: pickers, placeholders, previews.
    extra?: (props: { values: Values; setMany: (changes: Values) => void; readOnly: boolean }) => ComponentChildren;
    /// The extra part under the fields rather than above them.
    extraAfter?: boolean;
    /// Above the list: filters and the like.
    filter?: (rows: Row[]) => Row[];
    toolbar?: ComponentChildren;
}

/// A catalogue's list with its form in a panel beside it. Read-only, the form only shows.
export function CatalogueTable<Row extends object>(props: { catalogue: Catalogue<Row>; readOnly: boolean }) {
    const catalogue = props.catalogue;
    const [rows, setRows] = useState<Row[] | null>(null);
    const [error, setError] = useState('');
    const panel = usePanel<{ stored: Row | null }>();
    const editing = panel.open;
    const load = () =>
        catalogue.load().then(
            (loaded) => { setRows(loaded); setError(''); return loaded; },
            (failure) => { setError(errorText(failure)); return null; },
        );
    useEffect(() => void load(), [catalogue.id]);
    useReadAgainAfterRefusal(load);
    const shown = rows && catalogue.filter ? catalogue.filter(rows) : rows;
    return (
        <div class="area-with-panel">
            <div class="area-main">
                <div class="actions">
                    {catalogue.toolbar}
                    {!props.readOnly && (
                        <button type="button" id={`add-${catalogue.id}`} onClick={() => panel.replace({ stored: null })}>Přidat {catalogue.noun}</button>
                    )}
                </div>
                <DataList id={`${catalogue.id}-list`} label={catalogue.title} rows={shown} error={error} columns={catalogue.columns}
                    rowKey={catalogue.rowKey} empty={catalogue.empty} onOpen={(row) => panel.replace({ stored: row })} />
            </div>
            {editing && (
                <Workspace id={`${catalogue.id}-panel`} title={!editing.stored ? `Přidat ${catalogue.noun}` : props.readOnly ? catalogue.title : `Upravit ${catalogue.describe(editing.stored)}`}
                    panel={panel} onClose={() => panel.show(null)}>
                    <CatalogueForm key={panel.key} catalogue={catalogue}
                        stored={editing.stored} rows={rows ?? []} readOnly={props.readOnly}
                        onDone={async (row) => {
                            // The entry as listed once stored, under the key that the save gave it.
                            const listed = await load();
                            const stored = row && listed?.find((one) => catalogue.rowKey(one) === catalogue.rowKey(row));
                            panel.opened.done(stored && { stored });
                        }} />
                </Workspace>
            )}
        </div>
    );
}

function CatalogueForm<Row extends object>(props: {
    catalogue: Catalogue<Row>; stored: Row | null; rows: Row[]; readOnly: boolean; onDone: (stored?: Row) => Promise<void>;
}) {
    const { catalogue, stored } = props;
    const fields = catalogue.fields(stored).map((field) => (props.readOnly ? { ...field, readOnly: true } : field));
    const form = useFormState(fields, stored ?? catalogue.blank);
    // What the save compares with: the entry as opened, or as stored when a save was refused over it.
    const basis = useBasis({ ...catalogue.blank, ...(stored ?? {}) } as Row, stored);
    const save = useSave('Katalog');
    const submit = () =>
        save.run(async () => {
            if (props.readOnly) return;
            const values = form.read();
            if (!values) return;
            // Another workstation may have changed the entry since the form opened: the program lays only what the person
            // changed over it.
            const row = { ...basis.current, ...values } as Row;
            const errors = catalogue.check?.(row);
            if (errors && Object.keys(errors).length) return form.showErrors(errors);
            const warning = catalogue.warnBefore?.(row, stored, props.rows);
            if (warning && !(await save.ask(warning, { yes: 'Uložit', no: 'Zpět' }))) return;
            const send = (read: Row | null) => catalogue.save(row, stored, props.rows, read);
            await saveAsRead(stored ? basis : null, send, form.showErrors);
            form.saved();
            notify('Uloženo.');
            // The key of the entry as the save stored it: the one sent.
            await props.onDone(row);
        });
    const extra = catalogue.extra?.({ values: form.values, setMany: form.setMany, readOnly: props.readOnly });
    const remove = () =>
        save.run(async () => {
            if (!stored || !(await save.ask(`Smazat ${catalogue.describe(stored)}?`, { yes: 'Smazat', no: 'Zpět' }))) return;
            await deleteAsRead(() => catalogue.remove(stored));
            form.saved();
            notify('Smazáno.');
            await props.onDone();
        });
    return (
        // A new entry may be keyed by an id that its save gives it and does not answer: nothing typed meanwhile could be
        // kept beside it, so none is taken.
        <Form id={`${catalogue.id}-form`} locked={save.busy && !stored} onSave={submit}>
            {!catalogue.extraAfter && extra}
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            {catalogue.extraAfter && extra}
            <ErrorLine text={save.error} />
            {!props.readOnly && (
                <div class="actions">
                    <button type="submit" id={`save-${catalogue.id}`} disabled={save.busy}>Uložit</button>
                    {stored && <button type="button" class="danger" id={`delete-${catalogue.id}`} disabled={save.busy} onClick={() => void remove()}>Smazat</button>}
                </div>
            )}
        </Form>
    );
}
