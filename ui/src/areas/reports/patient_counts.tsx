import { useEffect, useState } from 'preact/hooks';
import { invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, useSave } from '../../common/form';
import { showDate } from '../../common/dates';
import { BarPlot } from '../../common/plot';
import { counted, nouns } from '../../common/plural';
import { PeriodPicker } from './period_picker';
import { presets, type Period } from './periods';

type Counts = Reply<'get_report_patient_counts'>;
type Insurer = Reply<'get_insurance_companies'>[number];

/// "Kolik pacientů": the patients treated in a period by workplace, for one insurer or all.
export function PatientCounts() {
    const [insurers, setInsurers] = useState<Insurer[]>([]);
    const [insurer, setInsurer] = useState('');
    const [counts, setCounts] = useState<Counts | null>(null);
    const save = useSave();
    useEffect(() => void invoke('get_insurance_companies').then(setInsurers, () => setInsurers([])), []);
    const show = (period: Period) =>
        save.run(async () => setCounts(await invoke('get_report_patient_counts', { dateFrom: period.from, dateTo: period.to, insuranceCode: insurer || null })));
    return (
        <section class="report" id="patient-counts">
            <PeriodPicker id="patient-counts-period" initial={presets()[0]![1]} busy={save.busy} onShow={(period) => void show(period)}>
                <div class="cell">
                    <label for="patient-counts-insurer">Pojišťovna</label>
                    <select id="patient-counts-insurer" value={insurer} onChange={(event) => setInsurer(event.currentTarget.value)}>
                        <option value="">všechny</option>
                        {insurers.map((row) => <option value={row.code}>{row.code} {row.name}</option>)}
                    </select>
                </div>
            </PeriodPicker>
            <BusyMark busy={save.busy} startedAt={save.startedAt} label="Počítám" />
            <ErrorLine text={save.error} />
            {counts && (
                <>
                    <h2>{counts.insuranceName || 'Všechny pojišťovny'}, {showDate(counts.dateFrom)} – {showDate(counts.dateTo)}: {counted(counts.totalPatients, nouns.patient)}</h2>
                    {counts.rows.length === 0 ? <p class="list-state empty">V období nebyl ošetřen žádný pacient.</p> : (
                        <div class="plot-beside">
                            <BarPlot label="Pacienti po pracovištích" labels={counts.rows.map((row) => row.workplaceName)}
                                series={[{ label: 'Pacienti', values: counts.rows.map((row) => row.patientCount) }]} horizontal />
                            <table class="data numbers" id="patient-counts-table">
                                <thead><tr><th>Pracoviště</th><th>Pacientů</th></tr></thead>
                                <tbody>{counts.rows.map((row) => <tr><td>{row.workplaceName}</td><td>{row.patientCount}</td></tr>)}</tbody>
                            </table>
                        </div>
                    )}
                </>
            )}
        </section>
    );
}
