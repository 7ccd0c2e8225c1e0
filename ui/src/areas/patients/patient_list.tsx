import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { invoke, refusedFields, type Args } from '../../common/bridge';
import { showDate } from '../../common/dates';
import { useFirstField } from '../../common/first_field';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { isChangedElsewhere, useReadAgainAfterRefusal } from '../../common/fresh_row';
import { fieldMarks } from '../../common/refusal_marks';
import { useShownUntilLeft } from '../../common/gone';
import { textRefusal } from '../../common/limits';
import { notify } from '../../common/notices';
import { leaveThen, mayLeave, useUnsaved } from '../../common/unsaved';
import { BulkDiagnoses } from '../visits/bulk_diagnoses';
import { mayKeepUnreadable, unreadableNumber, useBirthNumberFill, withHandEntry } from './birth_number_field';
import { addPatient, changePatient, matchingPatients, refreshPatients, usePatientRegister, type PatientListRow } from './patient_register';

const rowHeight = 24;

const newPatientFields: Field[] = [
    { key: 'lastName', column: 'pacienti.prijmeni', label: 'Příjmení', required: true },
    { key: 'firstName', column: 'pacienti.jmeno', label: 'Jméno', required: true },
    { key: 'birthNumber', column: 'pacienti.rodne_cislo', label: 'Rodné číslo', required: true },
    { key: 'birthDate', label: 'Datum narození', kind: 'date' },
    // Nothing chosen until the birth number or the person says: a default would store a woman as a man.
    { key: 'sex', label: 'Pohlaví', kind: 'select', options: [['', '— nevybráno —'], ['M', 'muž'], ['Ž', 'žena']] },
    { key: 'insuranceCode', column: 'pacienti.pojistovna_kod', label: 'Pojišťovna (kód)' },
    { key: 'phone', column: 'pacienti.telefon', label: 'Telefon' },
    { key: 'email', column: 'pacienti.email', label: 'E-mail' },
    { key: 'allergies', column: 'pacienti.alergie', label: 'Alergie', wide: true },
];

function fullName(row: PatientListRow) {
    return [row.titleBefore, row.lastName, row.firstName].filter(Boolean).join(' ');
}

