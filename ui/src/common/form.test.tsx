import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { describe, expect, it, vi } from 'vitest';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from './form';
import { CodePicker, type CodebookResult } from './picker';
import { LoadsCodebooks } from './codebook_hint';

const fields: Field[] = [
    { key: 'date', label: 'Datum', kind: 'date', required: true },
    { key: 'weightKg', label: 'Hmotnost', kind: 'decimal', positive: true },
];

function VisitLike(props: { onSave: (values: Record<string, unknown>) => void; search?: (query: string) => Promise<CodebookResult> }) {
    const form = useFormState(fields, { date: '2026-12-28', weightKg: '72.5' });
    return (
        <Form onSave={() => { const values = form.read(); if (values) props.onSave(values); }}>
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} />
            {props.search && <CodePicker label="Výkon" codebook="výkonů" search={props.search} onPick={(hit) => form.set('weightKg', hit.code)} />}
            <button type="submit">Uložit</button>
        </Form>
    );
}

const result = (rows: { code: string; name: string }[], totalCount = 100): CodebookResult =>
    ({ codebookKey: 'cis_vykony', totalCount, columns: [], rows: rows.map((row) => ({ ...row, col1: '', col2: '', col3: '', col4: '', col5: '', badge: '' })) }) as unknown as CodebookResult;

