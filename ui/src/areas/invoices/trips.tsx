import { useEffect, useMemo, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { useSession } from '../../session/session';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { nowTime, showDate, today } from '../../common/dates';
import { saveAsRead, useBasis, useReadAgainAfterRefusal } from '../../common/fresh_row';
import { patientMarkOf } from '../../common/refusal_marks';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { hasUnsaved, mayLeave } from '../../common/unsaved';
import { usePanel, Workspace } from '../../common/workspace';
import { matchingPatients, usePatientRegister, type PatientListRow as Patient } from '../patients/patient_register';
import './invoices.css';
import { counted, nouns } from '../../common/plural';

type TripList = Reply<'get_home_visit_trips'>;
export type Trip = TripList['trips'][number];

const states: Record<string, string> = { '': 'nevyúčtováno', U: 'vyúčtováno', O: 'k opravě' };

export const tripFields = (workplaces: { id: number; name: string }[]): Field[] => [
    { key: 'date', label: 'Datum', kind: 'date', required: true },
    { key: 'time', label: 'Čas', kind: 'time', required: true },
    { key: 'km', column: 'cesty.km', label: 'Km', kind: 'whole', required: true, min: 0, max: 9999 },
    { key: 'worker', column: 'cesty.pracovnik', label: 'Pracovník', required: true },
    { key: 'workplaceId', label: 'Pracoviště', kind: 'select', options: workplaces.map((each): [string, string] => [String(each.id), each.name]) },
    { key: 'insuranceCode', column: 'cesty.pojistovna_kod', label: 'Pojišťovna', required: true, check: (text) => (/^\d{3}$/.test(text) ? null : 'Kód pojišťovny jsou 3 číslice.') },
    { key: 'fromStreet', column: 'cesty.odkud_adresa', label: 'Odkud – ulice', required: true },
    { key: 'fromCity', column: 'cesty.odkud_obec', label: 'Odkud – obec', required: true },
    { key: 'fromZip', column: 'cesty.odkud_psc', label: 'Odkud – PSČ', required: true },
    { key: 'toStreet', column: 'cesty.kam_adresa', label: 'Kam – ulice', required: true },
    { key: 'toCity', column: 'cesty.kam_obec', label: 'Kam – obec', required: true },
    { key: 'toZip', column: 'cesty.kam_psc', label: 'Kam – PSČ', required: true },
    { key: 'billToInsurance', label: 'Účtovat pojišťovně', kind: 'check' },
    { key: 'notes', column: 'cesty.poznamka', label: 'Poznámka', kind: 'area' },
];

/// The home-visit service's log of trips: filtered here, as the program sends every trip at once.
export function Trips({ readOnly, openPatient }: MenuAreaProps) {
    const [list, setList] = useState<TripList | null>(null);
    const [loadError, setLoadError] = useState('');
    const [filter, setFilter] = useState({ month: '', worker: '', patient: '', state: 'all' });
    const panel = usePanel<Trip | 'new'>();
    const open = panel.open;
    const setOpen = panel.show;
    const load = () => invoke('get_home_visit_trips').then((found) => { setList(found); setLoadError(''); return found; },
        (failure) => { setLoadError(errorText(failure)); return null; });
    useEffect(() => void load(), []);
    useReadAgainAfterRefusal(load);
    const months = useMemo(() => [...new Set((list?.trips ?? []).map((trip) => trip.date.slice(0, 7)).filter(Boolean))].sort().reverse(), [list]);
    const workers = useMemo(() => [...new Set((list?.trips ?? []).map((trip) => trip.worker.trim()).filter(Boolean))].sort(), [list]);
    const rows = useMemo(() => {
        if (!list) return null;
        const wanted = filter.patient.trim().toLowerCase();
        return list.trips.filter((trip) => (!filter.month || trip.date.startsWith(filter.month))
            && (!filter.worker || trip.worker.trim() === filter.worker)
            && (!wanted || trip.patientLabel.toLowerCase().includes(wanted))
            && (filter.state === 'all' || trip.billingStatus === filter.state));
    }, [list, filter]);
    const columns: Column<Trip>[] = [
        { key: 'date', label: 'Datum', width: '100px', value: (row) => `${row.date} ${row.time}`, render: (row) => showDate(row.date) },
        { key: 'time', label: 'Čas', width: '60px', value: (row) => row.time.slice(0, 5) },
        { key: 'patient', label: 'Pacient', width: '2fr', value: (row) => row.patientLabel,
            render: (row) => (row.patientId ? <button type="button" class="quiet link" onClick={() => openPatient(row.patientId!)}>{row.patientLabel}</button> : '—') },
        { key: 'to', label: 'Kam', width: '2fr', value: (row) => `${row.toStreet}, ${row.toCity}` },
        { key: 'worker', label: 'Pracovník', width: '1fr', value: (row) => row.worker },
        { key: 'km', label: 'Km', width: '50px', align: 'right', value: (row) => row.km },
        { key: 'insurer', label: 'ZP', width: '50px', value: (row) => row.insuranceCode },
        { key: 'state', label: 'Vyúčtování', width: '1.2fr', value: (row) => row.billingStatus,
            render: (row) => `${states[row.billingStatus] ?? row.billingStatus}${row.batchNumber ? ` (dávka ${row.batchNumber}/${row.batchYear})` : ''}${row.billToInsurance ? '' : ' · neúčtovat'}` },
    ];
    // The list shows the trip as read last; the form keeps the trip that it opened, which it compares with, even once
    // another workstation deleted it.
    const current = open && open !== 'new' ? list?.trips.find((trip) => trip.id === open.id) ?? open : open;
    // Another trip or a new one in place of a form with typed changes asks first; the list's filters never do.
    const show = async (next: Trip | 'new') => {
        const same = next === 'new' ? current === 'new' : current !== 'new' && current?.id === next.id;
        if (same) return;
        if (!hasUnsaved() || (await mayLeave())) setOpen(next);
    };
    const totalKm = (rows ?? []).reduce((sum, trip) => sum + trip.km, 0);
    return (
        <div class="area-with-panel" id="trips">
            <div class="area-main">
                <div class="toolbar money-toolbar">
                    <label class="check">Měsíc
                        <select id="trip-filter-month" value={filter.month} onChange={(event) => setFilter({ ...filter, month: event.currentTarget.value })}>
                            <option value="">všechny</option>
                            {months.map((month) => <option value={month}>{Number(month.slice(5))}/{month.slice(0, 4)}</option>)}
                        </select>
                    </label>
                    <label class="check">Pracovník
                        <select id="trip-filter-worker" value={filter.worker} onChange={(event) => setFilter({ ...filter, worker: event.currentTarget.value })}>
                            <option value="">všichni</option>
                            {workers.map((worker) => <option value={worker}>{worker}</option>)}
                        </select>
                    </label>
                    {/* Named apart from the trip form's own patient, which stands beside it. */}
                    <label class="check">Hledat pacienta
                        <input type="search" id="trip-filter-patient" placeholder="jméno nebo RČ…" value={filter.patient}
                            onInput={(event) => setFilter({ ...filter, patient: event.currentTarget.value })} />
                    </label>
                    <label class="check">Stav
                        <select id="trip-filter-state" value={filter.state} onChange={(event) => setFilter({ ...filter, state: event.currentTarget.value })}>
                            <option value="all">všechny</option>
                            {Object.entries(states).map(([code, label]) => <option value={code}>{label}</option>)}
                        </select>
                    </label>
                    {!readOnly && <button type="button" id="new-trip" disabled={!list} onClick={() => void show('new')}>Nová cesta</button>}
                    <span class="count">{rows ? `${counted(rows.length, nouns.trip)} · ${totalKm} km` : ''}</span>
                </div>
                <DataList id="trip-list" label="Kniha jízd" rows={rows} error={loadError} columns={current ? columns.filter((column) => ['date', 'patient', 'km', 'state'].includes(column.key)) : columns} rowKey={(row) => row.id}
                    empty="Žádná cesta neodpovídá výběru." selected={current === 'new' ? null : current} onSelect={(trip) => void show(trip)} onOpen={(trip) => void show(trip)} />
            </div>
            {current && list && (
                <Workspace id="trip-panel" key={panel.key} panel={panel} title={current === 'new' ? 'Nová cesta' : `Cesta ${showDate(current.date)}`} onClose={() => setOpen(null)}>
                    <TripForm stored={open === 'new' || !open ? null : open} list={list} readOnly={readOnly}
                        onSaved={async (trip) => { await load(); panel.opened.show(trip); }} onDeleted={async () => { panel.opened.close(); await load(); }} />
                </Workspace>
            )}
        </div>
    );
}

function TripForm(props: { stored: Trip | null; list: TripList; readOnly: boolean; onSaved: (trip: Trip) => Promise<void>; onDeleted: () => Promise<void> }) {
    const session = useSession();
    const fields = tripFields(session.availableWorkplaces).map((field) => (props.readOnly ? { ...field, readOnly: true } : field));
    const stored = props.stored;
    const start = stored
        ? { ...stored, time: stored.time.slice(0, 5), workplaceId: String(stored.workplaceId) }
        : { date: today(), time: nowTime(), km: '', worker: props.list.workerSuggestions[0] ?? '', workplaceId: String(session.workplaceId), insuranceCode: '',
            fromStreet: props.list.clinicStreet, fromCity: props.list.clinicCity, fromZip: props.list.clinicZip, toStreet: '', toCity: '', toZip: '', billToInsurance: true, notes: '' };
    const form = useFormState(fields, start);
    // What the save compares with: the trip as opened, or as stored when a save was refused over it.
    const basis = useBasis<Record<string, unknown> | null>(stored && start, stored);
    const [patient, setPatient] = useState<{ id: number | null; label: string }>({ id: stored?.patientId ?? null, label: stored?.patientLabel ?? '' });
    const [unbill, setUnbill] = useState(false);
    const [patientMark, setPatientMark] = useState('');
    const save = useSave('Seznam cest');
    const billed = stored?.billingStatus === 'U';
    const batch = stored ? `${stored.batchNumber}/${stored.batchYear}` : '';
    const pickPatient = (row: Patient) => {
        setPatient({ id: row.id, label: `${row.lastName} ${row.firstName}, ${row.birthNumber}` });
        form.setMany({ toStreet: row.street, toCity: row.city, toZip: row.zip, insuranceCode: row.insuranceCode });
    };
    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) return;
            if (billed && !(await save.ask(`Cesta je vyúčtovaná v dávce ${batch}. ${unbill ? 'Zrušit její vyúčtování a uložit změny?' : 'Uložit změny? Dávka se tím nezmění.'}`,
                { yes: 'Uložit', no: 'Zpět' }))) return;
            // The form's values carry the stored trip too: its billing state and batch stay out of a change.
            // Another workstation may have changed the trip since the form opened: the program lays only what the person
            // changed over it.
            const typed = { ...stored, ...read, patientId: patient.id, patientLabel: patient.label };
            const inputOf = (row: Record<string, unknown>) => {
                const { batchYear: _y, batchNumber: _n, legacyId: _l, patientStreet: _s, patientCity: _c, patientZip: _z, billingStatus: _b, ...kept } = row as unknown as Trip;
                return {
                    ...kept, id: stored?.id ?? null, workplaceId: Number(row.workplaceId), km: Number(row.km), billToInsurance: Boolean(row.billToInsurance),
                    // The billing state goes only when the person changes it: an empty one un-bills the trip.
                    ...(unbill ? { billingStatus: '' } : {}),
                } as Parameters<typeof invoke<'save_home_visit_trip'>>[1]['input'];
            };
            const send = (was: Record<string, unknown> | null) => invoke('save_home_visit_trip', { input: inputOf(typed), read: was ? inputOf(was) : undefined });
            // The trip's patient is no form field: its mark names the patient beside the picker.
            const mark = (marks: Record<string, string>, failure: unknown) => {
                const { patientId, patientLabel: _p, ...rest } = marks;
                form.showErrors(rest);
                setPatientMark(patientId ? patientMarkOf(failure) : '');
            };
            setPatientMark('');
            const saved = await saveAsRead(basis.current && stored ? basis as { current: Record<string, unknown> } : null, send, mark);
            form.saved();
            notify(`Cesta ${showDate(saved.date)} uložena.`);
            await props.onSaved(saved);
        });
    const remove = () =>
        save.run(async () => {
            if (!(await save.ask(`Smazat cestu ${showDate(stored!.date)} ${stored!.time.slice(0, 5)} (${stored!.patientLabel || 'bez pacienta'})?${billed ? ` Cesta je vyúčtovaná v dávce ${batch}; dávka ji dál ponese.` : ''}`,
                { yes: 'Smazat', no: 'Ponechat' }))) return;
            await invoke('delete_home_visit_trip', { tripId: stored!.id });
            form.saved();
            notify('Cesta smazána.');
            await props.onDeleted();
        });
    const release = () =>
        save.run(async () => {
            if (!(await save.ask(`Uvolnit cestu k opravě? Odejde z dávky ${batch} a příští dávka ji vyúčtuje znovu.`, { yes: 'Uvolnit', no: 'Zpět' }))) return;
            await invoke('release_patient_item_for_correction', { input: { itemType: 'CESTA', itemId: stored!.id } });
            notify('Cesta uvolněna k opravě.');
            await props.onSaved(stored!);
        });
    return (
        <Form id="trip-form" onSave={submit}>
            <PatientPick label={patient.label} readOnly={props.readOnly} onPick={pickPatient} onClear={() => setPatient({ id: null, label: '' })} />
            {patientMark && <p class="field-error" id="trip-patient-elsewhere">{patientMark}</p>}
            <FieldGrid fields={fields} values={form.values} errors={form.errors} columns={3} onChange={form.set} />
            {props.list.workerSuggestions.length > 0 && !props.readOnly && (
                <div class="fee-templates" aria-label="Pracovníci">
                    {props.list.workerSuggestions.map((name) => <button type="button" class="quiet" onClick={() => form.set('worker', name)}>{name}</button>)}
                </div>
            )}
            {stored && stored.billingStatus && (
                <p class="warning" id="trip-billed">Stav: {states[stored.billingStatus] ?? stored.billingStatus}{stored.batchNumber ? ` v dávce ${batch}` : ''}.</p>
            )}
            {billed && !props.readOnly && (
                <label class="check"><input type="checkbox" id="trip-unbill" checked={unbill} onChange={(event) => setUnbill(event.currentTarget.checked)} /> Zrušit vyúčtování (odpojit od dávky)</label>
            )}
            <ErrorLine text={save.error} />
            {!props.readOnly && (
                <div class="actions">
                    <button type="submit" id="save-trip" disabled={save.busy}>Uložit cestu</button>
                    {billed && <button type="button" class="quiet" id="release-trip" disabled={save.busy} onClick={() => void release()}>Uvolnit k opravě</button>}
                    {stored && <button type="button" class="danger" id="delete-trip" disabled={save.busy} onClick={() => void remove()}>Smazat</button>}
                    <BusyMark busy={save.busy} startedAt={save.startedAt} label="Ukládám" />
                </div>
            )}
        </Form>
    );
}

