import { useEffect, useState } from 'preact/hooks';
import { invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, useSave } from '../../common/form';

type Status = Reply<'get_system_status'>;

const totals: [keyof Status, string][] = [
    ['totalVisits', 'Návštěvy'], ['totalProcedures', 'Výkony'], ['totalZulp', 'Materiál (ZÚLP)'], ['totalPrescriptions', 'Recepty'],
    ['totalVaccinations', 'Očkování'], ['totalSickLeaves', 'Neschopenky'], ['activeSickLeaves', 'Trvající neschopenky'],
];

/// The connection and the register's totals, read when asked.
export function SystemStatus() {
    const [status, setStatus] = useState<Status | null>(null);
    const save = useSave();
    const read = () => save.run(async () => setStatus(await invoke('get_system_status')));
    useEffect(() => void read(), []);
    return (
        <section class="report" id="system-status">
            <div class="actions">
                <button type="button" id="refresh-status" onClick={() => void read()} disabled={save.busy}>Načíst znovu</button>
                <BusyMark busy={save.busy} startedAt={save.startedAt} />
            </div>
            <ErrorLine text={save.error} />
            {status && (
                <>
                    <p class="status" data-state={status.dbConnected ? 'connected' : 'disconnected'}>{status.dbMessage}</p>
                    <p class="muted">{status.dbUrlMasked}</p>
                    <dl class="figures">
                        {totals.map(([key, label]) => <div><dt>{label}</dt><dd>{String(status[key])}</dd></div>)}
                    </dl>
                </>
            )}
        </section>
    );
}
