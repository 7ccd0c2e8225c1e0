import { useState } from 'preact/hooks';
import { invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, useSave } from '../../common/form';
import { lastStatus } from '../../session/system_status';
import { BarPlot } from '../../common/plot';
import { PeriodPicker } from './period_picker';
import { monthsOf, presets, type Period } from './periods';

type Stats = Reply<'get_clinic_period_stats'>;

const figures: [keyof Stats, string][] = [
    ['totalVisits', 'Návštěvy'], ['totalProcedures', 'Výkony'], ['totalZulp', 'Materiál (ZÚLP)'],
    ['totalPrescriptions', 'Recepty'], ['totalVaccinations', 'Očkování'], ['totalSickLeaves', 'Neschopenky'],
];

const counted = ['patientsByLastVisit', 'activePatientsByLastVisit', 'totalVisits', 'totalProcedures', 'totalZulp',
    'totalPrescriptions', 'totalVaccinations', 'totalSickLeaves', 'activeSickLeaves'] as const;

/// A period's figures from those of its months, in order.
export function sumOf(months: Stats[]): Stats {
    const whole = { ...months[0]!, dateTo: months[months.length - 1]!.dateTo };
    for (const key of counted) whole[key] = months.reduce((sum, month) => sum + month[key], 0);
    return whole;
}

/// The practice's figures for a period; a period of more than one month is also drawn month by month.
export function Statistics() {
    const [whole, setWhole] = useState<Stats | null>(null);
    const [months, setMonths] = useState<{ label: string; stats: Stats }[]>([]);
    const [connected, setConnected] = useState(lastStatus()?.dbConnected ?? true);
    const save = useSave();
    const show = (period: Period) =>
        save.run(async () => {
            setMonths([]);
            setWhole(null);
            const parts = monthsOf(period);
            if (parts.length < 2) {
                const read = await invoke('get_clinic_period_stats', { dateFrom: period.from, dateTo: period.to });
                setWhole(read);
                await checkConnection(read);
            } else {
                // The months are read together, as each only reads. Every figure counts each record in exactly one
                // month (a patient by the one date of the last visit), so the period's figures are the months' sums.
                const read = await Promise.all(parts.map((month) => invoke('get_clinic_period_stats', { dateFrom: month.from, dateTo: month.to })));
                setMonths(read.map((stats, index) => ({ label: parts[index]!.label, stats })));
                const sums = sumOf(read);
                setWhole(sums);
                await checkConnection(sums);
            }
        });
    // Figures come only from a connected database, and without one every figure is zero. So only zeros ask whether it
    // is connected, after the figures: the status also counts the database's largest tables, which takes the server
    // longer than any month. Until it answers, the connection last heard of stands.
    const checkConnection = async (shown: Stats) => {
        if (counted.some((key) => shown[key] > 0)) return setConnected(true);
        setConnected((await invoke('get_system_status')).dbConnected);
    };
    return (
        <section class="report" id="statistics">
            <PeriodPicker id="statistics-period" initial={presets()[0]![1]} busy={save.busy} onShow={(period) => void show(period)} />
            <BusyMark busy={save.busy} startedAt={save.startedAt} label="Počítám" />
            <ErrorLine text={save.error} />
            {!connected && <p class="warning">Databáze není připojena: nuly níže neznamenají, že nic nebylo.</p>}
            {whole && (
                <>
                    <h2>Období {whole.dateFrom} – {whole.dateTo}</h2>
                    <dl class="figures" id="statistics-figures">
                        <div><dt>Pacienti s poslední návštěvou v období</dt><dd>{whole.patientsByLastVisit}</dd></div>
                        <div><dt>z toho aktivní</dt><dd>{whole.activePatientsByLastVisit}</dd></div>
                        {figures.map(([key, label]) => <div><dt>{label}</dt><dd>{whole[key]}</dd></div>)}
                        <div><dt>Neschopenky dosud trvající</dt><dd>{whole.activeSickLeaves}</dd></div>
                    </dl>
                </>
            )}
            {months.length > 1 && (
                <>
                    <h2>Po měsících</h2>
                    <BarPlot label="Návštěvy, výkony, materiál, recepty, očkování a neschopenky po měsících"
                        labels={months.map((month) => month.label)}
                        series={figures.map(([key, label]) => ({ label, values: months.map((month) => Number(month.stats[key])) }))} />
                    <table class="data numbers" id="statistics-months">
                        <thead><tr><th>Měsíc</th>{figures.map(([, label]) => <th>{label}</th>)}</tr></thead>
                        <tbody>{months.map((month) => (
                            <tr><td>{month.label}</td>{figures.map(([key]) => <td>{month.stats[key]}</td>)}</tr>
                        ))}</tbody>
                    </table>
                </>
            )}
        </section>
    );
}
