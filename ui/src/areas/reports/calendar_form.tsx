import { useState } from 'preact/hooks';
import { useSession } from '../../session/session';
import { invoke } from '../../common/bridge';
import { parseDate } from '../../common/dates';
import { saveAsRead, useBasis } from '../../common/fresh_row';
import { patientMarkOf } from '../../common/refusal_marks';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { notify } from '../../common/notices';
import { matchingPatients, usePatientRegister, type PatientListRow as Patient } from '../patients/patient_register';
import type { CalendarEvent } from './calendar';


const fields: Field[] = [
    { key: 'summary', column: 'kalendar_udalosti.predmet', label: 'Předmět', required: true, wide: true },
    { key: 'dateStart', label: 'Od (datum)', kind: 'date', required: true }, { key: 'timeStart', label: 'Od (čas)', kind: 'time' },
    { key: 'dateEnd', label: 'Do (datum)', kind: 'date', check: (text, values) => {
        const start = parseDate(String(values.dateStart ?? ''));
        const end = parseDate(text);
        return start.ok && end.ok && end.value < start.value ? 'Konec nesmí být před začátkem.' : null;
    } },
    { key: 'timeEnd', label: 'Do (čas)', kind: 'time' },
    { key: 'description', column: 'kalendar_udalosti.popis', label: 'Popis', kind: 'area' },
    { key: 'completed', label: 'Splněno', kind: 'check' },
];

/// One diary entry. Choosing a patient gives the entry the patient's name as its title; every save writes the whole
/// entry, and the stored entry comes back.
export function CalendarForm(props: {
    stored: CalendarEvent | { dateStart: string }; readOnly: boolean; onSaved: (stored: CalendarEvent) => void; onDeleted: (id: number) => void;
}) {
    const session = useSession();
    const stored = 'id' in props.stored ? props.stored : null;
    const form = useFormState(fields, stored ?? { dateStart: props.stored.dateStart, summary: '', completed: false });
    const [patient, setPatient] = useState<{ id: number; name: string } | null>(
        stored?.patientId ? { id: stored.patientId, name: stored.patientName } : null);
    const { entries } = usePatientRegister();
    const [query, setQuery] = useState('');
    const save = useSave('Diář');
    // What the save compares with: the entry as opened, or as stored when a save was refused over it.
    const basis = useBasis<Record<string, unknown> | null>(stored && { ...stored }, stored);
    const [patientMark, setPatientMark] = useState('');

    const hits = query.trim() && entries ? matchingPatients(entries, query).slice(0, 8).map((entry) => entry.row) : [];
    const choose = (row: Patient) => {
        const name = `${row.lastName} ${row.firstName}`;
        setPatient({ id: row.id, name });
        setQuery('');
        if (!String(form.values.summary ?? '').trim()) form.set('summary', name);
    };
    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) return;
            // Another workstation may have changed the entry since the form opened: the program lays only what the person
            // changed over it.
            const typed = { ...stored, ...read, patientId: patient?.id ?? null };
            const inputOf = (values: Record<string, unknown>) => ({
                id: stored?.id ?? null,
                patientId: (values.patientId as number | null | undefined) ?? null,
                userId: stored ? Number(values.userId) : session.userId,
                workplaceId: stored ? Number(values.workplaceId) : session.workplaceId,
                dateStart: String(values.dateStart),
                timeStart: String(values.timeStart ?? ''),
                dateEnd: String(values.dateEnd ?? ''),
                timeEnd: String(values.timeEnd ?? ''),
                summary: String(values.summary).trim(),
                description: String(values.description ?? ''),
                completed: Boolean(values.completed),
            });
            const send = (was: Record<string, unknown> | null) => invoke('save_calendar_event', { input: inputOf(typed), read: was ? inputOf(was) : undefined });
            // The patient is no form field: its mark names the patient beside the picker.
            const mark = (marks: Record<string, string>, failure: unknown) => {
                const { patientId, ...rest } = marks;
                form.showErrors(rest);
                setPatientMark(patientId ? patientMarkOf(failure) : '');
            };
            setPatientMark('');
            const saved = await saveAsRead(basis.current && stored ? basis as { current: Record<string, unknown> } : null, send, mark);
            form.saved();
            notify('Událost uložena.');
            props.onSaved(saved);
        });
    const remove = () =>
        save.run(async () => {
            if (!stored || !(await save.ask(`Smazat událost „${stored.summary}“ ze dne ${stored.dateStart.split('-').reverse().join('.')}?`, { yes: 'Smazat', no: 'Ponechat' }))) return;
            await invoke('delete_calendar_event', { eventId: stored.id });
            form.saved();
            notify('Událost smazána.');
            props.onDeleted(stored.id);
        });
    return (
        <Form id="calendar-form" onSave={submit}>
            <div class="picker">
                <label for="calendar-patient">Pacient</label>
                {patient ? (
                    <span class="chosen" id="calendar-patient-chosen">{patient.name}
                        {!props.readOnly && <button type="button" class="quiet" onClick={() => setPatient(null)}>odebrat</button>}</span>
                ) : (
                    <input id="calendar-patient" value={query} autocomplete="off" placeholder="jméno nebo rodné číslo" disabled={props.readOnly}
                        onInput={(event) => setQuery(event.currentTarget.value)}
                        onKeyDown={(event) => { if (event.key === 'Enter' && !event.ctrlKey && hits[0]) { event.preventDefault(); choose(hits[0]); } }} />
                )}
                {patientMark && <p class="field-error" id="calendar-patient-elsewhere">{patientMark}</p>}
                {hits.length > 0 && (
                    <ul class="hits" role="listbox" aria-label="Nalezení pacienti">
                        {hits.map((row) => <li role="option" aria-selected={false} onMouseDown={(event) => event.preventDefault()}
                            onClick={() => choose(row)}>{row.lastName} {row.firstName} <span class="muted">{row.birthNumber}</span></li>)}
                    </ul>
                )}
            </div>
            <FieldGrid fields={props.readOnly ? fields.map((field) => ({ ...field, readOnly: true })) : fields}
                values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <ErrorLine text={save.error} />
            {!props.readOnly && (
                <div class="actions">
                    <button type="submit" id="save-calendar-event" disabled={save.busy}>Uložit událost</button>
                    {stored && <button type="button" class="danger" id="delete-calendar-event" onClick={() => void remove()}>Smazat…</button>}
                </div>
            )}
        </Form>
    );
}
