import { useState } from 'preact/hooks';
import { invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, useSave } from '../../common/form';
import { BarPlot } from '../../common/plot';
import { PeriodPicker } from './period_picker';
import { monthsOf, presets, type Period } from './periods';

type Stats = Reply<'get_clinic_period_stats'>;

const figures: [keyof Stats, string][] = [
    ['totalVisits', 'Návštěvy'], ['totalProcedures', 'Výkony'], ['totalZulp', 'Materiál (ZÚLP)'],
    ['totalPrescriptions', 'Recepty'], ['totalVaccinations', 'Očkování'], ['totalSickLeaves', 'Neschopenky'],
];

/// The practice's figures for a period; a period of more than one month is also drawn month by month.
export function Statistics() {
    const [whole, setWhole] = useState<Stats | null>(null);
    const [months, setMonths] = useState<{ label: string; stats: Stats }[]>([]);
    const [connected, setConnected] = useState(true);
    const save = useSave();
    const show = (period: Period) =>
        save.run(async () => {
            setMonths([]);
            setWhole(null);
            // The whole period is read beside its months, not before them.
            const wholeRead = invoke('get_clinic_period_stats', { dateFrom: period.from, dateTo: period.to }).then(setWhole);
            const statusRead = invoke('get_system_status').then((status) => setConnected(status.dbConnected));
            const parts = monthsOf(period);
            if (parts.length < 2) return void (await Promise.all([wholeRead, statusRead]));
            // The months are read together: each reads only, and a year is drawn at once.
            const drawn: { label: string; stats: Stats }[] = [];
            for (let at = 0; at < parts.length; at += 12) {
                const batch = parts.slice(at, at + 12);
                const read = await Promise.all(batch.map((month) => invoke('get_clinic_period_stats', { dateFrom: month.from, dateTo: month.to })));
                drawn.push(...read.map((stats, index) => ({ label: batch[index]!.label, stats })));
                setMonths([...drawn]);
            }
            await Promise.all([wholeRead, statusRead]);
        });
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
