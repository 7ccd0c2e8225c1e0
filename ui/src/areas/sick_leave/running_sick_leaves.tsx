import { useEffect, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { useSession } from '../../session/session';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { today } from '../../common/dates';
import { ErrorLine, FieldGrid, useFormState, useSave, type Field } from '../../common/form';
import { DataList, stillListed, useChosenRow, type Column } from '../../common/list';
import { RecordedOnly } from '../../common/service_log';
import { pnTypeName } from './sick_leave_fields';
import { DecisionNumber } from './sick_leave_form';
import './sick_leave.css';
import { showDiagnosis } from '../../common/code_words';
import { counted, pluralForm } from '../../common/plural';
import { useReadAgainAfterRefusal } from '../../common/fresh_row';

type Running = Reply<'get_active_sick_leaves'>[number];

export const confirmationFields: Field[] = [
    { key: 'confirmedDate', label: 'Potvrzeno dne', kind: 'date', required: true },
    { key: 'confirmedAsOfDate', label: 'Trvá ke dni', kind: 'date', required: true },
];

/// The ids that a confirmation sends. Never empty: the program reads an empty list as every running certificate, so
/// "all" is sent as the ids that the person saw and agreed to.
export function confirmationIds(chosen: Set<number>, rows: Running[], all: boolean): number[] {
    return all ? rows.map((row) => row.id) : rows.filter((row) => chosen.has(row.id)).map((row) => row.id);
}

/// The practice's running certificates: chosen ones, or all after a question, are confirmed to last.
export function RunningSickLeaves({ readOnly, openPatient }: MenuAreaProps) {
    const session = useSession();
    const [rows, setRows] = useState<Running[] | null>(null);
    const [loadError, setLoadError] = useState('');
    const [ticked, setChosen] = useState<Set<number>>(new Set());
    // Only what the list still shows: a certificate that another station deleted is neither chosen nor ticked.
    const chosen = stillListed(ticked, rows, (row) => row.id);
    const [selected, setSelected] = useChosenRow(rows, (row) => row.id);
    const [outcome, setOutcome] = useState('');
    const form = useFormState(confirmationFields, { confirmedDate: today(), confirmedAsOfDate: today() });
    const confirming = useSave('Seznam běžících neschopenek');

    const load = () => invoke('get_active_sick_leaves').then((list) => {
        setRows(list);
        setChosen((now) => stillListed(now, list, (row) => row.id));
        setLoadError('');
    }, (failure) => setLoadError(errorText(failure)));
    useEffect(() => void load(), []);
    useReadAgainAfterRefusal(load);

    const toggle = (id: number) => setChosen((now) => {
        const next = new Set(now);
        if (next.has(id)) next.delete(id);
        else next.add(id);
        return next;
    });
    const confirm = (all: boolean) => confirming.run(async () => {
        const values = form.read();
        if (!values) throw 'Opravte označená pole.';
        const ids = confirmationIds(chosen, rows ?? [], all);
        if (ids.length === 0) throw all ? 'Žádná běžící neschopenka není.' : 'Vyberte alespoň jednu neschopenku.';
        const question = all
            ? `Potvrdit trvání ${pluralForm(ids.length, ['jediné běžící neschopenky', `všech ${ids.length} běžících neschopenek`, `všech ${ids.length} běžících neschopenek`])} ke dni ${form.values.confirmedAsOfDate}?`
            : `Potvrdit trvání ${counted(ids.length, ['vybrané neschopenky', 'vybraných neschopenek', 'vybraných neschopenek'])} ke dni ${form.values.confirmedAsOfDate}?`;
        if (!(await confirming.ask(question, { yes: 'Potvrdit', no: 'Zpět' }))) return;
        // The program writes the as-of day into each certificate's log as it receives it: the day goes as the person
        // typed it, once the page has checked it against the calendar.
        const asOf = String(form.values.confirmedAsOfDate ?? '').trim();
        const reply = await invoke('bulk_extend_sick_leaves', {
            input: { sickLeaveIds: ids, confirmedDate: String(values.confirmedDate), confirmedAsOfDate: asOf, actorUsername: session.username },
        });
        setRows(reply.items);
        setChosen(new Set());
        setOutcome(reply.message);
        form.saved();
    });

    const columns: Column<Running>[] = [
        { key: 'pick', label: '✓', width: '34px', value: (row) => (chosen.has(row.id) ? 1 : 0),
            render: (row) => <input type="checkbox" aria-label={`Vybrat ${row.patientLastName} ${row.patientFirstName}`} checked={chosen.has(row.id)}
                disabled={readOnly} onClick={(event) => event.stopPropagation()} onChange={() => toggle(row.id)} /> },
        { key: 'patient', label: 'Pacient', width: '1.6fr', value: (row) => `${row.patientLastName} ${row.patientFirstName}` },
        { key: 'birthNumber', label: 'Rodné číslo', width: '110px', value: (row) => row.patientBirthNumber },
        { key: 'decisionNumber', label: 'Číslo rozhodnutí', width: '1.6fr', value: (row) => row.decisionNumber,
            render: (row) => <DecisionNumber number={row.decisionNumber} /> },
        { key: 'pnType', label: 'Druh', width: '1fr', value: (row) => pnTypeName(row.pnType) },
        { key: 'fromDate', label: 'Od', width: '90px', value: (row) => row.fromDate },
        { key: 'confirmedAsOfDate', label: 'Trvá ke dni', width: '90px', value: (row) => row.confirmedAsOfDate },
        { key: 'checkupDate', label: 'Kontrola', width: '90px', value: (row) => row.checkupDate },
        { key: 'diagnosis', label: 'Dg.', width: '60px', value: (row) => showDiagnosis(row.diagnosisChange || row.diagnosisEntry) },
    ];
    return (
        <section class="list-screen running-list" id="running-sick-leaves">
            <div class="toolbar">
                <h1>Běžící neschopenky</h1>
                <button type="button" class="quiet" id="open-running-patient" disabled={!selected}
                    onClick={() => selected && openPatient(selected.patientId, 'sick_leave')}>Otevřít kartu pacienta</button>
                <button type="button" class="quiet" onClick={() => void load()}>Načíst znovu</button>
                <span class="count">{rows ? `${counted(rows.length, ['běžící', 'běžící', 'běžících'])}, vybráno ${chosen.size}` : ''}</span>
            </div>
            <div class="area-main" onKeyDown={(event) => {
                // Space chooses the row under the arrows, so that the list is worked from the keyboard alone.
                if (event.key !== ' ' || readOnly || !selected || !(event.target as HTMLElement).classList.contains('list-rows')) return;
                event.preventDefault();
                toggle(selected.id);
            }}>
                <DataList id="running-list" label="Běžící neschopenky" rows={rows} error={loadError} columns={columns}
                    empty="Žádná neschopenka neběží." rowKey={(row) => row.id} selected={selected} onSelect={setSelected}
                    onOpen={(row) => openPatient(row.patientId, 'sick_leave')} />
                <p class="muted">Šipky vyberou řádek, mezerník jej zaškrtne, Enter otevře kartu pacienta.</p>
                {/* Above the buttons pressed. */}
                <ErrorLine text={confirming.error} />
                {!readOnly && (
                    <div class="bulk">
                        <FieldGrid fields={confirmationFields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
                        <button type="button" id="confirm-chosen" disabled={confirming.busy || chosen.size === 0} onClick={() => void confirm(false)}>
                            Potvrdit trvání vybraných ({chosen.size})
                        </button>
                        <button type="button" class="quiet" id="confirm-all" disabled={confirming.busy || !rows?.length} onClick={() => void confirm(true)}>
                            Potvrdit trvání všech…
                        </button>
                        <BusyMark busy={confirming.busy} startedAt={confirming.startedAt} />
                    </div>
                )}
                {outcome && <RecordedOnly id="bulk-result" notice="Potvrzení trvání bylo jen zaznamenáno u neschopenek – do ČSSZ nebylo nic odesláno." message={outcome} />}
            </div>
        </section>
    );
}