describe('a form', () => {
    it('shows a stored date and decimal as a person types them, and sends them as the program takes them', () => {
        const saved = vi.fn();
        render(<VisitLike onSave={saved} />);
        expect((screen.getByLabelText('Datum *') as HTMLInputElement).value).toBe('28.12.2026');
        expect((screen.getByLabelText('Hmotnost') as HTMLInputElement).value).toBe('72,5');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect(saved).toHaveBeenCalledWith({ date: '2026-12-28', weightKg: '72.5' });
    });

    it('is not saved by Enter in a field, but by Ctrl+Enter', () => {
        const saved = vi.fn();
        render(<VisitLike onSave={saved} />);
        const date = screen.getByLabelText('Datum *');
        fireEvent.keyDown(date, { key: 'Enter' });
        expect(saved).not.toHaveBeenCalled();
        fireEvent.keyDown(date, { key: 'Enter', ctrlKey: true });
        expect(saved).toHaveBeenCalledTimes(1);
    });

    it('refuses an impossible date and a negative weight in Czech beside the fields, keeping what was typed', () => {
        const saved = vi.fn();
        render(<VisitLike onSave={saved} />);
        fireEvent.input(screen.getByLabelText('Datum *'), { target: { value: '31.2.2026' } });
        fireEvent.input(screen.getByLabelText('Hmotnost'), { target: { value: '-5' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect(saved).not.toHaveBeenCalled();
        expect(screen.getByText('Datum 31.2.2026 v kalendáři neexistuje.')).toBeTruthy();
        expect(screen.getByText('Zadejte kladné číslo.')).toBeTruthy();
        expect((screen.getByLabelText('Datum *') as HTMLInputElement).value).toBe('31.2.2026');
    });
});

// A longer form as the areas write it: its check and the program's answer come after a wait.
const longFields: Field[] = [
    { key: 'name', label: 'Název', required: true },
    { key: 'note', label: 'Poznámka', kind: 'area' },
    { key: 'count', label: 'Počet', kind: 'whole', min: 1 },
    { key: 'day', label: 'Datum', kind: 'date', required: true },
];

function SavedLater(props: { answer: () => Promise<void> }) {
    const form = useFormState(longFields, { name: 'Kontrola', note: '', count: '', day: '' });
    const save = useSave();
    const submit = () => save.run(async () => {
        if (!form.read()) throw 'Opravte označená pole.';
        await props.answer();
    });
    return (
        <Form onSave={submit}>
            <FieldGrid fields={longFields} values={form.values} errors={form.errors} onChange={form.set} />
            <ErrorLine text={save.error} />
            <div class="actions"><button type="submit" disabled={save.busy}>Uložit</button></div>
        </Form>
    );
}

// A form handed its record by a reply, as after its own save or its list read again, in a drawing of its own.
let handOver: (row: Record<string, unknown>, ownSave: boolean) => void = () => {};
function GivenAgain() {
    const [row, setRow] = useState<Record<string, unknown>>({ name: 'Kontrola', note: '', count: '', day: '2026-03-05' });
    const form = useFormState(longFields, row);
    handOver = (next, ownSave) => {
        setRow(next);
        if (ownSave) form.reset(next);
    };
    return <FieldGrid fields={longFields} values={form.values} errors={form.errors} onChange={form.set} />;
}

describe('a form given its record again', () => {
    it.each([['by its own save', true], ['by its list read again', false]])('%s keeps what is typed as soon as it shows it', async (_, ownSave) => {
        render(<GivenAgain />);
        // Outside any event of the person's, as a reply comes; the person types once the form shows the record, before
        // the page's next frame.
        handOver({ name: 'Kontrola', note: '', count: '2', day: '2026-03-05' }, ownSave);
        await Promise.resolve();
        expect((screen.getByLabelText('Počet') as HTMLInputElement).value).toBe('2');
        fireEvent.input(screen.getByLabelText('Poznámka'), { target: { value: 'Bez reakce' } });
        await new Promise((frame) => requestAnimationFrame(() => setTimeout(frame, 150)));
        expect((screen.getByLabelText('Poznámka') as HTMLTextAreaElement).value).toBe('Bez reakce');
        expect((screen.getByLabelText('Počet') as HTMLInputElement).value).toBe('2');
    });
});

// A form whose save is answered when the test says, and then shows the record as stored.
let answerSave: (stored: Record<string, unknown>) => void = () => {};
function StoredLater() {
    const form = useFormState(longFields, { name: 'Kontrola', note: '', count: '', day: '2026-03-05' });
    const save = useSave();
    const submit = () => save.run(async () => {
        if (!form.read()) throw 'Opravte označená pole.';
        form.reset(await new Promise<Record<string, unknown>>((stored) => { answerSave = stored; }));
    });
    return (
        <Form onSave={submit}>
            <FieldGrid fields={longFields} values={form.values} errors={form.errors} onChange={form.set} />
            <div class="actions"><button type="submit" disabled={save.busy || !form.dirty}>Uložit</button></div>
        </Form>
    );
}

describe('a form whose save is answered after a while', () => {
    it.each([
        ['keeps what was typed meanwhile, unsaved, and shows the rest as stored', 'Bez reakce', 'Bez reakce', false],
        ['shows the record as stored where nothing was typed meanwhile', null, 'uloženo', true],
    ])('%s', async (_, typedMeanwhile, note, saved) => {
        render(<StoredLater />);
        fireEvent.input(screen.getByLabelText('Název *'), { target: { value: 'kontrola ' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        if (typedMeanwhile) fireEvent.input(screen.getByLabelText('Poznámka'), { target: { value: typedMeanwhile } });
        answerSave({ name: 'Kontrola', note: 'uloženo', count: '2', day: '2026-03-05' });
        await waitFor(() => expect((screen.getByLabelText('Počet') as HTMLInputElement).value).toBe('2'));
        expect((screen.getByLabelText('Název *') as HTMLInputElement).value).toBe('Kontrola');
        expect((screen.getByLabelText('Poznámka') as HTMLTextAreaElement).value).toBe(note);
        expect((screen.getByRole('button', { name: 'Uložit' }) as HTMLButtonElement).disabled).toBe(saved);
    });
});

describe('a form that takes no typing while its save is on its way', () => {
    function Locked(props: { answer: Promise<void> }) {
        const [checked, setChecked] = useState(false);
        const [text, setText] = useState('');
        const save = useSave();
        return (
            <Form locked={save.busy} onSave={() => save.run(() => props.answer)}>
                <label>Poznámka <input value={text} onInput={(event) => setText(event.currentTarget.value)} /></label>
                <label><input type="checkbox" checked={checked} onChange={(event) => setChecked(event.currentTarget.checked)} /> Splněno</label>
                <button type="submit" disabled={save.busy}>Uložit</button>
            </Form>
        );
    }

    it('keeps its fields and the focus where they are, read only and its boxes unchanged, and takes typing again once answered', async () => {
        let release = () => {};
        render(<Locked answer={new Promise<void>((done) => { release = done; })} />);
        const note = screen.getByLabelText('Poznámka') as HTMLInputElement;
        const box = screen.getByLabelText('Splněno') as HTMLInputElement;
        note.focus();
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await waitFor(() => expect(note.readOnly).toBe(true));
        expect(note.closest('form')!.getAttribute('aria-busy')).toBe('true');
        expect(document.activeElement).toBe(note);
        fireEvent.click(box);
        expect(box.checked).toBe(false);
        release();
        await waitFor(() => expect(note.readOnly).toBe(false));
        expect(note.closest('form')!.hasAttribute('aria-busy')).toBe(false);
        fireEvent.click(box);
        expect(box.checked).toBe(true);
    });
});

describe('a refused save', () => {
    it('marks every refused field at once, names each field whole and gives the first one the focus', async () => {
        render(<SavedLater answer={async () => undefined} />);
        fireEvent.input(screen.getByLabelText('Počet'), { target: { value: '0' } });
        fireEvent.input(screen.getByLabelText('Název *'), { target: { value: '' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect(await screen.findByRole('alert')).toHaveProperty('textContent', 'Opravte označená pole.');
        expect(screen.getByText('Vyplňte pole „Název“.')).toBeTruthy();
        expect(screen.getByText('Nejméně 1.')).toBeTruthy();
        expect(screen.getByText('Vyplňte pole „Datum“.')).toBeTruthy();
        await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('Název *')));
    });

    it('opens the closed group of a refused field, which then takes the focus', async () => {
        const grouped: Field[] = [{ key: 'notes', label: 'Poznámka', required: true }];
        function Grouped() {
            const form = useFormState(grouped, {});
            return (
                <Form onSave={() => void form.read()}>
                    <details><summary>Poznámky lékaře</summary>
                        <FieldGrid fields={grouped} values={form.values} errors={form.errors} onChange={form.set} /></details>
                    <div class="actions"><button type="submit">Uložit</button></div>
                </Form>
            );
        }
        render(<Grouped />);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('Poznámka *')));
        expect(document.querySelector('details')!.open).toBe(true);
    });

    it('keeps the focus at its button when the program refuses, and the button names its key', async () => {
        render(<SavedLater answer={async () => { throw 'Záznam mezitím změnil jiný uživatel.'; }} />);
        fireEvent.input(screen.getByLabelText('Datum *'), { target: { value: '28.12.2026' } });
        const button = screen.getByRole('button', { name: 'Uložit' });
        expect(button.getAttribute('aria-keyshortcuts')).toBe('Control+Enter');
        button.focus();
        fireEvent.keyDown(screen.getByLabelText('Poznámka'), { key: 'Enter', ctrlKey: true });
        expect(await screen.findByText('Záznam mezitím změnil jiný uživatel.')).toBeTruthy();
        // The button was disabled while the save ran, which drops the focus to the page's body.
        await waitFor(() => expect(document.activeElement).toBe(button));
    });
});

describe('a code picker', () => {
    it('moves with the arrows and picks with Enter without saving the form', async () => {
        const saved = vi.fn();
        render(<VisitLike onSave={saved} search={async () => result([{ code: '09513', name: 'Telefonická konzultace' }, { code: '09543', name: 'Vyšetření' }])} />);
        const input = screen.getByLabelText('Výkon');
        fireEvent.input(input, { target: { value: 'vys' } });
        await screen.findByText('Vyšetření');
        fireEvent.keyDown(input, { key: 'ArrowDown' });
        fireEvent.keyDown(input, { key: 'Enter' });
        expect(saved).not.toHaveBeenCalled();
        expect((screen.getByLabelText('Hmotnost') as HTMLInputElement).value).toBe('09543');
    });

    it('shows a hit\'s mark as a word', async () => {
        const marked = result([{ code: '0120102', name: 'BOOSTRIX' }]);
        marked.rows[0]!.badge = 'EXP';
        render(<VisitLike onSave={vi.fn()} search={async () => marked} />);
        fireEvent.input(screen.getByLabelText('Výkon'), { target: { value: 'boo' } });
        expect(await screen.findByText('prošlá šarže')).toBeTruthy();
        expect(screen.queryByText('EXP')).toBeNull();
    });

    it('lets Ctrl+Enter save the form from its field, picking nothing', async () => {
        const saved = vi.fn();
        render(<VisitLike onSave={saved} search={async () => result([{ code: '09513', name: 'Telefonická konzultace' }])} />);
        const input = screen.getByLabelText('Výkon');
        fireEvent.input(input, { target: { value: 'tel' } });
        await screen.findByText('Telefonická konzultace');
        fireEvent.keyDown(input, { key: 'Enter', ctrlKey: true });
        expect(saved).toHaveBeenCalledWith({ date: '2026-12-28', weightKg: '72.5' });
    });

    it('keeps its hits open when the person leaves the search and comes back at once', async () => {
        vi.useFakeTimers();
        try {
            render(<VisitLike onSave={vi.fn()} search={async () => result([{ code: '09513', name: 'Telefonická konzultace' }])} />);
            const input = screen.getByLabelText('Výkon');
            input.focus();
            screen.getByLabelText('Datum *').focus();
            input.focus();
            fireEvent.input(input, { target: { value: 'tel' } });
            await vi.advanceTimersByTimeAsync(1000);
            expect(screen.getByText('Telefonická konzultace')).toBeTruthy();
        } finally {
            vi.useRealTimers();
        }
    });

    it('says when its codebook is empty and where codebooks are loaded', async () => {
        render(<VisitLike onSave={vi.fn()} search={async () => result([], 0)} />);
        fireEvent.input(screen.getByLabelText('Výkon'), { target: { value: 'vys' } });
        expect((await screen.findByText(/Číselník výkonů je prázdný/)).textContent).toContain('Číselníky → Aktualizace číselníků');
    });

    it('tells an account that does not load the codebooks that an administrator does', async () => {
        render(<LoadsCodebooks.Provider value={false}><VisitLike onSave={vi.fn()} search={async () => result([], 0)} /></LoadsCodebooks.Provider>);
        fireEvent.input(screen.getByLabelText('Výkon'), { target: { value: 'vys' } });
        expect((await screen.findByText(/Číselník výkonů je prázdný/)).textContent)
            .toBe('Číselník výkonů je prázdný. Číselníky načítá administrátor programu: požádejte jej o jejich aktualizaci.');
    });

    it('searches at once, one search at a time, and then only the newest of what was typed meanwhile', async () => {
        const asked: string[] = [];
        const answers: (() => void)[] = [];
        const search = (query: string) => new Promise<CodebookResult>((done) => {
            asked.push(query);
            answers.push(() => done(result([{ code: query.toUpperCase(), name: `Nález ${query}` }])));
        });
        render(<VisitLike onSave={vi.fn()} search={search} />);
        const input = screen.getByLabelText('Výkon');
        for (const typed of ['p', 'pa', 'par']) fireEvent.input(input, { target: { value: typed } });
        expect(asked).toEqual(['p']);
        answers[0]!();
        await vi.waitFor(() => expect(asked).toEqual(['p', 'par']), { timeout: 5000 });
        // What came for a query no longer typed is never shown.
        expect(screen.queryByText('Nález p')).toBeNull();
        answers[1]!();
        await screen.findByText('Nález par');
    });

    it('picks with an Enter typed before the hits of the newest words came, from those hits, not the older ones shown', async () => {
        const answers: (() => void)[] = [];
        const search = (query: string) => new Promise<CodebookResult>((done) => {
            const hits = query === '0' ? [{ code: '01021', name: 'Komplexní vyšetření' }, { code: '09513', name: 'Telefonická konzultace' }]
                : [{ code: '09513', name: 'Telefonická konzultace' }];
            answers.push(() => done(result(hits)));
        });
        render(<VisitLike onSave={vi.fn()} search={search} />);
        const input = screen.getByLabelText('Výkon');
        fireEvent.input(input, { target: { value: '0' } });
        answers[0]!();
        await screen.findByText('Komplexní vyšetření');
        fireEvent.input(input, { target: { value: '0951' } });
        fireEvent.keyDown(input, { key: 'Enter' });
        expect((screen.getByLabelText('Hmotnost') as HTMLInputElement).value).toBe('72,5');
        await vi.waitFor(() => expect(answers).toHaveLength(2));
        answers[1]!();
        await vi.waitFor(() => expect((screen.getByLabelText('Hmotnost') as HTMLInputElement).value).toBe('09513'));
        expect(screen.queryByRole('listbox')).toBeNull();
    });
});
