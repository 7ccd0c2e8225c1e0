import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { useEffect, useState } from 'preact/hooks';
import { beforeEach, describe, expect, it } from 'vitest';
import { answer, replied, sent, refusal } from '../../test/program';
import { offered, withPageStyle } from '../../test/offered';
import { invoke } from './bridge';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from './form';
import { useReadAgainAfterRefusal } from './fresh_row';
import { QuestionBox } from './question';
import { Workspace } from './workspace';

const fields: Field[] = [{ key: 'name', label: 'Název', required: true }];
type Row = { id: number; name: string };

function NoteForm(props: { row: Row; onDelete: () => void }) {
    const form = useFormState(fields, props.row);
    const save = useSave('Seznam poznámek');
    const submit = () => save.run(async () => {
        const values = form.read();
        if (values) await invoke('save_calendar_event', { input: { id: props.row.id, dateStart: '2026-12-01', summary: String(values.name) } });
    });
    return (
        <Form id="note-form" onSave={submit}>
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} />
            <ErrorLine text={save.error} />
            <div class="actions">
                <button type="submit" disabled={save.busy}>Uložit poznámku</button>
                <button type="button" class="danger" onClick={props.onDelete}>Smazat</button>
                <button type="button" class="quiet">Vybrat z číselníku…</button>
            </div>
        </Form>
    );
}

/// A list of notes with the one opened in a panel beside it; the delete runs on the list's side, as many screens do.
function Notes() {
    const [rows, setRows] = useState<Row[] | null>(null);
    const [open, setOpen] = useState<Row | null>(null);
    const act = useSave('Seznam poznámek');
    const load = () => invoke('get_calendar_events', {}).then((found) => setRows(found.map((each) => ({ id: each.id, name: each.summary }))));
    useEffect(() => void load(), []);
    useReadAgainAfterRefusal(load);
    const remove = (row: Row) => act.run(async () => {
        if (await act.ask(`Smazat „${row.name}“?`)) await invoke('delete_calendar_event', { eventId: row.id });
    });
    return (
        <div>
            <ErrorLine text={act.error} />
            <ul>{rows?.map((row) => <li><button type="button" onClick={() => setOpen(row)}>{row.name}</button></li>)}</ul>
            {open && (
                <Workspace title={`Poznámka ${open.name}`} onClose={() => setOpen(null)}>
                    <NoteForm key={open.id} row={open} onDelete={() => void remove(open)} />
                </Workspace>
            )}
            <QuestionBox />
        </div>
    );
}

const stored = [{ id: 1, summary: 'Porada' }, { id: 2, summary: 'Školení' }];
const panel = () => screen.getByRole('complementary');
const reads = () => sent.filter((call) => call.command === 'get_calendar_events').length;

async function openNote(name: string) {
    fireEvent.click(await screen.findByRole('button', { name }));
    return (await screen.findByLabelText('Název *')) as HTMLInputElement;
}

describe('a form whose record another station deleted', () => {
    beforeEach(() => {
        withPageStyle();
        let now = stored;
        answer('get_calendar_events', () => now);
        // Another station deletes the first note as soon as this one has it open.
        answer('save_calendar_event', () => {
            now = stored.slice(1);
            throw refusal('Chyba při ukládání události: Záznam mezitím smazala jiná stanice; nic se neuložilo.', 'deletedElsewhere');
        });
        answer('delete_calendar_event', () => {
            now = stored.slice(1);
            throw refusal('Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.', 'deletedElsewhere');
        });
    });

    it('offers after the refused save only the way out, keeps what was typed, saves no more and reads its list again', async () => {
        render(<Notes />);
        const field = await openNote('Porada');
        expect(offered(panel())).toEqual(['Zavřít panel', 'Uložit poznámku', 'Smazat', 'Vybrat z číselníku…']);
        fireEvent.input(field, { target: { value: 'Porada týmu' } });
        // As a click does in the window: the button pressed has the focus, which it cannot keep once it goes.
        screen.getByRole('button', { name: 'Uložit poznámku' }).focus();
        fireEvent.click(screen.getByRole('button', { name: 'Uložit poznámku' }));
        await screen.findByText('Záznam mezitím smazala jiná stanice; nic se neuložilo. Seznam poznámek je načten znovu.');
        await waitFor(() => expect(screen.queryByRole('button', { name: 'Porada' })).toBeNull());
        expect(offered(panel())).toEqual(['Zavřít panel']);
        expect(field.value).toBe('Porada týmu');
        await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Zavřít panel' })));
        fireEvent.keyDown(field, { key: 'Enter', ctrlKey: true });
        fireEvent.submit(field.closest('form')!);
        await replied();
        expect(sent.filter((call) => call.command === 'save_calendar_event')).toHaveLength(1);
        expect(reads()).toBe(2);
    });

    it('offers nothing more after a delete refused on the list\'s side, and all again on another record opened in the panel', async () => {
        render(<Notes />);
        await openNote('Porada');
        fireEvent.click(screen.getByRole('button', { name: 'Smazat' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Ano' }));
        await screen.findByText('Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo. Seznam poznámek je načten znovu.');
        await replied();
        expect(offered(panel())).toEqual(['Zavřít panel']);
        await openNote('Školení');
        expect(offered(panel())).toEqual(['Zavřít panel', 'Uložit poznámku', 'Smazat', 'Vybrat z číselníku…']);
    });

    it('keeps every action after a refusal of another kind', async () => {
        answer('save_calendar_event', () => {
            throw refusal('Pole „Název“ mezitím změnila jiná stanice: nyní obsahuje „Porada vedení“.', 'changedElsewhere');
        });
        render(<Notes />);
        await openNote('Porada');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit poznámku' }));
        await screen.findByText(/mezitím změnila jiná stanice/);
        await replied();
        expect(offered(panel())).toEqual(['Zavřít panel', 'Uložit poznámku', 'Smazat', 'Vybrat z číselníku…']);
    });
});
