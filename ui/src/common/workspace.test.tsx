import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { describe, expect, it } from 'vitest';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from './form';
import { QuestionBox } from './question';
import { Workspace } from './workspace';

const fields: Field[] = [
    { key: 'name', label: 'Název', required: true },
    { key: 'day', label: 'Datum', kind: 'date', required: true },
];

function Refusing() {
    const form = useFormState(fields, { name: '', day: '' });
    const save = useSave();
    const submit = () => save.run(async () => {
        if (!form.read()) throw 'Opravte označená pole.';
    });
    return (
        <Form onSave={submit}>
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} />
            <ErrorLine text={save.error} />
            <div class="actions"><button type="submit" disabled={save.busy}>Uložit</button></div>
        </Form>
    );
}

function ListWithPanel() {
    const [open, setOpen] = useState(false);
    return (
        <>
            <button type="button" onClick={() => setOpen(true)}>Nový záznam</button>
            {open && <Workspace title="Nový záznam" onClose={() => setOpen(false)}><Refusing /></Workspace>}
            <QuestionBox />
        </>
    );
}

describe('a panel', () => {
    it('starts in its first field, closes on Esc after a refused save, asking first, and gives the focus back', async () => {
        render(<ListWithPanel />);
        const opener = screen.getByRole('button', { name: 'Nový záznam' });
        opener.focus();
        fireEvent.click(opener);
        const name = await screen.findByLabelText('Název *');
        await waitFor(() => expect(document.activeElement).toBe(name));
        fireEvent.input(screen.getByLabelText('Datum *'), { target: { value: '31.2.2026' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await screen.findByText('Opravte označená pole.');
        await waitFor(() => expect(document.activeElement).toBe(name));
        fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
        fireEvent.click(await screen.findByRole('button', { name: 'Ano' }));
        await waitFor(() => expect(screen.queryByRole('complementary', { name: 'Nový záznam' })).toBeNull());
        await waitFor(() => expect(document.activeElement).toBe(opener));
    });
});
