import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { render as renderBare } from 'preact';
import { useState } from 'preact/hooks';
import { describe, expect, it, vi } from 'vitest';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from './form';
import { DataList } from './list';
import { CodePicker, type CodebookResult } from './picker';
import { QuestionBox } from './question';
import { usePanel, Workspace } from './workspace';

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

/// A panel's form with a button of its own that is disabled while its work runs, a list inside the form, and a part of
/// the panel below the form.
function PanelWithParts(props: { onSave: () => void; onOpenRow: () => void }) {
    const check = useSave();
    return (
        <>
            <button type="button">Jinde</button>
            <Workspace title="Účet" onClose={() => {}}>
                <Form onSave={props.onSave}>
                    <label for="who">Jméno</label><input id="who" />
                    <button type="button" disabled={check.busy} onClick={() => void check.run(() => new Promise((done) => setTimeout(done, 20)))}>Ověřit</button>
                    <DataList label="Pracoviště" rows={[{ id: 1, name: 'Ambulance' }]} rowKey={(row) => row.id} empty="" selected={{ id: 1, name: 'Ambulance' }}
                        columns={[{ key: 'name', label: 'Název', value: (row) => row.name }]} onSelect={() => {}} onOpen={props.onOpenRow} />
                    <div class="actions"><button type="submit">Uložit</button></div>
                </Form>
                <section><button type="button">Test spojení</button></section>
            </Workspace>
        </>
    );
}

describe("a panel's Ctrl+Enter", () => {
    const ctrlEnter = (target: Element) => fireEvent.keyDown(target, { key: 'Enter', ctrlKey: true });

    it('saves the form from a button of the panel outside it and from a list inside it, opening no row', () => {
        const saved = vi.fn();
        const opened = vi.fn();
        render(<PanelWithParts onSave={saved} onOpenRow={opened} />);
        const outside = screen.getByRole('button', { name: 'Test spojení' });
        outside.focus();
        ctrlEnter(outside);
        expect(saved).toHaveBeenCalledTimes(1);
        const list = screen.getByRole('listbox', { name: 'Pracoviště' });
        list.focus();
        ctrlEnter(list);
        expect(saved).toHaveBeenCalledTimes(2);
        expect(opened).not.toHaveBeenCalled();
    });

    it('saves the form after a button pressed in it gave the focus up, but not after a press elsewhere', async () => {
        const saved = vi.fn();
        render(<PanelWithParts onSave={saved} onOpenRow={() => {}} />);
        const check = screen.getByRole('button', { name: 'Ověřit' });
        fireEvent.mouseDown(check);
        check.focus();
        fireEvent.click(check);
        // The engine drops the focus of a button that becomes disabled to the page's body.
        check.blur();
        expect(document.activeElement).toBe(document.body);
        ctrlEnter(document.body);
        expect(saved).toHaveBeenCalledTimes(1);
        await waitFor(() => expect((check as HTMLButtonElement).disabled).toBe(false));
        fireEvent.mouseDown(screen.getByRole('button', { name: 'Jinde' }));
        ctrlEnter(document.body);
        expect(saved).toHaveBeenCalledTimes(1);
    });
});

