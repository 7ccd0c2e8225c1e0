import { useMemo, useState } from 'preact/hooks';
import { invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, useSave } from '../../common/form';
import { showMoney } from '../../common/numbers';
import { CodePicker } from '../../common/picker';
import { BarPlot } from '../../common/plot';
import { usePatientRegister } from '../patients/patient_register';
import { PeriodPicker } from './period_picker';
import { daysBetween, presets, type Period } from './periods';
import { counted, nouns } from '../../common/plural';
import { showDiagnosis } from '../../common/code_words';
import { showDate } from '../../common/dates';

type Report = Reply<'get_registry_period_patients'>;

interface Sum {
    key: string;
    count: number;
    price: number;
}

function sums<T>(rows: T[], key: (row: T) => string, count: (row: T) => number, price: (row: T) => number): Sum[] {
    const by = new Map<string, Sum>();
    for (const row of rows) {
        const at = key(row);
        const sum = by.get(at) ?? { key: at, count: 0, price: 0 };
        sum.count += count(row);
        sum.price += price(row);
        by.set(at, sum);
    }
    return [...by.values()];
}

/// What a period's care was, from the procedures, items and prescriptions of its days: patients, daily sums, sums by
/// insurer and by code, and new against known diagnoses.
export function Registry() {
    const [report, setReport] = useState<Report | null>(null);
    const { entries } = usePatientRegister();
    const patients = useMemo(() => new Map((entries ?? []).map((entry) => [entry.row.id, entry.row])), [entries]);
    const [procedure, setProcedure] = useState<{ code: string; name: string } | null>(null);
    const save = useSave();
    const show = (period: Period) =>
        save.run(async () => {
            if (daysBetween(period.from, period.to) > 92
                && !(await save.ask('Období je delší než čtvrtletí a jeho výpočet může trvat desítky sekund. Pokračovat?'))) return;
            setReport(await invoke('get_registry_period_patients', { dateFrom: period.from, dateTo: period.to, procedureCode: procedure?.code ?? null }));
        });

    const byDay = report ? sums(report.dailyProcedures, (row) => row.dateCz, (row) => row.count, (row) => row.totalPrice) : [];
    const byInsurer = report ? sums(report.dailyProcedures, (row) => row.insuranceCode || '—', (row) => row.count, (row) => row.totalPrice) : [];
    const byCode = report
        ? sums(report.dailyProcedures, (row) => `${row.procedureCode} ${row.procedureName}`, (row) => row.count, (row) => row.totalPrice)
            .sort((a, b) => b.count - a.count).slice(0, 10)
        : [];
    const isNew = (iso: string) => Boolean(report && iso >= report.dateFrom.split('.').reverse().join('-'));
    const diagnoses = report
        ? sums(report.diagnosisOccurrences, (row) => `${showDiagnosis(row.diagnosisCode)} ${row.diagnosisName}`, () => 1, (row) => (isNew(row.firstDateIso) ? 1 : 0))
            .sort((a, b) => b.count - a.count)
        : [];
    const name = (id: number) => {
        const patient = patients.get(id);
        return patient ? `${patient.lastName} ${patient.firstName}` : `pacient č. ${id}`;
    };
    return (
        <section class="report" id="registry">
            <PeriodPicker id="registry-period" initial={presets()[1]![1]} busy={save.busy} onShow={(period) => void show(period)}>
                <div class="cell registry-procedure">
                    <CodePicker id="registry-procedure" label="Jen výkon (nepovinné)" codebook="výkonů"
                        search={(query) => invoke('search_external_codebook', { codebookKey: 'cis_vykony', query, limit: 20 })}
                        onPick={(hit) => setProcedure({ code: hit.code, name: hit.name })} />
                    {procedure && <span class="chosen">{procedure.code} {procedure.name}
                        <button type="button" class="quiet" onClick={() => setProcedure(null)}>zrušit</button></span>}
                </div>
            </PeriodPicker>
            <BusyMark busy={save.busy} startedAt={save.startedAt} label="Počítám" />
            <ErrorLine text={save.error} />
            {report && (
                <div id="registry-result">
                    <h2>{showDate(report.dateFrom)} – {showDate(report.dateTo)}{report.procedureCode ? `, výkon ${report.procedureCode} ${report.procedureName}` : ''}:
                        {' '}{counted(report.patientIds.length, nouns.patient)}</h2>
                    {report.dailyProcedures.length === 0 && <p class="list-state empty">V období nejsou žádné výkony.</p>}
                    {byDay.length > 0 && (
                        <>
                            <h3>Po dnech</h3>
                            <BarPlot label="Výkony a Kč po dnech" labels={byDay.map((sum) => showDate(sum.key))}
                                series={[{ label: 'Výkonů', measure: 'výkony', values: byDay.map((sum) => sum.count) },
                                    { label: 'Kč', measure: 'Kč', values: byDay.map((sum) => Math.round(sum.price)) }]} />
                            <div class="report-tables">
                                <SumTable id="registry-insurers" title="Podle pojišťoven" head="Pojišťovna" rows={byInsurer} />
                                <SumTable id="registry-codes" title="Deset nejčastějších výkonů" head="Výkon" rows={byCode} />
                            </div>
                        </>
                    )}
                    {diagnoses.length > 0 && (
                        <>
                            <h3>Diagnózy</h3>
                            <BarPlot label="Nové a známé diagnózy" labels={['Nové v období', 'Známé dříve']} horizontal height={120}
                                series={[{ label: 'Případů', values: [diagnoses.reduce((n, d) => n + d.price, 0), diagnoses.reduce((n, d) => n + d.count - d.price, 0)] }]} />
                            <table class="data numbers" id="registry-diagnoses">
                                <thead><tr><th>Diagnóza</th><th>Pacientů</th><th>z toho nově</th></tr></thead>
                                <tbody>{diagnoses.slice(0, 30).map((row) => <tr><td>{row.key}</td><td>{row.count}</td><td>{row.price}</td></tr>)}</tbody>
                            </table>
                        </>
                    )}
                    <details>
                        <summary>Pacienti ({report.patientIds.length})</summary>
                        <ul class="columns">{report.patientIds.map((id) => <li>{name(id)}</li>)}</ul>
                    </details>
                </div>
            )}
        </section>
    );
}

function SumTable(props: { id: string; title: string; head: string; rows: Sum[] }) {
    return (
        <table class="data numbers" id={props.id}>
            <caption>{props.title}</caption>
            <thead><tr><th>{props.head}</th><th>Výkonů</th><th>Kč</th></tr></thead>
            <tbody>{props.rows.map((row) => <tr><td>{row.key}</td><td>{row.count}</td><td>{showMoney(row.price)}</td></tr>)}</tbody>
        </table>
    );
}
