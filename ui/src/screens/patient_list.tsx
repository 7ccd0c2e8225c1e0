import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { errorText, invoke } from '../bridge';
import { mayLeave } from '../confirm';
import { ErrorLine, FieldGrid, useSave, type Field, type Values } from '../forms';
import type { CreatePatientInputArgs, LoginResult as Session, PatientListRow } from '../generated/commands';

const rowHeight = 24;

/// Lower case without accents, so that "novak" finds "Novák".
export function folded(text: string): string {
    return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

interface Entry {
    row: PatientListRow;
    key: string;
}

const newPatientFields: Field[] = [
    { key: 'lastName', label: 'Příjmení', required: true },
    { key: 'firstName', label: 'Jméno', required: true },
    { key: 'birthNumber', label: 'Rodné číslo', required: true },
    { key: 'birthDate', label: 'Datum narození', kind: 'date' },
    { key: 'sex', label: 'Pohlaví', kind: 'select', options: [['M', 'muž'], ['Ž', 'žena']] },
    { key: 'insuranceCode', label: 'Pojišťovna (kód)' },
    { key: 'phone', label: 'Telefon' },
    { key: 'email', label: 'E-mail' },
    { key: 'allergies', label: 'Alergie', wide: true },
];

function fullName(row: PatientListRow) {
    return [row.titleBefore, row.lastName, row.firstName].filter(Boolean).join(' ');
}

export function PatientList(props: { session: Session; onDirty: (dirty: boolean) => void; onOpen: (patientId: number) => void }) {
    const [rows, setRows] = useState<PatientListRow[] | null>(null);
    const [loadError, setLoadError] = useState('');
    const [query, setQuery] = useState('');
    const [waitingOnly, setWaitingOnly] = useState(false);
    const [selected, setSelected] = useState(0);
    const [scroll, setScroll] = useState(0);
    const [height, setHeight] = useState(400);
    const [creating, setCreating] = useState<Values | null>(null);
    const typed = creating !== null && Object.entries(creating).some(([key, value]) => key !== 'sex' && String(value ?? '').trim());
    // The window's logout asks about the typed patient; told at once, as an effect may wait for a frame.
    useLayoutEffect(() => props.onDirty(typed), [typed]);
    useLayoutEffect(() => () => props.onDirty(false), []);
    const [note, setNote] = useState<string | null>(null);
    const save = useSave();
    const viewport = useRef<HTMLDivElement>(null);

    useEffect(() => {
        invoke('get_patients').then(setRows, (error) => setLoadError(errorText(error)));
    }, []);
    useEffect(() => {
        const element = viewport.current;
        if (!element) return;
        const observer = new ResizeObserver(() => setHeight(element.clientHeight));
        observer.observe(element);
        return () => observer.disconnect();
    }, [rows]);

    // Folded once per list, so that a keystroke compares texts only.
    const entries = useMemo<Entry[]>(
        () => (rows ?? []).map((row) => ({ row, key: folded(`${row.lastName} ${row.firstName}|${row.birthNumber.replace('/', '')}`) })),
        [rows],
    );
    const shown = useMemo(() => {
        const words = folded(query).replace('/', '').split(/\s+/).filter(Boolean);
        return entries.filter((entry) => (!waitingOnly || entry.row.inWaitingRoom) && words.every((word) => entry.key.includes(word)));
    }, [entries, query, waitingOnly]);

    const current = shown[Math.min(selected, shown.length - 1)]?.row;
    const first = Math.floor(scroll / rowHeight);
    const visible = shown.slice(first, first + Math.ceil(height / rowHeight) + 2);

    function move(to: number) {
        const index = Math.max(0, Math.min(shown.length - 1, to));
        setSelected(index);
        const element = viewport.current;
        if (!element) return;
        if (index * rowHeight < element.scrollTop) element.scrollTop = index * rowHeight;
        else if ((index + 1) * rowHeight > element.scrollTop + element.clientHeight)
            element.scrollTop = (index + 1) * rowHeight - element.clientHeight;
    }
    function onKey(event: KeyboardEvent) {
        const page = Math.max(1, Math.floor(height / rowHeight) - 1);
        const steps: Record<string, number> = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page };
        if (event.key in steps) {
            event.preventDefault();
            move(selected + steps[event.key]!);
        } else if (event.key === 'Enter' && current) {
            event.preventDefault();
            props.onOpen(current.id);
        }
    }

    const create = () =>
        save.run(async () => {
            const input: Values = { sex: 'M', insuranceCode: '', phone: '', email: '', allergies: '', ...creating };
            input.birthDate = String(input.birthDate ?? '').trim() || null;
            for (const field of newPatientFields)
                if (field.required && !String(input[field.key] ?? '').trim())
                    throw `Vyplňte pole ${field.label}.`;
            const created = await invoke('create_patient', { input: input as unknown as CreatePatientInputArgs });
            setCreating(null);
            props.onOpen(created.id);
        });
    const saveNote = () =>
        save.run(async () => {
            await invoke('update_patient_list_note', { patientId: current!.id, note: note! });
            setRows((all) => (all ?? []).map((row) => (row.id === current!.id ? { ...row, note: note ?? '' } : row)));
            setNote(null);
        });

    if (creating)
        return (
            <section class="panel" id="new-patient">
                <h1>Nový pacient</h1>
                <form onSubmit={(event) => { event.preventDefault(); void create(); }}>
                    <FieldGrid fields={newPatientFields} values={creating} onChange={(key, value) => setCreating((now) => ({ ...now, [key]: value }))} />
                    <div class="actions">
                        <button type="submit" id="create-patient" disabled={save.busy}>Založit pacienta</button>
                        <button type="button" class="quiet" onClick={async () => {
                            if (await mayLeave(typed)) setCreating(null);
                        }}>Zpět</button>
                    </div>
                    <ErrorLine text={save.error} />
                </form>
            </section>
        );
    return (
        <section class="list-screen" id="patient-list">
            {loadError && <p class="error" role="alert">{loadError}</p>}
            <div class="toolbar">
                <label for="search">Hledat</label>
                <input id="search" type="search" value={query} autofocus placeholder="jméno nebo rodné číslo"
                    onInput={(event) => { setQuery(event.currentTarget.value); setSelected(0); }} onKeyDown={onKey} />
                <label class="check"><input type="checkbox" id="waiting-only" checked={waitingOnly}
                    onChange={(event) => setWaitingOnly(event.currentTarget.checked)} /> Jen čekárna</label>
                <span class="count" id="patient-count">{rows ? `${shown.length} z ${rows.length}` : 'Načítám…'}</span>
                <button type="button" id="new-patient-button" onClick={() => setCreating({ sex: 'M' })}>Nový pacient</button>
            </div>
            <div class="table-head row" aria-hidden="true">
                <span>Pacient</span><span>Rodné číslo</span><span>Poj.</span><span>Poslední návštěva</span><span>Poznámka</span>
            </div>
            <div class="rows" ref={viewport} tabIndex={0} role="listbox" aria-label="Pacienti" onKeyDown={onKey}
                onScroll={(event) => setScroll(event.currentTarget.scrollTop)}>
                <div style={{ height: `${shown.length * rowHeight}px`, position: 'relative' }}>
                    {visible.map((entry, offset) => {
                        const index = first + offset;
                        const row = entry.row;
                        return (
                            <div key={row.id} role="option" aria-selected={index === selected}
                                class={`row${index === selected ? ' selected' : ''}${row.inWaitingRoom ? ' waiting' : ''}`}
                                style={{ top: `${index * rowHeight}px` }} data-patient={row.id}
                                onClick={() => setSelected(index)} onDblClick={() => props.onOpen(row.id)}>
                                <span>{fullName(row)}</span><span>{row.birthNumber}</span><span>{row.insuranceCode}</span>
                                <span>{row.lastVisit}</span><span>{row.note}</span>
                            </div>
                        );
                    })}
                </div>
            </div>
            {current && (
                <div class="footer">
                    <button type="button" id="open-patient" onClick={() => props.onOpen(current.id)}>Otevřít kartu</button>
                    {note === null ? (
                        <button type="button" class="quiet" onClick={() => setNote(current.note)}>Poznámka v seznamu…</button>
                    ) : (
                        <form class="inline" onSubmit={(event) => { event.preventDefault(); void saveNote(); }}>
                            <label for="list-note">Poznámka</label>
                            <input id="list-note" value={note} onInput={(event) => setNote(event.currentTarget.value)} />
                            <button type="submit" disabled={save.busy}>Uložit</button>
                            <button type="button" class="quiet" onClick={() => setNote(null)}>Zrušit</button>
                        </form>
                    )}
                    <ErrorLine text={save.error} />
                </div>
            )}
        </section>
    );
}