export function PatientList(props: { onOpen: (patientId: number) => void }) {
    const { entries, refreshing, partial, error: loadError } = usePatientRegister();
    const [query, setQuery] = useState('');
    const [waitingOnly, setWaitingOnly] = useState(false);
    // By the patient, so that the same one stays chosen when a newer list comes; none chosen is the first shown.
    const [selectedId, setSelectedId] = useState<number | null>(null);
    const [scroll, setScroll] = useState(0);
    const [height, setHeight] = useState(400);
    const [creating, setCreating] = useState(false);
    const [bulk, setBulk] = useState(false);
    const [note, setNote] = useState<string | null>(null);
    const [noteError, setNoteError] = useState('');
    // The patient and the note that the form opened with, which its save compares with, whatever list comes meanwhile;
    // once a save was refused over another workstation's note, that note, so that saving again overwrites it.
    const noteRead = useRef<{ patientId: number; note: string } | null>(null);
    // The note form belongs to the patient it opened for: while it is open, the buttons below the list act on that
    // patient, and choosing another one first asks over what was typed.
    const noteFor = note !== null ? noteRead.current?.patientId ?? null : null;
    const letNoteGo = useUnsaved(note !== null && note !== (noteRead.current?.note ?? ''));
    const save = useSave('Seznam pacientů');
    const viewport = useRef<HTMLDivElement>(null);
    const hasList = entries !== null;
    // A refusal over a patient whom another station deleted has the register read again.
    useReadAgainAfterRefusal(refreshPatients);

    useEffect(() => {
        const element = viewport.current;
        if (!element) return;
        const observer = new ResizeObserver(() => setHeight(element.clientHeight));
        observer.observe(element);
        return () => observer.disconnect();
    }, [hasList]);

    const shown = useMemo(
        () => matchingPatients(entries ?? [], query).filter((entry) => !waitingOnly || entry.row.inWaitingRoom),
        [entries, query, waitingOnly],
    );

    // A patient deleted at another station stays below the list with the refusal until the person leaves it; the
    // list, read again without the patient, then has none chosen.
    const place = useRef<HTMLDivElement>(null);
    const held = useShownUntilLeft(place, shown.find((entry) => entry.row.id === selectedId)?.row ?? null, selectedId);
    const chosenIndex = shown.findIndex((entry) => entry.row.id === selectedId);
    const selected = held.gone ? -1 : noteFor !== null ? chosenIndex : Math.max(0, chosenIndex);
    const noteRow = noteFor !== null ? entries?.find((entry) => entry.row.id === noteFor)?.row : undefined;
    const current = held.gone ? held.row ?? undefined : noteRow ?? shown[selected]?.row;
    // What is pressed below the list acts on the patient shown there, whatever list comes meanwhile.
    const pressFor = (patient: PatientListRow) => setSelectedId(patient.id);
    const choose = (id: number | null) => {
        if (noteFor === null || id === noteFor) setSelectedId(id);
        else leaveThen(() => {
            editNote(null);
            setSelectedId(id);
        });
    };
    const first = Math.floor(scroll / rowHeight);
    const visible = shown.slice(first, first + Math.ceil(height / rowHeight) + 2);

    function move(to: number) {
        const index = Math.max(0, Math.min(shown.length - 1, to));
        choose(shown[index]?.row.id ?? null);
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
        } else if (event.key === 'Enter' && current && !held.gone) {
            event.preventDefault();
            props.onOpen(current.id);
        }
    }

    const editNote = (text: string | null) => {
        setNote(text);
        setNoteError('');
    };
    const saveNote = () => {
        const refusal = textRefusal((note ?? '').trim(), 'pacienti.poznamka_seznam');
        setNoteError(refusal ?? '');
        if (refusal) {
            document.getElementById('list-note')?.focus();
            return;
        }
        pressFor(current!);
        return save.run(async () => {
            const read = noteRead.current ?? { patientId: current!.id, note: current!.note };
            const typed = note ?? '';
            // The program writes the note only where it still holds what the form opened with.
            try {
                await invoke('update_patient_list_note', { patientId: read.patientId, note: typed, read: read.note });
            } catch (failure) {
                if (isChangedElsewhere(failure)) {
                    // The list shows the note stored now; what was typed stays.
                    await refreshPatients();
                    const stored = refusedFields(failure).find((field) => field.key === 'note');
                    setNoteError(fieldMarks(failure).note ?? '');
                    if (stored?.changedHere) noteRead.current = { patientId: read.patientId, note: String(stored.read ?? '') };
                }
                throw failure;
            }
            noteRead.current = null;
            setNote(null);
            if (typed.trim() === read.note.trim()) {
                // The program wrote nothing: another workstation's note, if one came meanwhile, is what the list shows.
                await refreshPatients();
                notify('Poznámka se nezměnila, nic nebylo uloženo.');
                return;
            }
            changePatient(read.patientId, { note: typed });
            notify('Poznámka uložena.');
        });
    };
    // The waiting-room mark is written with the anamnesis texts, which the list does not hold: they go as read, the
    // same on both sides, so that the program keeps them as stored.
    const toggleWaiting = () => {
        pressFor(current!);
        return save.run(async () => {
            const patient = current!;
            const inWaitingRoom = !patient.inWaitingRoom;
            const read = {
                patientId: patient.id, allergies: '', oaOsobni: '', raRodinna: '', faFarmakologicka: '', saSocialni: '', epikriza: '', poznamky: '',
                inWaitingRoom: patient.inWaitingRoom,
            };
            // The program compares the mark with the one that the list shows; set as this station sets it, it passes.
            await invoke('update_patient_anamnesis', { input: { ...read, inWaitingRoom }, read });
            changePatient(patient.id, { inWaitingRoom });
            notify(`${fullName(patient)} ${inWaitingRoom ? 'je v čekárně' : 'už není v čekárně'}.`);
        });
    };
    const leaveGone = () => {
        setSelectedId(null);
        editNote(null);
        save.setError('');
    };

    if (creating) return <NewPatient onCancel={() => setCreating(false)} onCreated={props.onOpen} />;
    if (bulk) return <BulkDiagnoses patientIds={shown.map((entry) => entry.row.id)} onClose={async () => { if (await mayLeave()) setBulk(false); }} />;
    return (
        <section class="list-screen" id="patient-list" aria-busy={refreshing}>
            {loadError && <p class="error" role="alert">{loadError}</p>}
            <div class="toolbar">
                <label for="search">Hledat</label>
                <input id="search" type="search" value={query} autofocus placeholder="jméno nebo rodné číslo"
                    onInput={(event) => { setQuery(event.currentTarget.value); if (noteFor === null) setSelectedId(null); }} onKeyDown={onKey} />
                <label class="check"><input type="checkbox" id="waiting-only" checked={waitingOnly}
                    onChange={(event) => setWaitingOnly(event.currentTarget.checked)} /> Jen čekárna</label>
                <span class="count" id="patient-count">{entries ? `${shown.length} z ${entries.length}` : 'Načítám…'}</span>
                {entries && refreshing && <span class="muted" id="patient-list-refreshing">{partial ? 'načítám další…' : 'obnovuji…'}</span>}
                <button type="button" class="quiet" id="bulk-diagnoses-button" disabled={!shown.length}
                    title="Přidá stálé diagnózy všem pacientům, které seznam právě ukazuje" onClick={() => setBulk(true)}>Diagnózy zobrazeným pacientům…</button>
                <button type="button" id="new-patient-button" onClick={() => setCreating(true)}>Nový pacient</button>
            </div>
            <div class="table-head row" aria-hidden="true">
                <span>Pacient</span><span>Rodné číslo</span><span>Poj.</span><span>Poslední návštěva</span><span>Poznámka</span>
            </div>
            {entries && entries.length > 0 && shown.length === 0 && (
                <p class="list-state empty" id="nothing-found">Žádný pacient neodpovídá hledání „{query}“.</p>
            )}
            {entries && entries.length === 0 && <p class="list-state empty">Zatím není založen žádný pacient.</p>}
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
                                onClick={() => choose(row.id)} onDblClick={() => props.onOpen(row.id)}>
                                <span>{fullName(row)}{row.inWaitingRoom && <span class="muted"> · v čekárně</span>}</span><span>{row.birthNumber}</span><span>{row.insuranceCode}</span>
                                <span>{row.visitCount > 0 ? showDate(row.lastVisit) : ''}</span><span>{row.note}</span>
                            </div>
                        );
                    })}
                </div>
            </div>
            <div class={held.gone ? 'detail-place record-gone' : 'detail-place'} ref={place}>{current && (
                <div class="footer">
                    {held.gone && <ErrorLine text={save.error} />}
                    {held.gone && <button type="button" id="leave-gone-row" data-leaves onClick={leaveGone}>Zpět na seznam pacientů</button>}
                    <button type="button" id="open-patient" onClick={() => props.onOpen(current.id)}>Otevřít kartu</button>
                    <button type="button" class="quiet" id="toggle-waiting" disabled={save.busy} onClick={() => void toggleWaiting()}>
                        {current.inWaitingRoom ? 'Odebrat z čekárny' : 'Do čekárny'}
                    </button>
                    {note === null ? (
                        <button type="button" class="quiet" id="edit-list-note" onClick={() => { noteRead.current = { patientId: current.id, note: current.note }; setSelectedId(current.id); editNote(current.note); }}>Poznámka v seznamu…</button>
                    ) : (
                        <form class="inline" noValidate onSubmit={(event) => { event.preventDefault(); void saveNote(); }}>
                            <label for="list-note">Poznámka</label>
                            <input id="list-note" value={note} onInput={(event) => editNote(event.currentTarget.value)}
                                aria-invalid={noteError ? true : undefined} aria-describedby={noteError ? 'list-note-error' : undefined} />
                            {noteError && <span id="list-note-error" class="field-error">{noteError}</span>}
                            <button type="submit" id="save-list-note" disabled={save.busy}>Uložit</button>
                            <button type="button" class="quiet" onClick={() => { letNoteGo(); editNote(null); }}>Zrušit</button>
                        </form>
                    )}
                    {!held.gone && <ErrorLine text={save.error} />}
                </div>
            )}</div>
        </section>
    );
}