/// A patient picked by name or birth number from the practice's list; arrows move, Enter picks.
function PatientPick(props: { label: string; readOnly: boolean; onPick: (row: Patient) => void; onClear: () => void }) {
    const { entries } = usePatientRegister();
    const [text, setText] = useState('');
    const [active, setActive] = useState(0);
    const hits = text.trim() && entries ? matchingPatients(entries, text).slice(0, 8).map((entry) => entry.row) : [];
    const pick = (row: Patient) => { props.onPick(row); setText(''); };
    return (
        <div class="picker">
            <label for="trip-patient">Pacient cesty</label>
            <p class="muted" id="trip-patient-label">{props.label || 'bez pacienta'}
                {props.label && !props.readOnly && <button type="button" class="quiet" onClick={props.onClear}>Odebrat</button>}</p>
            {!props.readOnly && (
                <input id="trip-patient" value={text} placeholder="Příjmení nebo rodné číslo…" autocomplete="off"
                    onInput={(event) => { setText(event.currentTarget.value); setActive(0); }}
                    onKeyDown={(event) => {
                        if (event.key === 'ArrowDown') { event.preventDefault(); setActive(Math.min(hits.length - 1, active + 1)); }
                        else if (event.key === 'ArrowUp') { event.preventDefault(); setActive(Math.max(0, active - 1)); }
                        else if (event.key === 'Enter' && !event.ctrlKey && hits[active]) { event.preventDefault(); pick(hits[active]!); }
                        else if (event.key === 'Escape' && text) { event.preventDefault(); setText(''); }
                    }} />
            )}
            {hits.length > 0 && (
                <ul class="hits" role="listbox">
                    {hits.map((row, index) => (
                        <li role="option" aria-selected={index === active} class={index === active ? 'active' : ''} onMouseDown={(event) => { event.preventDefault(); pick(row); }}>
                            <span class="code">{row.lastName} {row.firstName}</span>{row.birthNumber} · ZP {row.insuranceCode}
                        </li>
                    ))}
                </ul>
            )}
        </div>
    );
}
