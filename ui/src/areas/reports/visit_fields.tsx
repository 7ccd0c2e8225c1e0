import { useEffect, useState } from 'preact/hooks';
import { invoke, type Args, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, useSave } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { PrintView } from '../../common/print_view';
import { PeriodPicker } from './period_picker';
import { presets, type Period } from './periods';
import { counted, nouns } from '../../common/plural';
import { showDate } from '../../common/dates';

type Report = Reply<'get_registry_visit_fields_report'>;
type Row = Report['rows'][number];

/// "Seznam pacientů": the visits of a period by the two free fields of the visit, filtered by the code in the first
/// and the diagnosis in the second. The fields are named as the practice named them in its settings.
export function VisitFields() {
    const [names, setNames] = useState({ pole1: 'Pole 1', pole2: 'Pole 2' });
    const [code, setCode] = useState('');
    const [diagnosis, setDiagnosis] = useState('');
    const [report, setReport] = useState<Report | null>(null);
    const [printing, setPrinting] = useState(false);
    // What the shown list was asked for, so that its print reads it again as stored now.
    const [asked, setAsked] = useState<Args<'get_registry_visit_fields_report'> | null>(null);
    const save = useSave();
    useEffect(() => {
        invoke('get_system_parameters').then((parameters) => {
            const value = (key: string) => parameters.find((parameter) => parameter.key === key)?.value.trim();
            setNames({ pole1: value('nazev_pole_1_navstevy') || 'Pole 1', pole2: value('nazev_pole_2_navstevy') || 'Pole 2' });
        }, () => undefined);
    }, []);
    const show = (period: Period) =>
        save.run(async () => {
            const query = { dateFrom: period.from, dateTo: period.to, codeFilter: code.trim() || null, diagnosisFilter: diagnosis.trim() || null };
            setReport(await invoke('get_registry_visit_fields_report', query));
            setAsked(query);
        });
    const readAgain = async () => {
        if (asked) setReport(await invoke('get_registry_visit_fields_report', asked));
    };
    const columns: Column<Row>[] = [
        { key: 'date', label: 'Datum', width: '100px', value: (row) => row.dateIso, render: (row) => showDate(row.dateIso) },
        { key: 'patient', label: 'Pacient', width: '2fr', value: (row) => row.patientName },
        { key: 'birthNumber', label: 'Rodné číslo', width: '120px', value: (row) => row.birthNumber },
        { key: 'pole1', label: names.pole1, value: (row) => row.pole1 },
        { key: 'pole2', label: names.pole2, value: (row) => row.pole2 },
    ];
    return (
        <section class="report" id="visit-fields">
            <PeriodPicker id="visit-fields-period" initial={presets()[0]![1]} busy={save.busy} onShow={(period) => void show(period)}>
                <div class="cell"><label for="visit-fields-code">{names.pole1} obsahuje</label>
                    <input id="visit-fields-code" value={code} onInput={(event) => setCode(event.currentTarget.value)} /></div>
                <div class="cell"><label for="visit-fields-diagnosis">{names.pole2} obsahuje</label>
                    <input id="visit-fields-diagnosis" value={diagnosis} onInput={(event) => setDiagnosis(event.currentTarget.value)} /></div>
            </PeriodPicker>
            <BusyMark busy={save.busy} startedAt={save.startedAt} label="Hledám" />
            <ErrorLine text={save.error} />
            {report && (
                <>
                    <div class="actions">
                        <span>{counted(report.rows.length, nouns.visit)}, {showDate(report.dateFrom)} – {showDate(report.dateTo)}</span>
                        <button type="button" id="print-visit-fields" disabled={!report.rows.length} onClick={() => setPrinting(true)}>Náhled tisku…</button>
                    </div>
                    <DataList id="visit-fields-list" label="Seznam pacientů" rows={report.rows} columns={columns} rowKey={(row) => row.visitId}
                        empty="V období není žádná návštěva s těmito údaji." />
                </>
            )}
            {printing && report && (
                <PrintView title="Seznam pacientů" readAgain={readAgain} onClose={() => setPrinting(false)}>
                    <h1>Seznam pacientů {showDate(report.dateFrom)} – {showDate(report.dateTo)}</h1>
                    <table class="data">
                        <thead><tr>{columns.map((column) => <th>{column.label}</th>)}</tr></thead>
                        <tbody>{report.rows.map((row) => <tr><td>{showDate(row.dateIso)}</td><td>{row.patientName}</td><td>{row.birthNumber}</td><td>{row.pole1}</td><td>{row.pole2}</td></tr>)}</tbody>
                    </table>
                </PrintView>
            )}
        </section>
    );
}