/// A new patient: the birth number fills in the birth date and sex, and a number that cannot be valid is said plainly.
function NewPatient(props: { onCancel: () => void; onCreated: (patientId: number) => void }) {
    const form = useFormState(newPatientFields, { sex: '' });
    const { change, warning } = useBirthNumberFill(form);
    const fields = withHandEntry(newPatientFields, unreadableNumber(form.values) !== null);
    const save = useSave();
    const screen = useRef<HTMLElement>(null);
    useFirstField(screen);
    const create = () =>
        save.run(async () => {
            const values = form.read();
            if (!values || !(await mayKeepUnreadable(values, '', form.showErrors))) return;
            const input = { insuranceCode: '', phone: '', email: '', allergies: '', ...values,
                sex: String(values.sex ?? '') || null, birthDate: String(values.birthDate ?? '') || null };
            const created = await invoke('create_patient', { input: input as Args<'create_patient'>['input'] });
            addPatient(created);
            form.saved();
            notify(`Pacient ${String(values.lastName)} ${String(values.firstName)} založen.`);
            props.onCreated(created.id);
        });
    return (
        <section class="panel" id="new-patient" ref={screen}>
            <h1>Nový pacient</h1>
            <Form locked={save.busy} onSave={create}>
                <FieldGrid fields={fields.map((field) => (field.key === 'birthNumber' && warning ? { ...field, hint: warning } : field))}
                    values={form.values} errors={form.errors} onChange={change} />
                <ErrorLine text={save.error} />
                <div class="actions">
                    <button type="submit" id="create-patient" disabled={save.busy}>Založit pacienta</button>
                    <button type="button" class="quiet" onClick={async () => { if (await mayLeave()) props.onCancel(); }}>Zpět</button>
                </div>
            </Form>
        </section>
    );
}