describe("a panel's first field", () => {
    // Rendered as the engine does, without the test library's act: the panel's effects wait for the next frame, and
    // a person (or a test) may be typing in the panel's picker by then.
    it('takes the focus as the panel appears, so that a picker typed in meanwhile keeps it and shows its hits', async () => {
        vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] });
        const host = document.createElement('div');
        document.body.append(host);
        let answer: (found: CodebookResult) => void = () => {};
        const search = () => new Promise<CodebookResult>((done) => (answer = done));
        function Opening() {
            const [open, setOpen] = useState(false);
            return (
                <>
                    <button type="button" id="open" onClick={() => setOpen(true)}>Nový poukaz</button>
                    {open && (
                        <Workspace title="Nový poukaz" onClose={() => setOpen(false)}>
                            <Form onSave={() => {}}>
                                <label for="validity">Platnost</label><input id="validity" />
                                <CodePicker id="item" label="Přidat položku" codebook="prostředků" search={search} onPick={() => {}} />
                            </Form>
                        </Workspace>
                    )}
                </>
            );
        }
        try {
            renderBare(<Opening />, host);
            await vi.advanceTimersByTimeAsync(200);
            (host.querySelector('#open') as HTMLButtonElement).click();
            await Promise.resolve();
            const picker = host.querySelector<HTMLInputElement>('#item')!;
            picker.focus();
            picker.value = 'berle';
            picker.dispatchEvent(new Event('input', { bubbles: true }));
            await vi.advanceTimersByTimeAsync(20);
            answer({ codebookKey: 'cis_vzp_pzt', totalCount: 10, columns: [],
                rows: [{ code: '5001234', name: 'BERLE PODPAŽNÍ', col1: '', col2: '', col3: '', col4: '', col5: '', badge: '' }] } as unknown as CodebookResult);
            await vi.advanceTimersByTimeAsync(300);
            expect(document.activeElement).toBe(picker);
            expect(host.querySelector('#item-hits [role=option]')?.textContent).toContain('BERLE PODPAŽNÍ');
        } finally {
            renderBare(null, host);
            host.remove();
            vi.useRealTimers();
        }
    });
});

describe('a panel\'s follow-ups', () => {
    type Row = { id: number; name: string };
    const rows: Row[] = [{ id: 1, name: 'První' }, { id: 2, name: 'Druhý' }];
    let follow: ((stored: Row) => void) | null = null;

    const named: Field[] = [{ key: 'name', label: 'Název' }];
    function RowForm(props: { stored: Row }) {
        const form = useFormState(named, props.stored);
        return <FieldGrid fields={named} values={form.values} onChange={form.set} />;
    }

    function Rows() {
        const panel = usePanel<Row>();
        // What a save made now would do once answered: bound to the record shown now.
        follow = (stored) => panel.opened.done(stored);
        return (
            <>
                {rows.map((row) => <button type="button" onClick={() => panel.replace(row)}>{row.name}</button>)}
                <QuestionBox />
                {panel.open && (
                    <Workspace panel={panel} title={`Záznam ${panel.open.id}`} onClose={() => panel.show(null)}>
                        <RowForm key={panel.key} stored={panel.open} />
                    </Workspace>
                )}
            </>
        );
    }

    it('leave a panel that the person opened another record in as it is, and close their own only where nothing in it is unsaved', async () => {
        render(<Rows />);
        fireEvent.click(screen.getByRole('button', { name: 'První' }));
        await screen.findByRole('complementary', { name: 'Záznam 1' });
        const first = follow!;
        fireEvent.click(screen.getByRole('button', { name: 'Druhý' }));
        await screen.findByRole('complementary', { name: 'Záznam 2' });
        first({ id: 1, name: 'První uložený' });
        await new Promise((drawn) => setTimeout(drawn, 0));
        expect(screen.getByRole('complementary', { name: 'Záznam 2' })).toBeTruthy();
        // The second one's own follow-up: typed into meanwhile, the panel stays with the record as stored.
        fireEvent.input(screen.getByLabelText('Název'), { target: { value: 'Druhý a' } });
        await new Promise((drawn) => setTimeout(drawn, 0));
        follow!({ id: 2, name: 'Druhý uložený' });
        await new Promise((drawn) => setTimeout(drawn, 0));
        expect(screen.getByRole('complementary', { name: 'Záznam 2' })).toBeTruthy();
        expect((screen.getByLabelText('Název') as HTMLInputElement).value).toBe('Druhý a');
        // With nothing unsaved in it, a save's own follow-up closes it.
        fireEvent.input(screen.getByLabelText('Název'), { target: { value: 'Druhý uložený' } });
        fireEvent.click(screen.getByRole('button', { name: 'První' }));
        await screen.findByRole('dialog');
        fireEvent.click(screen.getAllByRole('button', { name: 'Ano' })[0]!);
        await screen.findByRole('complementary', { name: 'Záznam 1' });
        follow!({ id: 1, name: 'První' });
        await waitFor(() => expect(screen.queryByRole('complementary')).toBeNull());
    });
});
